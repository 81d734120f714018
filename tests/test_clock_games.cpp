// Whole games on a clock, driven as a front-end drives them: the time control,
// then the clocks before every engine move, the engine's clock charged with
// the wall time each of its moves took. The other side plays random legal
// moves at once. A move that arrives after the engine's time has run out
// fails the game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/engine_process.h"
#include "tests/game_driver.h"
#include "tests/position_setup.h"

namespace {

struct time_control {
    const char *name;
    const char *setup;        // the front-end's time-control line
    std::int64_t base_ms;     // the clock at the start (and of each period)
    std::int64_t increment_ms;
    int moves;                // moves of a period, 0 for the whole game
    bool fixed;               // a fixed time of base_ms per move
};

const time_control controls[] = {
    {"SuddenDeath10s", "level 0 0:10 0", 10000, 0, 0, false},
    {"SuddenDeath30s", "level 0 0:30 0", 30000, 0, 0, false},
    {"Moves40In20s", "level 40 0:20 0", 20000, 0, 40, false},
    {"TwoMinutesPlusOne", "level 0 2 1", 120000, 1000, 0, false},
    {"FixedOneSecond", "st 1", 1000, 0, 0, true},
};

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A game record long enough for any real game; past it the test stops.
constexpr int MAX_PLIES = 400;

class ClockGame : public ::testing::TestWithParam<time_control> {};

// The engine plays White from the start position, without a book.
TEST_P(ClockGame, NoMoveAfterTheFlag) {
    const time_control &tc = GetParam();
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, "done=1\n")) << e.output;
    send_line(e, "new");
    send_line(e, tc.setup);
    send_line(e, "post");
    new_start(11);
    std::mt19937 pick(20261222);

    std::int64_t engine_ms = tc.base_ms, other_ms = tc.base_ms;
    std::int64_t longest = 0, total = 0;
    int engine_moves = 0;
    std::size_t from = 0;
    std::string pending = "go";  // the line that hands the engine its turn
    while (move_num < MAX_PLIES && !game_over()) {
        // The engine's turn: its clock, the opponent's, then the move.
        send_line(e, "time " + std::to_string(engine_ms / 10));
        send_line(e, "otim " + std::to_string(other_ms / 10));
        const std::int64_t sent = now_ms();
        send_line(e, pending);
        const std::string reply = line_after(e, "move ", from, static_cast<int>(engine_ms + 10000));
        const std::int64_t took = now_ms() - sent;
        ASSERT_FALSE(reply.empty()) << "no move at ply " << move_num << "\n" << e.output.substr(from);
        longest = std::max(longest, took);
        total += took;
        engine_moves++;
        if (tc.fixed) {
            ASSERT_LE(took, tc.base_ms) << "move " << engine_moves << " took " << took << " ms";
        } else {
            engine_ms -= took;
            ASSERT_GE(engine_ms, 0) << "flag fell at move " << engine_moves << " (" << took << " ms)";
            engine_ms += tc.increment_ms;
            if (tc.moves && engine_moves % tc.moves == 0) engine_ms += tc.base_ms;
        }
        ASSERT_TRUE(do_move(reply.c_str())) << "illegal move " << reply << "\n" << e.output;
        if (game_over()) break;

        // The other side: a random legal move, at once.
        const auto moves = legal_moves();
        const std::string m = moves[pick() % moves.size()];
        ASSERT_TRUE(do_move(m.c_str()));
        pending = "usermove " + m;
    }
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
    EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
    EXPECT_EQ(e.output.find("Illegal"), std::string::npos) << e.output;
    std::printf("%s: %d engine moves, %lld ms on average, %lld ms at most, %lld ms left\n", tc.name, engine_moves,
                static_cast<long long>(engine_moves ? total / engine_moves : 0), static_cast<long long>(longest),
                static_cast<long long>(engine_ms));
}

INSTANTIATE_TEST_SUITE_P(Controls, ClockGame, ::testing::ValuesIn(controls),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
