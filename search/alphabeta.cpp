#include "search/alphabeta.h"

#include "eval/eval.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/quiesce.h"
#include "search/root.h"
#include "search/tt.h"

move_entry *killer[HIST_SIZE][2];
move_entry killer_record[HIST_SIZE];
std::int32_t history_table[64][64];
std::int64_t history_score[64];

// Points both killer slots of every ply at its own cleared record (NEW).
void reset_killers() {
    for (int p = 0; p < HIST_SIZE; p++) {
        killer_record[p] = {0, 0, nullptr};
        killer[p][0] = killer[p][1] = &killer_record[p];
    }
}

// Fills history_score with 2^i, by doubling from 1 (NEW).
void fill_history_score() {
    std::uint64_t v = 1;
    for (auto &s : history_score) {
        s = static_cast<std::int64_t>(v);
        v <<= 1;
    }
}

// Adds the depth bonus to a history counter; the counters wrap, and the
// bonus of depth 32 or more is 0 in 32 bits.
void add_history(const move_entry &m, int depth) {
    const std::uint32_t bonus = depth >= 0 && depth < 64 ? static_cast<std::uint32_t>(history_score[depth]) : 0;
    std::int32_t &h = history_table[m.from][m.to];
    h = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) + bonus);
}

namespace {

// Two moves are the same when origin, destination and kind agree.
inline bool same_move(const move_entry &a, const move_entry &b) {
    return a.from == b.from && a.to == b.to && a.make == b.make;
}

// The wrapping 32-bit difference b - a of two history counters.
inline int history_difference(std::int32_t b, std::int32_t a) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
}

// Rank of a move at the current ply: 0 the hash move, 1 the refutation, 2 the rest.
inline int move_class(const move_entry &m, const move_entry &k0, const move_entry &k1) {
    return same_move(m, k0) ? 0 : same_move(m, k1) ? 1 : 2;
}

// A move with its order values, taken once per sort.
struct sort_item {
    move_entry move;
    int cls;
    std::int32_t hist;
};

sort_item sort_buffer[MAX_GEN];

}  // namespace

// Move order: the ply's hash move, then its refutation, then higher history first.
int cmp_hist_table(const move_entry *a, const move_entry *b) {
    const move_entry &k0 = *killer[move_num][0];
    const move_entry &k1 = *killer[move_num][1];
    const bool a0 = same_move(*a, k0), b0 = same_move(*b, k0);
    if (a0 != b0) return a0 ? -1 : 1;
    const bool a1 = same_move(*a, k1), b1 = same_move(*b, k1);
    if (a1 != b1) return a1 ? -1 : 1;
    return history_difference(history_table[b->from][b->to], history_table[a->from][a->to]);
}

// Insertion sort of move_list[start .. end - 1] by cmp_hist_table. It gives
// the answers cmp_hist_table gives (the class decides, then the wrapping
// history difference), from values taken once per move.
void sort_moves(int start, int end) {
    const int n = end - start;
    if (n < 2 || n > MAX_GEN) return;
    const move_entry &k0 = *killer[move_num][0];
    const move_entry &k1 = *killer[move_num][1];
    for (int i = 0; i < n; i++) {
        const move_entry &m = move_list[start + i];
        sort_item x = {m, move_class(m, k0, k1), history_table[m.from][m.to]};
        int j = i;
        // x goes before sort_buffer[j - 1] while the comparator answers negative.
        while (j > 0) {
            const sort_item &y = sort_buffer[j - 1];
            const int c = x.cls != y.cls ? x.cls - y.cls : history_difference(y.hist, x.hist);
            if (c >= 0) break;
            sort_buffer[j] = y;
            j--;
        }
        sort_buffer[j] = x;
    }
    for (int i = 0; i < n; i++) move_list[start + i] = sort_buffer[i].move;
}

// Negamax alpha-beta with principal variation windows, the table, and the
// history and killer ordering; depth 0 hands over to quiesent.
int search(int alpha, int depth, int beta) {
    nodes++;
    if (depth <= 0) return quiesent(alpha, beta);

    // Table probe: a deep enough result answers; otherwise its move goes first.
    const std::uint64_t key = hist[move_num].key;
    if (tt_entry *e = tt_probe(key)) {
        if (depth <= e->depth) {
            if (e->bound == TT_EXACT) return e->score;
            if (e->bound == TT_LOWER && e->score >= beta) return e->score;
            if (e->bound == TT_UPPER && e->score <= alpha) return e->score;
        }
        killer[move_num][0] = &e->move;
    }

    if (repetition_count() > 2) return -250;

    // At the capacity of the record or the move stack the line ends here with
    // the static evaluation, so that nothing is written past either.
    if (move_num >= PLY_LIMIT || !move_list_has_room()) return mid_game_eval();

    const int start = list_end;
    gen_moves();
    sort_moves(start, list_end);

    const bool in_check = hist[move_num].flags & FLAG_CHECK;
    if (beta >= -999999) {
        const int alpha0 = alpha;
        int best = -1000000;
        int best_i = -1;
        bool searched = false;
        for (int i = start; i < list_end; i++) {
            if (!move_list[i].make(&move_list[i])) continue;
            int score;
            if (!searched) {
                score = -search(-beta, depth - 1, -alpha);
                searched = true;
            } else {
                score = -search(-alpha - 1, depth - 1, -alpha);
                if (score < beta && score > alpha) score = -search(-beta, depth - 1, -alpha);
            }
            if (score > best) {
                best = score;
                best_i = i;
                if (score > alpha) alpha = score;
            }
            undo_move();
            if (best >= beta) break;
        }
        if (searched) {
            const move_entry best_move = best_i >= 0 ? move_list[best_i] : move_list[0];
            list_end = start;
            if (in_check) return best;
            if (best >= beta) *killer[move_num][1] = best_move;
            add_history(best_move, depth);
            const int kind = best < alpha0 ? TT_UPPER : best < beta ? TT_EXACT : TT_LOWER;
            tt_store(key, depth, best, kind, best_move);
            return best;
        }
    }
    list_end = start;

    // No move searched: mate, stalemate, or the beta guard.
    const int result = in_check ? move_num - 1000000 : -250;
    tt_store(key, 0, result, TT_EXACT, move_list[0]);
    return result;
}
