// vexol-bench: searches a fixed set of positions to a fixed depth through the
// root search, with fixed keys and no clock, and prints the node counts. The
// total is the search's signature: any change to the search or the
// evaluation that alters it shows up here. --search=strong runs the strong
// search instead, to its own depth, with its own signature.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/numbers.h"
#include "search/classic/alphabeta.h"
#include "search/classic/root.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "session/engine.h"
#include "tools/bench_positions.h"

namespace {

constexpr int BENCH_DEPTH = 5;
constexpr int STRONG_BENCH_DEPTH = 11;
constexpr std::int64_t BENCH_SEED = 20240601;

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: vexol-bench [--search=strong [--threads=N]] [DEPTH]   (DEPTH 0..20, default %d, strong %d;"
                 " N 1..%d)\n",
                 BENCH_DEPTH, STRONG_BENCH_DEPTH, max_search_threads());
    std::exit(2);
}

// The state a fresh game gives the search: keys from the fixed seed, a fresh
// table, killers and history.
void fresh_search_state() {
    reset_game(game);
    key_seed = BENCH_SEED;
    init_hash(false);
    reset_thinking();
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

std::uint64_t per_second(std::uint64_t n, std::uint64_t ms) { return ms ? n * 1000 / ms : 0; }

}  // namespace

int main(int argc, char **argv) {
    int depth = BENCH_DEPTH;
    if (argc > 1 && !std::strcmp(argv[1], "--search=strong")) {
        search_kind = SEARCH_STRONG;
        depth = STRONG_BENCH_DEPTH;
        argv++;
        argc--;
        // Several threads: the time to the depth, and nodes that vary from run to run.
        if (argc > 1 && !std::strncmp(argv[1], "--threads=", 10)) {
            std::int64_t n = 0;
            if (!read_int(argv[1] + 10, 1, max_search_threads(), &n, out_of_range::refuse)) usage();
            set_search_threads(static_cast<int>(n));
            argv++;
            argc--;
        }
    }
    if (argc > 2) usage();
    if (argc == 2) {
        depth = 0;
        for (const char *c = argv[1]; *c; c++) {
            if (*c < '0' || *c > '9' || depth > 20) usage();
            depth = depth * 10 + (*c - '0');
        }
        if (!*argv[1] || depth > 20) usage();
    }

    // Unlimited in time, and nothing reported or read while it searches.
    move_count = 0;
    constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

    std::uint64_t total = 0;
    std::uint64_t total_ms = 0;
    int n = 0;
    for (const char *fen : bench_positions) {
        n++;
        fresh_search_state();
        if (const char *reason = nullptr; !setup_fen(game, fen, &reason)) {
            std::fprintf(stderr, "vexol-bench: position %d refused (%s): %s\n", n, reason, fen);
            return 1;
        }
        const std::uint64_t before = total_nodes;
        const auto started = std::chrono::steady_clock::now();
        search_control ctl;
        think(depth, ctl, silent);
        const std::uint64_t ms = elapsed_ms(started);
        const std::uint64_t count = total_nodes - before;
        total += count;
        total_ms += ms;
        std::printf("position %2d nodes %llu ms %llu nps %llu\n", n, static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(ms), static_cast<unsigned long long>(per_second(count, ms)));
    }
    std::printf("nodes %llu ms %llu nps %llu\n", static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(total_ms),
                static_cast<unsigned long long>(per_second(total, total_ms)));
    return 0;
}
