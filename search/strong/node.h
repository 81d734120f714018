// What the tree and its quiescence search both do at a node: evaluate
// through the cache, answer the stop, read the table's scores and bounds,
// and score the draws.
#pragma once

#include "eval/strong_eval.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/nullmove.h"
#include "position/record.h"
#include "position/soundness.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/strong/worker.h"
#include "search/timectl.h"
#include "search/tt.h"

namespace strong_node {

constexpr move_entry no_move = {0, 0, nullptr};

// Whether a table entry's bound answers the window.
inline bool bound_answers(int bound, int score, int alpha, int beta) {
    return bound == TT_EXACT || (bound == TT_LOWER && score >= beta) || (bound == TT_UPPER && score <= alpha);
}
// The bound a node's best score is, for the window it was searched with.
inline int bound_of(int best, int alpha0, int beta) {
    return best >= beta ? TT_LOWER : best > alpha0 ? TT_EXACT : TT_UPPER;
}

}  // namespace strong_node

// The static evaluation of the position, through the cache.
inline int strong_worker::evaluate() {
    const std::uint64_t key = pos.hist[pos.move_num].key;
    eval_slot &s = eval_cache[key & (EVAL_SLOTS - 1)];
    if (s.key == key) return s.score;
    s.key = key;
    s.score = net ? accumulators.evaluate(*net, pos, root_ply, pos.move_num - root_ply) : strong_eval(pos);
    return s.score;
}

// Whether the tree is to unwind: the clock, the protocol's input, and the node limit.
inline bool strong_worker::tick() { return search_tick(*ctl); }

// A score from the table as this node's: a mate counted from the node again
// counts from the root.
inline int strong_worker::score_from_table(int score) const {
    if (score >= SCORE_MATE_BOUND) return score - pos.move_num;
    if (score <= -SCORE_MATE_BOUND) return score + pos.move_num;
    return score;
}

// Whether the position is drawn by the fifty-move rule or by material that cannot mate.
inline bool strong_worker::drawn_position() const {
    return pos.hist[pos.move_num].halfmove >= FIFTY_MOVE_PLIES || strong_material_draw(pos);
}

// The score of a drawn position: a draw, unless the side to move is mated here.
inline int strong_worker::drawn_score(bool in_check) {
    return in_check && !has_legal_move(pos) ? mated_score(pos.move_num) : SCORE_DRAW_STRONG;
}

inline bool strong_worker::make(const move_entry &m) {
    if (!m.make(pos, &m)) return false;
    accumulators.forget(pos.move_num - root_ply);
    if constexpr (CHECKED_BUILD) strong_check_accumulator(*this, "a make");
    return true;
}

inline void strong_worker::undo() {
    undo_move(pos);
    if constexpr (CHECKED_BUILD) strong_check_accumulator(*this, "an undo");
}

inline void strong_worker::make_null() {
    make_null_move(pos);
    accumulators.forget(pos.move_num - root_ply);
    if constexpr (CHECKED_BUILD) strong_check_accumulator(*this, "a null move");
}

inline void strong_worker::undo_null() {
    undo_null_move(pos);
    if constexpr (CHECKED_BUILD) strong_check_accumulator(*this, "the undo of a null move");
}
