// The strong search's own pieces in process: the capture generator against
// the full one, the passed turn, static exchange, the choice between the two
// searches, and the strong search leaving every position as it found it.
// What it prints and plays through the protocols is tested over pipes
// (test_uci.cpp, test_clock_games.cpp, test_stream_*.cpp, test_frontend.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/strong_eval.h"
#include "position/captures.h"
#include "position/game.h"
#include "position/makemove.h"
#include "position/nullmove.h"
#include "search/score.h"
#include "search/see.h"
#include "search/strong/worker.h"
#include "session/engine.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"
#include "tests/support/search_setup.h"

namespace {

// The fourteen kinds of move, by make function, with a name for the reports.
struct move_kind {
    make_fn make;
    const char *name;
};
const move_kind move_kinds[] = {
    {normal_move, "normal"},  {rook_move, "rook"},      {king_move, "king"},      {pawn_jump, "jump"},
    {wh_en_passant, "wh-ep"}, {bl_en_passant, "bl-ep"}, {wk_castle, "wk-castle"}, {wq_castle, "wq-castle"},
    {bk_castle, "bk-castle"}, {bq_castle, "bq-castle"}, {pawn_to_queen, "=Q"},    {pawn_to_rook, "=R"},
    {pawn_to_bishop, "=B"},   {pawn_to_knight, "=N"},
};

// A generated entry as text that tells every field apart: e5d6/wh-ep, a7a8q/=Q.
std::string entry_text(const move_entry &m) {
    char text[MOVE_TEXT_SIZE];
    move_text(text, m);
    const char *kind = "unknown";
    for (const move_kind &k : move_kinds)
        if (k.make == m.make) kind = k.name;
    return std::string(text) + "/" + kind;
}

// The entries of the full generator that the capture generator lists: a
// piece taken (en passant too) or a pawn that becomes a queen. A capture
// that promotes comes only as the queen's: the under-promotions are left
// to the full generator.
bool changes_material(const move_entry &m) {
    const int opp = 1 - side_to_move(game);
    const bool under_promotion = m.make == pawn_to_rook || m.make == pawn_to_bishop || m.make == pawn_to_knight;
    return (board[m.to][opp] != EMPTY && !under_promotion) || m.make == wh_en_passant || m.make == bl_en_passant ||
           m.make == pawn_to_queen;
}

struct capture_tally {
    int positions = 0, en_passants = 0, promotions = 0;
};

// gen_captures appends, above whatever lies on the move stack, exactly those
// entries of gen_moves: the same entries as a multiset
// (nothing missing, nothing twice, the same make functions).
void expect_captures_of_full_list(const std::string &where, capture_tally &tally) {
    const int start = list_end;
    gen_moves(game);
    const int mid = list_end;
    const std::vector<move_entry> full(move_list + start, move_list + mid);
    gen_captures(game);
    const std::vector<move_entry> captures(move_list + mid, move_list + list_end);
    // The entries below list_end are left alone.
    EXPECT_TRUE(std::equal(full.begin(), full.end(), move_list + start, [](const move_entry &a, const move_entry &b) {
        return same_move(a, b);
    })) << where;
    list_end = start;

    std::vector<std::string> expected, got;
    for (const move_entry &m : full)
        if (changes_material(m)) expected.push_back(entry_text(m));
    for (const move_entry &m : captures) {
        got.push_back(entry_text(m));
        tally.en_passants += m.make == wh_en_passant || m.make == bl_en_passant;
        tally.promotions += m.make == pawn_to_queen;
    }
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << where;
    tally.positions++;
}

// Every position of the perft suite and every position one legal move from it.
TEST(StrongCaptures, ExactlyTheCapturesAndQueenPromotionsOfTheFullGenerator) {
    capture_tally tally;
    for (const std::string &fen : perft_fens()) {
        ASSERT_NO_FATAL_FAILURE(new_fen(fen));
        expect_captures_of_full_list(fen, tally);
        for (const move_entry &m : generated()) {
            if (!m.make(game, &m)) continue;
            expect_captures_of_full_list(fen + " after " + entry_text(m), tally);
            undo_move(game);
        }
        if (HasFailure()) break;
    }
    // The suite holds every kind that matters here.
    EXPECT_GT(tally.positions, 4000);
    EXPECT_GT(tally.en_passants, 20);
    EXPECT_GT(tally.promotions, 20);
}

// ---- The passed turn ----

struct null_case {
    const char *name;
    const char *fen;
    const char *move;  // played before the pass ("": none)
};

const null_case null_cases[] = {
    {"StartPosition", START_FEN, ""},
    {"CastlingRightsOnBothSides", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", ""},
    // Black may take e3 en passant; the pass gives White the move, not the jump.
    {"AfterAPawnJump", "rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},
    {"BlackToMoveLateInTheGame", "8/5k2/8/3p4/3P4/8/5K2/8 b - - 0 61", ""},
};

void PrintTo(const null_case &c, std::ostream *os) { *os << c.name; }

class NullMove : public ::testing::TestWithParam<null_case> {};

// The pass keeps the placement and the rights, gives the other side the move
// without any jump to take en passant, keys the new position by the key's
// definition (its captured field KING, so it is told apart from the same
// placement reached by a move), counts no repetition, and its undo puts back
// the position and the record entry exactly. The half-move count goes on by one.
TEST_P(NullMove, PassesTheTurnAndTakesItBack) {
    const null_case &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(new_fen(c.fen));
    if (*c.move) {
        ASSERT_TRUE(do_move(game, c.move)) << c.move;
    }
    const position_snapshot before = position_snapshot::take();
    const int side = side_to_move(game);
    const int jumps_before = hist[move_num].flags & FLAG_JUMP;
    const auto en_passants = [] {
        int n = 0;
        for (const move_entry &m : generated()) n += m.make == wh_en_passant || m.make == bl_en_passant;
        return n;
    };
    if (jumps_before) {
        ASSERT_GT(en_passants(), 0);
    }

    make_null_move(game);
    EXPECT_EQ(move_num, before.move_num + 1);
    EXPECT_EQ(side_to_move(game), 1 - side);
    EXPECT_EQ(std::memcmp(board, before.board, sizeof board), 0);
    EXPECT_EQ(std::memcmp(occupied, before.occupied, sizeof occupied), 0);
    EXPECT_EQ(king_pos[BLACK], before.king_pos[BLACK]);
    EXPECT_EQ(king_pos[WHITE], before.king_pos[WHITE]);
    EXPECT_EQ(hist[move_num].flags & 0x1E, before.current.flags & 0x1E) << "the rights";
    EXPECT_EQ(hist[move_num].flags & (FLAG_CHECK | FLAG_JUMP), 0);
    EXPECT_EQ(hist[move_num].captured, KING);
    EXPECT_EQ(hist[move_num].halfmove, before.current.halfmove + 1) << "a pass counts as a quiet move";
    EXPECT_EQ(hist[move_num].key, brute_key());
    EXPECT_NE(hist[move_num].key, before.current.key);
    EXPECT_EQ(repetition_count(game), 0);
    EXPECT_TRUE(sound_position());
    // After a pawn jump (which the other side could take en passant), a
    // second pass hands the move back without it.
    if (jumps_before) {
        make_null_move(game);
        EXPECT_EQ(en_passants(), 0);
        undo_null_move(game);
    }

    undo_null_move(game);
    EXPECT_EQ(before.difference(), nullptr);
    EXPECT_EQ(side_to_move(game), side);
}

INSTANTIATE_TEST_SUITE_P(Positions, NullMove, ::testing::ValuesIn(null_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// The same placement with the same side to move: one reached through a pass
// has another key than one set up or reached by moves.
TEST(NullMoveKey, DiffersFromTheSamePlacementReachedByAMove) {
    ASSERT_NO_FATAL_FAILURE(new_fen("4k3/8/8/8/8/8/8/R3K3 b Q - 0 1"));
    const std::uint64_t set_up = hist[move_num].key;
    ASSERT_NO_FATAL_FAILURE(new_fen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"));
    make_null_move(game);
    EXPECT_NE(hist[move_num].key, set_up);
    EXPECT_EQ(hist[move_num].key, brute_key());
}

// A position that stood before a pass is not counted again after it: the
// pass is a barrier for repetitions, as a capture is.
TEST(NullMoveKey, RepetitionsAreNotCountedAcrossAPass) {
    new_start();
    for (int round = 0; round < 2; round++)
        for (const char *m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(do_move(game, m)) << m;
    ASSERT_EQ(repetition_count(game), 2);  // entries 4 and 8 (entry 0 is never compared)
    const std::uint64_t start_key = hist[move_num].key;
    make_null_move(game);
    ASSERT_TRUE(do_move(game, "g8f6"));
    make_null_move(game);
    ASSERT_TRUE(do_move(game, "f6g8"));
    // The start position with White to move once more, by the key's definition.
    EXPECT_EQ(hist[move_num].key, brute_key());
    EXPECT_EQ(hist[move_num].key, start_key);
    EXPECT_EQ(repetition_count(game), 1);
}

// ---- Static exchange ----

struct see_case {
    const char *name;
    const char *fen;
    const char *move;
    int value;  // in strong_piece_value units: P 100, N 320, B 330, R 500, Q 950
};

const see_case see_cases[] = {
    {"UndefendedKnight", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 320},
    {"PawnDefendedByAPawn", "4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
    {"QueenForADefendedPawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -850},
    {"BlackRookForADefendedPawn", "4k3/8/8/4r3/4P3/5P2/8/4K3 b - - 0 1", "e5e4", -400},
    // The pawn retakes before the rook: Black loses the queen for the knight.
    {"LeastValuableRetakesFirst", "3rk3/3q4/8/8/3N4/2P5/8/3RK3 b - - 0 1", "d7d4", -630},
    // Rook takes, rook retakes, and the rook behind the first one takes again.
    {"XrayThroughARookBattery", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
    // Bishop takes the knight, the pawn takes the bishop, the queen behind it the pawn.
    {"XrayThroughABishopAndQueen", "4k3/8/4p3/3n4/8/1B6/Q7/4K3 w - - 0 1", "b3d5", 90},
    // The king would retake into the second rook's attack: it cannot.
    {"KingCannotRetakeIntoAttack", "8/8/4k3/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
    {"KingRetakesWhenNothingGuards", "8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
    // A pawn takes a knight that a pawn guards: the knight for a pawn, 220.
    {"PawnTakesAGuardedKnight", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 220},
    {"BlackPawnTakesAGuardedKnight", "3qk3/8/8/4p3/3N4/2P5/8/3RK3 b - - 0 1", "e5d4", 220},
    // En passant takes a pawn that does not stand on the destination square.
    {"EnPassantUnguarded", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"EnPassantRetakenByAPawn", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
};

void PrintTo(const see_case &c, std::ostream *os) { *os << c.name; }

class StrongSee : public ::testing::TestWithParam<see_case> {};

// see() gives the hand-counted value, and see_at_least agrees with it on
// both sides of that value (also where it answers without counting).
TEST_P(StrongSee, HandCountedExchange) {
    const see_case &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(new_fen(c.fen));
    move_entry m{};
    const bool found = find_move(game, c.move, move_forms::coordinate, &m);
    ASSERT_TRUE(found) << c.move;
    const position_snapshot before = position_snapshot::take();
    EXPECT_EQ(see(game, m), c.value);
    for (int threshold : {c.value - 1, c.value, c.value + 1, 0})
        EXPECT_EQ(see_at_least(game, m, threshold), c.value >= threshold) << "threshold " << threshold;
    EXPECT_EQ(before.difference(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, StrongSee, ::testing::ValuesIn(see_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// ---- The strong evaluation ----

// A pawn on its own last rank (no set-up path takes one, but a board may be
// placed so) has no square ahead of it: the passed-pawn terms must not look
// there (the sanitizer build stops on a shift by 64 or more).
TEST(StrongEval, PawnOnItsLastRank) {
    for (const char *fen : {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        ASSERT_NO_FATAL_FAILURE(new_board(fen));
        const int score = strong_eval(game);
        EXPECT_GT(score, -20000);
        EXPECT_LT(score, 20000);
    }
}

// The evaluation knows no colour: a position and its colour mirror score the
// same for the side to move, so every term fires for each side alike. The
// positions hold threats, hanging pieces, passed, doubled, isolated and
// chained pawns, outposts, open files and kings castled to either wing.
TEST(StrongEval, ColourMirrorScoresTheSame) {
    const char *fens[] = {
        START_FEN,
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP1B2/2N1PN2/PP3PPP/R2QKB1R w KQ d6 0 9",
        "2kr3r/ppp2ppp/2n5/3Np3/1b2P1b1/5N2/PPPP1PPP/R1B1KB1R b KQ - 3 10",
        "6k1/5p1p/p5p1/1p1P4/1P2N3/P4nP1/5P1P/3R2K1 w - - 0 30",
        "8/2p5/1p1k4/pP1p4/P2P2K1/8/8/8 b - - 0 45",
        "r4rk1/1b3ppp/p3p3/1p1nP3/3N1Q2/P1q5/1PP3PP/R4R1K w - - 0 22",
        "3q1rk1/1p3pp1/p2p3p/P1pPn3/2P1Pb2/1N3P2/1P1Q2PP/R4RK1 b - - 2 24",
        "8/8/3k4/8/2P1P3/1K6/8/8 w - - 0 1",
        "r4rk1/pp3p1p/2p3p1/3pP1P1/3P1P1P/2N5/PPQ5/2KR3R b - - 0 20",  // opposite wings, pawns storming
        "8/4b3/5kp1/3p1p2/3P1P2/4K3/2B5/8 w - - 0 40",                 // bishops of opposite colours
    };
    for (const char *fen : fens) {
        const std::string mirror = colour_mirror(fen);
        SCOPED_TRACE(std::string(fen) + " / " + mirror);
        ASSERT_NO_FATAL_FAILURE(new_fen(fen));
        const int score = strong_eval(game);
        ASSERT_NO_FATAL_FAILURE(new_fen(mirror));
        EXPECT_EQ(strong_eval(game), score);
    }
}

// Endings that are hard to win score less: bishops of opposite colours with
// nothing but pawns beside them halve the score; the same with bishops of one
// colour, or with a rook each as well, do not.
TEST(StrongEval, OppositeBishopsScaleDown) {
    const struct {
        const char *fen;
        int scale;
    } cases[] = {
        {"8/4b3/5kp1/3p1p2/3P1P2/4K1P1/2B5/8 w - - 0 40", STRONG_OPPOSITE_BISHOPS_DIVISOR},
        {"8/4kb2/6p1/3p1p2/3P1P2/4K1P1/2B5/8 w - - 0 40", 1},
        {"r7/4b3/5kp1/3p1p2/3P1P2/4K1P1/2B5/7R w - - 0 40", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_NO_FATAL_FAILURE(new_fen(c.fen));
        strong_trace trace;
        EXPECT_EQ(strong_eval_trace(game, trace), strong_eval(game));
        EXPECT_EQ(trace.scale, c.scale);
    }
}

// ---- The choice of search, and the strong search in process ----

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

class StrongSearch : public strong_search_test {};

// The names, and the table: the two searches keep mate scores in it in their
// own ways, so a change of search leaves every entry fresh, and choosing the
// same search again keeps them.
TEST_F(StrongSearch, ChoosingTheOtherSearchEmptiesTheTable) {
    EXPECT_EQ(search_by_name("classic"), SEARCH_CLASSIC);
    EXPECT_EQ(search_by_name("strong"), SEARCH_STRONG);
    for (const char *bad : {"Strong", "", "strong ", "fast"}) EXPECT_EQ(search_by_name(bad), -1) << bad;
    EXPECT_STREQ(search_name(SEARCH_CLASSIC), "classic");
    EXPECT_STREQ(search_name(SEARCH_STRONG), "strong");

    // The strong search's table, which follows the game's.
    const auto used = [] {
        const shared_table &t = game_strong_table();
        std::uint64_t n = 0;
        for (std::uint64_t i = 0; i < t.size; i++) n += tt_peek(t, i).key != 0;
        return n;
    };
    ASSERT_TRUE(set_fen("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7"));
    think(4, silent);
    const std::uint64_t after_search = used();
    ASSERT_GT(after_search, 100u);
    choose_search(SEARCH_STRONG);
    EXPECT_EQ(used(), after_search);
    choose_search(7);  // no such search: nothing changes
    EXPECT_EQ(eng.search_kind, SEARCH_STRONG);
    EXPECT_EQ(used(), after_search);
    choose_search(SEARCH_CLASSIC);
    EXPECT_EQ(eng.search_kind, SEARCH_CLASSIC);
    EXPECT_EQ(used(), 0u);
}

// Searched to a few plies, every position of the perft suite gets a legal
// move (none exactly where there is none), and the search leaves the
// position, the record entry and the move stack as it found them.
TEST_F(StrongSearch, LegalMoveAndThePositionAsItWas) {
    int searched = 0, replied = 0;
    for (const std::string &fen : perft_fens()) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_fen(fen));
        const position_snapshot before = position_snapshot::take();
        const int start = list_end;
        const std::vector<std::string> legal = legal_moves();
        const search_result r = think(3, silent);
        EXPECT_EQ(before.difference(), nullptr);
        EXPECT_EQ(list_end, start);
        EXPECT_EQ(r.have_move, !legal.empty());
        if (r.have_move) {
            char text[MOVE_TEXT_SIZE];
            move_text(text, r.move);
            EXPECT_NE(std::find(legal.begin(), legal.end(), text), legal.end()) << "illegal move " << text;
            // The reply the table expects is legal after the move, and
            // looking it up leaves the game as it was.
            move_entry reply;
            if (table_reply(r.move, reply)) {
                replied++;
                ASSERT_TRUE(r.move.make(game, &r.move));
                const std::vector<std::string> answers = legal_moves();
                undo_move(game);
                move_text(text, reply);
                EXPECT_NE(std::find(answers.begin(), answers.end(), text), answers.end()) << "illegal reply " << text;
            }
            EXPECT_EQ(before.difference(), nullptr);
        }
        if (HasFailure()) break;
        searched++;
    }
    EXPECT_GT(searched, 100);
    EXPECT_GT(replied, searched / 2) << "the table knows the reply after most searches";
    // The classic search tells none.
    choose_search(SEARCH_CLASSIC);
    new_start();
    move_entry e2e4, reply;
    ASSERT_TRUE(find_move(sq_of("e2"), sq_of("e4"), nullptr, e2e4));
    EXPECT_FALSE(table_reply(e2e4, reply));
}

// The table does not carry a score across the fifty-move rule. The queen's
// ending one half-move before the hundredth is a draw (every move reaches
// it) after a search of the same position counted from nought has stored its
// win, and counted from nought it is a win after a search one half-move before
// the hundredth has stored its draw. The node is searched with a null window
// (where the table's bound answers) just above its static evaluation (where
// no pruning does), at depth 1.
TEST_F(StrongSearch, TableScoresStayWithTheirHalfMoveCount) {
    const auto null_window_score = [](int clock) {
        const std::string fen = "8/8/8/4k3/8/8/8/KQ6 w - - " + std::to_string(clock) + " 80";
        EXPECT_TRUE(set_fen(fen));
        const int e = strong_eval(game);
        return strong_tree_score(e + 99, e + 100, 1, move_num);
    };
    for (const int first : {0, 99}) {
        SCOPED_TRACE(first);
        fresh_engine();
        choose_search(SEARCH_STRONG);
        reset_thinking();
        ASSERT_TRUE(set_fen("8/8/8/4k3/8/8/8/KQ6 w - - " + std::to_string(first) + " 80"));
        think(8, silent);
        if (first == 0) {
            EXPECT_EQ(null_window_score(99), 0);
        } else {
            EXPECT_GT(null_window_score(0), 500);
        }
    }
}

// Material that cannot mate is a draw below the root, whichever side is to
// move and whatever it can take; a pawn on the board can still win. Two
// knights still mate where the defender walks into it.
TEST_F(StrongSearch, MaterialThatCannotMateIsADraw) {
    const struct {
        const char *fen;
        bool drawn;
    } cases[] = {
        {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", true},      {"8/8/4k3/8/4B3/3K4/8/8 w - - 0 1", true},
        {"8/8/4k3/8/4N3/3K4/8/8 b - - 0 1", true},    {"8/8/4k3/8/2N1N3/3K4/8/8 w - - 0 1", true},
        {"8/8/4k3/4b3/8/3K4/8/8 w - - 0 1", true},    {"8/8/4k3/8/8/3K4/4n3/8 b - - 0 1", true},
        {"8/8/4k3/3B4/8/3K4/8/8 b - - 0 1", true},  // the bishop can be taken
        {"8/8/4k3/8/8/3K4/4P3/8 w - - 0 1", false},   {"8/4p3/4k3/8/2N1N3/3K4/8/8 w - - 0 1", false},
        {"8/8/4k3/8/4B3/3K4/4P3/8 b - - 0 1", false}, {"8/4k3/8/8/2BB4/3K4/8/8 w - - 0 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_fen(c.fen));
        reset_thinking();
        think(6, silent);
        if (c.drawn) {
            EXPECT_EQ(best_score, 0);
        } else {
            EXPECT_NE(best_score, 0);
        }
    }
    ASSERT_TRUE(set_fen("7k/8/5NK1/4N3/8/8/8/8 w - - 0 1"));
    const search_result r = think(4, silent);
    char text[MOVE_TEXT_SIZE];
    move_text(text, r.move);
    EXPECT_STREQ(text, "e5f7");
    EXPECT_TRUE(is_mate_score(best_score)) << best_score;
}

// At the end of the record (the last ply a game may reach), a deep search
// still stays within the record, its killers and the move stack.
TEST_F(StrongSearch, DeepSearchAtTheEndOfTheRecord) {
    ASSERT_TRUE(set_fen("4k3/pp3ppp/8/8/8/8/PP3PPP/R3K2R w KQ - 0 1"));
    const char *const shuffle[4] = {"a1b1", "e8d8", "b1a1", "d8e8"};
    for (int i = 0; move_num < MAX_GAME_PLY; i++) ASSERT_TRUE(do_move(game, shuffle[i % 4])) << move_num;
    EXPECT_FALSE(do_move(game, "a1b1")) << "a game move past MAX_GAME_PLY";
    const position_snapshot before = position_snapshot::take();
    const std::vector<std::string> legal = legal_moves();
    const search_result r = think(9, silent);
    EXPECT_EQ(before.difference(), nullptr);
    ASSERT_TRUE(r.have_move);
    char text[MOVE_TEXT_SIZE];
    move_text(text, r.move);
    EXPECT_NE(std::find(legal.begin(), legal.end(), text), legal.end()) << text;
}

}  // namespace
