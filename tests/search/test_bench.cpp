#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the bench of this build with the given arguments and returns its
// output ("" after the timeout).
std::string run_bench(int timeout_s, const std::vector<std::string> &args = {},
                      const char *path = VEXOL_BUILD_DIR "/vexol-bench") {
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char *> argv = {const_cast<char *>(path)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(path, argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            text.clear();
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return text;
}

// The bench's output: one line per position, whose counts add up to the
// total on the last line, and that total equals expected.
void expect_signature(const std::string &out, unsigned long long expected) {
    ASSERT_FALSE(out.empty()) << "the bench failed or ran out of time";
    const std::size_t last = out.rfind("\nnodes ");
    ASSERT_NE(last, std::string::npos) << out;
    std::istringstream tail(out.substr(last + 1));
    std::string word_nodes, word_ms, word_nps;
    unsigned long long total = 0, ms = 0, nps = 0;
    ASSERT_TRUE(tail >> word_nodes >> total >> word_ms >> ms >> word_nps >> nps) << out.substr(last);
    EXPECT_EQ(word_ms, "ms");
    EXPECT_EQ(word_nps, "nps");
    EXPECT_EQ(total, expected);

    unsigned long long sum = 0;
    int positions = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        unsigned long long n = 0;
        int index = 0;
        if (std::sscanf(line.c_str(), "position %d nodes %llu", &index, &n) == 2) {
            sum += n;
            positions++;
        }
    }
    EXPECT_GE(positions, 30);
    EXPECT_EQ(sum, total);
}

// The bench's node total is the search's signature, the same on every build.
TEST(Bench, NodeTotalMatchesTheSignature) {
    std::ifstream f(VEXOL_SOURCE_DIR "/tests/data/bench_signature.txt");
    unsigned long long expected = 0;
    ASSERT_TRUE(f >> expected);
    expect_signature(run_bench(240), expected);
}

// The strong search has a signature of its own, at the depth its file names
// ("depth D nodes N"): vexol-bench --search=strong D.
// The strong signature's file: "depth D nodes N".
void read_strong_signature(int *depth, unsigned long long *expected) {
    std::ifstream f(VEXOL_SOURCE_DIR "/tests/data/strong_bench_signature.txt");
    std::string word_depth, word_nodes;
    ASSERT_TRUE(f >> word_depth >> *depth >> word_nodes >> *expected);
    ASSERT_EQ(word_depth, "depth");
    ASSERT_EQ(word_nodes, "nodes");
}

TEST(Bench, StrongNodeTotalMatchesItsSignature) {
    int depth = 0;
    unsigned long long expected = 0;
    ASSERT_NO_FATAL_FAILURE(read_strong_signature(&depth, &expected));
    expect_signature(run_bench(240, {"--search=strong", std::to_string(depth)}), expected);
}

// The engine's own "bench" (as a test framework runs it): the strong
// search's bench, its last line "NODES nodes NPS nps" with the signature's
// total at the signature's depth.
TEST(Bench, EnginesBenchCommand) {
    int depth = 0;
    unsigned long long expected = 0;
    ASSERT_NO_FATAL_FAILURE(read_strong_signature(&depth, &expected));
    const std::string out = run_bench(240, {"bench", std::to_string(depth)}, VEXOL_BINARY);
    ASSERT_FALSE(out.empty());
    const std::size_t last = out.rfind('\n', out.size() - 2);
    std::istringstream tail(out.substr(last + 1));
    std::string word_nodes, word_nps;
    unsigned long long total = 0, nps = 0;
    ASSERT_TRUE(tail >> total >> word_nodes >> nps >> word_nps) << out;
    EXPECT_EQ(word_nodes, "nodes");
    EXPECT_EQ(word_nps, "nps");
    EXPECT_EQ(total, expected);
}

}  // namespace
