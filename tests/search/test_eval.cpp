#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "eval/eval.h"
#include "tests/support/search_setup.h"

namespace {

struct eval_case {
    const char *name;
    const char *placement;
    int side;
    int moves_cut_short;  // move_count
    int expected;
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const eval_case &c, std::ostream *os) { *os << c.name; }

// Worked examples, each total derived by hand from the tables.
const eval_case eval_cases[] = {
    // White's positional sum is 14 eighths below Black's (square-number distances to the kings).
    {"initial, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 0, -2},
    {"initial, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", BLACK, 0, 2},
    // From move_count 15 on the queens take the flat penalty and no longer add attackers.
    {"initial, move_count 20", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 20, -6},
    // Eight files with empty neighbours cost each side 160; attack weights -2 cancel the kings.
    {"bare kings", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, 0},
    // S[WHITE] = 800 + 124 / 8 = 815, S[BLACK] = -160.
    {"pawn row against a bare king", "4k3/8/8/8/8/8/PPPPPPPP/4K3", WHITE, 0, 975},
    // No pawns: 300 + (52 - 1280) / 8 = 147 against -160.
    {"knight without pawns", "4k3/8/8/8/3N4/8/8/4K3", WHITE, 0, 307},
    {"knight without pawns, Black to move", "4k3/8/8/8/3N4/8/8/4K3", BLACK, 0, -307},
    // Black king g8 behind f7 g7 h7 with White's seven attackers: 7 x 100 = 700 eighths,
    // P[BLACK] = -10 - 560 + 700; S[WHITE] = 3900 + (-624 - 264) / 8 = 3789, S[BLACK] = 316.
    {"sheltered king", "6k1/5ppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 0, 3473},
    // Black king e8 behind d7 e7 f7: 7 x -25 = -175 eighths,
    // P[BLACK] = 132 - 320 - 175; S[WHITE] = 3900 + (-624 - 238) / 8 = 3793, S[BLACK] = 255.
    {"king in the centre", "4k3/3ppp2/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 0, 3538},
};

class EvalTest : public ::testing::TestWithParam<eval_case> {
protected:
    void SetUp() override {
        fill_dir_offset();
        move_num = 0;
    }
    void TearDown() override { move_count = 0; }
};

TEST_P(EvalTest, WorkedExample) {
    const eval_case &c = GetParam();
    place_pieces(c.placement, c.side);
    move_count = c.moves_cut_short;
    EXPECT_EQ(mid_game_eval(), c.expected) << c.name;
}

// A test name from the case's description.
std::string case_name(const char *text) {
    std::string name;
    bool upper = true;
    for (const char *p = text; *p; p++) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, EvalTest, ::testing::ValuesIn(eval_cases),
                         [](const auto &test) { return case_name(test.param.name); });

// The evaluation reads the side to move from the current record entry and
// nothing else of the record.
TEST(Eval, SideToMoveComesFromTheCurrentEntry) {
    fill_dir_offset();
    move_num = 7;
    place_pieces("4k3/8/8/8/8/8/PPPPPPPP/4K3", BLACK);
    hist[6].flags = FLAG_WHITE;
    EXPECT_EQ(mid_game_eval(), -975);
    move_num = 0;
}

}  // namespace
