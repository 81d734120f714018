// The strong search below the root: principal variation search with the
// table, null moves, late-move reductions and pruning, and a quiescence
// search of captures, ordered by the hash move, exchanges, killers and
// history.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/game.h"
#include "search/strong/params.h"

// Plies below the root that the tree may reach (extensions included).
constexpr int STRONG_MAX_PLY = 120;

// The half-moves without a capture or pawn move that draw (the fifty-move rule).
constexpr int FIFTY_MOVE_PLIES = 100;
// From ClockKeyedFrom (search/strong/params.h) on, the table key of a
// position holds the half-move count too, so that a score found near the rule is reused only at its own count: a
// draw the rule gave is not handed to the same position further from the
// hundred, nor a win to one nearer. Below the mark a line reaches the hundred
// only through seventy plies and more without a capture or pawn move, beyond
// what the tree looks at in all but the longest endings. Above it the last
// capture or pawn move mostly lies before the root, so that transpositions
// (lines of the same length) still meet at the same count.

// The strong search's table key of the current position (the count, times an
// odd constant, spreads over all of the key's bits).
inline std::uint64_t strong_table_key() {
    const hist_entry &e = hist[move_num];
    if (e.halfmove < ClockKeyedFrom) return e.key;
    return e.key ^ (static_cast<std::uint64_t>(e.halfmove) * 0x9E3779B97F4A7C15ULL);
}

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
