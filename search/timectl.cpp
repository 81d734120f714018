#include "search/timectl.h"

#include <algorithm>
#include <ctime>

// Processor time of the process in microseconds.
std::int64_t cpu_clock() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Wall-clock time in microseconds.
std::int64_t wall_clock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

namespace {
// What is never planned for: 30 ms and a sixteenth of the clock (at most a
// second), for the move's way to the front-end and a machine too busy to run
// the engine at once.
std::int64_t margin(std::int64_t ms) { return 30 + std::min<std::int64_t>(std::max<std::int64_t>(ms, 0) / 16, 1000); }

// What the hard limit leaves on a clock at the least: a search cut there
// still unwinds, and a loaded machine or a slow front-end takes its time.
constexpr std::int64_t HARD_RESERVE_MS = 150;
// A clock too short for that reserve: the hard limit spends up to half of
// it, and never more than the least that a clock with the reserve spends.
constexpr std::int64_t SHORT_CLOCK_MOST_MS = 75;

// How much of a clock (after the overhead) the hard limit may spend: all but
// the reserve or the margin, whichever is larger, and of a short clock its
// share; never less on a longer clock.
std::int64_t hard_room(std::int64_t clock) {
    const std::int64_t reserved = clock - std::max(margin(clock), HARD_RESERVE_MS);
    const std::int64_t short_share = std::min(clock / 2, SHORT_CLOCK_MOST_MS);
    return std::max<std::int64_t>(std::min(std::max(reserved, short_share), clock - margin(clock)), 0);
}
}  // namespace

// The limits of one move. Sudden death spreads the clock over some thirty
// moves to come, a period over its moves left and one more; three quarters of
// the increment come on top. The hard limit is three times that, and never
// reaches past a quarter of the clock (the whole share of each of the last
// moves of a period, when fewer than four are left) with the increment added:
// an increment arrives with every move. Nothing is planned for the margin,
// and under the guarded rules the hard limit keeps its reserve on top
// (hard_room). A clock that leaves nothing beyond its margin is, under the
// guarded rules, the increment's alone: a front-end that sends a spent clock with an increment
// gives the increment before the move. A fixed time per move is a budget
// the user chose: it is used up to the front-end's overhead where one is
// given (a new iteration may start while time is left, and the hard limit
// cuts it), else up to the same margin; never past the clock's room.
move_limits plan_move_time(std::int64_t start_us, std::int64_t left_ms, int moves_to_go, std::int64_t increment_ms,
                           std::int64_t fixed_ms, std::int64_t overhead_ms, clock_rules rules) {
    const std::int64_t overhead = std::max<std::int64_t>(overhead_ms, 0);
    const std::int64_t clock = left_ms == NO_CLOCK ? 0 : left_ms - overhead;
    const std::int64_t usable = std::max<std::int64_t>(clock - margin(clock), 0);
    const std::int64_t increment = std::max<std::int64_t>(increment_ms, 0);
    const bool guarded = rules == clock_rules::guarded;
    const bool from_increment = usable == 0 && increment > 0 && guarded;
    const std::int64_t room = from_increment ? std::max<std::int64_t>(increment - margin(increment), 0)
                              : guarded      ? hard_room(clock)
                                             : usable;
    std::int64_t soft, hard;
    if (fixed_ms >= 0) {
        hard = std::max<std::int64_t>(fixed_ms - (overhead_ms >= 0 ? overhead : margin(fixed_ms)), 0);
        if (left_ms != NO_CLOCK) hard = std::min(hard, room);
        soft = hard;
    } else {
        const std::int64_t horizon = moves_to_go > 0 ? std::int64_t{moves_to_go} + 1 : 30;
        const std::int64_t share = moves_to_go > 0 && moves_to_go < 4 ? moves_to_go : 4;
        soft = usable / horizon + increment * 3 / 4;
        hard = std::min({soft * 3, usable / share + increment, room});
        soft = std::min(soft, hard);
    }
    return {start_us, soft * 1000, hard * 1000, fixed_ms < 0, 0, 0};
}
