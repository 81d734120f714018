// Process-wide settings of the engine shell.
#pragma once

#include <cstdint>

extern int chatter;        // verbose console: board views, start-up messages
extern int post_thinking;  // thinking lines during the search
extern int comp_moves[2];  // by colour: the computer plays it
extern int xboard_mode;    // every line goes to the xboard interpreter
extern int search_depth;   // iteration limit; negative means 32
extern int game_mode;      // 0 book first, 1 search, 2 search after a search without a move
extern int base[2];        // clock allowances by colour, hundredths of a second
extern std::int64_t game_clock;  // cpu_clock() at the start of the current turn
