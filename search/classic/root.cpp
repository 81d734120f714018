#include "search/classic/root.h"

#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/classic/alphabeta.h"
#include "search/score.h"
#include "search/timectl.h"
#include "search/tt.h"

namespace {

// Halves every history counter while any one of them exceeds 1000, visiting
// the counters in order.
void age_history() {
    for (int k = 0; k < 64; k++)
        for (int l = 0; l < 64; l++)
            while (history_table[k][l] > 1000)
                for (auto &row : history_table)
                    for (auto &h : row) h >>= 1;
}

// The first legal move of move_list[start .. end - 1], or nullptr.
const move_entry *first_legal(int start, int end) {
    for (int i = start; i < end; i++) {
        if (move_list[i].make(game, &move_list[i])) {
            undo_move(game);
            return &move_list[i];
        }
    }
    return nullptr;
}

}  // namespace

void reset_search_memory() {
    reset_killers();
    fill_history_score();
    for (auto &row : history_table)
        for (auto &h : row) h = 0;
    reset_root_counters();
}

namespace {

// Whether the clock ends the search at this root move: the processor-time
// budget, or the wall-time limit, or the node limit. A new iteration takes
// some times as long as the last, so where the time of the move is not fixed
// none starts once half of it has gone.
bool out_of_time(const search_control &c, std::int64_t t0, bool first_move) {
    const move_limits &limits = c.limits;
    if (limits.cpu_budget) {
        const std::int64_t s = (cpu_clock() - t0) / 1000000;
        if (s > limits.cpu_secs / 2 || (move_count > 40 && (cpu_clock() - t0) / 1000000 > limits.cpu_secs / 4))
            return true;
    }
    if (limits.nodes && c.searched() >= limits.nodes) return true;
    if (limits.soft_us < 0) return false;
    const std::int64_t spent = wall_clock() - limits.start_us;
    return spent >= limits.soft_us || (first_move && limits.soft_us < limits.hard_us && spent >= limits.soft_us / 2);
}

}  // namespace

// Iterative deepening over the root moves with resignation, the clock and
// the protocol's input; chooses the move of the last completed iteration.
search_result root_search(int depth_limit, search_control &ctl, const search_client &client) {
    search_result result = {false, {0, 0, nullptr}, SEARCH_ON, false, 0, 0};
    // A resigned game gets no more thought until it changes.
    if (have_resigned || move_num >= PLY_LIMIT || !move_list_has_room(game)) return result;
    const int start = list_end;

    // 1. Root moves, the table made fresh when a new game asked for that,
    // stale marking, start time.
    gen_moves(game);
    const int end = list_end;
    ready_table(game_table);
    mark_all_stale(game_table);
    const std::int64_t t0 = cpu_clock();
    const std::uint64_t root_key = hist[move_num].key;
    begin_control(ctl);
    search_control *const idle = classic_control;
    classic_control = &ctl;
    start_input(ctl, client);

    move_entry best_move = {0, 0, nullptr};
    bool have_best = false;  // a completed iteration found a legal move

    // 2. The iterations.
    for (int d = 0;; d++) {
        const std::int64_t t1 = cpu_clock();
        age_history();
        if (tt_entry *e = tt_probe(game_table, root_key)) killer[move_num][0] = &e->move;
        sort_moves(start, end);
        // The first iteration always completes; from the second on the
        // limits (and the protocol's input) may cut a subtree short.
        ctl.hard_limit_armed = d >= 1;

        ctl.nodes = 0;
        int g = -SCORE_INFINITE;
        int best_i = -1;
        bool stopped = false;
        for (int i = start; i < end; i++) {
            if (show_score) {
                if (client.best_score) client.best_score(best_score);
                show_score = 0;
            }

            // Resignation after a run of hopeless visits.
            if (client.resign && move_count > 20) {
                if (best_score < SCORE_HOPELESS) {
                    if (++resigncounter == 7) {
                        client.resign();
                        have_resigned = 1;
                        stopped = true;
                        break;
                    }
                } else {
                    resigncounter = 0;
                }
            }

            // From the second iteration on: the clock, then waiting input.
            if (d >= 1) {
                if (out_of_time(ctl, t0, i == start)) {
                    move_count++;
                    stopped = true;
                    break;
                }
                if (const int r = ask_input(ctl); r != SEARCH_ON) {
                    result.request = r;
                    stopped = true;
                    break;
                }
            }

            if (!root_move_chosen(ctl, move_list[i]) || !move_list[i].make(game, &move_list[i])) continue;
            if (best_i < 0) best_i = i;
            const int score = repetition_count(game) > 2 ? SCORE_DRAW_CLASSIC : -search(-SCORE_INFINITE, d, -g);
            if (ctl.stopped()) {
                // A limit, or the input, inside the tree: this move's score is unfinished.
                undo_move(game);
                result.request = ctl.request;
                if (ctl.request == SEARCH_ON) move_count++;
                stopped = true;
                break;
            }
            if (score > g) {
                best_score = score;
                g = score;
                best_i = i;
            }
            undo_move(game);
        }

        const bool completed = !stopped && best_i >= 0;
        if (completed) {
            best_move = move_list[best_i];
            have_best = true;
            add_history(best_move, d);
            tt_store(game_table, root_key, d, g, TT_EXACT, best_move);
        }
        ctl.search_nodes += ctl.nodes;

        if (client.iteration) {
            const iteration_report report = {d,
                                             0,
                                             g,
                                             static_cast<int>((cpu_clock() - t1) / 10000),
                                             ctl.nodes,
                                             ctl.search_nodes,
                                             wall_clock() - ctl.limits.start_us,
                                             completed,
                                             completed ? best_move : move_list[0],
                                             completed,
                                             false,
                                             nullptr,
                                             0};
            client.iteration(report);
        }
        if (stopped || d >= depth_limit) break;
    }
    // Between searches nothing stops the tree (tools and tests call it directly).
    ctl.hard_limit_armed = false;
    end_input(ctl);
    classic_control = idle;

    // 3. Finish: the move of the last completed iteration. Without one (a
    // resignation in the first iteration) the first legal root move stands in.
    show_score = 1;
    const move_entry *fallback = have_best ? nullptr : first_legal(start, end);
    list_end = start;
    // A resigned game gets no move: every move played is announced.
    result.have_move = (have_best || fallback) && !have_resigned;
    result.move = have_best ? best_move : fallback ? *fallback : move_list[0];
    result.scored = have_best;
    result.score = best_score;
    result.nodes = ctl.search_nodes;
    return result;
}
