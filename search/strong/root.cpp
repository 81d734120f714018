#include "search/strong/root.h"

#include "position/board.h"
#include "position/game.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/strong/params.h"
#include "search/strong/tree.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "search/window.h"

namespace {

move_entry root_moves[MAX_GEN];
int root_count = 0;

std::int64_t spent_us() { return wall_clock() - limits.start_us; }

bool node_limit_reached() { return strong_node_limit && strong_search_nodes() >= strong_node_limit; }

// Whether a new iteration may start: not once the soft limit has gone, nor
// half of it where the time of the move is not fixed (an iteration takes
// some times as long as the one before), nor past the node limit.
bool may_deepen() {
    if (node_limit_reached()) return false;
    if (limits.soft_us < 0) return true;
    const std::int64_t spent = spent_us();
    return spent < limits.soft_us && !(limits.soft_us < limits.hard_us && spent >= limits.soft_us / DeepenSoftDivisor);
}

// Whether the search stops at a root move: the soft limit or the node limit.
bool root_time_up() { return node_limit_reached() || (limits.soft_us >= 0 && spent_us() >= limits.soft_us); }

// Whether a line waiting from the protocol ends the search (its request is kept).
bool input_stops(const search_client &client) { return ask_input(client) != SEARCH_ON; }

// Moves root_moves[i] to the front, keeping the order of the others.
void bring_to_front(int i) {
    const move_entry m = root_moves[i];
    for (; i > 0; i--) root_moves[i] = root_moves[i - 1];
    root_moves[0] = m;
}

// Writes the principal variation into the table, so that the next iteration
// tries it first also where deeper entries of other positions replaced it.
void store_pv() {
    int made = 0;
    for (int i = 0; i < strong_pv_length[0]; i++) {
        const move_entry &m = strong_pv[0][i];
        tt_store_move(game_table, strong_table_key(), m);
        if (!m.make(game, &m)) break;
        made++;
    }
    while (made--) undo_move(game);
}

// One pass over the root moves within alpha .. beta. best_i is the move
// with the best score (-1 when no move finished); stopped when a limit or
// the input cut the pass.
struct pass_result {
    int score;
    int best_i;
    bool raised;  // best_i raised alpha: its score is exact or a lower bound
    bool stopped;
};

pass_result root_pass(int depth, int alpha, int beta, const search_client &client) {
    pass_result r = {-SCORE_INFINITE, -1, false, false};
    for (int i = 0; i < root_count; i++) {
        if (i > 0 && (root_time_up() || input_stops(client))) {
            r.stopped = true;
            break;
        }
        const move_entry &m = root_moves[i];
        m.make(game, &m);
        const int score =
            window_search(i == 0, alpha, beta, [depth](int a, int b) { return strong_search(a, b, depth, true); });
        undo_move(game);
        if (search_stopped) {
            r.stopped = true;
            break;
        }
        if (score > r.score) {
            r.score = score;
            r.best_i = i;
            if (score > alpha) {
                alpha = score;
                r.raised = true;
                strong_update_pv(0, m);
            }
        }
        if (score >= beta) break;
    }
    return r;
}

// Gathers the legal root moves (of those the protocol chose, when it chose)
// into root_moves; whether there is one.
bool gather_root_moves() {
    const int start = list_end;
    gen_moves(game);
    root_count = 0;
    for (int i = start; i < list_end; i++)
        if (root_move_chosen(move_list[i]) && move_list[i].make(game, &move_list[i])) {
            undo_move(game);
            root_moves[root_count++] = move_list[i];
        }
    list_end = start;
    return root_count > 0;
}

// Puts the table, the history, the counters, the limits and the input in
// their state for a search; returns the protocol's node limit, which the
// tree takes over until the search ends.
std::uint64_t begin_search(const search_client &client) {
    mark_all_stale(game_table);
    strong_age_history();
    strong_nodes_at_start = total_nodes;
    nodes = 0;
    search_stopped = false;
    // Every iteration may be cut: the first legal move stands in for one
    // that none completed.
    hard_limit_armed = true;
    tick_countdown = 0;
    // The node limit is the tree's own: it counts this search's nodes.
    strong_node_limit = limits.nodes;
    const std::uint64_t saved_node_limit = limits.nodes;
    limits.nodes = 0;
    start_input(client);
    if (show_score) {
        if (client.best_score) client.best_score(best_score);
        show_score = 0;
    }
    strong_pv_length[0] = 0;
    return saved_node_limit;
}

// What one iteration found: its last pass, how it ended, and what it proved.
struct iteration_result {
    pass_result pass;
    bool completed;        // a pass ended within its window
    bool raised_when_cut;  // the cut pass's best move raised alpha
    bool proved;           // the first root move is proved best, its score proved_score
    int proved_score;
    bool lower_bound;  // proved_score is a lower bound (a pass that failed high)
};

// One iteration at depth d: passes over the root moves within aspiration
// windows around the last score, widened until one holds or a limit cuts it.
iteration_result search_iteration(int d, int score, const search_client &client) {
    int delta = AspirationDelta;
    int alpha = -SCORE_INFINITE, beta = SCORE_INFINITE;
    if (d >= AspirationMinDepth && !is_mate_score(score)) {
        alpha = score - delta;
        beta = score + delta;
    }
    pass_result p;
    bool completed = false;
    // A pass that failed high proved its move (now the first) at least
    // as good as its score; that stands if the pass after it is cut.
    bool failed_high = false;
    int high_score = 0;
    for (;;) {
        p = root_pass(d, alpha, beta, client);
        if (p.best_i > 0 && p.raised) bring_to_front(p.best_i);
        if (p.stopped) break;
        if (p.score <= alpha && alpha > -SCORE_INFINITE) {
            failed_high = false;
            beta = (alpha + beta) / 2;
            alpha = p.score - delta > -SCORE_INFINITE ? p.score - delta : -SCORE_INFINITE;
        } else if (p.score >= beta && beta < SCORE_INFINITE) {
            failed_high = true;
            high_score = p.score;
            beta = p.score + delta < SCORE_INFINITE ? p.score + delta : SCORE_INFINITE;
        } else {
            completed = true;
            break;
        }
        delta *= AspirationGrowth;
        if (delta > AspirationMaxDelta) {
            alpha = -SCORE_INFINITE;
            beta = SCORE_INFINITE;
        }
    }
    const bool stopped = p.stopped;
    // What the iteration proved: all of it, a move that raised alpha in
    // the cut pass (its score exact, its line the root's), or the move
    // of a pass that failed high. Otherwise the last proved move stands.
    const bool raised_when_cut = stopped && p.raised;
    const bool proved = completed || raised_when_cut || (stopped && failed_high);
    const int proved_score = completed || raised_when_cut ? p.score : high_score;
    return {p, completed, raised_when_cut, proved, proved_score, proved && !completed && !raised_when_cut};
}

// Reports iteration d, begun at cpu time t1, to the client.
void report_iteration(const search_client &client, int d, const iteration_result &it, const move_entry &best_move,
                      std::int64_t t1) {
    // A proved pass ends with its best move first in the root's line.
    const iteration_report report = {d,
                                     it.proved ? it.proved_score : it.pass.score,
                                     static_cast<int>((cpu_clock() - t1) / 10000),
                                     nodes,
                                     total_nodes - strong_nodes_at_start,
                                     wall_clock() - limits.start_us,
                                     it.completed,
                                     best_move,
                                     it.proved,
                                     it.lower_bound,
                                     strong_pv[0],
                                     it.proved ? strong_pv_length[0] : 0};
    client.iteration(report);
}

// Ends a search: the limits and the input as they were, then resignation
// after a run of hopeless searches; the move chosen, unless resigned.
search_result end_search(const search_client &client, std::uint64_t saved_node_limit, bool have_best, int score,
                         const move_entry &best_move) {
    search_result result = {false, {0, 0, nullptr}, SEARCH_ON};
    result.request = input_request();
    hard_limit_armed = false;
    search_stopped = false;
    end_input();
    limits.nodes = saved_node_limit;
    show_score = 1;

    if (client.resign && have_best) {
        if (score < SCORE_HOPELESS) {
            if (++resigncounter >= HopelessSearches) {
                client.resign();
                have_resigned = 1;
            }
        } else
            resigncounter = 0;
    }
    result.have_move = !have_resigned;
    result.move = best_move;
    return result;
}

}  // namespace

void reset_strong_memory() { strong_reset_tree(); }

search_result strong_root_search(int depth_limit, const search_client &client) {
    const search_result none = {false, {0, 0, nullptr}, SEARCH_ON};
    if (have_resigned || move_num >= PLY_LIMIT || !move_list_has_room(game)) return none;
    strong_root_ply = move_num;
    if (!gather_root_moves()) return none;

    const std::uint64_t saved_node_limit = begin_search(client);
    move_entry best_move = root_moves[0];
    bool have_best = false;
    int score = 0;
    for (int d = 0;; d++) {
        const std::int64_t t1 = cpu_clock();
        if (d >= 1 && (!may_deepen() || input_stops(client))) break;
        nodes = 0;
        const iteration_result it = search_iteration(d, score, client);
        if (it.proved) best_move = root_moves[0];
        if (it.completed) {
            score = it.pass.score;
            best_score = score;
            have_best = true;
            store_pv();
            tt_store_keep(game_table, strong_table_key(), d + 1, strong_score_to_table(score), TT_EXACT, best_move);
        }
        total_nodes += nodes;
        if (client.iteration) report_iteration(client, d, it, best_move, t1);
        if (it.pass.stopped || d >= depth_limit) break;
        // A lone legal move needs no more thought on the clock.
        if (root_count == 1 && limits.soft_us >= 0) break;
    }
    return end_search(client, saved_node_limit, have_best, score, best_move);
}
