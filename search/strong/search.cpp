#include <cmath>

#include "position/keys.h"
#include "position/movegen.h"
#include "position/rays.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/strong/movepick.h"
#include "search/strong/node.h"
#include "search/strong/worker.h"
#include "search/tt.h"

using namespace strong_node;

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

// Whether colour c has a piece other than pawns and the king (null moves
// are unsound in pawn endings, where passing may be the only loss).
bool has_pieces(const position &pos, int c) {
    for (std::uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int p = pos.board[lowest_square(w)][c];
        if (p != PAWN && p != KING) return true;
    }
    return false;
}

}  // namespace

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
    if (repetition_count(pos) >= 2) return SCORE_DRAW_STRONG;
    // Step 5. Mate distance pruning: no mate found further on can be better
    // than one found nearer the root.
    if (alpha < mated_score(pos.move_num)) alpha = mated_score(pos.move_num);
    if (beta > -mated_score(pos.move_num + 1)) beta = -mated_score(pos.move_num + 1);
    if (alpha >= beta) return alpha;
    // Step 6. The ply limit and the draws: at the tree's last ply, or with the
    // move list full, the evaluation stands; the fifty-move rule and material
    // that cannot mate draw.
    if (ply >= STRONG_MAX_PLY - 1 || pos.move_num >= PLY_LIMIT || !move_list_has_room(pos))
        return in_check ? SCORE_DRAW_STRONG : evaluate();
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
        if (null_allowed && depth >= NullMoveMinDepth && static_eval >= beta && has_pieces(pos, side_to_move(pos))) {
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
    const move_list_scope moves(pos);
    const int start = moves.first();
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
            if (ctl->stopped()) return 0;
            if (score < singular_beta)
                extension = 1;
            else if (singular_beta >= beta)
                return singular_beta;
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
            const bool losing = !quiet && depth <= LosingCapturePruningMaxDepth && strong_losing_tactical(value);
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
        if (ctl->stopped()) return 0;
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
                        history.reward(c, pos.move_num, m, depth);
                        // The quiet moves tried before it did not cut.
                        for (int j = 0; j < quiets - 1 && j < QUIET_RECORD; j++)
                            history.add(c, quiet_tried[j], -strong_history::bonus(depth));
                    }
                    break;
                }
            }
        }
    }
    // Step 18. No legal move is mate or stalemate; otherwise the score goes
    // into the table with the bound it is for this window.
    if (legal == 0) return excluding ? alpha : in_check ? mated_score(pos.move_num) : SCORE_DRAW_STRONG;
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
