// Process-wide settings of the engine shell.
#pragma once

extern int chatter;         // verbose console: board views, start-up messages
extern int post_thinking;   // thinking lines during the search
extern int comp_moves[2];   // by colour: the computer plays it
extern int xboard_mode;     // every line goes to the xboard interpreter
extern int search_depth;    // iteration limit; negative means 32
extern int game_mode;       // 0 book first, 1 search, 2 search after a search without a move
extern int book_on;         // the computer plays from its book while the book knows the position
extern int analyse_mode;    // xboard's analysis (1 begun, 2 under way): every position thought about, none played
extern int analysis_lines;  // the best lines an analysis shows (the strong search's MultiPV)
extern int ponder_on;       // xboard's HARD: the strong search thinks on the opponent's time
// The status the program ends with once a command has asked it to end;
// negative while it runs.
extern int exit_status;
