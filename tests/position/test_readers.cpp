// The readers of text: whole numbers with their ranges, the move a text
// names in each form, and a game set up from a FEN and its moves.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/game.h"
#include "position/numbers.h"
#include "position/record.h"
#include "tests/support/position_setup.h"

namespace {

// Checks three readers that build on text: read_int for numbers, find_move for one move, and
// setup_game for a FEN followed by moves. find_move looks a move up in the current position
// without playing it, and setup_game plays its list until a move fails or the record is full. Each
// reports failure through its result and leaves earlier state standing: the output number, the
// position, or the moves already played. The move tests work on the global game, so each case sets
// up its own position.
struct int_case {
    const char *text;
    std::int64_t min, max;
    out_of_range rule;
    bool read;
    std::int64_t value;
};

// Blanks and one sign may come before the digits, but nothing may follow them. Digits too many for
// 64 bits count as out of range rather than wrapping: 9223372036854775808 is one above INT64_MAX
// and clamps to the case's maximum.
TEST(ReadInt, WholeTextWithinItsRange) {
    // The rule matters only outside the range: with limits -10 and 10, "11" reads as 10 under
    // clamp and fails under refuse. Text that is no number fails under either.
    constexpr auto clamp = out_of_range::clamp, refuse = out_of_range::refuse;
    const int_case cases[] = {
        {"0", -10, 10, clamp, true, 0},
        {"+7", -10, 10, clamp, true, 7},
        {"-7", -10, 10, clamp, true, -7},
        {" \t5", -10, 10, clamp, true, 5},  // blanks before the number
        {"11", -10, 10, clamp, true, 10},
        {"-11", -10, 10, clamp, true, -10},
        {"11", -10, 10, refuse, false, 0},
        {"-11", -10, 10, refuse, false, 0},
        {"10", -10, 10, refuse, true, 10},
        {"99999999999999999999999999", INT_MIN, INT_MAX, clamp, true, INT_MAX},
        {"-99999999999999999999999999", INT_MIN, INT_MAX, clamp, true, INT_MIN},
        {"9223372036854775808", 0, INT64_MAX / 100, clamp, true, INT64_MAX / 100},
        {"99999999999999999999999999", INT_MIN, INT_MAX, refuse, false, 0},
        {"", -10, 10, clamp, false, 0},
        {"-", -10, 10, clamp, false, 0},
        {"+-3", -10, 10, clamp, false, 0},
        {"--3", -10, 10, clamp, false, 0},
        {"x3", -10, 10, clamp, false, 0},
        {"3x", -10, 10, clamp, false, 0},  // the whole text must be the number
        {"3 ", -10, 10, clamp, false, 0},
        {"0x10", -100, 100, clamp, false, 0},
        {"1.5", -10, 10, clamp, false, 0},
    };
    for (const int_case &c : cases) {
        // A marker that no case expects as its value; finding it afterwards shows that a failed
        // read wrote nothing.
        std::int64_t v = -12345;
        EXPECT_EQ(read_int(c.text, c.min, c.max, &v, c.rule), c.read) << "[" << c.text << "]";
        EXPECT_EQ(v, c.read ? c.value : -12345) << "[" << c.text << "]";
    }
}

// Given an end pointer, read_int accepts text after the number and moves p past what it read. A
// sign may start the next number without a blank, so "-3+4x" gives -3 and then 4. The failing read
// at x ends the loop and leaves p there.
TEST(ReadInt, NumbersInARow) {
    const char *p = " 12 -3+4x";
    std::vector<std::int64_t> read;
    std::int64_t v = 0;
    while (read_int(p, -100, 100, &v, out_of_range::clamp, &p)) read.push_back(v);
    EXPECT_EQ(read, (std::vector<std::int64_t>{12, -3, 4}));
    EXPECT_STREQ(p, "x");
}

// Holds one text with its expected result under both forms, as move text in which a promotion
// carries its letter.
struct find_case {
    const char *fen;  // nullptr: the initial position
    const char *text;
    const char *coordinate;  // the move found under move_forms::coordinate, nullptr: none
    const char *typed;       // and under move_forms::typed
};

// The coordinate form takes exact lower-case squares with an optional promotion letter, while the
// typed form also takes short moves, capitals, hyphens and castling signs. Both return only legal
// moves, so the pinned b1 knight is not found even when both its squares are given.
TEST(FindMove, EachFormFindsWhatItAccepts) {
    const char *promo = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
    const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char *bpawn = "4k3/8/8/2p5/1P6/8/8/4K3 w - - 0 1";
    const char *pinned = "7k/8/8/8/8/8/8/KN1r1N2 w - - 0 1";
    const find_case cases[] = {
        {nullptr, "e2e4", "e2e4", "e2e4"},
        {nullptr, "E2E4", nullptr, "e2e4"},  // the protocols' text is lower case
        {nullptr, "e2-e4", nullptr, "e2e4"},
        {nullptr, "e4", nullptr, "e2e4"},
        {nullptr, "Nf3", nullptr, "g1f3"},
        {nullptr, "g1f3", "g1f3", "g1f3"},
        {nullptr, "e2e5", nullptr, nullptr},
        {nullptr, "e7e5", nullptr, nullptr},  // the other side's move
        {nullptr, "e2e4 ", nullptr, "e2e4"},
        {nullptr, "e2e4q", nullptr, nullptr},  // no promotion there
        {nullptr, "", nullptr, nullptr},
        {nullptr, "i2i4", nullptr, nullptr},
        {promo, "e7e8q", "e7e8q", "e7e8q"},
        {promo, "e7e8n", "e7e8n", "e7e8n"},
        {promo, "e7e8", "e7e8q", "e7e8q"},  // without a letter, the queen
        {promo, "e7d8r", "e7d8r", "e7d8r"},
        {promo, "exd8=N", nullptr, "e7d8n"},
        {promo, "e8=Q", nullptr, "e7e8q"},
        {promo, "e7e8k", nullptr, "e7e8q"},  // typed: a letter that is no promotion counts as none
        {promo, "e7e8Q", nullptr, "e7e8q"},
        {castle, "e1g1", "e1g1", "e1g1"},
        {castle, "e1c1", "e1c1", "e1c1"},
        {castle, "O-O", nullptr, "e1g1"},
        {castle, "0-0-0", nullptr, "e1c1"},
        {castle, "e1h1", nullptr, nullptr},
        {bpawn, "bxc5", nullptr, "b4c5"},  // a lower-case b: the b-pawn
        {bpawn, "Bxc5", nullptr, nullptr},
        {bpawn, "b4c5", "b4c5", "b4c5"},
        {pinned, "b1c3", nullptr, nullptr},  // the pinned knight
        {pinned, "f1e3", "f1e3", "f1e3"},
        {pinned, "Nd2", nullptr, nullptr},  // the first knight that names it is pinned
    };
    for (const find_case &c : cases) {
        // The start position goes through new_fen as well, so every case takes the same setup
        // path.
        const char *fen = c.fen ? c.fen : START_FEN;
        for (const auto forms : {move_forms::coordinate, move_forms::typed}) {
            const char *want = forms == move_forms::coordinate ? c.coordinate : c.typed;
            // A fatal failure inside a helper only returns from that helper; this wrapper ends the
            // test too, so no lookup runs on a position that was not set up.
            ASSERT_NO_FATAL_FAILURE(new_fen(fen));
            const int before = move_num;
            move_entry m{};
            const bool found = find_move(game, c.text, forms, &m);
            std::string text;
            if (found) {
                char t[MOVE_TEXT_SIZE];
                // Unlike move_to_str, move_text adds the promotion letter, so "e7e8q" and "e7e8n"
                // can be told apart.
                move_text(t, m);
                text = t;
            }
            // Turning both missing sides into "none" lets one comparison catch a wrong move, a
            // missed move and a move that should not be found.
            EXPECT_EQ(found ? text : "none", want ? want : "none")
                << fen << " [" << c.text << "] " << (forms == move_forms::coordinate ? "coordinate" : "typed");
            // Looking up must leave no trace: no move stays played and the generated moves are off
            // the stack again.
            EXPECT_EQ(move_num, before);
            EXPECT_EQ(list_end, 2);
        }
    }
}

TEST(SetupGame, PositionAndMoves) {
    new_start();
    const char *moves[] = {"e2e4", "e7e5", "g1f3"};
    // A null FEN stands for the initial position, so each such call starts afresh whatever was
    // played before.
    game_setup_result r = setup_game(game, nullptr, moves, 3);
    EXPECT_EQ(r.stop, setup_stop::done);
    EXPECT_EQ(r.played, 3);
    EXPECT_EQ(move_num, 3);
    EXPECT_EQ(board[sq_of("f3")][WHITE], KNIGHT);
    // Compares the key stored after three moves with one computed from scratch.
    EXPECT_EQ(hist[move_num].key, brute_key());

    // An illegal move: those before it stand.
    const char *bad[] = {"e2e4", "e2e4", "e7e5"};
    // The second e2e4 is Black's turn with a white pawn already gone from e2. played counts the
    // moves before the failure, and the e7e5 after it is not tried.
    r = setup_game(game, nullptr, bad, 3);
    EXPECT_EQ(r.stop, setup_stop::illegal_move);
    EXPECT_EQ(r.played, 1);
    EXPECT_EQ(move_num, 1);

    // A refused FEN keeps the position there was.
    r = setup_game(game, "8/8/8 w - -", moves, 3);
    // Three ranks are too few. The game from the call before, one move long with a pawn on e4, is
    // still there, so neither the FEN nor the moves took effect.
    EXPECT_EQ(r.stop, setup_stop::refused);
    EXPECT_NE(r.reason, nullptr);
    EXPECT_EQ(move_num, 1);
    EXPECT_EQ(board[sq_of("e4")][WHITE], PAWN);

    // Passes only the third move, g1f3, but g1 is empty in this position, so the very first move
    // fails.
    r = setup_game(game, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", moves + 2, 1);
    EXPECT_EQ(r.stop, setup_stop::illegal_move);
    const char *castle[] = {"e1g1"};
    r = setup_game(game, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", castle, 1);
    EXPECT_EQ(r.stop, setup_stop::done);
    // Castling is given by the king's squares alone; the rook on f1 shows that it was moved as
    // well.
    EXPECT_EQ(board[sq_of("f1")][WHITE], ROOK);
}

// The moves of a game: `count` of the cycle in turn, after the moves of `before`.
std::vector<std::string> cycle_moves(int count, std::vector<std::string> before = {},
                                     const std::vector<std::string> &cycle = {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    for (int i = 0; i < count; i++) before.push_back(cycle[i % cycle.size()]);
    return before;
}

// The moves of a, then those of b.
std::vector<std::string> followed(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

game_setup_result set_up_moves(const char *fen, const std::vector<std::string> &moves) {
    std::vector<const char *> texts;
    for (const std::string &m : moves) texts.push_back(m.c_str());
    return setup_game(game, fen, texts.data(), static_cast<int>(texts.size()));
}

// The board, the side to move with the rest of the flags, and the key, against a copy.
::testing::AssertionResult same_position(const position_snapshot &s) {
    if (std::memcmp(board, s.board, sizeof board) != 0) return ::testing::AssertionFailure() << "board";
    if (hist[move_num].flags != s.current.flags) return ::testing::AssertionFailure() << "flags";
    if (hist[move_num].key != s.current.key) return ::testing::AssertionFailure() << "key";
    return ::testing::AssertionSuccess();
}

struct long_game_case {
    const char *name;
    const char *fen;                 // nullptr: the start position
    std::vector<std::string> moves;  // longer than the record
    std::vector<std::string> same;   // a short game that reaches the same position
    // The plies the last record keeps back to its base, and a short game
    // that reaches the base (none: not checked).
    int kept;
    std::vector<std::string> base;
};

const std::vector<std::string> queens_knights = {"b1c3", "b8c6", "c3b1", "c6b8"};
const std::vector<std::string> lone_king = {"e8d8", "g1f3", "d8e8", "f3g1"};
const std::vector<std::string> knights_home = {"f3g1", "f6g8", "g1f3", "g8f6"};

// A game longer than the record is played to its end: the position is the
// game's own (side to move included), sound, with the repetitions of the
// plies kept, at a record index of the same parity as the short game's; the
// plies kept can be taken back to the base.
TEST(SetupGame, GameLongerThanTheRecordPlayedToTheEnd) {
    const long_game_case cases[] = {
        {"OnePlyMore", nullptr, cycle_moves(MAX_GAME_PLY), cycle_moves(4), -1, {}},
        {"FiveThousand", nullptr, cycle_moves(5000), cycle_moves(4), -1, {}},
        {"FiveThousandAndOne", nullptr, cycle_moves(5001), cycle_moves(5), -1, {}},
        {"ThirteenThousand", nullptr, cycle_moves(13000), cycle_moves(4), -1, {}},
        // The record begins again five plies after the last pawn move.
        {"PawnMovesJustBefore",
         nullptr,
         cycle_moves(300, followed(cycle_moves(MAX_GAME_PLY - 8, {}, queens_knights), {"e2e4", "e7e5", "g1f3", "g8f6"}),
                     knights_home),
         cycle_moves(300, {"e2e4", "e7e5", "g1f3", "g8f6"}, knights_home),
         302,
         {"e2e4", "e7e5"}},
        // A set-up position starts within the first half of the record.
        {"AfterFen",
         "4k3/8/8/8/8/8/8/4K1N1 b - - 0 1500",
         cycle_moves(2500, {}, lone_king),
         cycle_moves(4, {}, lone_king),
         -1,
         {}},
    };
    for (const long_game_case &c : cases) {
        SCOPED_TRACE(c.name);
        new_start();
        ASSERT_EQ(set_up_moves(c.fen, c.same).stop, setup_stop::done);
        const position_snapshot short_game = position_snapshot::take();

        new_start();
        const game_setup_result r = set_up_moves(c.fen, c.moves);
        EXPECT_EQ(r.stop, setup_stop::done);
        EXPECT_EQ(r.played, static_cast<int>(c.moves.size()));
        EXPECT_LT(move_num, MAX_GAME_PLY);
        EXPECT_TRUE(sound_position());
        EXPECT_EQ(hist[move_num].key, brute_key());
        EXPECT_TRUE(same_position(short_game));
        EXPECT_EQ(move_num % 2, short_game.move_num % 2);
        // Pieces going round: the position has come back often within the plies kept.
        EXPECT_GT(repetition_count(game), 2);
        if (c.kept < 0) continue;
        EXPECT_EQ(move_num - record_base(game), c.kept);
        for (int i = 0; i < c.kept; i++) undo_move(game);
        EXPECT_TRUE(sound_position());
        const position_snapshot at_base = position_snapshot::take();
        new_start();
        ASSERT_EQ(set_up_moves(c.fen, c.base).stop, setup_stop::done);
        EXPECT_TRUE(same_position(at_base));
    }
}

// The plies kept when a record begins again: those since the last capture or
// pawn move, at most RECORD_KEPT_MAX. Each kept position, its repetitions
// and its undo are as before; the base cannot be taken back; the half-move
// counts stay within FEN_HALFMOVE_MAX and count on by one.
TEST(RebaseRecord, KeepsThePliesSinceTheLastPawnMove) {
    const std::vector<std::string> game_moves =
        followed(cycle_moves(40, {}, queens_knights), {"e2e4", "e7e5", "g1f3", "b8c6", "f3g1", "c6b8", "g1f3", "b8c6"});
    new_start();
    ASSERT_EQ(set_up_moves(nullptr, game_moves).stop, setup_stop::done);
    ASSERT_EQ(plies_to_keep(game), 6);
    std::vector<position_snapshot> before;
    std::vector<int> repeated;
    for (int i = 0; i <= 6; i++) {
        before.push_back(position_snapshot::take());
        repeated.push_back(repetition_count(game));
        if (i < 6) undo_move(game);
    }
    ASSERT_EQ(set_up_moves(nullptr, game_moves).stop, setup_stop::done);
    rebase_record(game, plies_to_keep(game));
    EXPECT_EQ(record_base(game), 2) << "the position after e7e5, at 42 before, keeps an even index";
    EXPECT_EQ(move_num, 8);
    for (int i = 0; i <= 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(same_position(before[i]));
        EXPECT_EQ(hist[move_num].halfmove, before[i].current.halfmove);
        EXPECT_EQ(repetition_count(game), repeated[i]);
        EXPECT_TRUE(sound_position());
        if (i < 6) undo_move(game);
    }
    undo_move(game);
    EXPECT_EQ(move_num, 2) << "the base taken back";

    // A long quiet game keeps RECORD_KEPT_MAX plies, its half-move counts held.
    new_start();
    ASSERT_EQ(set_up_moves("4k3/8/8/8/8/8/8/4K1N1 b - - 990 1", cycle_moves(400, {}, lone_king)).stop,
              setup_stop::done);
    ASSERT_EQ(plies_to_keep(game), RECORD_KEPT_MAX);
    const int ply = move_num;
    rebase_record(game, plies_to_keep(game));
    EXPECT_EQ(move_num - record_base(game), RECORD_KEPT_MAX);
    EXPECT_EQ(move_num % 2, ply % 2);
    EXPECT_EQ(hist[record_base(game)].halfmove, FEN_HALFMOVE_MAX);
    EXPECT_EQ(hist[move_num].halfmove, FEN_HALFMOVE_MAX + RECORD_KEPT_MAX);
    EXPECT_TRUE(sound_position());
}

}  // namespace
