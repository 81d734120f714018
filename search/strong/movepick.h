// The strong search's move picker: the order value of each generated move
// (the hash move, then good captures by victim and attacker, killers,
// quiet moves by history, losing captures), and the next best move brought
// forward one at a time, so that a node that cuts early sorts no more.
#pragma once

#include "eval/strong_eval.h"
#include "position/makemove.h"
#include "search/strong/params.h"
#include "search/strong/worker.h"

// Whether the move takes a piece or promotes.
inline bool strong_worker::tactical(const move_entry &m) const {
    return taken_type(pos, m) != EMPTY || is_promotion(m);
}

// The most valuable victim first, the least valuable attacker first among equals.
inline int strong_worker::mvv_lva(const move_entry &m) const {
    return strong_piece_value[taken_type(pos, m)] * MvvVictimWeight - pos.board[m.from][side_to_move(pos)];
}

// Brings the highest-valued move of move_list[i .. end - 1] to place i.
inline void strong_worker::pick(int i, int end) {
    int best = i;
    for (int j = i + 1; j < end; j++)
        if (order_value[j] > order_value[best]) best = j;
    if (best != i) {
        const move_entry m = pos.move_list[i];
        pos.move_list[i] = pos.move_list[best];
        pos.move_list[best] = m;
        const int v = order_value[i];
        order_value[i] = order_value[best];
        order_value[best] = v;
    }
}

// Losing captures and under-promotions, by their order value.
inline bool strong_losing_tactical(int value) { return value < OrderBadCapture + OrderBadCaptureBand; }
