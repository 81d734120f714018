#include "search/strong/root.h"

#include <algorithm>
#include <vector>

#include "position/board.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "search/control.h"
#include "search/score.h"
#include "search/strong/params.h"
#include "search/strong/worker.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "search/window.h"

namespace {

std::int64_t spent_us(const search_control &c) { return wall_clock() - c.limits.start_us; }

bool node_limit_reached(const search_control &c) { return c.limits.nodes && c.searched() >= c.limits.nodes; }

// Whether a new iteration may start: not once the soft limit has gone, nor
// half of it where the time of the move is not fixed (an iteration takes
// some times as long as the one before), nor past the node limit.
bool may_deepen(const search_control &c) {
    if (node_limit_reached(c)) return false;
    if (c.limits.soft_us < 0) return true;
    const std::int64_t spent = spent_us(c);
    return spent < c.limits.soft_us &&
           !(c.limits.soft_us < c.limits.hard_us && spent >= c.limits.soft_us / DeepenSoftDivisor);
}

// Whether the search stops at a root move: the soft limit or the node limit,
// once the first iteration has been completed.
bool root_time_up(const search_control &c) {
    return c.hard_limit_armed && (node_limit_reached(c) || (c.limits.soft_us >= 0 && spent_us(c) >= c.limits.soft_us));
}

// Whether a line waiting from the protocol ends the search (its request is kept).
bool input_stops(search_control &c) { return ask_input(c) != SEARCH_ON; }

// Moves root_moves[i] to place `first`, keeping the order of the others.
void bring_to_front(strong_worker &w, int i, int first) {
    const move_entry m = w.root_moves[i];
    for (; i > first; i--) w.root_moves[i] = w.root_moves[i - 1];
    w.root_moves[first] = m;
}

// Writes the principal variation into the table, so that the next iteration
// tries it first also where deeper entries of other positions replaced it.
void store_pv(strong_worker &w) {
    int made = 0;
    for (int i = 0; i < w.pv_length[0]; i++) {
        const move_entry &m = w.pv[0][i];
        tt_store_move(*w.table, strong_table_key(w.pos), m);
        if (!m.make(w.pos, &m)) break;
        made++;
    }
    while (made--) undo_move(w.pos);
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

// The moves before `first` are the lines an iteration of several has
// already found.
pass_result root_pass(strong_worker &w, int depth, int alpha, int beta, int first) {
    search_control &c = *w.ctl;
    pass_result r = {-SCORE_INFINITE, -1, false, false};
    w.root_depth = depth;
    for (int i = first; i < w.root_count; i++) {
        if (i > first && (root_time_up(c) || input_stops(c))) {
            r.stopped = true;
            break;
        }
        const move_entry &m = w.root_moves[i];
        if (w.client && w.client->root_move) w.client->root_move(m, i + 1, depth, spent_us(c));
        m.make(w.pos, &m);
        const int score =
            window_search(i == first, alpha, beta, [&w, depth](int a, int b) { return w.search(a, b, depth, true); });
        undo_move(w.pos);
        if (c.stopped()) {
            r.stopped = true;
            break;
        }
        if (score > r.score) {
            r.score = score;
            r.best_i = i;
            if (score > alpha) {
                alpha = score;
                r.raised = true;
                w.update_pv(0, m);
            }
        }
        if (score >= beta) break;
    }
    return r;
}

// Gathers the legal root moves (of those the protocol chose, when it chose)
// into root_moves; whether there is one.
bool gather_root_moves(strong_worker &w) {
    position &pos = w.pos;
    const move_list_scope moves(pos);
    const int start = moves.first();
    gen_moves(pos);
    w.root_count = 0;
    for (int i = start; i < pos.list_end; i++)
        if (root_move_chosen(*w.ctl, pos.move_list[i]) && pos.move_list[i].make(pos, &pos.move_list[i])) {
            undo_move(pos);
            w.root_moves[w.root_count++] = pos.move_list[i];
        }
    return w.root_count > 0;
}

// Puts the table, the history, the control and the input in their state for
// a search.
void begin_search(strong_worker &w, const search_client &client) {
    w.history.age();
    begin_control(*w.ctl);
    // The first iteration is completed before the limits may cut one (the
    // root loops arm them); only the input cuts it.
    w.ctl->input_before_armed = true;
    start_input(*w.ctl, client);
    w.client = &client;
    w.pv_length[0] = 0;
    for (move_entry &m : w.excluded) m = {0, 0, nullptr};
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

// Tells the client of a pass of line `first` at depth d that failed with
// score outside its window (high: above), and is searched again.
void report_failed_pass(const strong_worker &w, int d, int score, bool high, int first) {
    if (!w.client || !w.client->iteration) return;
    const search_control &c = *w.ctl;
    const move_entry &m = w.root_moves[first];
    // A pass that failed high raised the root's line with its move.
    const bool own_line = high && w.pv_length[0] > 0 && same_move(w.pv[0][0], m);
    iteration_report r = {d,
                          w.seldepth,
                          score,
                          0,
                          c.nodes,
                          c.search_nodes + c.nodes + c.others_searched(),
                          spent_us(c),
                          false,
                          m,
                          false,
                          high,
                          own_line ? w.pv[0] : &m,
                          own_line ? w.pv_length[0] : 1,
                          first + 1,
                          table_permille(*w.table)};
    r.failed_pass = high ? 1 : -1;
    w.client->iteration(r);
}

// One iteration at depth d for line `first` (the root moves from there on):
// passes within aspiration windows around the line's last score, widened
// until one holds or a limit cuts it.
iteration_result search_iteration(strong_worker &w, int d, int score, int first) {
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
        p = root_pass(w, d, alpha, beta, first);
        if (p.best_i > first && p.raised) bring_to_front(w, p.best_i, first);
        if (p.stopped) break;
        const bool low = p.score <= alpha && alpha > -SCORE_INFINITE, high = p.score >= beta && beta < SCORE_INFINITE;
        if (low || high) report_failed_pass(w, d, p.score, high, first);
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

// Reports line `line` of iteration d, begun at cpu time t1, to the client.
void report_iteration(const strong_worker &w, const search_client &client, int d, const iteration_result &it,
                      const move_entry &best_move, std::int64_t t1, int line) {
    const search_control &c = *w.ctl;
    // A proved pass ends with its best move first in the root's line.
    const iteration_report report = {d,
                                     w.seldepth,
                                     it.proved ? it.proved_score : it.pass.score,
                                     static_cast<int>((cpu_clock() - t1) / 10000),
                                     c.nodes,
                                     c.search_nodes + c.others_searched(),
                                     spent_us(c),
                                     it.completed,
                                     best_move,
                                     it.proved,
                                     it.lower_bound,
                                     w.pv[0],
                                     it.proved ? w.pv_length[0] : 0,
                                     line + 1,
                                     table_permille(*w.table)};
    client.iteration(report);
}

// Deepens from depth 0 until a limit, the input or depth_limit ends it.
// Each iteration searches the lines that the control asks for (MultiPV):
// line k is the best of the root moves that the lines before it left,
// searched with a window of its own around its last score; the lines are
// then put in the order of their scores (the root moves too, for the next
// iteration) and reported so, and the first is the search's choice. A line
// cut before it proved anything is reported after them, as cut.
void deepen(strong_worker &w, int depth_limit, const search_client &client, search_result &result,
            move_entry &best_move, int &score) {
    search_control &ctl = *w.ctl;
    struct found_line {
        move_entry move;
        std::vector<move_entry> pv;
        int score;
        iteration_result it;
    };
    const int lines = std::max(1, std::min({ctl.lines, MAX_ROOT_LINES, w.root_count}));
    std::vector<int> last(static_cast<std::size_t>(lines), 0);
    std::vector<found_line> found, cut;
    for (int d = 0;; d++) {
        const std::int64_t t1 = cpu_clock();
        if (d >= 1 && (!may_deepen(ctl) || input_stops(ctl))) break;
        ctl.hard_limit_armed = d >= 1;
        found.clear();
        cut.clear();
        bool stopped = false;
        ctl.nodes = 0;
        for (int k = 0; k < lines && !stopped; k++) {
            w.seldepth = 0;
            const iteration_result it = search_iteration(w, d, last[static_cast<std::size_t>(k)], k);
            stopped = it.pass.stopped;
            if (!it.proved) {
                cut.push_back({best_move, {}, 0, it});
                continue;
            }
            const int s = it.proved_score;
            found.push_back({w.root_moves[k], std::vector<move_entry>(w.pv[0], w.pv[0] + w.pv_length[0]), s, it});
            if (it.completed) last[static_cast<std::size_t>(k)] = s;
        }
        ctl.search_nodes += ctl.nodes;
        std::stable_sort(found.begin(), found.end(),
                         [](const found_line &a, const found_line &b) { return a.score > b.score; });
        // The lines' moves first, in their order; the rest as they stood.
        for (std::size_t k = 0; k < found.size(); k++)
            for (int i = static_cast<int>(k); i < w.root_count; i++)
                if (same_move(w.root_moves[i], found[k].move)) {
                    bring_to_front(w, i, static_cast<int>(k));
                    break;
                }
        if (!found.empty()) {
            best_move = found[0].move;
            if (found[0].it.completed) {
                score = found[0].score;
                result.scored = true;
                std::copy(found[0].pv.begin(), found[0].pv.end(), w.pv[0]);
                w.pv_length[0] = static_cast<int>(found[0].pv.size());
                store_pv(w);
                tt_store_keep(*w.table, strong_table_key(w.pos), d + 1, strong_score_to_table(score, w.pos.move_num),
                              TT_EXACT, best_move);
            }
        }
        if (client.iteration) {
            for (std::size_t k = 0; k < found.size(); k++) {
                std::copy(found[k].pv.begin(), found[k].pv.end(), w.pv[0]);
                w.pv_length[0] = static_cast<int>(found[k].pv.size());
                report_iteration(w, client, d, found[k].it, found[k].move, t1, static_cast<int>(k));
            }
            for (std::size_t k = 0; k < cut.size(); k++)
                report_iteration(w, client, d, cut[k].it, cut[k].move, t1, static_cast<int>(found.size() + k));
        }
        if (stopped || d >= depth_limit) break;
        // A lone legal move needs no more thought on the clock.
        if (w.root_count == 1 && ctl.limits.soft_us >= 0) break;
    }
}

}  // namespace

search_result strong_root_search(strong_worker &w, const position &from, shared_table &table, int depth_limit,
                                 search_control &ctl, const search_client &client) {
    search_result result = {false, {0, 0, nullptr}, SEARCH_ON, false, 0, 0};
    if (from.move_num >= PLY_LIMIT || !move_list_has_room(from)) return result;
    copy_position(w.pos, from);
    w.table = &table;
    w.ctl = &ctl;
    w.root_ply = w.pos.move_num;
    w.mate_proof = ctl.mate_proof;
    if (!gather_root_moves(w)) return result;

    begin_search(w, client);
    move_entry best_move = w.root_moves[0];
    int score = 0;
    deepen(w, depth_limit, client, result, best_move, score);

    result.request = ctl.request;
    ctl.hard_limit_armed = false;
    ctl.input_before_armed = false;
    end_input(ctl);
    result.have_move = true;
    result.move = best_move;
    result.score = score;
    result.nodes = ctl.search_nodes;
    w.ctl = nullptr;
    w.client = nullptr;
    return result;
}
