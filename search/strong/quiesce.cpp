#include "eval/strong_eval.h"
#include "position/captures.h"
#include "position/keys.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/see.h"
#include "search/strong/movepick.h"
#include "search/strong/node.h"
#include "search/strong/worker.h"
#include "search/tt.h"

using namespace strong_node;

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
        return in_check ? SCORE_DRAW_STRONG : evaluate();
    if (drawn_position()) return drawn_score(in_check);
    if (in_check && repetition_count(pos) >= 2) return SCORE_DRAW_STRONG;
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
    const move_list_scope moves(pos);
    const int start = moves.first();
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
    score_quiesce_moves(start, pos.list_end, hash_move);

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
        if (ctl->stopped()) return 0;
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
    if (in_check && legal == 0) return mated_score(pos.move_num);
    tt_store_keep(*table, key, 0, strong_score_to_table(best, pos.move_num), bound_of(best, alpha0, beta), best_move);
    return best;
}
