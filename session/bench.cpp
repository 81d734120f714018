/*
 * Runs each bench position through the same steps: reset the game, keys and search memory, set up
 * the FEN, then time one call to think. Nodes are read as the growth of eng.total_nodes, which
 * think adds to. The sums go back to the caller, and the first refused FEN ends the run early.
 */
#include "session/bench.h"

#include <chrono>
#include <cstdio>

#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "search/control.h"
#include "search/tt.h"
#include "session/bench_positions.h"
#include "session/engine.h"

namespace {

constexpr std::int64_t BENCH_SEED = 20240601;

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

}  // namespace

// Multiplies before dividing to keep precision: 500 nodes in 20 ms give 25000.
std::uint64_t per_second(std::uint64_t n, std::uint64_t ms) { return ms ? n * 1000 / ms : 0; }

bench_total run_bench(int depth) {
    // Unlimited in time, and nothing reported or read while it searches.
    move_count = 0;
    // Without a resign callback, strong_think neither counts hopeless scores nor sets
    // have_resigned.
    constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};
    bench_total total = {0, 0, false};
    int n = 0;
    for (const char *fen : bench_positions) {
        n++;
        fresh_search_state();
        if (const char *reason = nullptr; !setup_fen(game, fen, &reason)) {
            std::fprintf(stderr, "vexol: bench position %d refused (%s): %s\n", n, reason, fen);
            total.refused = true;
            // The totals returned here cover just the positions before the refused one.
            return total;
        }
        const std::uint64_t before = eng.total_nodes;
        const auto started = std::chrono::steady_clock::now();
        // A new control each time, since a held-back search writes its node budget into it.
        search_control ctl;
        think(depth, ctl, silent);
        const std::uint64_t ms = elapsed_ms(started);
        const std::uint64_t count = eng.total_nodes - before;
        total.nodes += count;
        // Each time is cut to whole milliseconds before it is summed.
        total.ms += ms;
        std::printf("position %2d nodes %llu ms %llu nps %llu\n", n, static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(ms), static_cast<unsigned long long>(per_second(count, ms)));
    }
    return total;
}
