#include "search/root.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "position/board.h"
#include "position/keys.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/alphabeta.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "shell/console.h"
#include "shell/state.h"

int best_score = 0;
int resigncounter = 0;
int have_resigned = 0;
int show_score = 1;
int move_count = 0;
std::uint32_t nodes = 0;
std::uint64_t total_nodes = 0;

namespace {

constexpr int LINE_SIZE = 200;

// Prints "move %s" for m; a promotion carries its piece letter, as the
// protocol writes promotions, so that a front-end never reads a queen for
// an under-promotion.
void announce_move(const move_entry &m) {
    char text[MOVE_TEXT_SIZE];
    move_text(text, m);
    std::printf("move %s\n", text);
}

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
        if (move_list[i].make(&move_list[i])) {
            undo_move();
            return &move_list[i];
        }
    }
    return nullptr;
}

// The record is full and no move can be played: the turn takes one line as
// the user's turn would (so the engine neither spins nor plays past the
// record), and ends the program at end of input as the main loop does.
int record_full() {
    char line[LINE_SIZE];
    if (!read_input_line(line, LINE_SIZE)) std::exit(0);
    parse_command(line, 0);
    return 1;
}

}  // namespace

// The protocol's way of writing a root score: a mate in N moves as
// 100000 + N, being mated in N as -100000 - N; other scores as they are.
int protocol_score(int score) {
    if (!is_mate_score(score)) return score;
    if (score > 0) return 100000 + std::max(1, (SCORE_INFINITE - score - move_num + 1) / 2);
    return -100000 - std::max(0, (score + SCORE_INFINITE - move_num) / 2);
}

// A new game's root counters: its first search prints best_score = 0 and
// nothing from an earlier game leads it to resign or to cut its budget.
void reset_root_counters() {
    best_score = 0;
    show_score = 1;
    move_count = 0;
    forget_resignation();
}

// A changed game (a move taken back, a new position) is played on afresh.
void forget_resignation() {
    have_resigned = 0;
    resigncounter = 0;
}

void reset_search_memory() {
    reset_killers();
    fill_history_score();
    for (auto &row : history_table)
        for (auto &h : row) h = 0;
    reset_root_counters();
}

namespace {

// Whether the clock ends the search at this root move: the processor-time
// budget of my_secs (unless a fixed time per move replaces it), or the
// wall-time limit of the move.
bool out_of_time(std::int64_t t0) {
    if (limits.cpu_budget) {
        const std::int64_t s = (cpu_clock() - t0) / 1000000;
        if (s > my_secs / 2 || (move_count > 40 && (cpu_clock() - t0) / 1000000 > my_secs / 4)) return true;
    }
    return limits.soft_us >= 0 && wall_clock() - limits.start_us >= limits.soft_us;
}

}  // namespace

// Iterative deepening over the root moves with resignation, the clock and
// input polling; announces and plays the move of the last completed iteration.
int root_search(int depth_limit) {
    // A resigned game gets no more thought until it changes.
    if (have_resigned) return 0;
    const int start = list_end;
    if (move_num >= PLY_LIMIT || !move_list_has_room()) return record_full();

    // 1. Root moves, stale marking, start time.
    gen_moves();
    const int end = list_end;
    mark_all_stale();
    const std::int64_t t0 = cpu_clock();
    const std::uint64_t root_key = hist[move_num].key;
    search_stopped = false;
    hard_limit_armed = false;
    tick_countdown = 0;

    move_entry best_move = {0, 0, nullptr};
    bool have_best = false;  // a completed iteration found a legal move
    int command_result = 0;  // nonzero: a line read while thinking stopped the search
    char line[LINE_SIZE];

    // 2. The iterations.
    for (int d = 0;; d++) {
        const std::int64_t t1 = cpu_clock();
        age_history();
        if (tt_entry *e = tt_probe(root_key)) killer[move_num][0] = &e->move;
        sort_moves(start, end);
        // The first iteration always completes; from the second on the hard
        // limit may cut a subtree short.
        hard_limit_armed = d >= 1;

        nodes = 0;
        int g = -SCORE_INFINITE;
        int best_i = -1;
        bool stopped = false;
        for (int i = start; i < end; i++) {
            if (show_score) {
                std::printf("best_score = %d\n", best_score);
                show_score = 0;
            }

            // Resignation after a run of hopeless visits.
            if (move_count > 20) {
                if (best_score < SCORE_HOPELESS) {
                    if (++resigncounter == 7) {
                        std::printf("[vexol] resigns\n");
                        std::printf("resign\n");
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
                if (out_of_time(t0)) {
                    move_count++;
                    stopped = true;
                    break;
                }
                // At end of input the search goes on as if no line had come.
                if (poll() && read_input_line(line, LINE_SIZE)) {
                    const int r = parse_command(line, 1);
                    if (r != 0) {
                        command_result = r;
                        stopped = true;
                        break;
                    }
                }
            }

            if (!move_list[i].make(&move_list[i])) continue;
            if (best_i < 0) best_i = i;
            const int score = repetition_count() > 2 ? SCORE_DRAW : -search(-SCORE_INFINITE, d, -g);
            if (search_stopped) {
                // The hard limit: this move's score is unfinished.
                undo_move();
                move_count++;
                stopped = true;
                break;
            }
            if (score > g) {
                best_score = score;
                g = score;
                best_i = i;
            }
            undo_move();
        }

        if (!stopped && best_i >= 0) {
            best_move = move_list[best_i];
            have_best = true;
            add_history(best_move, d);
            tt_store(root_key, d, g, TT_EXACT, best_move);
        }
        total_nodes += nodes;

        if (post_thinking) {
            const int shown = xboard_mode ? protocol_score(g) : g;
            std::printf("%2d %8d %7d %u ", d, shown, static_cast<int>((cpu_clock() - t1) / 10000), nodes);
            print_pv();
            std::printf("\n");
        }
        if (stopped || d >= depth_limit) break;
    }
    hard_limit_armed = false;

    // 3. Finish: the move of the last completed iteration. Without one (a
    // resignation in the first iteration) the first legal root move stands in.
    show_score = 1;
    const move_entry *fallback = have_best ? nullptr : first_legal(start, end);
    const move_entry play = have_best ? best_move : fallback ? *fallback : move_list[0];
    // A resigned game gets no move: every move played is announced.
    const bool can_play = (have_best || fallback) && !have_resigned;
    list_end = start;

    if (command_result == -2) {
        if (can_play) {
            announce_move(play);
            play.make(&play);
        }
        parse_command(line, 0);
        return 1;
    }
    if (command_result == -1) {
        parse_command(line, 0);
        return 1;
    }
    if (!can_play) return 0;
    announce_move(play);
    return play.make(&play);
}
