// The alpha-beta search below the root and its move ordering.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/game.h"
#include "search/control.h"
#include "search/window.h"

// Per ply: slot 0 the hash move, slot 1 the refutation (killer_record[ply]).
extern move_entry *killer[HIST_SIZE][2];
extern move_entry killer_record[HIST_SIZE];
extern std::int32_t history_table[64][64];
extern std::int64_t history_score[64];

// Points both killer slots of every ply at its own cleared record (NEW).
void reset_killers();
// Fills history_score with 2^i (NEW).
void fill_history_score();
// Adds history_score[depth] to the move's history counter (wrapping; nothing
// from depth 32 on).
void add_history(const move_entry &m, int depth);

// The control of the search under way, which root_search sets (between
// searches one that never stops the tree).
extern search_control *classic_control;

int search(int alpha, int depth, int beta);

int cmp_hist_table(const move_entry *a, const move_entry *b);
// Orders move_list[start .. end - 1] by cmp_hist_table; deterministic and in
// bounds for any answers of the comparator.
void sort_moves(int start, int end);
// Prepares move_list[start .. end - 1] for taking its moves in sort_moves'
// order one at a time with next_move (true), or sorts it in full (false).
bool order_moves(int start, int end);
// Brings the next move in that order to place i of the list that starts at
// `start`: the first moves are picked one at a time, and the rest is sorted
// at once when the search goes on past them.
void next_move(int start, int i, int end);
