// Strong searches on threads: two at once, each with its own worker, table
// and control, must find exactly what each finds alone (nodes, move and
// score), which they cannot if they share any state that the search writes;
// and the game's search on several threads, sharing one table. The
// ThreadSanitizer build (make tsan) runs these tests too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "position/fen.h"
#include "position/notation.h"
#include "search/control.h"
#include "search/strong/root.h"
#include "search/strong/table.h"
#include "session/engine.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"
#include "tests/support/search_setup.h"

namespace {

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

// One search's own things, and what it found.
struct side_search {
    std::string fen;
    int depth;
    std::unique_ptr<position> start = std::make_unique<position>();
    std::unique_ptr<strong_worker> worker = std::make_unique<strong_worker>();
    shared_table table;
    std::uint64_t nodes = 0;
    std::string move;
    int score = 0;

    side_search(std::string f, int d) : fen(std::move(f)), depth(d) {}
    ~side_search() { free_table(table); }

    // Searches the position from a fresh worker and table.
    void run() {
        worker->reset();
        allocate_table(table, 1u << 16);
        mark_all_stale(table);
        search_control ctl;
        const search_result r = strong_root_search(*worker, *start, table, depth, ctl, silent);
        nodes = r.nodes;
        char text[MOVE_TEXT_SIZE];
        move_text(text, r.move);
        move = r.have_move ? text : "none";
        score = r.score;
    }
};

TEST(StrongThreads, TwoSearchesAtOnceFindWhatEachFindsAlone) {
    fresh_engine();  // the key tables and the geometry, which every search reads
    side_search a("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", 9);
    side_search b("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 11);
    for (side_search *s : {&a, &b}) {
        reset_game(*s->start);
        ASSERT_EQ(setup_fen(*s->start, s->fen.c_str()), 1) << s->fen;
    }

    a.run();
    b.run();
    const std::uint64_t nodes[2] = {a.nodes, b.nodes};
    const std::string moves[2] = {a.move, b.move};
    const int scores[2] = {a.score, b.score};
    ASSERT_GT(nodes[0], 10000u);
    ASSERT_GT(nodes[1], 10000u);

    std::thread first([&] { a.run(); });
    std::thread second([&] { b.run(); });
    first.join();
    second.join();
    EXPECT_EQ(a.nodes, nodes[0]);
    EXPECT_EQ(a.move, moves[0]);
    EXPECT_EQ(a.score, scores[0]);
    EXPECT_EQ(b.nodes, nodes[1]);
    EXPECT_EQ(b.move, moves[1]);
    EXPECT_EQ(b.score, scores[1]);
}

// The game's search on several threads: the first worker reports and
// decides, the others share its table until it has chosen. The game is as it
// was, the move legal, and one thread gives exactly the search of one.
// A search that a node limit stops anywhere in the tree, the quiescence
// search or the singular search leaves the worker's position as the root
// was: the move list, the record and the key, for one line and for several.
TEST(StrongWorker, StoppedSearchLeavesTheRootAsItWas) {
    struct stop_case {
        const char *fen;
        int lines;
    } cases[] = {
        {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", 1},
        {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", 3},
        {"4k3/8/8/8/8/8/3q4/4K2R w K - 0 1", 1},  // in check at the root
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    };
    fresh_engine();
    auto w = std::make_unique<strong_worker>();
    shared_table table;
    allocate_table(table, 1u << 16);
    for (const stop_case &c : cases) {
        SCOPED_TRACE(c.fen);
        auto start = std::make_unique<position>();
        reset_game(*start);
        ASSERT_EQ(setup_fen(*start, c.fen), 1);
        for (std::uint64_t limit = 50; limit < 20000; limit = limit * 3 / 2 + 7) {
            SCOPED_TRACE(limit);
            w->reset();
            mark_all_stale(table);
            search_control ctl;
            ctl.lines = c.lines;
            ctl.limits.nodes = limit;
            const search_result r = strong_root_search(*w, *start, table, 60, ctl, silent);
            ASSERT_TRUE(r.have_move);
            EXPECT_EQ(w->pos.list_end, start->list_end);
            EXPECT_EQ(w->pos.move_num, start->move_num);
            EXPECT_EQ(w->pos.hist[w->pos.move_num].key, start->hist[start->move_num].key);
        }
    }
    free_table(table);
}

TEST(StrongThreads, GameSearchOnSeveralThreads) {
    fresh_engine();
    choose_search(SEARCH_STRONG);
    reset_thinking();
    const char *fen = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7";
    ASSERT_TRUE(set_fen(fen));
    const search_result one = think(8, silent);

    for (int n : {2, 4}) {
        SCOPED_TRACE(n);
        fresh_engine();
        reset_thinking();
        set_search_threads(n);
        ASSERT_TRUE(set_fen(fen));
        const position_snapshot before = position_snapshot::take();
        const std::vector<std::string> legal = legal_moves();
        const search_result r = think(8, silent);
        EXPECT_EQ(before.difference(), nullptr);
        ASSERT_TRUE(r.have_move);
        char text[MOVE_TEXT_SIZE];
        move_text(text, r.move);
        EXPECT_NE(std::find(legal.begin(), legal.end(), text), legal.end()) << text;
        EXPECT_GT(r.nodes, 0u);
    }

    fresh_engine();
    reset_thinking();
    set_search_threads(1);
    ASSERT_TRUE(set_fen(fen));
    const search_result again = think(8, silent);
    EXPECT_EQ(again.nodes, one.nodes);
    EXPECT_TRUE(same_move(again.move, one.move));
    choose_search(SEARCH_CLASSIC);
}

// Several lines (MultiPV): each iteration reports lines 1 .. N in order, each
// with its own legal first move, their scores from best down; the move
// chosen is the first line's. More lines than legal moves give one a move.
// What each report said, its line's first move kept as text (the line it
// points to is the search's own, which the next line overwrites). A pass that
// fails its aspiration window is reported as well, and is left out.
struct kept_report {
    iteration_report r;
    std::string first;
};
std::vector<kept_report> reported;
void keep_report(const iteration_report &r) {
    if (r.failed_pass != 0) return;
    char text[MOVE_TEXT_SIZE] = "";
    if (r.line_length > 0) move_text(text, r.line[0]);
    reported.push_back({r, text});
}

TEST(StrongLines, EachIterationReportsTheBestLinesInOrder) {
    constexpr search_client keeping = {nullptr, keep_report, nullptr, nullptr, false};
    struct line_case {
        const char *fen;
        int lines, expected;
    } cases[] = {
        {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", 3, 3},
        {"8/8/8/8/8/5k2/8/K6q w - - 0 1", 10, 2},  // the king has two moves
    };
    fresh_engine();
    for (const line_case &c : cases) {
        SCOPED_TRACE(c.fen);
        position start;
        reset_game(start);
        ASSERT_EQ(setup_fen(start, c.fen), 1);
        auto w = std::make_unique<strong_worker>();
        w->reset();
        shared_table table;
        allocate_table(table, 1u << 16);
        mark_all_stale(table);
        search_control ctl;
        ctl.lines = c.lines;
        reported.clear();
        const search_result r = strong_root_search(*w, start, table, 6, ctl, keeping);
        free_table(table);
        ASSERT_TRUE(r.have_move);
        ASSERT_EQ(reported.size() % c.expected, 0u);
        for (std::size_t i = 0; i < reported.size(); i += c.expected) {
            std::vector<std::string> firsts;
            for (int k = 0; k < c.expected; k++) {
                const iteration_report &line = reported[i + k].r;
                EXPECT_EQ(line.multipv, k + 1);
                EXPECT_EQ(line.depth, reported[i].r.depth);
                ASSERT_TRUE(line.proved && line.line_length > 0);
                firsts.push_back(reported[i + k].first);
                if (k > 0) {
                    EXPECT_LE(line.score, reported[i + k - 1].r.score) << "depth " << line.depth;
                }
            }
            std::string all;
            for (const auto &f : firsts) all += f + " ";
            std::sort(firsts.begin(), firsts.end());
            EXPECT_EQ(std::unique(firsts.begin(), firsts.end()), firsts.end()) << "a move in two lines: " << all;
        }
        char chosen[MOVE_TEXT_SIZE];
        move_text(chosen, r.move);
        EXPECT_EQ(chosen, reported[reported.size() - c.expected].first);
    }
}

// Strength held back: the node budget bounds the search (to within the few
// thousand nodes between two looks at the limits), the move is legal, and a
// choice among near-best lines never gives up a queen for nothing: a queen
// left hanging is taken at the lowest level too.
TEST(StrongStrength, BudgetAndNoAbsurdBlunders) {
    fresh_engine();
    choose_search(SEARCH_STRONG);
    seed_strength(7);
    EXPECT_LT(strength_nodes(STRENGTH_ELO_MIN), strength_nodes(1700));
    EXPECT_LT(strength_nodes(1700), strength_nodes(STRENGTH_ELO_MAX));
    // The measured points are their budgets exactly, on every build (the
    // 32-bit build's arithmetic once came to 299999 at 2000).
    EXPECT_EQ(strength_nodes(1400), 800u);
    EXPECT_EQ(strength_nodes(1700), 8600u);
    EXPECT_EQ(strength_nodes(2000), 300000u);
    EXPECT_GT(strength_margin(STRENGTH_ELO_MIN), strength_margin(1700));
    for (int elo : {STRENGTH_ELO_MIN, 1800}) {
        SCOPED_TRACE(elo);
        set_strength(elo);
        EXPECT_EQ(strength_elo(), elo);
        for (int i = 0; i < 8; i++) {
            fresh_engine();
            reset_thinking();
            // White's queen on d5 stands attacked by the knight on c3 and by nothing else.
            ASSERT_TRUE(set_fen("rnb1kbnr/ppp2ppp/8/3qp3/8/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 4"));
            const search_result r = think(20, silent);
            ASSERT_TRUE(r.have_move);
            EXPECT_LE(r.nodes, strength_nodes(elo) + 8192);
            char text[MOVE_TEXT_SIZE];
            move_text(text, r.move);
            EXPECT_STREQ(text, "c3d5");
        }
    }
    // In a quiet position the choice varies among the near-best moves.
    set_strength(STRENGTH_ELO_MIN);
    std::vector<std::string> chosen;
    for (std::uint32_t seed = 1; seed <= 12; seed++) {
        fresh_engine();
        reset_thinking();
        seed_strength(seed);
        ASSERT_TRUE(set_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
        const search_result r = think(20, silent);
        char text[MOVE_TEXT_SIZE];
        move_text(text, r.move);
        chosen.push_back(text);
    }
    std::sort(chosen.begin(), chosen.end());
    EXPECT_GT(std::unique(chosen.begin(), chosen.end()) - chosen.begin(), 1);
    set_strength(0);
    EXPECT_EQ(strength_elo(), 0);
    set_strength(99999);
    EXPECT_EQ(strength_elo(), STRENGTH_ELO_MAX);
    set_strength(0);
    choose_search(SEARCH_CLASSIC);
}

}  // namespace
