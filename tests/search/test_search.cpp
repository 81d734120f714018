#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "position/game.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "search/classic/quiesce.h"
#include "search/pv.h"
#include "tests/support/engine_process.h"
#include "tests/support/search_setup.h"

namespace {

template <class F>
std::string output_of(F f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

class Search : public ::testing::Test {
protected:
    void SetUp() override { fresh_engine(); }
    void setup(const char *fen) { ASSERT_TRUE(set_fen(fen)) << fen; }
};

// ---- The horizon and the node scores ----

TEST_F(Search, DepthZeroIsTheQuiescenceSearchAndCountsTwoNodes) {
    setup("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");
    const int start = list_end;
    classic_control->nodes = 0;
    const int s = search(-1000000, 0, 1000000);
    EXPECT_EQ(classic_control->nodes, 2u);
    classic_control->nodes = 0;
    EXPECT_EQ(quiesent(-1000000, 1000000), s);
    EXPECT_EQ(classic_control->nodes, 1u);
    EXPECT_EQ(s, mid_game_eval());
    EXPECT_EQ(list_end, start);
}

struct terminal_case {
    const char *name;
    const char *fen;
    int search_score;    // search at depth 2
    int quiesent_score;  // 1 stands for the static evaluation
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const terminal_case &c, std::ostream *os) { *os << c.name; }

const terminal_case terminal_cases[] = {
    // Fool's mate, set up at ply 40.
    {"checkmated at ply 40", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 21", -999960, -999960},
    // The horizon does not see a stalemate; the search does.
    {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", -250, 1},
};

class Terminal : public Search, public ::testing::WithParamInterface<terminal_case> {};

TEST_P(Terminal, ScoresAndStoresTheEnd) {
    const terminal_case &c = GetParam();
    setup(c.fen);
    const int start = list_end;
    EXPECT_EQ(quiesent(-1000000, 1000000), c.quiesent_score == 1 ? mid_game_eval() : c.quiesent_score);
    fresh_engine();
    setup(c.fen);
    EXPECT_EQ(search(-1000000, 2, 1000000), c.search_score);
    EXPECT_EQ(list_end, start);
    // Stored exact at depth 0 with the placeholder move.
    const tt_entry *e = tt_probe(game_table, hist[move_num].key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 0);
    EXPECT_EQ(e->bound, TT_EXACT);
    EXPECT_EQ(e->score, c.search_score);
    EXPECT_EQ(e->move.make, do_not_move);
}

INSTANTIATE_TEST_SUITE_P(Cases, Terminal, ::testing::ValuesIn(terminal_cases),
                         [](const auto &test) { return std::string(test.index == 0 ? "Checkmate" : "Stalemate"); });

// The start position for the third time (entries 4, 8 and 12; entry 0 is never compared).
TEST_F(Search, ThirdOccurrenceIsADraw) {
    for (int round = 0; round < 3; round++)
        for (const char *m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(do_move(game, m)) << m;
    ASSERT_EQ(move_num, 12);
    ASSERT_EQ(repetition_count(game), 3);
    const int start = list_end;
    classic_control->nodes = 0;
    EXPECT_EQ(search(-1000000, 3, 1000000), -250);
    EXPECT_EQ(classic_control->nodes, 1u);
    EXPECT_EQ(list_end, start);
}

// A stored exact result answers a search no deeper than it was found with.
TEST_F(Search, TableAnswersOnlyShallowerOrEqualDepths) {
    setup("rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5");
    const std::uint64_t key = hist[move_num].key;
    const move_entry stored = {5, 14, normal_move};  // f1e2
    tt_store(game_table, key, 3, 4321, TT_EXACT, stored);
    for (int depth : {1, 3}) {
        classic_control->nodes = 0;
        EXPECT_EQ(search(-1000000, depth, 1000000), 4321) << depth;
        EXPECT_EQ(classic_control->nodes, 1u);
    }
    classic_control->nodes = 0;
    const int deeper = search(-1000000, 4, 1000000);
    EXPECT_NE(deeper, 4321);
    EXPECT_GT(classic_control->nodes, 1u);
}

// In check the node returns its best evasion and leaves killers, history and table alone.
TEST_F(Search, InCheckNodeLeavesTheOrderingMemoryAlone) {
    setup("rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3");
    const std::uint64_t key = hist[move_num].key;
    const int score = search(-1000000, 1, 1000000);
    EXPECT_GT(score, -1000000);
    EXPECT_LT(score, 1000000);
    EXPECT_EQ(tt_probe(game_table, key), nullptr);
    EXPECT_EQ(killer_record[move_num].make, nullptr);
    for (auto &row : history_table)
        for (auto h : row) ASSERT_EQ(h, 0);
}

// ---- Capacity ----

// At the end of the record or of the move stack a node ends with the static
// evaluation, and nothing is generated or played.
TEST_F(Search, StopsAtTheCapacityLimits) {
    setup("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    const hist_entry root = hist[move_num];
    const int eval = mid_game_eval();

    move_num = PLY_LIMIT;
    hist[move_num] = root;
    int start = list_end;
    EXPECT_EQ(search(-1000000, 4, 1000000), eval);
    EXPECT_EQ(list_end, start);
    EXPECT_EQ(move_num, PLY_LIMIT);

    move_num = 18;
    list_end = MOVE_LIST_SIZE - MAX_GEN + 1;
    start = list_end;
    EXPECT_EQ(search(-1000000, 4, 1000000), eval);
    EXPECT_EQ(list_end, start);
    list_end = 2;
}

// A game close to the end of the record: the search deepens only as far as
// the record allows and still plays its move.
TEST_F(Search, RootSearchNearTheEndOfTheRecord) {
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const hist_entry root = hist[move_num];
    for (int plies_left : {3, 1}) {
        move_num = PLY_LIMIT - plies_left;
        hist[move_num] = root;
        const std::string out = output_of([] { EXPECT_NE(search_turn(5), 0); });
        EXPECT_NE(out.find("move "), std::string::npos);
        EXPECT_EQ(move_num, PLY_LIMIT - plies_left + 1);
        EXPECT_EQ(list_end, 2);
        undo_move(game);
    }
}

// ---- Move ordering ----

// The hash move first, then the refutation, then falling history.
TEST_F(Search, OrderHashMoveRefutationThenHistory) {
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    ASSERT_EQ(end - start, 20);
    move_entry hash_move = {12, 28, pawn_jump};  // e2e4
    *killer[0][1] = {6, 21, normal_move};        // g1f3
    killer[0][0] = &hash_move;
    history_table[1][18] = 50;   // b1c3
    history_table[11][19] = 40;  // d2d3
    sort_moves(start, end);
    auto text = [](int i) {
        char t[8];
        move_to_str(t, &move_list[i]);
        return std::string(t);
    };
    EXPECT_EQ(text(start), "e2e4");
    EXPECT_EQ(text(start + 1), "g1f3");
    EXPECT_EQ(text(start + 2), "b1c3");
    EXPECT_EQ(text(start + 3), "d2d3");
    list_end = start;
}

// However the wrapping history differences answer, the sort keeps every move
// and gives the order an insertion sort by cmp_hist_table gives.
TEST_F(Search, SortIsSafeForAnyHistoryValues) {
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const std::int32_t extremes[] = {INT32_MAX, INT32_MIN, 0x40000000, -0x40000001, 1, -1, 0x7FFFFFFE};
    int n = 0;
    for (auto &row : history_table)
        for (auto &h : row) h = extremes[n++ % 7];
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    std::vector<move_entry> reference(move_list + start, move_list + end);
    for (std::size_t i = 1; i < reference.size(); i++)
        for (std::size_t j = i; j > 0 && cmp_hist_table(&reference[j], &reference[j - 1]) < 0; j--)
            std::swap(reference[j], reference[j - 1]);
    const move_entry sentinel = move_list[end];
    sort_moves(start, end);
    for (int i = start; i < end; i++) {
        EXPECT_EQ(move_list[i].from, reference[i - start].from);
        EXPECT_EQ(move_list[i].to, reference[i - start].to);
        EXPECT_EQ(move_list[i].make, reference[i - start].make);
    }
    EXPECT_EQ(move_list[end].make, sentinel.make);
    list_end = start;
}

TEST(History, DepthBonusWrapsAndStopsAt32) {
    fill_history_score();
    EXPECT_EQ(history_score[0], 1);
    EXPECT_EQ(history_score[31], std::int64_t{1} << 31);
    EXPECT_EQ(history_score[63], INT64_MIN);
    std::memset(history_table, 0, sizeof history_table);
    const move_entry m = {12, 28, pawn_jump};
    add_history(m, 31);
    EXPECT_EQ(history_table[12][28], INT32_MIN);
    add_history(m, 31);
    EXPECT_EQ(history_table[12][28], 0);
    add_history(m, 40);
    add_history(m, 1000);
    EXPECT_EQ(history_table[12][28], 0);
}

// ---- The root ----

TEST_F(Search, FirstSearchPrintsBestScoreZero) {
    const std::string out = output_of([] { search_turn(1); });
    EXPECT_EQ(out.rfind("best_score = 0\n", 0), 0u) << out;
    EXPECT_EQ(count_of(out, "best_score = "), 1);
}

struct mate_case {
    const char *name;
    const char *fen;
    int depth;
    const char *move;
    int score;  // 1000000 minus the ply of the mated position
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const mate_case &c, std::ostream *os) { *os << c.name; }

const mate_case mate_cases[] = {
    {"MateIn1White", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 0, "h5f7", 999993},
    {"MateIn1Black", "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 0, "d8d1", 999998},
    {"MateIn2White", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 2, "f6f7", 999997},
    {"MateIn2Black", "6r1/8/8/8/8/5k2/8/7K b - - 0 1", 2, "f3f2", 999996},
    {"MateIn3White", "7k/8/8/5K2/8/8/8/6R1 w - - 0 1", 4, "f5g6", 999995},
    {"MateIn3Black", "6r1/8/8/8/5k2/8/8/7K b - - 0 1", 4, "f4g3", 999994},
};

class Mate : public Search, public ::testing::WithParamInterface<mate_case> {};

TEST_P(Mate, FoundAtTheDepthThatMustFindIt) {
    const mate_case &c = GetParam();
    setup(c.fen);
    const int root = move_num;
    const std::string out = output_of([&] { EXPECT_EQ(search_turn(c.depth), 1); });
    EXPECT_NE(out.find(std::string("move ") + c.move + "\n"), std::string::npos) << out;
    EXPECT_EQ(best_score, c.score);
    EXPECT_EQ(move_num, root + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Mate, ::testing::ValuesIn(mate_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// The thinking line ends with the mated position's placeholder, a1a1.
TEST_F(Search, MatedLineEndsWithThePlaceholder) {
    setup("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    eng.post_thinking = 1;
    const std::string out = output_of([] { search_turn(1); });
    EXPECT_NE(out.find("h5f7 a1a1 \n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 1   999993 "), std::string::npos) << out;
}

// The PV walk leaves the board, the record and the stack as it found them.
TEST_F(Search, PrintPvRestoresThePosition) {
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    output_of([] { search_turn(3); });
    undo_move(game);
    const int mn = move_num, le = list_end;
    int saved[64][2];
    std::memcpy(saved, board, sizeof board);
    const std::string pv = output_of([] { print_pv(); });
    EXPECT_GE(std::count(pv.begin(), pv.end(), ' '), 3) << pv;
    EXPECT_EQ(move_num, mn);
    EXPECT_EQ(list_end, le);
    EXPECT_EQ(std::memcmp(saved, board, sizeof board), 0);
    fresh_engine();
    setup("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(output_of([] { print_pv(); }), "");
}

// An under-promotion is announced with its letter.
TEST_F(Search, PromotionAnnouncementCarriesTheLetter) {
    setup("8/1q1P1k2/8/8/8/8/8/K7 w - - 0 1");
    const std::string out = output_of([] { search_turn(2); });
    EXPECT_NE(out.find("move d7d8n\n"), std::string::npos) << out;
    EXPECT_EQ(board[59][WHITE], KNIGHT);
}

// Seven hopeless visits in a row resign; later searches play no move.
TEST_F(Search, ResignsOnTheSeventhHopelessVisit) {
    setup("8/8/8/4k3/8/8/8/R1BQK2R b KQ - 0 1");
    move_count = 21;
    best_score = -1900;
    const int root = move_num;
    std::string out = output_of([] { EXPECT_EQ(search_turn(3), 0); });
    EXPECT_NE(out.find("[vexol] resigns\nresign\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(have_resigned, 1);
    EXPECT_EQ(resigncounter, 7);
    out = output_of([] { EXPECT_EQ(search_turn(1), 0); });
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(move_num, root);
}

// Resigning in check plays no move either: a resigned game gets none.
TEST_F(Search, ResignationInCheckPlaysNoMove) {
    setup("6k1/5ppp/8/8/8/8/5P1P/3r2K1 w - - 0 1");
    move_count = 21;
    best_score = -1900;
    resigncounter = 6;
    const int root = move_num;
    const std::string out = output_of([] { EXPECT_EQ(search_turn(3), 0); });
    EXPECT_NE(out.find("resign\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(move_num, root);
}

// A clock stop at the first root move of an iteration plays the move of the
// last completed iteration; the stop is counted.
TEST_F(Search, ClockStopAtTheFirstRootMovePlaysTheLastCompletedIteration) {
    move_limits spent = no_limits;
    spent.cpu_budget = true;
    spent.cpu_secs = -2;  // the budget is already spent at the first check
    eng.post_thinking = 1;
    const std::string out = output_of([&] { EXPECT_EQ(search_turn(5, spent), 1); });
    EXPECT_EQ(move_num, 1);
    EXPECT_EQ(move_count, 1);
    EXPECT_NE(out.find("\n 1 -1000000 "), std::string::npos) << out;
    EXPECT_NE(out.find("move "), std::string::npos) << out;
}

// Under the protocol an iteration cut short before its first root move has no
// score to show (a front-end would read -1000000 as a mate): it prints no line.
TEST_F(Search, ProtocolPrintsNoLineForAnIterationWithoutAScore) {
    move_limits spent = no_limits;
    spent.cpu_budget = true;
    spent.cpu_secs = -2;
    eng.post_thinking = 1;
    eng.xboard_mode = 1;
    const std::string out = output_of([&] { EXPECT_EQ(search_turn(5, spent), 1); });
    eng.xboard_mode = 0;
    EXPECT_NE(out.find(" 0 "), std::string::npos) << out;
    EXPECT_EQ(out.find("-1000000"), std::string::npos) << out;
    EXPECT_NE(out.find("move "), std::string::npos) << out;
}

// The hard limit cuts a subtree short: the search unwinds at once, stores
// nothing of the cut iteration, and plays the last completed one's move.
TEST_F(Search, HardLimitUnwindsInsideTheTree) {
    setup("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    const move_limits limits = {wall_clock(), -1, 100000, false, 0, 0};
    const int root = move_num;
    const std::int64_t t0 = wall_clock();
    const std::string out = output_of([&] { EXPECT_EQ(search_turn(32, limits), 1); });
    const std::int64_t spent = wall_clock() - t0;
    EXPECT_EQ(move_num, root + 1);
    EXPECT_EQ(move_count, 1);
    EXPECT_GE(spent, 100000);
    EXPECT_LT(spent, 5000000) << "far past a limit of 0.1 s";
    EXPECT_NE(out.find("move "), std::string::npos) << out;
}

// Without LEVEL the budget is 0 seconds: the search stops at the first root
// move after one whole second of processor time.
TEST_F(Search, NoBudgetStopsAfterOneSecond) {
    move_limits budget = no_limits;
    budget.cpu_budget = true;
    budget.cpu_secs = 0;
    setup("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    const std::int64_t t0 = cpu_clock();
    output_of([&] { search_turn(32, budget); });
    const std::int64_t spent = cpu_clock() - t0;
    EXPECT_EQ(move_count, 1);
    EXPECT_GE(spent, 1000000);
    EXPECT_LT(spent, 30000000);
}

// A client that asks to be heard inside the tree (UCI's) is asked there by
// the classic search too, every few thousand nodes; under the xboard
// protocol it is asked between root moves only.
int input_asks = 0;
int count_ask() {
    input_asks++;
    return SEARCH_ON;
}
TEST_F(Search, InputInsideTheTreeExceptUnderXboard) {
    constexpr search_client in_tree = {nullptr, nullptr, nullptr, count_ask, true};
    int asks[2];
    for (int mode : {0, 1}) {
        setup("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
        reset_search_memory();
        eng.xboard_mode = mode;
        input_asks = 0;
        think(5, in_tree);
        asks[mode] = input_asks;
    }
    eng.xboard_mode = 0;
    EXPECT_GT(asks[1], 0);
    EXPECT_GT(asks[0], asks[1] + 20) << "asked " << asks[0] << " times in the tree, " << asks[1] << " at the root";
}

// History counters above 1000 are halved (rounding down) before an iteration.
TEST_F(Search, HistoryIsAgedBeforeEachIteration) {
    history_table[3][4] = 5000;
    history_table[0][0] = -7;
    output_of([] { search_turn(0); });
    EXPECT_EQ(history_table[3][4], 625);
    EXPECT_EQ(history_table[0][0], -1);
}

// ---- Lines read while thinking ----

// Sets up a child whose standard input holds the given lines, after a first move.
void search_with_input(const char *first_move, const char *input) {
    char name[] = "/tmp/vexol_think_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || write(fd, input, std::strlen(input)) != static_cast<ssize_t>(std::strlen(input))) std::exit(90);
    close(fd);
    if (!std::freopen(name, "r", stdin)) std::exit(91);
    unlink(name);
    setbuf(stdin, nullptr);
    fresh_engine();
    if (!do_move(game, first_move)) std::exit(92);
    eng.input_ended = false;
    eng.post_thinking = 1;
}

struct input_case {
    const char *name;
    const char *input;
    int result;
    bool announces;         // "move ..." printed
    int moves_played;       // plies added to the record
    const char *last_move;  // text of the move now in the record
    int iterations;         // thinking lines printed
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const input_case &c, std::ostream *os) { *os << c.name; }

// Thinking lines of an output (depths below 10).
int thinking_lines(const std::string &out) {
    int n = 0;
    for (std::size_t at = 0; at < out.size();) {
        if (out[at] == ' ' && at + 1 < out.size() && std::isdigit(static_cast<unsigned char>(out[at + 1]))) n++;
        const std::size_t next = out.find('\n', at);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return n;
}

const input_case input_cases[] = {
    // MOVE stops the search at the second iteration and plays the first one's move.
    {"MoveCommandPlaysAtOnce", "move\n", 1, true, 1, nullptr, 2},
    // A typed move stops the search and is played for the side to move.
    {"TypedMoveIsPlayed", "e7e5\n", 1, false, 1, "e7e5", 2},
    // NEW and UNDO stop the search and then run.
    {"NewStopsAndRuns", "new\n", 1, false, -1, nullptr, 2},
    {"UndoStopsAndRuns", "undo\n", 1, false, -1, nullptr, 2},
    // OFF runs at once; the search finishes and plays.
    {"OffLetsTheSearchFinish", "off\n", 1, true, 1, nullptr, 4},
    // End of input: the search finishes as if nothing had come.
    {"EndOfInputFinishesTheSearch", "", 1, true, 1, nullptr, 4},
};

// The child's side of a case: search, then exit 7 when everything held.
[[noreturn]] void run_thinking_case(const input_case &c) {
    search_with_input("e2e4", c.input);
    const int root = move_num;
    testing::internal::CaptureStdout();
    const int r = search_turn(3);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    bool ok = r == c.result && (out.find("move ") != std::string::npos) == c.announces &&
              move_num == root + c.moves_played && list_end == 2 && thinking_lines(out) == c.iterations;
    if (c.last_move) {
        char t[8];
        const move_entry m = {hist[move_num].from, hist[move_num].to, nullptr};
        move_to_str(t, &m);
        ok = ok && std::strcmp(t, c.last_move) == 0;
    }
    if (!ok) std::fprintf(stderr, "result %d move_num %d output:\n%s", r, move_num, out.c_str());
    std::exit(ok ? 7 : 8);
}

class ThinkingInput : public ::testing::TestWithParam<input_case> {};

TEST_P(ThinkingInput, Obeyed) { EXPECT_EXIT(run_thinking_case(GetParam()), ::testing::ExitedWithCode(7), ""); }

INSTANTIATE_TEST_SUITE_P(Cases, ThinkingInput, ::testing::ValuesIn(input_cases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
