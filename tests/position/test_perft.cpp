// Leaf counts against the perft suite's (counted by an independent program),
// invariant walks over the same trees, and the perft tool's command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "position/game.h"
#include "position/unmake.h"
#include "tests/support/position_setup.h"

namespace {

// The walks here stay shallow: the suite script (tests/soak/perft-suite.sh)
// takes each position to its deepest depth under a much larger leaf limit.
constexpr std::uint64_t COUNTED_LEAVES = 100000;  // the deepest depth counted leaf by leaf
constexpr std::uint64_t CHECKED_LEAVES = 50000;   // the deepest depth (at most 3) checked node by node

struct perft_case {
    std::string name;  // the group's name and the position's number in it: Castling12
    std::string fen;
    std::vector<std::uint64_t> counts;  // counts[d - 1]: leaves at depth d
    bool chess960 = false;
};

// A suite: "# group Name: ..." lines start a group, every other line that is
// no comment holds "FEN ;D1 n ;D2 n ...". The Chess960 suite's cases are
// named Chess960Group12 and set up as Chess960 games.
void load_suite(const char *path, bool chess960, std::vector<perft_case> &cases) {
    std::ifstream in(path);
    std::string line, group = "Position";
    int in_group = 0;
    while (std::getline(in, line)) {
        if (line.rfind("# group ", 0) == 0) {
            group.clear();
            for (std::size_t i = 8; i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])); i++)
                group += line[i];
            in_group = 0;
        }
        if (line.empty() || line[0] == '#') continue;
        perft_case c;
        c.name = (chess960 ? "Chess960" : "") + group + std::to_string(++in_group);
        c.chess960 = chess960;
        std::istringstream fields(line);
        std::getline(fields, c.fen, ';');
        while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
        std::string depth;
        while (std::getline(fields, depth, ';')) {
            std::istringstream d(depth);
            std::string tag;
            std::uint64_t nodes = 0;
            d >> tag >> nodes;
            c.counts.push_back(nodes);
        }
        cases.push_back(c);
    }
}

// The standard suite, then the Chess960 one.
std::vector<perft_case> load_cases() {
    std::vector<perft_case> cases;
    load_suite(VEXOL_SOURCE_DIR "/tests/data/perft.epd", false, cases);
    load_suite(VEXOL_SOURCE_DIR "/tests/data/perft960.epd", true, cases);
    return cases;
}

// perft with every invariant checked at every node; stops at the first fault.
std::uint64_t checked_perft(int depth, std::string &fault) {
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    std::uint64_t nodes = 0;
    for (int i = start; i < end && fault.empty(); i++) {
        const position_snapshot before = position_snapshot::take();
        char text[6];
        move_to_str(text, &move_list[i]);
        if (!move_list[i].make(game, &move_list[i])) {
            if (const char *d = before.difference()) fault = std::string("refused ") + text + " changed " + d;
            continue;
        }
        if (move_num != before.move_num + 1)
            fault = std::string(text) + ": move_num not advanced";
        else if (const char *f = position_fault(game, check_scope::legal))
            fault = std::string(text) + ": " + f;
        else if (hist[move_num].key != brute_key())
            fault = std::string(text) + ": stored key differs from the key's definition";
        if (!fault.empty()) return nodes;
        nodes += depth > 1 ? checked_perft(depth - 1, fault) : 1;
        undo_move(game);
        if (const char *d = before.difference(); fault.empty() && d)
            fault = std::string("undo of ") + text + " did not restore " + d;
    }
    list_end = start;
    return nodes;
}

class Perft : public ::testing::TestWithParam<perft_case> {};

// Every depth up to the deepest with at most COUNTED_LEAVES leaves.
TEST_P(Perft, CountsMatch) {
    const perft_case &c = GetParam();
    ASSERT_GE(c.counts.size(), 5u) << c.fen;
    new_fen(c.fen, c.chess960);
    for (std::size_t d = 1; d <= c.counts.size() && (d == 1 || c.counts[d - 1] <= COUNTED_LEAVES); d++)
        EXPECT_EQ(count_leaves(static_cast<int>(d)), c.counts[d - 1]) << c.fen << " depth " << d;
    EXPECT_EQ(list_end, 2);
}

TEST_P(Perft, InvariantsHoldAtEveryNode) {
    const perft_case &c = GetParam();
    new_fen(c.fen, c.chess960);
    ASSERT_TRUE(sound_position(check_scope::legal)) << c.fen;
    int depth = 1;
    while (depth < 3 && c.counts[depth] <= CHECKED_LEAVES) depth++;
    std::string fault;
    const std::uint64_t nodes = checked_perft(depth, fault);
    EXPECT_EQ(fault, "") << c.fen;
    if (fault.empty()) {
        EXPECT_EQ(nodes, c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
}

void PrintTo(const perft_case &c, std::ostream *os) { *os << c.fen; }

INSTANTIATE_TEST_SUITE_P(Suite, Perft, ::testing::ValuesIn(load_cases()),
                         [](const ::testing::TestParamInfo<perft_case> &test) { return test.param.name; });

// Runs the perft tool with a shell argument string; returns its exit status.
int run_perft(const std::string &args, std::string *out = nullptr) {
    const std::string cmd = "timeout 60 " VEXOL_BUILD_DIR "/vexol-perft " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string text;
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), buf.size(), p)) text += buf.data();
    const int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PerftTool, PrintsEveryDepthAndTotal) {
    std::string out;
    ASSERT_EQ(run_perft("3", &out), 0);
    EXPECT_EQ(out.substr(0, out.find("nodes")), "perft 1 20\nperft 2 400\nperft 3 8902\n");
    EXPECT_EQ(out.find("nodes 9322 ms "), out.find("nodes"));
    EXPECT_NE(out.find(" nps "), std::string::npos);
}

TEST(PerftTool, DivideNamesPromotionsApart) {
    std::string out;
    ASSERT_EQ(run_perft("--divide 2 '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1'", &out), 0);
    for (const char *line : {"b7b8q: ", "b7b8r: ", "b7b8b: ", "b7b8n: ", "e1d1: "})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // The root counts come first and add up to the full-depth total.
    EXPECT_LT(out.find("b7b8q: "), out.find("perft 1 "));
    EXPECT_NE(out.find("b7b8q: 3\n"), std::string::npos);  // the new queen checks: d7, e7, f7 remain
    EXPECT_NE(out.find("perft 2 40\n"), std::string::npos);
}

TEST(PerftTool, RefusesBadArguments) {
    for (const char *args : {"", "0", "21", "x", "3x", "--divide", "2 'not a fen'", "2 '8/8/8/8 w - - 0 1' extra",
                             "--split 2", "99999999999999999999"})
        EXPECT_EQ(run_perft(args), 2) << "[" << args << "]";
}

}  // namespace
