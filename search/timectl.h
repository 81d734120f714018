// Time for the search: the processor and wall clocks, and the limits of one
// search planned from a clock.
#pragma once

#include <cstdint>

// Processor time of the process in microseconds, as a 64-bit count (so it
// neither wraps nor differs between the builds).
std::int64_t cpu_clock();
// Wall-clock time in microseconds from a fixed point (monotonic): the time a
// front-end's clock counts.
std::int64_t wall_clock();

// The limits of a search, in wall time from start_us: at a root
// move it stops once soft_us have passed, and inside the tree it unwinds at
// once after hard_us (negative: no such limit). With cpu_budget it also stops
// at a root move by processor time, after more than cpu_secs / 2 whole
// seconds (cpu_secs / 4 once more than 40 searches were cut short). A nonzero
// nodes bounds the nodes of the whole search.
struct move_limits {
    std::int64_t start_us;
    std::int64_t soft_us;
    std::int64_t hard_us;
    bool cpu_budget;
    int cpu_secs;
    std::uint64_t nodes;
};
// No limit at all: the search goes to its depth limit.
constexpr move_limits no_limits = {0, -1, -1, false, 0, 0};

// A clock that plan_move_time is not given (a fixed time alone bounds the move).
constexpr std::int64_t NO_CLOCK = INT64_MIN;

// The rules plan_move_time plans by. Classic: a clock that leaves nothing
// beyond its margin is no time at all, and the hard limit may spend all but
// the margin (the classic search under xboard and at the console, whose play
// is kept as it was). Guarded: such a clock is the increment's (the
// front-end gives the increment before the move), and the hard limit keeps a
// reserve of 150 ms on a clock of 300 ms or more.
enum class clock_rules { classic, guarded };

// The wall-time limits (soft_us, hard_us) of one move from the engine's own
// clock: left_ms on it (NO_CLOCK: none), moves_to_go in the period (0: sudden
// death), the increment, and a fixed time per move (negative: none).
// overhead_ms is what the front-end's user keeps back from every move for its
// way there; negative leaves that to the engine's own margin.
move_limits plan_move_time(std::int64_t start_us, std::int64_t left_ms, int moves_to_go, std::int64_t increment_ms,
                           std::int64_t fixed_ms, std::int64_t overhead_ms, clock_rules rules);
