// The UCI protocol: a front-end sets up positions and asks for moves; the
// engine answers with info lines and one bestmove for every go.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/report.h"
#include "search/timectl.h"

// Runs UCI lines from standard input, after the given lines (the "uci" that
// switched the engine into this mode, or lines given as arguments), until
// quit or the end of input. Returns the exit status. UCI mode thinks with the
// strong search unless an argument (--search=NAME) chose one: search_given.
int uci_session(const char *const *first_lines, int count, bool search_given);

// Prints the info line of an iteration that proved its move.
void uci_report_iteration(const iteration_report &r);

// Describes the options that UCI mode offers, a line each (for --help).
void describe_uci_options();

// A number a go line did not give.
constexpr std::int64_t GO_NOT_GIVEN = INT64_MIN;

// What a go line said: each side's clock and increment (ms), the moves to
// go, a fixed move time, depth, node and mate limits, infinite and ponder, and the
// legal moves its searchmoves named (none: every move).
struct go_request {
    std::int64_t time_left[2] = {GO_NOT_GIVEN, GO_NOT_GIVEN};
    std::int64_t increment[2] = {0, 0};
    std::int64_t moves_to_go = 0;
    std::int64_t move_time = GO_NOT_GIVEN;
    std::int64_t depth = GO_NOT_GIVEN;
    std::int64_t nodes = GO_NOT_GIVEN;
    std::int64_t mate = GO_NOT_GIVEN;  // a mate in this many moves is sought
    bool infinite = false;
    bool ponder = false;
    int search_move_count = 0;
    move_entry search_moves[MAX_ROOT_CHOICE];
};

// Reads a go line (the word go first) for the position set up, telling the
// front-end with an info string line of every word or number it leaves out.
go_request read_go(const char *line);

// The limits of a ponder search from its ponderhit at now_us on: the budget
// planned at go (go_us) from go's clock, less the time spent pondering since
// go, and never below none left. Limits that were none stay none.
move_limits ponderhit_limits(const move_limits &planned_at_go, std::int64_t go_us, std::int64_t now_us);
