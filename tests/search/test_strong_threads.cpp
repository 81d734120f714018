// Two strong searches at once: each with its own worker, table and control,
// on two threads. Each must find exactly what it finds alone (nodes, move
// and score), which it cannot if the two share any state that the search
// writes. The ThreadSanitizer build (make tsan) runs this test too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "position/fen.h"
#include "position/notation.h"
#include "search/control.h"
#include "search/strong/root.h"
#include "search/tt.h"
#include "tests/support/search_setup.h"

namespace {

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

// One search's own things, and what it found.
struct side_search {
    std::string fen;
    int depth;
    std::unique_ptr<position> start = std::make_unique<position>();
    std::unique_ptr<strong_worker> worker = std::make_unique<strong_worker>();
    trans_table table;
    std::uint64_t nodes = 0;
    std::string move;
    int score = 0;

    side_search(std::string f, int d) : fen(std::move(f)), depth(d) {}
    ~side_search() { free_table(table); }

    // Searches the position from a fresh worker and table.
    void run() {
        worker->reset();
        allocate_table(table, 1u << 16);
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

}  // namespace
