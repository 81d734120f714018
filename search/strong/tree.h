// The strong search below the root: principal variation search with the
// table, null moves, late-move reductions and pruning, and a quiescence
// search of captures, ordered by the hash move, exchanges, killers and
// history.
#pragma once

#include <cstdint>

#include "position/board.h"

// Plies below the root that the tree may reach (extensions included).
constexpr int STRONG_MAX_PLY = 120;

// The record index of the root: a node's ply is move_num - strong_root_ply.
extern int strong_root_ply;
// The principal variation of each ply, as the nodes that found it left it.
extern move_entry strong_pv[STRONG_MAX_PLY + 1][STRONG_MAX_PLY + 1];
extern int strong_pv_length[STRONG_MAX_PLY + 1];
// Nodes since the search began bound the search when nonzero.
extern std::uint64_t strong_node_limit;
// Nodes of the search under way.
std::uint64_t strong_search_nodes();
// total_nodes when the search under way began.
extern std::uint64_t strong_nodes_at_start;

// The score of the current position searched to depth, within alpha and beta.
int strong_search(int alpha, int beta, int depth, bool null_allowed);
// The quiescence search, qply plies below the tree's frontier.
int strong_quiesce(int alpha, int beta, int qply = 0);
// The line of ply: m, then the line ply + 1 left.
void strong_update_pv(int ply, const move_entry &m);

// Halves the history (between searches).
void strong_age_history();
// Clears the killers and the history (a new game).
void strong_reset_tree();
// The table's score for a score found at this node (mates counted from the node).
int strong_score_to_table(int score);
