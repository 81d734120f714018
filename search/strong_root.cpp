#include "search/strong.h"

#include "position/board.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/strong_tree.h"
#include "search/timectl.h"
#include "search/tt.h"

namespace {

move_entry root_moves[MAX_GEN];
int root_count = 0;
move_entry completed_line[STRONG_MAX_PLY + 1];
int completed_length = 0;

// A run of this many searches ending below SCORE_HOPELESS resigns.
constexpr int HOPELESS_SEARCHES = 3;

bool chosen(const move_entry &m) {
    if (root_choice_count == 0) return true;
    for (int i = 0; i < root_choice_count; i++)
        if (same_move(root_choice[i], m)) return true;
    return false;
}

const search_client *current_client = nullptr;
int tree_request = SEARCH_ON;

int input_in_tree() {
    const int r = current_client->input();
    if (r != SEARCH_ON) tree_request = r;
    return r;
}

std::int64_t spent_us() { return wall_clock() - limits.start_us; }

// Whether a new iteration may start: not once the soft limit has gone, nor
// half of it where the time of the move is not fixed (an iteration takes
// some times as long as the one before), nor past the node limit.
bool may_deepen() {
    if (strong_node_limit && strong_search_nodes() >= strong_node_limit) return false;
    if (limits.soft_us < 0) return true;
    const std::int64_t spent = spent_us();
    return spent < limits.soft_us && !(limits.soft_us < limits.hard_us && spent >= limits.soft_us / 2);
}

// Whether the search stops at a root move: the soft limit or the node limit.
bool root_time_up() {
    if (strong_node_limit && strong_search_nodes() >= strong_node_limit) return true;
    return limits.soft_us >= 0 && spent_us() >= limits.soft_us;
}

// Moves root_moves[i] to the front, keeping the order of the others.
void bring_to_front(int i) {
    const move_entry m = root_moves[i];
    for (; i > 0; i--) root_moves[i] = root_moves[i - 1];
    root_moves[0] = m;
}

// Writes the principal variation into the table, so that the protocols'
// walk along the table's best moves prints it.
void store_pv() {
    int made = 0;
    for (int i = 0; i < strong_pv_length[0]; i++) {
        const move_entry &m = strong_pv[0][i];
        tt_store_move(hist[move_num].key, m);
        if (!m.make(&m)) break;
        made++;
    }
    while (made--) undo_move();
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
        if (i > 0) {
            if (root_time_up()) {
                r.stopped = true;
                break;
            }
            if (const int q = client.input ? client.input() : SEARCH_ON; q != SEARCH_ON) {
                tree_request = q;
                r.stopped = true;
                break;
            }
        }
        const move_entry &m = root_moves[i];
        m.make(&m);
        int score;
        if (i == 0)
            score = -strong_search(-beta, -alpha, depth, true);
        else {
            score = -strong_search(-alpha - 1, -alpha, depth, true);
            if (score > alpha && score < beta && !search_stopped) score = -strong_search(-beta, -alpha, depth, true);
        }
        undo_move();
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
                strong_pv[0][0] = m;
                const int n = strong_pv_length[1];
                for (int k = 0; k < n && k + 1 <= STRONG_MAX_PLY; k++) strong_pv[0][k + 1] = strong_pv[1][k];
                strong_pv_length[0] = n + 1 <= STRONG_MAX_PLY ? n + 1 : STRONG_MAX_PLY;
            }
        }
        if (score >= beta) break;
    }
    return r;
}

}  // namespace

void reset_strong_memory() { strong_reset_tree(); }

int strong_line(const move_entry **line) {
    *line = completed_line;
    return completed_length;
}

search_result strong_root_search(int depth_limit, const search_client &client) {
    search_result result = {false, {0, 0, nullptr}, SEARCH_ON};
    if (have_resigned || move_num >= PLY_LIMIT || !move_list_has_room()) return result;
    strong_root_ply = move_num;

    const int start = list_end;
    gen_moves();
    root_count = 0;
    for (int i = start; i < list_end; i++)
        if (chosen(move_list[i]) && move_list[i].make(&move_list[i])) {
            undo_move();
            root_moves[root_count++] = move_list[i];
        }
    list_end = start;
    if (root_count == 0) return result;

    mark_all_stale();
    strong_age_history();
    strong_nodes_at_start = total_nodes;
    nodes = 0;
    search_stopped = false;
    hard_limit_armed = false;
    tick_countdown = 0;
    // The node limit is the tree's own: it counts this search's nodes.
    strong_node_limit = limits.nodes;
    const std::uint64_t saved_node_limit = limits.nodes;
    limits.nodes = 0;
    current_client = &client;
    tree_request = SEARCH_ON;
    tree_input = client.input_in_tree && client.input ? input_in_tree : nullptr;
    if (show_score) {
        if (client.best_score) client.best_score(best_score);
        show_score = 0;
    }

    move_entry best_move = root_moves[0];
    strong_pv_length[0] = 0;
    completed_length = 0;
    strong_set_root_eval();
    bool have_best = false;
    int score = 0;
    for (int d = 0;; d++) {
        const std::int64_t t1 = cpu_clock();
        // Every iteration may be cut: the first legal move stands in for one
        // that none completed.
        hard_limit_armed = true;
        bool stopped = false;
        if (d >= 1) {
            if (!may_deepen())
                stopped = true;
            else if (const int q = client.input ? client.input() : SEARCH_ON; q != SEARCH_ON) {
                tree_request = q;
                stopped = true;
            }
            if (stopped) break;
        }
        nodes = 0;
        int delta = 25;
        int alpha = -SCORE_INFINITE, beta = SCORE_INFINITE;
        if (d >= 4 && !is_mate_score(score)) {
            alpha = score - delta;
            beta = score + delta;
        }
        pass_result p;
        bool completed = false;
        for (;;) {
            p = root_pass(d, alpha, beta, client);
            if (p.best_i > 0 && p.raised) bring_to_front(p.best_i);
            if (p.stopped) {
                // A move that raised alpha in the cut pass is better than the last iteration's.
                if (p.raised) best_move = root_moves[0];
                break;
            }
            if (p.score <= alpha && alpha > -SCORE_INFINITE) {
                beta = (alpha + beta) / 2;
                alpha = p.score - delta > -SCORE_INFINITE ? p.score - delta : -SCORE_INFINITE;
            } else if (p.score >= beta && beta < SCORE_INFINITE) {
                beta = p.score + delta < SCORE_INFINITE ? p.score + delta : SCORE_INFINITE;
            } else {
                completed = true;
                break;
            }
            delta *= 2;
            if (delta > 1000) {
                alpha = -SCORE_INFINITE;
                beta = SCORE_INFINITE;
            }
        }
        stopped = p.stopped;
        if (completed) {
            score = p.score;
            best_score = score;
            best_move = root_moves[0];
            have_best = true;
            store_pv();
            // The line as the pass left it, or the move alone when the table cut it short.
            completed_length =
                strong_pv_length[0] > 0 && same_move(strong_pv[0][0], best_move) ? strong_pv_length[0] : 0;
            for (int k = 0; k < completed_length; k++) completed_line[k] = strong_pv[0][k];
            if (completed_length == 0) {
                completed_line[0] = best_move;
                completed_length = 1;
            }
            tt_store_keep(hist[move_num].key, d + 1, strong_score_to_table(score), TT_EXACT, best_move);
        }
        total_nodes += nodes;
        if (client.iteration) {
            const iteration_report report = {
                d,         completed ? score : p.score,         static_cast<int>((cpu_clock() - t1) / 10000),
                nodes,     total_nodes - strong_nodes_at_start, wall_clock() - limits.start_us,
                completed, completed ? best_move : move_list[0]};
            client.iteration(report);
        }
        if (stopped || d >= depth_limit) break;
        // A lone legal move needs no more thought on the clock.
        if (root_count == 1 && limits.soft_us >= 0) break;
    }
    result.request = tree_request;
    hard_limit_armed = false;
    search_stopped = false;
    tree_input = nullptr;
    current_client = nullptr;
    limits.nodes = saved_node_limit;
    show_score = 1;

    // Resignation after a run of hopeless searches.
    if (client.resign && have_best) {
        if (score < SCORE_HOPELESS) {
            if (++resigncounter >= HOPELESS_SEARCHES) {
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
