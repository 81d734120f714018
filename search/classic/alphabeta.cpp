#include "search/classic/alphabeta.h"

#include "eval/eval.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/classic/quiesce.h"
#include "search/score.h"
#include "search/timectl.h"
#include "search/tt.h"

move_entry *killer[HIST_SIZE][2];
move_entry killer_record[HIST_SIZE];
std::int32_t history_table[64][64];
std::int64_t history_score[64];
namespace {
// The control between searches: nothing stops the tree (tools and tests call
// it directly), and it counts their nodes.
search_control idle_control;
}  // namespace
search_control *classic_control = &idle_control;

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

// An ordinary move's history counter and its place in the list.
struct rest_item {
    std::int32_t hist;
    std::int32_t index;
};

rest_item rest_buffer[MAX_GEN];
move_entry saved_moves[MAX_GEN];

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

namespace {

// Insertion sort of move_list[start .. end - 1] by cmp_hist_table. It gives
// the answers cmp_hist_table gives (the class decides, then the wrapping
// history difference), from values taken once per move.
void sort_moves_general(int start, int end) {
    const int n = end - start;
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

}  // namespace

// The insertion sort by cmp_hist_table, in the common case of at most one
// hash move and one refutation in the list: those two go first, and the rest
// are sorted among themselves, which is the order the full insertion sort
// gives (no move of the rest ever passes them), with smaller items to shift.
void sort_moves(int start, int end) {
    const int n = end - start;
    if (n < 2 || n > MAX_GEN) return;
    const move_entry &k0 = *killer[move_num][0];
    const move_entry &k1 = *killer[move_num][1];
    int first = -1, second = -1, rest = 0;
    for (int i = 0; i < n; i++) {
        const move_entry &m = move_list[start + i];
        saved_moves[i] = m;
        const int cls = move_class(m, k0, k1);
        if (cls == 0) {
            if (first >= 0) return sort_moves_general(start, end);
            first = i;
            continue;
        }
        if (cls == 1) {
            if (second >= 0) return sort_moves_general(start, end);
            second = i;
            continue;
        }
        const rest_item x = {history_table[m.from][m.to], i};
        int j = rest;
        while (j > 0 && history_difference(rest_buffer[j - 1].hist, x.hist) < 0) {
            rest_buffer[j] = rest_buffer[j - 1];
            j--;
        }
        rest_buffer[j] = x;
        rest++;
    }
    move_entry *out = move_list + start;
    if (first >= 0) *out++ = saved_moves[first];
    if (second >= 0) *out++ = saved_moves[second];
    for (int i = 0; i < rest; i++) *out++ = saved_moves[rest_buffer[i].index];
}

namespace {

// The order of each listed move as one number, higher first: the hash move,
// the refutation, then the history counter, earlier in the list on a tie.
std::uint64_t order_key[MOVE_LIST_SIZE];

}  // namespace

// Prepares the order of move_list[start .. end - 1] for next_move, with the
// values sort_moves would take. When the list holds the hash move or the
// refutation twice, or two counters 2^31 or more apart (where the wrapping
// comparison is not an order), it sorts the list in full instead and answers
// false. Otherwise the order sort_moves gives is the one stable order by
// class and counter, and picking the highest key each time gives it too,
// without sorting what a cutoff leaves unvisited.
bool order_moves(int start, int end) {
    const int n = end - start;
    if (n < 2 || n > MAX_GEN) return false;
    const move_entry &k0 = *killer[move_num][0];
    const move_entry &k1 = *killer[move_num][1];
    bool first = false, second = false;
    std::int32_t low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < n; i++) {
        const move_entry &m = move_list[start + i];
        const int cls = move_class(m, k0, k1);
        std::uint64_t key;
        if (cls == 0) {
            if (first) break;
            first = true;
            key = std::uint64_t{1} << 50;
        } else if (cls == 1) {
            if (second) break;
            second = true;
            key = std::uint64_t{1} << 49;
        } else {
            const std::int32_t h = history_table[m.from][m.to];
            if (h < low) low = h;
            if (h > high) high = h;
            // The counter biased to unsigned order, then the place in the list reversed.
            key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(h) ^ 0x80000000u) << 16) |
                  static_cast<std::uint64_t>(0xFFFF - i);
        }
        order_key[start + i] = key;
        if (i == n - 1 && (low > high || static_cast<std::int64_t>(high) - low <= INT32_MAX)) return true;
    }
    sort_moves(start, end);
    return false;
}

namespace {

// Sorts move_list[i .. end - 1] by key, highest first: the order the picks
// would give from here on, as the keys differ from each other.
void sort_rest(int i, int end) {
    for (int j = i + 1; j < end; j++) {
        const move_entry m = move_list[j];
        const std::uint64_t k = order_key[j];
        int p = j;
        for (; p > i && order_key[p - 1] < k; p--) {
            move_list[p] = move_list[p - 1];
            order_key[p] = order_key[p - 1];
        }
        move_list[p] = m;
        order_key[p] = k;
    }
}

// Brings the highest-keyed move of move_list[i .. end - 1] to place i.
void pick_move(int i, int end) {
    int best = i;
    std::uint64_t best_key = order_key[i];
    for (int j = i + 1; j < end; j++)
        if (order_key[j] > best_key) {
            best_key = order_key[j];
            best = j;
        }
    if (best != i) {
        const move_entry m = move_list[i];
        move_list[i] = move_list[best];
        move_list[best] = m;
        order_key[best] = order_key[i];
        order_key[i] = best_key;
    }
}

}  // namespace

// Picks the first moves one at a time, as most nodes stop after a few; the
// fourth pick sorts the rest of the list at once.
void next_move(int start, int i, int end) {
    if (i - start < 3)
        pick_move(i, end);
    else if (i - start == 3)
        sort_rest(i, end);
}

// Negamax alpha-beta with principal variation windows, the table, and the
// history and killer ordering; depth 0 hands over to quiesent.
int search(int alpha, int depth, int beta) {
    classic_control->nodes++;
    // Past the hard limit every node returns at once, and the callers drop
    // what they were searching without storing anything.
    if (search_tick(*classic_control)) return 0;
    if (depth <= 0) return quiesent(alpha, beta);

    // The repetition count and the moves are worked out while the table slot
    // is fetched; neither reads what the probe changes, and a table answer
    // drops the moves again.
    const std::uint64_t key = hist[move_num].key;
    tt_prefetch(game_table, key);
    const int start = list_end;
    const bool repeated = repetition_count(game) > 2;
    // At the capacity of the record or the move stack the line ends with the
    // static evaluation, so that nothing is written past either.
    const bool room = move_num < PLY_LIMIT && move_list_has_room(game);
    if (room && !repeated) gen_moves(game);

    // Table probe: a deep enough result answers; otherwise its move goes first.
    if (tt_entry *e = tt_probe(game_table, key)) {
        if (depth <= e->depth) {
            const bool answers = e->bound == TT_EXACT || (e->bound == TT_LOWER && e->score >= beta) ||
                                 (e->bound == TT_UPPER && e->score <= alpha);
            if (answers) {
                list_end = start;
                return e->score;
            }
        }
        killer[move_num][0] = &e->move;
    }

    if (repeated) return SCORE_DRAW_CLASSIC;
    if (!room) return mid_game_eval();

    const bool picking = order_moves(start, list_end);

    const bool in_check = hist[move_num].flags & FLAG_CHECK;
    if (beta >= SCORE_BETA_GUARD) {
        const int alpha0 = alpha;
        int best = -SCORE_INFINITE;
        int best_i = -1;
        bool searched = false;
        for (int i = start; i < list_end; i++) {
            if (picking) next_move(start, i, list_end);
            if (!move_list[i].make(game, &move_list[i])) continue;
            const int score =
                window_search(!searched, alpha, beta, [depth](int a, int b) { return search(a, depth - 1, b); });
            searched = true;
            if (classic_control->stopped()) {
                undo_move(game);
                list_end = start;
                return 0;
            }
            if (score > best) {
                best = score;
                best_i = i;
                if (score > alpha) alpha = score;
            }
            undo_move(game);
            if (best >= beta) break;
        }
        if (searched) {
            const move_entry best_move = best_i >= 0 ? move_list[best_i] : move_list[0];
            list_end = start;
            if (in_check) return best;
            if (best >= beta) *killer[move_num][1] = best_move;
            add_history(best_move, depth);
            const int kind = best < alpha0 ? TT_UPPER : best < beta ? TT_EXACT : TT_LOWER;
            tt_store(game_table, key, depth, best, kind, best_move);
            return best;
        }
    }
    list_end = start;

    // No move searched: mate, stalemate, or the beta guard.
    const int result = in_check ? mated_score(move_num) : SCORE_DRAW_CLASSIC;
    tt_store(game_table, key, 0, result, TT_EXACT, move_list[0]);
    return result;
}
