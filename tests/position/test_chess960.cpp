// Chess960 castling: the cases a reader of its make and undo worries about,
// the FEN forms of the rights, the rights a rook or a king gives up, the
// soundness check's rules for them, and the start positions by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "position/chess960.h"
#include "position/makemove.h"
#include "tests/support/position_setup.h"
#include "tests/support/position_snapshot.h"

namespace {

// The generated castling of the side to move whose text (the king taking
// its rook) is text, if any.
bool generated_castling(const char *text, move_entry &out) {
    for (const move_entry &m : generated()) {
        char t[MOVE_TEXT_SIZE];
        move_text(t, m);
        if (is_castling(m) && text == std::string(t)) {
            out = m;
            return true;
        }
    }
    return false;
}

struct castling_case {
    const char *what;
    const char *fen;
    const char *move;     // the king taking its rook
    bool legal;           // generated and played
    const char *king_to;  // after the move
    const char *rook_to;
    bool check = false;  // the move gives check
};

const castling_case castling_cases[] = {
    {"the king already on its landing square", "4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", true, "g1", "f1"},
    {"king and rook exchange squares", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", true, "g1", "f1"},
    {"king and rook exchange squares on the queen side", "4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", true, "c1", "d1"},
    {"the rook on the king's landing square", "4k3/8/8/8/8/8/8/2R1K3 w C - 0 1", "e1c1", true, "c1", "d1"},
    {"the king on the rook's landing square", "4k3/8/8/8/8/8/8/R2K4 w A - 0 1", "d1a1", true, "c1", "d1"},
    {"the king from b1 across to g1", "4k3/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", true, "g1", "f1"},
    {"the rook shields the king's landing square until it moves", "4k3/8/8/8/8/8/8/rR3K2 w B - 0 1", "f1b1", false, "",
     ""},
    {"the same on the king side", "4k3/8/8/8/8/8/8/2K3Rr w G - 0 1", "c1g1", false, "", ""},
    {"a square the king crosses attacked", "4k3/8/8/8/7b/8/8/1K5R w H - 0 1", "b1h1", false, "", ""},
    {"a square only the rook crosses attacked", "4k3/8/8/8/8/8/b7/R4K2 w A - 0 1", "f1a1", true, "c1", "d1"},
    {"the landing square attacked", "4k1r1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false, "", ""},
    {"out of check", "1r2k3/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false, "", ""},
    {"a piece of its own in the way", "4k3/8/8/8/8/8/8/1K2N2R w H - 0 1", "b1h1", false, "", ""},
    {"an enemy piece in the way", "4k3/8/8/8/8/8/8/1K1n3R w H - 0 1", "b1h1", false, "", ""},
    {"the inner of two rooks on one side", "4k3/8/8/8/8/8/8/1KR4R w C - 0 1", "b1c1", true, "g1", "f1"},
    {"the outer rook, with the inner one in its way", "4k3/8/8/8/8/8/8/1KR4R w H - 0 1", "b1h1", false, "", ""},
    {"castling that checks with the rook", "5k2/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", true, "g1", "f1", true},
    {"castling that checks along the rank through the king's square", "8/8/8/8/8/8/8/R3K2k w A - 0 1", "e1a1", true,
     "c1", "d1", true},
    {"castling that checks along the rank", "8/8/8/8/8/8/8/RK4k1 w A - 0 1", "b1a1", true, "c1", "d1", true},
    {"Black's king and rook exchange squares", "5kr1/8/8/8/8/8/8/4K3 b g - 0 1", "f8g8", true, "g8", "f8"},
    {"Black's queen side from b8", "rk6/8/8/8/8/8/8/4K3 b a - 0 1", "b8a8", true, "c8", "d8"},
};

class Chess960Castling : public ::testing::TestWithParam<castling_case> {};

// Generated, played (or refused), checked, named O-O or O-O-O, and taken back.
TEST_P(Chess960Castling, PlaysAndTakesBack) {
    const castling_case &c = GetParam();
    new_fen(c.fen, true);
    const int mover = side_to_move(game);
    const position_snapshot before = position_snapshot::take();
    move_entry m{};
    const bool found = generated_castling(c.move, m);
    const bool played = found && m.make(game, &m);
    EXPECT_EQ(played, c.legal);
    if (!found || !played) {
        EXPECT_TRUE(before.same()) << before.difference();
        return;
    }
    EXPECT_EQ(board[sq_of(c.king_to)][mover], KING);
    EXPECT_EQ(board[sq_of(c.rook_to)][mover], ROOK);
    EXPECT_EQ(king_pos[mover], sq_of(c.king_to));
    EXPECT_EQ((hist[move_num].flags & FLAG_CHECK) != 0, c.check);
    EXPECT_EQ(hist[move_num].flags & (mover == WHITE ? FLAG_WK | FLAG_WQ : FLAG_BK | FLAG_BQ), 0);
    EXPECT_EQ(hist[move_num].key, brute_key());
    EXPECT_TRUE(sound_position(check_scope::legal));
    undo_move(game);
    EXPECT_TRUE(before.same()) << before.difference();
    EXPECT_TRUE(sound_position(check_scope::legal));

    // The typed O-O or O-O-O names the same castling.
    const bool king_side = m.make == wk_castle || m.make == bk_castle;
    move_entry typed{};
    ASSERT_TRUE(find_move(game, king_side ? "O-O" : "O-O-O", move_forms::typed, &typed));
    EXPECT_TRUE(same_move(typed, m));
}

INSTANTIATE_TEST_SUITE_P(Cases, Chess960Castling, ::testing::ValuesIn(castling_cases),
                         [](const ::testing::TestParamInfo<castling_case> &test) {
                             std::string name;
                             for (const char *p = test.param.what; *p; p++)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// The standard game names castling by the king's landing square, a Chess960
// game by the rook's square, on the same board; both play the same castling.
TEST(Chess960, NamesCastlingByTheGame) {
    for (const bool chess960 : {false, true}) {
        new_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", chess960);
        move_entry m{};
        ASSERT_TRUE(generated_castling(chess960 ? "e1h1" : "e1g1", m)) << chess960;
        ASSERT_TRUE(generated_castling(chess960 ? "e1a1" : "e1c1", m)) << chess960;
        ASSERT_TRUE(find_move(game, chess960 ? "e1a1" : "e1c1", move_forms::coordinate, &m));
        ASSERT_TRUE(m.make(game, &m));
        EXPECT_EQ(board[sq_of("c1")][WHITE], KING);
        EXPECT_EQ(board[sq_of("d1")][WHITE], ROOK);
        undo_move(game);
        // The other game's text names no move.
        EXPECT_FALSE(find_move(game, chess960 ? "e1g1" : "e1h1", move_forms::coordinate, &m));
    }
}

struct rights_case {
    const char *fen;
    bool chess960;
    const char *rooks;  // the rooks of White's and Black's king and queen side rights, "-" for none
};

// X-FEN and Shredder-FEN; in the standard game only the home squares count.
const rights_case rights_cases[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "h1 a1 h8 a8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, "h1 a1 h8 a8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "h1 a1 h8 a8"},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", false, "- - - -"},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", true, "g1 b1 g8 b8"},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", true, "g1 b1 g8 b8"},
    {"rkr5/8/8/8/8/8/8/5RKR w HFca - 0 1", true, "h1 f1 c8 a8"},
    {"4k3/8/8/8/8/8/8/1KR4R w K - 0 1", true, "h1 - - -"},
    {"4k3/8/8/8/8/8/8/1KR4R w C - 0 1", true, "c1 - - -"},
    {"4k3/8/8/8/8/8/8/1K6 w H - 0 1", true, "- - - -"},     // no rook on the file
    {"4k3/8/8/8/8/8/1K6/R6R w HA - 0 1", true, "- - - -"},  // the king off its back rank
    {"4k3/8/8/8/8/8/8/1K5R w B - 0 1", true, "- - - -"},    // the king's own file
    {"4k3/8/8/8/8/8/8/1K5R w Hh - 0 1", true, "h1 - - -"},  // Black without a rook
};

TEST(Chess960, ReadsTheRightsOfBothFenForms) {
    for (const rights_case &c : rights_cases) {
        SCOPED_TRACE(c.fen);
        new_fen(c.fen, c.chess960);
        std::string rooks;
        for (int k = 0; k < 4; k++) {
            if (k) rooks += ' ';
            if (hist[move_num].flags & castle_flag[k]) {
                const int sq = game.castling[k].rook_from;
                rooks += static_cast<char>('a' + (sq & 7));
                rooks += static_cast<char>('1' + (sq >> 3));
            } else {
                rooks += '-';
            }
        }
        EXPECT_EQ(rooks, c.rooks);
        EXPECT_TRUE(sound_position(check_scope::legal));
    }
}

// A rook that leaves its square or is taken there ends its right; a king's
// move ends both; another rook's move ends none.
TEST(Chess960, RightsEndWithTheirRooksAndKing) {
    const struct {
        const char *fen;
        const char *move;
        int rights;  // left after the move
    } cases[] = {
        {"4k3/8/8/8/8/8/8/1RK4R w HB - 0 1", "b1b2", FLAG_WK},  {"4k3/8/8/8/8/8/8/1RK4R w HB - 0 1", "h1h2", FLAG_WQ},
        {"4k3/8/8/8/8/n7/8/1RK4R b HB - 0 1", "a3b1", FLAG_WK}, {"4k3/8/8/8/8/8/8/1RK4R w HB - 0 1", "c1d2", 0},
        {"4k3/8/8/8/8/8/8/1KR4R w C - 0 1", "h1h2", FLAG_WK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        new_fen(c.fen, true);
        move_entry m{};
        ASSERT_TRUE(find_move(game, c.move, move_forms::coordinate, &m));
        ASSERT_TRUE(m.make(game, &m));
        EXPECT_EQ(hist[move_num].flags & (FLAG_WK | FLAG_WQ | FLAG_BK | FLAG_BQ), c.rights);
        EXPECT_EQ(hist[move_num].key, brute_key());
    }
}

// The soundness check finds a castling rule that breaks the Chess960 rules.
TEST(Chess960, SoundnessCheckKnowsTheRules) {
    const struct {
        void (*spoil)();
        const char *fault;
    } cases[] = {
        {[] { game.castling[CASTLE_WK].rook_from = sq_of("a1"); }, "a castling rook on the wrong side of its king"},
        {[] { game.castling[CASTLE_WK].rook_to = sq_of("e1"); }, "a castling rule whose landing squares"},
        {[] { game.castle_right[sq_of("h1")] = 0; }, "a castling rook's square without its right"},
        {[] {
             lift_piece(game, sq_of("h1"), WHITE);
             board[sq_of("h1")][WHITE] = EMPTY;
         },
         "a castling right without its rook"},
        {[] { game.castling[CASTLE_WQ].king_from = sq_of("c1"); }, "two castling rights of one colour"},
        {[] { game.castling[CASTLE_WK].king_from = game.castling[CASTLE_WQ].king_from = sq_of("c1"); },
         "a castling right without its king"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        new_fen("4k3/8/8/8/8/8/8/RK5R w HA - 0 1", true);
        ASSERT_TRUE(sound_position(check_scope::legal));
        c.spoil();
        const char *fault = position_fault(game, check_scope::placement);
        EXPECT_EQ(fault, nullptr) << "the placement alone is sound";
        fault = position_fault(game, check_scope::full);
        ASSERT_NE(fault, nullptr);
        EXPECT_EQ(std::string(fault).rfind(c.fault, 0), 0u) << fault;
    }
}

// The numbers give the known ranks, and all 960 legal ones, each once.
TEST(Chess960, StartPositionsByNumber) {
    EXPECT_EQ(chess960_rank(518), "RNBQKBNR");
    EXPECT_EQ(chess960_rank(0), "BBQNNRKR");
    EXPECT_EQ(chess960_rank(959), "RKRNNQBB");
    EXPECT_EQ(chess960_rank(3), "BQNNRKRB");
    std::set<std::string> ranks;
    for (int n = 0; n < CHESS960_POSITIONS; n++) {
        const std::string r = chess960_rank(n);
        ranks.insert(r);
        const std::size_t b1 = r.find('B'), b2 = r.rfind('B'), k = r.find('K');
        EXPECT_EQ((b1 + b2) % 2, 1u) << n << " " << r;
        EXPECT_TRUE(r.find('R') < k && k < r.rfind('R')) << n << " " << r;
        std::string sorted = r;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "BBKNNQRR") << n;
    }
    EXPECT_EQ(ranks.size(), 960u);
    EXPECT_EQ(chess960_fen(0, 959), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFca - 0 1");
    EXPECT_EQ(chess960_fen(960, 0), "");
    EXPECT_EQ(chess960_fen(0, -1), "");
    // Every start sets up as a sound Chess960 game with its four rights.
    for (const int n : {0, 3, 518, 959}) {
        new_fen(chess960_fen(n, 959 - n), true);
        EXPECT_EQ(hist[move_num].flags & 0x1E, 0x1E) << n;
        EXPECT_TRUE(sound_position(check_scope::legal)) << n;
    }
}

}  // namespace
