// The UCI info lines: an iteration's line, a failed pass's, the root move.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "position/game.h"
#include "position/notation.h"
#include "search/report.h"
#include "search/score.h"
#include "uci/session.h"
#include "uci/uci.h"

namespace {

// count per second of elapsed_us, without overflow for any count.
std::uint64_t per_second(std::uint64_t count, std::int64_t elapsed_us) {
    if (elapsed_us <= 0) return 0;
    const auto us = static_cast<std::uint64_t>(elapsed_us);
    return count / us * 1000000 + count % us * 1000000 / us;
}

// An info line up to "pv": depth, line, seldepth, the score with its bound,
// nodes, time and speed since go, and the table's fill.
void print_info_head(const uci_state &s, const iteration_report &r) {
    const std::int64_t elapsed_us = r.elapsed_us + s.limits_after_go_us;
    const int mate = mate_moves(r.score, move_num);
    const char *bound = r.lower_bound ? " lowerbound" : r.failed_pass < 0 ? " upperbound" : "";
    std::printf("info depth %d", r.depth + 1);
    if (s.multipv_option > 1) std::printf(" multipv %d", r.multipv);
    if (r.seldepth > 0) std::printf(" seldepth %d", r.seldepth);
    std::printf(" score %s %d%s nodes %llu time %lld nps %llu", mate ? "mate" : "cp", mate ? mate : r.score, bound,
                static_cast<unsigned long long>(r.search_nodes), static_cast<long long>(elapsed_us / 1000),
                static_cast<unsigned long long>(per_second(r.search_nodes, elapsed_us)));
    // The classic search tells no fill: its lines stay as they always were.
    if (r.hashfull >= 0) std::printf(" hashfull %d", r.hashfull);
    std::printf(" pv");
}

// The line of a pass that failed its window, with its bound: the search
// goes on, and the move it plays is the last proved one's.
void report_failed_pass(const uci_state &s, const iteration_report &r) {
    print_info_head(s, r);
    char text[MOVE_TEXT_SIZE];
    for (int i = 0; i < r.line_length; i++) {
        move_text(text, r.line[i]);
        std::printf(" %s", text);
    }
    std::printf("\n");
}

}  // namespace

// An info line for every iteration that proved its move, and for every pass
// of the strong search that failed its window: depth counting the root
// move, the deepest ply reached where the search counts it, the score
// (mates in moves; lowerbound or upperbound where it is only a bound),
// nodes, time and speed since go, the table's fill (the strong search's),
// and the line from the move that is played if the search ends now.
void report_iteration(uci_state &s, const iteration_report &r) {
    if (r.failed_pass && r.line) report_failed_pass(s, r);
    if (!r.proved) return;
    print_info_head(s, r);
    // A mate as short as go mate asked for ends the search.
    const int mate = mate_moves(r.score, move_num);
    if (s.mate_sought && mate > 0 && mate <= s.mate_sought) {
        s.mate_found = true;
        s.stop_asked = true;
    }
    // The best move, then the line after it as far as it can be played.
    char text[MOVE_TEXT_SIZE];
    move_text(text, r.best);
    std::printf(" %s", text);
    s.reported_best = r.best;
    s.have_reply = false;
    // The line after it, when the search gave one from this best move.
    for (int i = 1; r.line && i < r.line_length && same_move(r.line[0], r.best); i++) {
        move_text(text, r.line[i]);
        std::printf(" %s", text);
        if (i == 1) {
            s.reply_move = r.line[1];
            s.have_reply = true;
        }
    }
    std::printf("\n");
}

void uci_report_iteration(const iteration_report &r) {
    if (uci_running()) return report_iteration(uci_now(), r);
    // Outside a session, as a fresh session would report.
    const auto fresh = std::make_unique<uci_state>();
    report_iteration(*fresh, r);
}

namespace {

// The root move under way is shown once a search has run for a few seconds
// (a front-end shows it while the lines come rarely).
constexpr std::int64_t CURRMOVE_AFTER_US = 3000000;

}  // namespace

void uci_report_root_move(const move_entry &m, int number, int, std::int64_t elapsed_us) {
    const uci_state &s = uci_now();
    if (elapsed_us + s.limits_after_go_us < CURRMOVE_AFTER_US) return;
    char text[MOVE_TEXT_SIZE];
    move_text(text, m);
    std::printf("info currmove %s currmovenumber %d\n", text, number);
}
