// vexol-uci-latency: how fast the engine answers while it thinks. It starts
// the engine of its build in UCI mode, sets deep searches going (go infinite
// from middle-game positions) and measures, many times, the wall time from
// sending isready to reading readyok and from sending stop to reading
// bestmove, and the time from go to the first iteration's info line (what a
// search spends before it looks at its input); then it prints the median and
// the worst of each. A benchmark to read, not a test: it fails only when the
// engine does not answer at all.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "session/bench_positions.h"
#include "tests/support/engine_process.h"

namespace {

// The bench's middle games: many moves, deep trees.
constexpr int MIDDLE_GAMES[] = {8, 9, 11, 12, 16, 17, 19, 20};
constexpr int PROBES_PER_SEARCH = 5;
constexpr int ANSWER_TIMEOUT_MS = 10000;

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: vexol-uci-latency [SEARCHES [HASH_MB]]   (searches per position, 1..1000,\n"
                 "       default 10; the Hash option, default the engine's own)\n");
    std::exit(2);
}

long long now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Sends line and returns the microseconds until answer arrives after it
// (negative when it does not come).
long long answer_time(engine_process &e, const std::string &line, const std::string &answer) {
    const std::size_t from = e.output.size();
    const long long t0 = now_us();
    send_line(e, line);
    if (!read_until(e, answer, ANSWER_TIMEOUT_MS, from)) return -1;
    return now_us() - t0;
}

// The median and the worst of a set of times, in milliseconds.
void report(const char *what, std::vector<long long> us) {
    std::sort(us.begin(), us.end());
    const double median = us.size() % 2 ? us[us.size() / 2] : (us[us.size() / 2 - 1] + us[us.size() / 2]) / 2.0;
    std::printf("%-18s %5zu samples   median %8.3f ms   worst %8.3f ms\n", what, us.size(), median / 1000.0,
                us.back() / 1000.0);
}

}  // namespace

int main(int argc, char **argv) {
    int searches = 10;
    long hash_mb = 0;
    if (argc > 3) usage();
    if (argc >= 2) {
        char *end = nullptr;
        searches = static_cast<int>(std::strtol(argv[1], &end, 10));
        if (*end || searches < 1 || searches > 1000) usage();
    }
    if (argc == 3) {
        char *end = nullptr;
        hash_mb = std::strtol(argv[2], &end, 10);
        if (*end || hash_mb < 1 || hash_mb > 2048) usage();
    }
    engine_process e = start_engine(make_engine_dir(nullptr), {"uci"});
    send_line(e, "uci");
    if (!read_until(e, "uciok\n", ANSWER_TIMEOUT_MS)) {
        std::fprintf(stderr, "no uciok from %s\n", VEXOL_BINARY);
        return 1;
    }
    if (hash_mb) send_line(e, "setoption name Hash value " + std::to_string(hash_mb));
    if (answer_time(e, "isready", "readyok\n") < 0) {
        std::fprintf(stderr, "no readyok from %s\n", VEXOL_BINARY);
        return 1;
    }

    std::vector<long long> ready_us, stop_us, first_info_us;
    long long deepest = 0;
    for (int s = 0; s < searches; s++) {
        for (const int index : MIDDLE_GAMES) {
            send_line(e, std::string("position fen ") + bench_positions[index]);
            const std::size_t search_from = e.output.size();
            const long long go_us = answer_time(e, "go infinite", "info depth 1 ");
            if (go_us < 0) {
                std::fprintf(stderr, "no first iteration in %s\n", bench_positions[index]);
                return 1;
            }
            first_info_us.push_back(go_us);
            // Into the deep iterations first, at a different moment each time.
            sleep_ms(150 + (s * 37 + index * 11) % 250);
            for (int p = 0; p < PROBES_PER_SEARCH; p++) {
                const long long t = answer_time(e, "isready", "readyok\n");
                if (t < 0) {
                    std::fprintf(stderr, "no readyok while searching %s\n", bench_positions[index]);
                    return 1;
                }
                ready_us.push_back(t);
                sleep_ms(7 + (p * 13) % 20);
            }
            const long long t = answer_time(e, "stop", "bestmove ");
            if (t < 0) {
                std::fprintf(stderr, "no bestmove after stop in %s\n", bench_positions[index]);
                return 1;
            }
            stop_us.push_back(t);
            // The depth the search had reached: the last info line before the bestmove.
            const std::size_t info = e.output.rfind("info depth ", e.output.find("bestmove ", search_from));
            if (info != std::string::npos && info > search_from)
                deepest = std::max(deepest, std::atoll(e.output.c_str() + info + 11));
        }
    }
    send_line(e, "quit");
    const int status = wait_exit(e);

    std::printf("%s%s: %d searches of %zu middle games, %d isready probes in each, deepest iteration %lld\n",
                VEXOL_BINARY, hash_mb ? (", Hash " + std::to_string(hash_mb) + " MB").c_str() : "",
                searches * static_cast<int>(std::size(MIDDLE_GAMES)), std::size(MIDDLE_GAMES), PROBES_PER_SEARCH,
                deepest);
    report("isready->readyok", ready_us);
    report("stop->bestmove", stop_us);
    report("go->first info", first_info_us);
    return status == 0 ? 0 : 1;
}
