// The bench: a fixed set of positions searched to a fixed depth with fixed
// keys and no clock. Its node total is the chosen search's signature: any
// change to the search or the evaluation that alters it shows up there.
#pragma once

#include <cstdint>

constexpr int BENCH_DEPTH = 5;          // the classic search's
constexpr int STRONG_BENCH_DEPTH = 11;  // the strong search's

struct bench_total {
    std::uint64_t nodes;
    std::uint64_t ms;
    bool refused;  // a position was refused (named on standard error)
};

// Searches every bench position to depth with the chosen search, each from
// a fresh game, printing "position N nodes N ms N nps N" for each.
bench_total run_bench(int depth);

// Nodes per second of n nodes in ms milliseconds (0 for no time).
std::uint64_t per_second(std::uint64_t n, std::uint64_t ms);
