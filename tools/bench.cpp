// vexol-bench: searches a fixed set of positions to a fixed depth through the
// root search, with fixed keys and no clock, and prints the node counts. The
// total is the search's signature: any change to the search or the
// evaluation that alters it shows up here. --search=strong runs the strong
// search instead, to its own depth, with its own signature.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/numbers.h"
#include "session/bench.h"
#include "session/engine.h"

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: vexol-bench [--search=strong [--threads=N]] [DEPTH]   (DEPTH 0..20, default %d, strong %d;"
                 " N 1..%d)\n",
                 BENCH_DEPTH, STRONG_BENCH_DEPTH, max_search_threads());
    std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
    int depth = BENCH_DEPTH;
    if (argc > 1 && !std::strcmp(argv[1], "--search=strong")) {
        eng.search_kind = SEARCH_STRONG;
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
        std::int64_t d = 0;
        if (!read_int(argv[1], 0, 20, &d, out_of_range::refuse) || argv[1][0] < '0' || argv[1][0] > '9') usage();
        depth = static_cast<int>(d);
    }
    const bench_total t = run_bench(depth);
    if (t.refused) return 1;
    std::printf("nodes %llu ms %llu nps %llu\n", static_cast<unsigned long long>(t.nodes),
                static_cast<unsigned long long>(t.ms), static_cast<unsigned long long>(per_second(t.nodes, t.ms)));
    return 0;
}
