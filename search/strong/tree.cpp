#include "search/strong/tree.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "eval/strong_eval.h"
#include "position/attack_sets.h"
#include "position/captures.h"
#include "position/keys.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/nullmove.h"
#include "position/unmake.h"
#include "search/report.h"
#include "search/score.h"
#include "search/see.h"
#include "search/timectl.h"
#include "search/tt.h"

namespace {

constexpr int DRAW = 0;

}  // namespace

// The static evaluation of the position, through the cache.
inline int strong_worker::evaluate() {
    const std::uint64_t key = pos.hist[pos.move_num].key;
    eval_slot &s = eval_cache[key & (EVAL_SLOTS - 1)];
    if (s.key == key) return s.score;
    s.key = key;
    s.score = net ? accumulators.evaluate(*net, pos, root_ply, pos.move_num - root_ply) : strong_eval(pos);
    return s.score;
}

void strong_worker::use_network(const nnue_net *n) {
    if (n == net) return;
    net = n;
    accumulators.clear();
    for (auto &e : eval_cache) e = {0, 0};
}

namespace {

// The checked build's test of the sums that the worker keeps, after each
// make and undo: they equal fresh ones.
[[maybe_unused]] void check_accumulator(strong_worker &w, const char *after) {
    if (!w.net || w.accumulators.matches_fresh(*w.net, w.pos, w.root_ply, w.pos.move_num - w.root_ply)) return;
    std::fprintf(stderr, "the network's sums differ from fresh ones after %s\n", after);
    std::abort();
}

}  // namespace

bool strong_worker::make(const move_entry &m) {
    if (!m.make(pos, &m)) return false;
    accumulators.forget(pos.move_num - root_ply);
    if constexpr (checked_build) check_accumulator(*this, "a make");
    return true;
}

void strong_worker::undo() {
    undo_move(pos);
    if constexpr (checked_build) check_accumulator(*this, "an undo");
}

void strong_worker::make_null() {
    make_null_move(pos);
    accumulators.forget(pos.move_num - root_ply);
    if constexpr (checked_build) check_accumulator(*this, "a null move");
}

void strong_worker::undo_null() {
    undo_null_move(pos);
    if constexpr (checked_build) check_accumulator(*this, "the undo of a null move");
}

namespace {

// Reductions by depth and move number, the logarithmic rule of thumb.
struct reduction_table {
    int r[64][64];
};
reduction_table make_reductions() {
    reduction_table t{};
    for (int d = 1; d < 64; d++)
        for (int n = 1; n < 64; n++)
            t.r[d][n] = static_cast<int>(LmrBaseHundredths / 100.0 +
                                         std::log(d) * std::log(n) / (LmrDivisorHundredths / 100.0));
    return t;
}
// The tuning build works the table out again when its numbers change.
#ifdef VEXOL_TUNE
reduction_table reductions = make_reductions();
#else
const reduction_table reductions = make_reductions();
#endif

constexpr move_entry no_move = {0, 0, nullptr};

// Whether a table entry's bound answers the window.
inline bool bound_answers(int bound, int score, int alpha, int beta) {
    return bound == TT_EXACT || (bound == TT_LOWER && score >= beta) || (bound == TT_UPPER && score <= alpha);
}
// The bound a node's best score is, for the window it was searched with.
inline int bound_of(int best, int alpha0, int beta) {
    return best >= beta ? TT_LOWER : best > alpha0 ? TT_EXACT : TT_UPPER;
}
// The history bonus of a move that cut at this depth (and the malus of those tried before it).
inline int history_bonus(int depth) { return depth * depth < HistoryBonusMax ? depth * depth : HistoryBonusMax; }
// Losing captures and under-promotions, by their order value.
inline bool losing_tactical(int value) { return value < OrderBadCapture + OrderBadCaptureBand; }

}  // namespace

// Whether the move takes a piece or promotes.
inline bool strong_worker::tactical(const move_entry &m) const {
    return taken_type(pos, m) != EMPTY || is_promotion(m);
}

// Whether the tree is to unwind: the clock, the protocol's input, and the node limit.
inline bool strong_worker::tick() { return search_tick(*ctl); }

// The most valuable victim first, the least valuable attacker first among equals.
inline int strong_worker::mvv_lva(const move_entry &m) const {
    return strong_piece_value[taken_type(pos, m)] * MvvVictimWeight - pos.board[m.from][side_to_move(pos)];
}

// Gives every move of move_list[start .. end - 1] its order value.
void strong_worker::score_moves(int start, int end, const move_entry &hash_move) {
    const int c = side_to_move(pos);
    const move_entry &k0 = killers[pos.move_num][0], &k1 = killers[pos.move_num][1];
    for (int i = start; i < end; i++) {
        const move_entry &m = pos.move_list[i];
        int v;
        if (same_move(m, hash_move))
            v = OrderHash;
        else if (tactical(m)) {
            if (m.make == pawn_to_queen)
                v = OrderGoodCapture + strong_piece_value[QUEEN] * MvvVictimWeight + mvv_lva(m);
            else if (is_promotion(m))
                v = OrderBadCapture + mvv_lva(m);
            else
                v = (see_at_least(pos, m, GoodCaptureSeeThreshold) ? OrderGoodCapture : OrderBadCapture) + mvv_lva(m);
        } else if (same_move(m, k0))
            v = OrderKiller + 1;
        else if (same_move(m, k1))
            v = OrderKiller;
        else
            v = history[c][m.from][m.to];
        order_value[i] = v;
    }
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

inline void strong_worker::add_history(int c, const move_entry &m, int bonus) {
    int &h = history[c][m.from][m.to];
    h += bonus - h * (bonus < 0 ? -bonus : bonus) / HistoryMax;
}

// Whether colour c has a piece other than pawns and the king (null moves
// are unsound in pawn endings, where passing may be the only loss).
inline bool strong_worker::has_pieces(int c) const {
    for (std::uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int p = pos.board[lowest_square(w)][c];
        if (p != PAWN && p != KING) return true;
    }
    return false;
}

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
    return in_check && !has_legal_move(pos) ? mated_score(pos.move_num) : DRAW;
}

// A quiet move that cut: a killer of its ply, and a bonus in the history.
inline void strong_worker::reward(const move_entry &m, int depth) {
    if (!same_move(killers[pos.move_num][0], m)) {
        killers[pos.move_num][1] = killers[pos.move_num][0];
        killers[pos.move_num][0] = m;
    }
    add_history(side_to_move(pos), m, history_bonus(depth));
}

void strong_worker::update_pv(int ply, const move_entry &m) {
    pv[ply][0] = m;
    const int n = ply + 1 <= STRONG_MAX_PLY ? pv_length[ply + 1] : 0;
    for (int i = 0; i < n && i + 1 <= STRONG_MAX_PLY; i++) pv[ply][i + 1] = pv[ply + 1][i];
    pv_length[ply] = n + 1 <= STRONG_MAX_PLY ? n + 1 : STRONG_MAX_PLY;
}

int strong_score_to_table(int score, int ply) {
    if (score >= SCORE_MATE_BOUND) return score + ply;
    if (score <= -SCORE_MATE_BOUND) return score - ply;
    return score;
}

void strong_worker::age_history() {
    for (auto &side : history)
        for (auto &row : side)
            for (int &h : row) h /= HistoryAgeDivisor;
}

void strong_worker::reset() {
    for (auto &k : killers) k[0] = k[1] = no_move;
    for (auto &e : eval_cache) e = {0, 0};
    for (auto &side : history)
        for (auto &row : side)
            for (int &h : row) h = 0;
}

int strong_worker::quiesce(int alpha, int beta, int qply) {
    // Quiescence step 1. The node count, the clock and the node limit.
    ctl->nodes++;
    if (tick()) return 0;
    const int ply = pos.move_num - root_ply;
    if (ply > seldepth) seldepth = ply;
    if (ply <= STRONG_MAX_PLY) pv_length[ply] = 0;
    const bool in_check = pos.hist[pos.move_num].flags & FLAG_CHECK;
    // Quiescence step 2. The ply limit and the draws, as in the tree; a
    // repetition only in check, where every move is searched.
    if (ply >= STRONG_MAX_PLY || pos.move_num >= PLY_LIMIT || !move_list_has_room(pos))
        return in_check ? DRAW : evaluate();
    if (drawn_position()) return drawn_score(in_check);
    if (in_check && repetition_count(pos) >= 2) return DRAW;
    // Quiescence step 3. Checks beyond the frontier are answered in full for a
    // few plies only: a position crowded with pieces could otherwise check for ever.
    if (in_check && qply >= QuiesceEvasionPlies) return evaluate();

    // Quiescence step 4. The table: any entry whose bound answers the window
    // is the score (every depth is at least the frontier's).
    const std::uint64_t key = strong_table_key(pos);
    move_entry hash_move = no_move;
    if (tt_entry e; tt_probe(*table, key, e)) {
        const int s = score_from_table(e.score);
        if (bound_answers(e.bound, s, alpha, beta)) return s;
        if (e.move.make != do_not_move) hash_move = e.move;
    }

    // Quiescence step 5. Stand pat: out of check the side to move may decline
    // every capture, so the evaluation is a lower bound; in check every move counts.
    const int alpha0 = alpha;
    int best, stand = 0;
    const int start = pos.list_end;
    if (in_check) {
        best = mated_score(pos.move_num);
        gen_moves(pos);
    } else {
        stand = evaluate();
        if (stand >= beta) return stand;
        if (stand > alpha) alpha = stand;
        best = stand;
        gen_captures(pos);
    }
    // Quiescence step 6. The order: the hash move, captures by victim and
    // attacker, evasions by history.
    for (int i = start; i < pos.list_end; i++)
        order_value[i] = same_move(pos.move_list[i], hash_move) ? OrderHash
                         : tactical(pos.move_list[i])
                             ? OrderGoodCapture + mvv_lva(pos.move_list[i])
                             : history[side_to_move(pos)][pos.move_list[i].from][pos.move_list[i].to];

    move_entry best_move = no_move;
    int legal = 0;
    for (int i = start; i < pos.list_end; i++) {
        pick(i, pos.list_end);
        const move_entry m = pos.move_list[i];
        // Quiescence step 7. Out of check, deep beyond the frontier only
        // recaptures; then delta pruning and the exchange's prune.
        if (!in_check) {
            if (qply >= QuiesceRecapturePlies && m.to != pos.hist[pos.move_num].to) continue;
            // Captures that cannot lift the score to alpha, and losing ones.
            if (m.make != pawn_to_queen && stand + strong_piece_value[taken_type(pos, m)] + QuiesceDeltaMargin <= alpha)
                continue;
            if (!see_at_least(pos, m, QuiesceSeeThreshold)) continue;
        }
        if (!make(m)) continue;
        legal++;
        const int score = -quiesce(-beta, -alpha, qply + 1);
        undo();
        if (ctl->stopped()) {
            pos.list_end = start;
            return 0;
        }
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                best_move = m;
                if (score >= beta) break;
            }
        }
    }
    // Quiescence step 8. Mate when no evasion was legal; the score goes into the table.
    pos.list_end = start;
    if (in_check && legal == 0) return mated_score(pos.move_num);
    tt_store_keep(*table, key, 0, strong_score_to_table(best, pos.move_num), bound_of(best, alpha0, beta), best_move);
    return best;
}

int strong_worker::search(int alpha, int beta, int depth, bool null_allowed) {
    const int ply = pos.move_num - root_ply;
    const bool in_check = pos.hist[pos.move_num].flags & FLAG_CHECK;
    // Step 1. Check extension: a node in check is searched a ply deeper, so
    // that a run of checks does not push a threat beyond the horizon.
    if (in_check) depth += CheckExtension;
    // Step 2. The frontier: the quiescence search settles the captures, so
    // that the score is that of a quiet position.
    if (depth <= 0) return quiesce(alpha, beta);
    // Step 3. The node count, the clock and the node limit: checked at every
    // node, so that a stopped search unwinds at once.
    ctl->nodes++;
    if (tick()) return 0;
    if (ply > seldepth) seldepth = ply;
    pv_length[ply] = 0;
    const bool pv_node = beta - alpha > 1;

    // Step 4. Repetition: a position repeated on the line scores a draw, since
    // either side can go on repeating it.
    if (repetition_count(pos) >= 2) return DRAW;
    // Step 5. Mate distance pruning: no mate found further on can be better
    // than one found nearer the root.
    if (alpha < mated_score(pos.move_num)) alpha = mated_score(pos.move_num);
    if (beta > -mated_score(pos.move_num + 1)) beta = -mated_score(pos.move_num + 1);
    if (alpha >= beta) return alpha;
    // Step 6. The ply limit and the draws: at the tree's last ply, or with the
    // move list full, the evaluation stands; the fifty-move rule and material
    // that cannot mate draw.
    if (ply >= STRONG_MAX_PLY - 1 || pos.move_num >= PLY_LIMIT || !move_list_has_room(pos))
        return in_check ? DRAW : evaluate();
    if (drawn_position()) return drawn_score(in_check);

    // Step 7. The table: its move is tried first; outside the principal
    // variation an entry deep enough, whose bound answers the window, is the score.
    const std::uint64_t key = strong_table_key(pos);
    move_entry hash_move = no_move;
    const move_entry skip = excluded[ply];
    const bool excluding = skip.make != nullptr;
    tt_entry e;
    const bool hit = !excluding && tt_probe(*table, key, e);
    const int tt_score = hit ? score_from_table(e.score) : 0;
    if (hit) {
        if (e.move.make != do_not_move) hash_move = e.move;
        if (!pv_node && !mate_proof && e.depth >= depth && bound_answers(e.bound, tt_score, alpha, beta))
            return tt_score;
    }

    // Step 8. The static evaluation, and whether it improved on the one two
    // plies up (the same side to move): the pruning below trusts it more then.
    // The pruning reads the evaluation corrected by the table: a score that
    // the entry's bound proves above it (or below), as it would answer a
    // window at the evaluation, is the nearer guess.
    const int raw_eval = in_check ? -SCORE_INFINITE : evaluate();
    static_eval_at[ply] = raw_eval;
    const bool improving = !in_check && ply >= 2 && raw_eval > static_eval_at[ply - 2];
    const bool table_nearer = hit && !in_check && tt_score < SCORE_MATE_BOUND && tt_score > -SCORE_MATE_BOUND &&
                              bound_answers(e.bound, tt_score, raw_eval, raw_eval);
    const int static_eval = table_nearer ? tt_score : raw_eval;

    // Steps 9 to 11 trust the evaluation, which knows nothing of mates: only
    // outside the principal variation, out of check, and with beta no mate score.
    if (!pv_node && !in_check && !excluding && !mate_proof && beta < SCORE_MATE_BOUND && beta > -SCORE_MATE_BOUND) {
        // Step 9. Reverse futility pruning: the position is so good that a
        // quiet move's depth could not undo it.
        if (depth <= ReverseFutilityMaxDepth &&
            static_eval - ReverseFutilityMarginPerDepth * depth + (improving ? ReverseFutilityImproving : 0) >= beta)
            return static_eval;
        // Step 10. Null move pruning: passing the turn still leaves the
        // opponent below beta, searched shallower; a real move would do better.
        if (null_allowed && depth >= NullMoveMinDepth && static_eval >= beta && has_pieces(side_to_move(pos))) {
            const int extra = (static_eval - beta) / NullMoveEvalDivisor;
            const int r = NullMoveBaseReduction + depth / NullMoveDepthDivisor +
                          (extra < NullMoveEvalReductionMax ? extra : NullMoveEvalReductionMax);
            make_null();
            int score = -search(-beta, -beta + 1, depth - 1 - r, false);
            undo_null();
            if (ctl->stopped()) return 0;
            if (score >= beta) return score >= SCORE_MATE_BOUND ? beta : score;
        }
        // Step 11. Razoring: far below alpha at the frontier, only captures
        // can help, and the quiescence search looks at those.
        if (depth <= RazorMaxDepth && static_eval + RazorMarginPerDepth * depth <= alpha) {
            const int score = quiesce(alpha, alpha + 1);
            if (ctl->stopped()) return 0;
            if (score <= alpha) return score;
        }
    }
    // Step 12. Internal iterative reduction: without a hash move a node is
    // searched a ply shallower, since its ordering is a guess.
    if (depth >= IirMinDepth && hash_move.make == nullptr && !excluding && !mate_proof) depth--;
    // A hash move that held against beta may be singular: the only move
    // near its score. The tree asks (see the move loop) only when the entry
    // is deep and a lower bound, and the line is not yet twice the
    // iteration's depth long.
    const bool ask_singular = hit && !excluding && !mate_proof && depth >= SingularMinDepth &&
                              hash_move.make != nullptr && e.depth >= depth - SingularTableDepthLess &&
                              e.bound != TT_UPPER && tt_score < SCORE_MATE_BOUND && tt_score > -SCORE_MATE_BOUND &&
                              ply < 2 * root_depth;

    // Step 13. The moves and their order: the hash move, good captures,
    // killers, quiet moves by history, losing captures; the best first cuts soonest.
    const int start = pos.list_end;
    gen_moves(pos);
    score_moves(start, pos.list_end, hash_move);

    const int alpha0 = alpha;
    int best = -SCORE_INFINITE;
    move_entry best_move = no_move;
    int legal = 0, quiets = 0;
    // Every quiet move tried, for the malus when a later one cuts (a position
    // has fewer than 256 legal moves).
    constexpr int QUIET_RECORD = 256;
    move_entry quiet_tried[QUIET_RECORD];
    const int c = side_to_move(pos);
    // Step 14. The move loop: each move in its order is made, and one that
    // leaves its king in check is not a move.
    for (int i = start; i < pos.list_end; i++) {
        pick(i, pos.list_end);
        const move_entry m = pos.move_list[i];
        const bool quiet = !tactical(m);
        const int value = order_value[i];
        if (excluding && same_move(m, skip)) continue;
        // Step 14, at the hash move. Singular extension: searched without the hash move, at
        // half the depth, every other move stays below a margin under the
        // table's score: the hash move is searched a ply deeper. When even
        // that search beats beta, several moves do, and the node cuts.
        int extension = 0;
        if (ask_singular && same_move(m, hash_move)) {
            const int singular_beta = tt_score - SingularMarginPerDepth * depth;
            excluded[ply] = m;
            const int score = search(singular_beta - 1, singular_beta, (depth - 1) / 2, false);
            excluded[ply] = no_move;
            if (ctl->stopped()) {
                pos.list_end = start;
                return 0;
            }
            if (score < singular_beta)
                extension = 1;
            else if (singular_beta >= beta) {
                pos.list_end = start;
                return singular_beta;
            }
        }
        if (!make(m)) continue;
        legal++;
        const bool gives_check = pos.hist[pos.move_num].flags & FLAG_CHECK;

        // Step 15. Pruning of late, futile and losing moves: near the frontier,
        // late quiet moves, quiet moves that cannot lift the evaluation to
        // alpha, and losing captures are not searched; one move always is.
        if (!pv_node && !in_check && !gives_check && !mate_proof && best > -SCORE_MATE_BOUND && legal > 1) {
            const bool late =
                quiet && depth <= LateMovePruningMaxDepth &&
                quiets >= LateMovePruningBase + depth * depth * (improving ? LateMovePruningImproving : 1);
            const bool futile = quiet && depth <= FutilityMaxDepth &&
                                static_eval + FutilityMarginPerDepth * depth + FutilityMarginBase <= alpha;
            const bool losing = !quiet && depth <= LosingCapturePruningMaxDepth && losing_tactical(value);
            if (late || futile || losing) {
                undo();
                continue;
            }
        }

        // Step 16. Principal variation search with late move reductions: the
        // first move gets the full window, the others a null window, late quiet
        // ones at a reduced depth; a move that beats alpha is searched again at
        // full depth, then with the full window.
        const int new_depth = depth - 1 + extension;
        int score;
        if (legal == 1)
            score = -search(-beta, -alpha, new_depth, true);
        else {
            int r = 0;
            if (depth >= LmrMinDepth && quiet && !in_check && !gives_check && !mate_proof) {
                r = reductions.r[depth < 64 ? depth : 63][legal < 64 ? legal : 63];
                if (pv_node) r -= LmrPvNodeLess;
                // A killer's order value lies above every history: it is reduced
                // less as a killer, not a second time as a good history.
                if (value >= OrderKiller)
                    r -= LmrKillerLess;
                else if (value > LmrGoodHistory)
                    r -= LmrGoodHistoryLess;
                if (!improving) r += LmrNotImprovingMore;
                if (r < 0) r = 0;
                if (r > new_depth - 1) r = new_depth - 1 > 0 ? new_depth - 1 : 0;
            }
            score = -search(-alpha - 1, -alpha, new_depth - r, true);
            if (score > alpha && r > 0 && !ctl->stopped()) score = -search(-alpha - 1, -alpha, new_depth, true);
            if (score > alpha && score < beta && !ctl->stopped()) score = -search(-beta, -alpha, new_depth, true);
        }
        undo();
        if (ctl->stopped()) {
            pos.list_end = start;
            return 0;
        }
        // Step 17. The best move so far, the line of the principal variation,
        // and the cut: a quiet move that cut becomes a killer and gains history.
        if (quiet && quiets < QUIET_RECORD) quiet_tried[quiets] = m;
        if (quiet) quiets++;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                best_move = m;
                if (pv_node) update_pv(ply, m);
                if (score >= beta) {
                    if (quiet) {
                        reward(m, depth);
                        // The quiet moves tried before it did not cut.
                        for (int j = 0; j < quiets - 1 && j < QUIET_RECORD; j++)
                            add_history(c, quiet_tried[j], -history_bonus(depth));
                    }
                    break;
                }
            }
        }
    }
    // Step 18. No legal move is mate or stalemate; otherwise the score goes
    // into the table with the bound it is for this window.
    pos.list_end = start;
    if (legal == 0) return excluding ? alpha : in_check ? mated_score(pos.move_num) : DRAW;
    if (excluding) return best;
    tt_store_keep(*table, key, depth, strong_score_to_table(best, pos.move_num), bound_of(best, alpha0, beta),
                  best_move);
    return best;
}

void strong_params_changed() {
#ifdef VEXOL_TUNE
    reductions = make_reductions();
#endif
}
