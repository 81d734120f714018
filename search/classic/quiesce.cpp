#include "search/classic/quiesce.h"

#include "eval/eval.h"
#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/classic/alphabeta.h"
#include "search/score.h"
#include "search/tt.h"

// The horizon: the static evaluation outside check; in check, every evasion
// is searched further, so that a mate at the horizon is scored as one.
int quiesent(int alpha, int beta) {
    classic_control->nodes++;

    // Table probe, whatever the stored depth. Outside check the static
    // evaluation is worked out while the slot is being fetched (it reads
    // nothing the probe changes).
    const std::uint64_t key = hist[move_num].key;
    const bool in_check = hist[move_num].flags & FLAG_CHECK;
    tt_prefetch(game_table, key);
    const int static_score = in_check ? 0 : mid_game_eval();
    if (tt_entry *e = tt_probe(game_table, key)) {
        if (e->bound == TT_EXACT) return e->score;
        if (e->bound == TT_LOWER && e->score >= beta) return e->score;
        if (e->bound == TT_UPPER && e->score <= alpha) return e->score;
        killer[move_num][0] = &e->move;
    }

    if (!in_check) return static_score;
    if (repetition_count(game) > 2) return SCORE_DRAW_CLASSIC;

    // At the capacity of the record or the move stack the line ends here with
    // the static evaluation, so that nothing is written past either.
    if (move_num >= PLY_LIMIT || !move_list_has_room(game)) return mid_game_eval();

    const int start = list_end;
    gen_moves(game);
    const bool picking = order_moves(start, list_end);

    if (beta >= SCORE_BETA_GUARD) {
        int best = -SCORE_INFINITE;
        bool searched = false;
        for (int i = start; i < list_end; i++) {
            if (picking) next_move(start, i, list_end);
            if (!move_list[i].make(game, &move_list[i])) continue;
            const int score = window_search(!searched, alpha, beta, quiesent);
            searched = true;
            if (score > best) {
                best = score;
                if (score > alpha) alpha = score;
            }
            undo_move(game);
            if (best >= beta) break;
        }
        if (searched) {
            list_end = start;
            return best;
        }
    }
    list_end = start;

    // In check with no move searched: mated (or the beta guard).
    const int result = mated_score(move_num);
    tt_store(game_table, key, 0, result, TT_EXACT, move_list[0]);
    return result;
}
