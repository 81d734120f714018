/*
 * Fills order_value index for index with pos.move_list and moves nothing itself; pick then swaps
 * both arrays together. The full scorer runs the exchange on captures up front, while quiesce
 * tests them only as they are picked.
 */
#include "search/strong/movepick.h"

#include "eval/strong_eval.h"
#include "position/makemove.h"
#include "search/see.h"

// Gives every move of move_list[start .. end - 1] its order value.
void strong_worker::score_moves(int start, int end, const move_entry &hash_move) {
    const int c = side_to_move(pos);
    // Indexed by pos.move_num, not by distance from root_ply; reward must be given the same index.
    const move_entry &k0 = history.killers[pos.move_num][0], &k1 = history.killers[pos.move_num][1];
    for (int i = start; i < end; i++) {
        const move_entry &m = pos.move_list[i];
        int v;
        if (same_move(m, hash_move))
            v = OrderHash;
        else if (tactical(m)) {
            // Queen promotions skip the exchange test. An even trade meets the default threshold
            // 0, so it goes before the killers.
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
            v = history.quiet[c][m.from][m.to];
        order_value[i] = v;
    }
}

// The quiescence search's order of move_list[start .. end - 1]: the hash
// move, captures by victim and attacker, evasions by history.
void strong_worker::score_quiesce_moves(int start, int end, const move_entry &hash_move) {
    // No exchange test here: losing captures and under-promotions also get OrderGoodCapture, ahead
    // of quiet evasions.
    for (int i = start; i < end; i++)
        order_value[i] = same_move(pos.move_list[i], hash_move) ? OrderHash
                         : tactical(pos.move_list[i])
                             ? OrderGoodCapture + mvv_lva(pos.move_list[i])
                             : history.quiet[side_to_move(pos)][pos.move_list[i].from][pos.move_list[i].to];
}
