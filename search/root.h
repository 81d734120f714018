// The root search: iterative deepening, resignation, polling, the move played.
#pragma once

#include <cstdint>

extern int best_score;
extern int resigncounter;
extern int have_resigned;
extern int show_score;
extern int move_count;
extern std::uint32_t nodes;  // nodes of the current iteration
// Nodes of every iteration of every search, added after each iteration (the
// bench's count).
extern std::uint64_t total_nodes;

// Nonzero when the turn is over (a move was played, or a command read while
// thinking ended it); 0 when no move was played.
int root_search(int depth_limit);

// The protocol's form of a root score (mates as 100000 + N and -100000 - N).
int protocol_score(int score);
// NEW: best_score 0, no searches cut short, no resignation.
void reset_root_counters();
// Clears the resignation of the game (a move taken back, a new position).
void forget_resignation();

// Puts the search's memory in the state it has at program start (killers,
// history, the root's counters), so that every game, and every position the
// tools and tests search, starts alike.
void reset_search_memory();
