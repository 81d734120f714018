// The four check tests on small positions.
#include <gtest/gtest.h>

#include <vector>

#include "position/attacks.h"
#include "position/game.h"
#include "tests/support/position_setup.h"
#include "tests/support/position_snapshot.h"

namespace {

struct threat_case {
    const char *fen;
    const char *square;
    int colour;  // is this colour's square attacked by the other colour?
    int want;
};

TEST(Attacks, Threatened) {
    const threat_case cases[] = {
        {"4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1", "e1", WHITE, 0},  // own pawn blocks the rook
        {"4r2k/8/8/8/8/8/8/4K3 w - - 0 1", "e1", WHITE, 1},    // open file
        {"4r2k/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1", WHITE, 0},  // a black pawn blocks too
        {"8/8/8/3p4/8/8/8/K6k w - - 0 1", "e4", WHITE, 1},     // black pawn d5 attacks e4
        {"8/8/8/8/8/3p4/8/K6k w - - 0 1", "e4", WHITE, 0},     // black pawn d3 does not
        {"8/8/8/8/8/3P4/8/K6k w - - 0 1", "e4", BLACK, 1},     // white pawn d3 attacks e4
        {"8/8/8/8/8/3P4/8/K6k w - - 0 1", "c2", BLACK, 0},     // but not backwards
        {"8/8/8/5k2/8/8/8/K7 w - - 0 1", "e4", WHITE, 1},      // the king at one step
        {"8/8/5k2/8/8/8/8/K7 w - - 0 1", "e4", WHITE, 0},      // not at two
        {"8/8/8/8/8/8/8/K3k2q w - - 0 1", "d1", WHITE, 1},     // king adjacent on the rank
        {"8/8/8/8/8/8/8/K2bk2q w - - 0 1", "b1", WHITE, 0},    // a bishop on the rank blocks and does not attack
        {"7k/8/8/8/8/8/1b6/K7 w - - 0 1", "a1", WHITE, 1},     // diagonal at one step
        {"8/8/8/8/2b5/8/8/K6k w - - 0 1", "a2", WHITE, 1},     // diagonal at two steps
        {"8/8/8/8/8/2n5/8/K6k w - - 0 1", "b1", WHITE, 1},     // knight
        {"8/8/8/8/8/2n5/8/K6k w - - 0 1", "a1", WHITE, 0},
        {"7k/8/8/8/8/8/8/K6N b - - 0 1", "g3", BLACK, 1},  // knight on the edge
        {"8/8/8/8/8/8/8/Kr5k w - - 0 1", "a1", WHITE, 1},  // rook adjacent on the rank
        {"k7/8/8/8/8/8/8/K6r w - - 0 1", "h8", BLACK, 0},  // own pieces never attack
    };
    for (const threat_case &c : cases) {
        new_fen(c.fen);
        EXPECT_EQ(threatened(game, sq_of(c.square), c.colour), c.want) << c.fen << " " << c.square;
    }
}

struct move_case {
    const char *fen;
    const char *from;
    const char *to;
    int want;
};

// The three tests of a move: into_check(from, side to move, to), the pin
// test before a move; put_in_check(from, side now to move, to), asked on the
// position after the move; out_of_check(from, to, side to move), asked
// before the move, with the side in check.
struct move_test {
    const char *name;
    int (*ask)(const move_case &);
    std::vector<move_case> cases;
};

TEST(Attacks, MoveTests) {
    const move_test tests[] = {
        {"into_check",
         [](const move_case &c) { return into_check(game, sq_of(c.from), side_to_move(game), sq_of(c.to)); },
         {
             {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e5", 0},  // stays on the line
             {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e8", 0},  // captures the pinner
             {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "d2", 1},
             {"7k/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2", "e3", 1},
             {"7k/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2", "c3", 0},
             {"7k/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2", "a5", 0},
             {"7k/8/8/r7/8/8/3B4/4K3 w - - 0 1", "d2", "e3", 0},     // a rook does not pin on a diagonal
             {"4r2k/8/8/8/4N3/8/4R3/4K3 w - - 0 1", "e4", "c5", 0},  // the rook behind still shields the king
             {"4r2k/8/8/8/4n3/8/4R3/4K3 w - - 0 1", "e2", "d2", 0},  // a black knight in between blocks the line
         }},
        {"put_in_check",
         [](const move_case &c) { return put_in_check(game, sq_of(c.from), side_to_move(game), sq_of(c.to)); },
         {
             {"8/8/8/1k6/P7/8/8/K7 b - - 0 1", "a3", "a4", 1},     // pawn a4 attacks b5
             {"8/8/8/8/P6k/8/8/K7 b - - 0 1", "a3", "a4", 0},      // nothing wraps to the h-file
             {"4k3/8/8/8/8/8/8/K3R3 b - - 0 1", "a1", "e1", 1},    // direct rook check
             {"4k3/8/8/8/8/5N2/8/K7 b - - 0 1", "g1", "f3", 0},    // knight not on a jump
             {"4k3/8/3N4/8/8/8/8/K7 b - - 0 1", "b5", "d6", 1},    // knight check
             {"1B2k3/8/8/8/8/8/8/K3R3 b - - 0 1", "e4", "b8", 1},  // discovered through e4
             {"4k3/8/8/8/Q7/8/8/K7 b - - 0 1", "a3", "a4", 1},     // queen on the diagonal
             {"4k3/8/8/8/8/8/8/KB6 b - - 0 1", "c2", "b1", 0},     // bishop not on the king's diagonal
         }},
        {"out_of_check",
         [](const move_case &c) { return out_of_check(game, sq_of(c.from), sq_of(c.to), side_to_move(game)); },
         {
             {"4r2k/8/5N2/8/R7/8/8/4K3 w - - 0 1", "a4", "e4", 1},  // blocks
             {"4r2k/8/5N2/8/R7/8/8/4K3 w - - 0 1", "f6", "e8", 1},  // captures
             {"4r2k/8/5N2/8/R7/8/8/4K3 w - - 0 1", "a4", "a8", 0},
             {"4r2k/8/5N2/8/R7/8/8/4K3 w - - 0 1", "f6", "d7", 0},
             {"3rk3/2b1b3/3N4/8/8/8/8/4R2K b - - 0 1", "c7", "d6", 1},  // captures the checking knight
             {"3rk3/2b1b3/3N4/8/8/8/8/4R2K b - - 0 1", "d8", "d6", 1},
             {"3rk3/2b1b3/3N4/8/8/8/8/4R2K b - - 0 1", "e7", "d6", 0},  // pinned by the rook on e1
             {"3rk3/2b1b3/3N4/8/8/8/8/4R2K b - - 0 1", "d8", "d7", 0},  // a knight check cannot be blocked
             {"3rk3/8/3N4/8/8/8/8/4R2K b - - 0 1", "d8", "d6", 0},      // double check
         }},
    };
    for (const move_test &t : tests)
        for (const move_case &c : t.cases) {
            new_fen(c.fen);
            EXPECT_EQ(t.ask(c), c.want) << t.name << ": " << c.fen << " " << c.from << c.to;
        }
}

// Whether colour o has a rook that reaches sq along a free line: the only
// attacks of a board of rooks, counted square by square.
int rook_reaches(int sq, int o) {
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto &step : steps)
        for (int x = (sq & 7) + step[0], y = (sq >> 3) + step[1]; x >= 0 && x < 8 && y >= 0 && y < 8;
             x += step[0], y += step[1]) {
            const int at = 8 * y + x;
            if (board[at][o] == ROOK) return 1;
            if (board[at][o] != EMPTY || board[at][1 - o] != EMPTY) break;
        }
    return 0;
}

// A set-up position without a king: threatened still answers from the
// pieces there are, a pin needs the king's own square, every answer is a
// plain yes or no, the position stays as it was, and nothing outside the
// board is read (the sanitizer builds see to that).
TEST(Attacks, NoKingIsHarmless) {
    new_board("r6r/8/8/8/8/8/8/R6R w - - 0 1");
    const position_snapshot before = position_snapshot::take();
    for (int sq = 0; sq < 64; sq++)
        for (int c = 0; c < 2; c++) {
            SCOPED_TRACE(testing::Message() << "square " << sq << " colour " << c);
            king_pos[c] = sq;
            EXPECT_EQ(threatened(game, sq, c), rook_reaches(sq, 1 - c));
            for (int t = 0; t < 64; t++) {
                const int into = into_check(game, t, c, (t + 9) & 63);
                EXPECT_TRUE(into == 0 || into == 1) << into;
                if (board[sq][c] == EMPTY) {
                    EXPECT_EQ(into, 0) << "a pin of a king that is not there";
                }
                const int put = put_in_check(game, t, c, (t + 9) & 63);
                EXPECT_TRUE(put == 0 || put == 1) << put;
                const int out = out_of_check(game, t, (t + 9) & 63, c);
                EXPECT_TRUE(out == 0 || out == 1) << out;
            }
        }
    EXPECT_EQ(before.difference(), nullptr) << before.difference();
}

}  // namespace
