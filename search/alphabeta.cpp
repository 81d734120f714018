#include "search/alphabeta.h"
// STUB: to be written.
move_entry *killer[HIST_SIZE][2];
move_entry killer_record[HIST_SIZE];
std::int32_t history_table[64][64];
std::int64_t history_score[64];
void reset_killers() {}
void fill_history_score() {}
int search(int, int, int) { return 0; }
int cmp_hist_table(const move_entry *, const move_entry *) { return 0; }
void sort_moves(int, int) {}
