// Move text: writing moves, screening words, and playing typed moves.
#include <gtest/gtest.h>

#include <string>

#include "position/game.h"
#include "position/makemove.h"
#include "position/unmake.h"
#include "tests/support/position_setup.h"

namespace {

// Checks the path from text to a played move and back. The screens looks_good and looks_good_typed
// are handed only a word and judge its shape, while do_move reads text against the current
// position and either plays one legal move or changes nothing. Positions come from new_fen or
// new_start, and results are read from the shared globals board, hist, move_num and list_end, so a
// test that plays moves has to set up its position first. The last tests cover overlong text,
// promotions printed without their letter, and the limits of the game record and the move stack.
TEST(Notation, MoveToStr) {
    char buf[5];
    const move_entry m{12, 28, normal_move};
    move_to_str(buf, &m);
    EXPECT_STREQ(buf, "e2e4");
    move_to_str(buf, &move_list[0]);
    EXPECT_STREQ(buf, "a1a1");
    const move_entry corner{63, 0, normal_move};
    move_to_str(buf, &corner);
    EXPECT_STREQ(buf, "h8a1");
}

// Words both screens judge alike: looks_good's shapes and non-shapes.
constexpr const char *move_shapes[] = {"E4",    "E2E4",    "E2-E4", "NF3", "NBD7", "R1A3",  "EXD5", "E8Q",  "E7E8Q",
                                       "QXF7#", "E7XD8Q+", "OO",    "O-O", "OOO",  "O-O-O", "B4",   "BXC5", "KG1"};
// Near misses as well as plain words: three squares in a row, a P before a full move, a check sign
// after castling, a file or rank off the board (I4, E9) and the empty word.
constexpr const char *no_shapes[] = {"E2E4E5", "PE7XD8Q+", "O-O+", "", "E", "E9", "HELP", "NEW", "I4", "E4E"};

TEST(Notation, LooksGood) {
    for (const char *word : move_shapes) EXPECT_EQ(looks_good(word), 1) << word;
    for (const char *word : no_shapes) EXPECT_EQ(looks_good(word), 0) << word;
    // The protocol's screen refuses the forms only the console takes.
    for (const char *word : {"E8=Q", "BXA8=N", "0-0", "0-0-0"}) EXPECT_EQ(looks_good(word), 0) << word;
}

// The console's screen: looks_good's answers, and castling with zeros and
// promotions with '=' besides.
TEST(Notation, LooksGoodTyped) {
    for (const char *word : move_shapes) EXPECT_EQ(looks_good_typed(word), 1) << word;
    for (const char *word : no_shapes) EXPECT_EQ(looks_good_typed(word), 0) << word;
    // The '=' form is accepted after a push, a capture or a hyphenated move, and one closing + or
    // # may follow the piece letter.
    for (const char *word : {"0-0", "0-0-0", "E8=Q", "E7E8=N", "BXA8=N", "B8=R", "EXD8=B+", "E7XD8=Q+", "E7-E8=Q#"})
        EXPECT_EQ(looks_good_typed(word), 1) << word;
    // Zero castling needs its hyphens and takes no check sign, and zeros don't mix with the letter
    // O. An '=' must come once, directly before a promotion piece, so E8=K and E8Q= fail, as do
    // two closing signs.
    for (const char *word : {"00", "000", "0-0+", "0-0-0-0", "0-O", "E8=", "=Q", "E8==Q", "E8=K", "E8=Q=", "E=8Q",
                             "E8Q=", "NF3=", "E7XD8=Q+#", "E7XD8=Q++"})
        EXPECT_EQ(looks_good_typed(word), 0) << word;
}

// One text tried in one position. When from is nullptr the move must be refused, and to and
// piece_after are then never read.
struct entry_case {
    const char *fen;  // nullptr: the initial position
    const char *text;
    const char *from;  // nullptr: refused
    const char *to;
    int piece_after;  // what stands on `to` afterwards (for promotions)
};

TEST(Notation, DoMovePlaysTheNamedMove) {
    // The rook on d1 pins the b1 knight to the king on a1, while the f1 knight is free; both reach
    // d2. Plain "Nd2" settles on b1 and is refused rather than passed on to f1.
    const char *pinned = "7k/8/8/8/8/8/8/KN1r1N2 w - - 0 1";
    const char *promo = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
    const char *bpawn = "4k3/8/8/2p5/1P6/8/8/4K3 w - - 0 1";
    // Both rooks reach a3 along the a-file, so only a rank digit tells them apart. Only the a1
    // rook reaches d1, which makes "R5d1" a refusal.
    const char *rooks = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1";
    const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char *bishop_too = "4k3/8/8/2p5/1P6/8/5B2/4K3 w - - 0 1";
    // The bishop on e3 shields its king from the rook on e8, so it may not leave the e-file to
    // take on c5. That leaves the b4 pawn as the only legal capturer.
    const char *pinned_bishop = "4r2k/8/8/2p5/1P6/4B3/8/4K3 w - - 0 1";
    const char *black_bpawn = "4k3/8/8/8/1p6/N1P5/8/4K3 b - - 0 1";
    // The b7 pawn can push to b8 or capture on a8 and c8, so a leading b meets promotion in all
    // three directions.
    const char *bpromo = "r1b1k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
    const entry_case cases[] = {
        {nullptr, "e2e4", "e2", "e4", PAWN},
        {nullptr, "E2E4", "e2", "e4", PAWN},
        {nullptr, "e2-e4", "e2", "e4", PAWN},
        {nullptr, "e4", "e2", "e4", PAWN},
        {nullptr, "Pe4", "e2", "e4", PAWN},
        {nullptr, "e2e4\r", "e2", "e4", PAWN},
        {nullptr, "e2e4\n", "e2", "e4", PAWN},
        {nullptr, "e2e5", nullptr, nullptr, 0},
        {nullptr, "Nf3", "g1", "f3", KNIGHT},
        {nullptr, "g1f3", "g1", "f3", KNIGHT},
        {nullptr, "ng1-f3+", "g1", "f3", KNIGHT},
        {nullptr, "Ng1f3", "g1", "f3", KNIGHT},
        {nullptr, "Nf4", nullptr, nullptr, 0},
        {nullptr, "", nullptr, nullptr, 0},
        {nullptr, "z9z9", nullptr, nullptr, 0},
        {nullptr, "??", nullptr, nullptr, 0},
        {"4k3/8/8/8/8/p7/8/4K3 b - - 0 1", "i1", nullptr, nullptr, 0},   // no square, though 8 + 0 is a2
        {"1k6/8/8/8/8/8/8/Q3K3 w - - 0 1", "Q@9", nullptr, nullptr, 0},  // nor is -1 + 64 h8
        {"1k6/8/8/8/8/8/8/Q3K3 w - - 0 1", "Qh8", "a1", "h8", QUEEN},
        {nullptr, "b4", "b2", "b4", PAWN},  // B before a digit is the b-file
        {bpawn, "b5", "b4", "b5", PAWN},
        {bpawn, "b4c5", "b4", "c5", PAWN},
        {bpawn, "b4xc5", "b4", "c5", PAWN},
        // A leading B is the bishop; a lower-case b that names no bishop move
        // is the b-pawn's file.
        {bpawn, "bxc5", "b4", "c5", PAWN},
        {bpawn, "bc5", "b4", "c5", PAWN},
        {bpawn, "Bxc5", nullptr, nullptr, 0},
        {bpawn, "BXC5", nullptr, nullptr, 0},
        {bishop_too, "bxc5", "f2", "c5", BISHOP},
        {bishop_too, "Bxc5", "f2", "c5", BISHOP},
        {pinned_bishop, "Bxc5", nullptr, nullptr, 0},
        {pinned_bishop, "bxc5", "b4", "c5", PAWN},  // the bishop's capture is illegal
        {black_bpawn, "bxc3", "b4", "c3", PAWN},
        {black_bpawn, "bxa3", "b4", "a3", PAWN},
        {black_bpawn, "Bxc3", nullptr, nullptr, 0},
        {bpromo, "bxa8=N", "b7", "a8", KNIGHT},
        {bpromo, "bxa8n", "b7", "a8", KNIGHT},
        {bpromo, "bxa8", "b7", "a8", QUEEN},
        {bpromo, "bxc8=R+", "b7", "c8", ROOK},
        {bpromo, "Bxa8=N", nullptr, nullptr, 0},
        {bpromo, "b8=B", "b7", "b8", BISHOP},
        {rooks, "R1a3", "a1", "a3", ROOK},
        {rooks, "R5a3", "a5", "a3", ROOK},
        {rooks, "Ra3", "a1", "a3", ROOK},  // the first in generation order
        {rooks, "Rad1", "a1", "d1", ROOK},
        {rooks, "R5d1", nullptr, nullptr, 0},
        {pinned, "Nd2", nullptr, nullptr, 0},  // b1 comes first and is pinned
        {pinned, "Nfd2", "f1", "d2", KNIGHT},
        {pinned, "f1d2", "f1", "d2", KNIGHT},
        {promo, "e7e8", "e7", "e8", QUEEN},
        {promo, "e8", "e7", "e8", QUEEN},
        {promo, "e7e8n", "e7", "e8", KNIGHT},
        {promo, "e8n", "e7", "e8", KNIGHT},
        {promo, "e8N", "e7", "e8", KNIGHT},
        {promo, "e8b", "e7", "e8", BISHOP},
        {promo, "e8=n", "e7", "e8", KNIGHT},  // one '=' before the letter is skipped
        {promo, "e7e8=R", "e7", "e8", ROOK},
        {promo, "e8==n", "e7", "e8", QUEEN},  // only one
        {promo, "exd8r", "e7", "d8", ROOK},
        {promo, "exd8=B+", "e7", "d8", BISHOP},
        {castle, "O-O", "e1", "g1", KING},
        {castle, "OO", "e1", "g1", KING},
        {castle, "o-o", "e1", "g1", KING},
        {castle, "e1g1", "e1", "g1", KING},
        {castle, "Kg1", "e1", "g1", KING},
        {castle, "O-O-O", "e1", "c1", KING},
        {castle, "ooo", "e1", "c1", KING},
        {castle, "0-0", "e1", "g1", KING},  // written with zeros
        {castle, "0-0-0", "e1", "c1", KING},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "O-O", nullptr, nullptr, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "0-0", nullptr, nullptr, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "0-0-0", "e1", "c1", KING},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", "e8", "g8", KING},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0", "e8", "c8", KING},
        {castle, "00", nullptr, nullptr, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "e8", "c8", KING},
    };
    for (const entry_case &c : cases) {
        if (c.fen)
            new_fen(c.fen);
        else
            new_start();
        // Taken after the setup, since a FEN or a new game sets its own move number.
        const int before = move_num;
        const int played = do_move(game, c.text);
        EXPECT_EQ(played, c.from ? 1 : 0) << (c.fen ? c.fen : "start") << " [" << c.text << "]";
        // Holds for played and refused texts alike: do_move must give back the move stack space it
        // used for generating.
        EXPECT_EQ(list_end, 2);
        // With nothing played, hist[move_num] still describes the earlier position, so the checks
        // below would compare the wrong entry.
        if (!c.from || !played) {
            EXPECT_EQ(move_num, before);
            continue;
        }
        const hist_entry &e = hist[move_num];
        EXPECT_EQ(e.from, sq_of(c.from)) << c.text;
        EXPECT_EQ(e.to, sq_of(c.to)) << c.text;
        // Subtracting from 1 flips the side bit of the new entry, so the lookup reads the side
        // that has just moved. For a promotion this finds the new piece, not the pawn.
        EXPECT_EQ(board[e.to][1 - (e.flags & FLAG_WHITE)], c.piece_after) << c.text;
    }
}

TEST(Notation, LongAndOddTextIsReadSafely) {
    new_start();
    std::string junk(100000, 'x');
    EXPECT_EQ(do_move(game, junk.c_str()), 0);
    EXPECT_EQ(do_move(game, ("e2e4" + junk).c_str()), 1);  // only the first ten characters count
    // Where char is signed these bytes are negative, so using one directly as a table index or a
    // ctype argument would read out of bounds.
    std::string high(64, '\xff');
    EXPECT_EQ(do_move(game, high.c_str()), 0);
    EXPECT_EQ(looks_good(high.c_str()), 0);
}

TEST(Notation, PrintedPromotionReadsBackAsQueen) {
    new_fen("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
    move_entry m;
    // Asks for the knight promotion by its make function, because from and to are the same for all
    // four promotions. The assertion must stop the test on failure, as m would hold no move.
    ASSERT_TRUE(find_move(sq_of("e7"), sq_of("e8"), pawn_to_knight, m));
    char text[5];
    // Only the four square characters are written, so "e7e8" loses the knight, and do_move takes a
    // promotion without a letter as a queen.
    move_to_str(text, &m);
    ASSERT_EQ(do_move(game, text), 1);
    EXPECT_EQ(board[sq_of("e8")][WHITE], QUEEN);
}

// Game moves stop where a search from the position could overrun the record.
TEST(Notation, GameMovesStopBeforeTheRecordFills) {
    new_start();
    // Copies the start entry to the last slot but one, so that the entry at the raised move_num
    // still fits the board without playing a whole game.
    hist[MAX_GAME_PLY - 1] = hist[0];
    move_num = MAX_GAME_PLY - 1;
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    EXPECT_EQ(move_num, MAX_GAME_PLY);
    // The reply is legal chess; only the full record stops it. The undo below frees one ply and
    // the same first move is accepted again.
    EXPECT_EQ(do_move(game, "e7e5"), 0);
    EXPECT_EQ(move_num, MAX_GAME_PLY);
    undo_move(game);
    EXPECT_EQ(do_move(game, "e2e4"), 1);
    // A move stack without room for one more generation refuses as well.
    undo_move(game);
    // Leaves MAX_GEN - 1 free entries, one fewer than a generation may need.
    list_end = MOVE_LIST_SIZE - MAX_GEN + 1;
    EXPECT_EQ(do_move(game, "e2e4"), 0);
    EXPECT_EQ(list_end, MOVE_LIST_SIZE - MAX_GEN + 1);
}

}  // namespace
