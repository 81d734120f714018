// Leaf counts against the published perft results, invariant walks over the
// same trees, and the perft tool's command line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "position/unmake.h"
#include "tests/position_setup.h"

namespace {

struct perft_case {
    std::string fen;
    std::vector<std::uint64_t> counts;  // counts[d - 1]: leaves at depth d
};

// Each line holds a FEN, then ';' fields of a tag and a number. The tag is dropped and counts go
// in by field order, so a line must list depths from 1 without gaps.
std::vector<perft_case> load_cases() {
    std::vector<perft_case> cases;
    std::ifstream in(VEXOL_SOURCE_DIR "/tests/data/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        perft_case c;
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
    return cases;
}

// perft with every invariant checked at every node; stops at the first fault.
std::uint64_t checked_perft(int depth, std::string &fault) {
    // move_list works as a stack: this node's moves are [start, end), and deeper calls append
    // after them and put list_end back when they finish.
    const int start = list_end;
    gen_moves();
    const int end = list_end;
    std::uint64_t nodes = 0;
    for (int i = start; i < end && fault.empty(); i++) {
        const position_snapshot before = position_snapshot::take();
        char text[6];
        move_to_str(text, &move_list[i]);
        // A refused move is neither counted nor undone, so make itself must leave the position as
        // it was.
        if (!move_list[i].make(&move_list[i])) {
            if (const char *d = before.difference()) fault = std::string("refused ") + text + " changed " + d;
            continue;
        }
        // The key test reads hist[move_num], so it comes after move_num is known to be right.
        if (move_num != before.move_num + 1)
            fault = std::string(text) + ": move_num not advanced";
        else if (const char *f = position_fault(check_scope::legal))
            fault = std::string(text) + ": " + f;
        else if (hist[move_num].key != brute_key())
            fault = std::string(text) + ": stored key differs from the key's definition";
        if (!fault.empty()) return nodes;
        nodes += depth > 1 ? checked_perft(depth - 1, fault) : 1;
        undo_move();
        // A fault found deeper may have returned with its own move still made, so this undo need
        // not match before; testing fault.empty() keeps the first message.
        if (const char *d = before.difference(); fault.empty() && d)
            fault = std::string("undo of ") + text + " did not restore " + d;
    }
    list_end = start;
    return nodes;
}

class PublishedPerft : public ::testing::TestWithParam<perft_case> {};

// Every depth whose published count is small enough to run in about a second.
TEST_P(PublishedPerft, CountsMatch) {
    const perft_case &c = GetParam();
    new_fen(c.fen);
    // The loop ends at the first larger count: with 4865609 at depth 5 and 119060324 at depth 6 it
    // stops after 5.
    for (std::size_t d = 1; d <= c.counts.size() && c.counts[d - 1] <= 5000000; d++)
        EXPECT_EQ(count_leaves(static_cast<int>(d)), c.counts[d - 1]) << c.fen << " depth " << d;
    EXPECT_EQ(list_end, 2);
}

TEST_P(PublishedPerft, InvariantsHoldAtEveryNode) {
    const perft_case &c = GetParam();
    new_fen(c.fen);
    // checked_perft examines positions only after a move, so the root needs its own check.
    ASSERT_TRUE(sound_position(check_scope::legal)) << c.fen;
    std::string fault;
    const std::uint64_t nodes = checked_perft(3, fault);
    EXPECT_EQ(fault, "") << c.fen;
    if (fault.empty()) {
        // counts[2] is the depth 3 count, so each case must list at least three depths; after a
        // fault nodes is only partial.
        EXPECT_EQ(nodes, c.counts[2]) << c.fen;
    }
}

// GoogleTest finds this by argument type and shows the FEN instead of the struct's raw bytes.
void PrintTo(const perft_case &c, std::ostream *os) { *os << c.fen; }

INSTANTIATE_TEST_SUITE_P(Suite, PublishedPerft, ::testing::ValuesIn(load_cases()),
                         [](const ::testing::TestParamInfo<perft_case> &info) {
                             // GoogleTest names allow no slashes or blanks, so a FEN cannot serve;
                             // the index starts at 0, the names at Position1.
                             return "Position" + std::to_string(info.index + 1);
                         });

// Runs the perft tool with a shell argument string; returns its exit status.
int run_perft(const std::string &args, std::string *out = nullptr) {
    // The shell splits args, so a FEN needs its own single quotes to arrive as one argument.
    const std::string cmd = "timeout 60 " VEXOL_BUILD_DIR "/vexol-perft " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string text;
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), buf.size(), p)) text += buf.data();
    const int status = pclose(p);
    if (out) *out = text;
    // -1 stands for a tool that could not be started or did not exit normally, so it cannot pass
    // for a real status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PerftTool, PrintsEveryDepthAndTotal) {
    std::string out;
    ASSERT_EQ(run_perft("3", &out), 0);
    EXPECT_EQ(out.substr(0, out.find("nodes")), "perft 1 20\nperft 2 400\nperft 3 8902\n");
    // The total covers all depths: 20 + 400 + 8902 = 9322.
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
    // Queen and rook leave 3 replies each, bishop 5, knight 4, and the five king moves 5 each: 3 +
    // 3 + 5 + 4 + 25 = 40.
    EXPECT_NE(out.find("perft 2 40\n"), std::string::npos);
}

TEST(PerftTool, RefusesBadArguments) {
    for (const char *args : {"", "0", "21", "x", "3x", "--divide", "2 'not a fen'", "2 '8/8/8/8 w - - 0 1' extra",
                             "--split 2", "99999999999999999999"})
        EXPECT_EQ(run_perft(args), 2) << "[" << args << "]";
}

}  // namespace
