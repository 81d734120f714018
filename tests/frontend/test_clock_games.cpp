// Whole games on a clock, driven as a front-end drives them, under the
// xboard protocol and under UCI: the clocks before every engine move, the
// engine's clock charged with the wall time each of its moves took. The
// other side plays random legal moves at once. A move that arrives after the
// engine's time has run out fails the game. Under xboard the engine also
// plays with the strong search.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {

struct time_control {
    const char *name;
    const char *setup;     // the xboard front-end's time-control line (unused under UCI)
    std::int64_t base_ms;  // the clock at the start (and of each period)
    std::int64_t increment_ms;
    int moves;   // moves of a period, 0 for the whole game
    bool fixed;  // a fixed time of base_ms per move
};

// How a front-end speaks to the engine in one protocol.
struct clock_protocol {
    std::vector<std::string> args;  // the engine's command-line arguments
    // Opens the session and sets the time control; fails the test when the
    // engine does not answer.
    void (*open)(engine_process &e, const time_control &tc);
    // The lines that hand the engine its turn, given its clock and the
    // other's and the game's moves so far (the last one the other side's).
    std::vector<std::string> (*turn)(const time_control &tc, std::int64_t engine_ms, std::int64_t other_ms,
                                     int engine_moves, const std::vector<std::string> &moves);
    const char *move_prefix;           // the line that carries the engine's move
    std::vector<const char *> faults;  // text the engine never prints in a sound game
};

void xboard_open(engine_process &e, const time_control &tc) {
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, "done=1\n")) << e.output;
    send_line(e, "new");
    send_line(e, tc.setup);
    send_line(e, "post");
}

// Both clocks in centiseconds, then go for the first move, the other
// side's move after it.
std::vector<std::string> xboard_turn(const time_control &, std::int64_t engine_ms, std::int64_t other_ms, int,
                                     const std::vector<std::string> &moves) {
    return {"time " + std::to_string(engine_ms / 10), "otim " + std::to_string(other_ms / 10),
            moves.empty() ? std::string("go") : "usermove " + moves.back()};
}

// The front-end's opening, without the engine's book.
void uci_open(engine_process &e, const time_control &) {
    send_line(e, "uci");
    ASSERT_TRUE(read_until(e, "uciok\n", 20000)) << e.output;
    send_line(e, "setoption name OwnBook value false");
    send_line(e, "ucinewgame");
    send_line(e, "isready");
    ASSERT_TRUE(read_until(e, "readyok\n", 20000)) << e.output;
}

// The whole game from the start position, then both clocks in
// milliseconds with the increments (the engine plays White).
std::vector<std::string> uci_turn(const time_control &tc, std::int64_t engine_ms, std::int64_t other_ms,
                                  int engine_moves, const std::vector<std::string> &moves) {
    std::string position = "position startpos";
    if (!moves.empty()) position += " moves";
    for (const std::string &m : moves) position += " " + m;
    std::string go = "go wtime " + std::to_string(engine_ms) + " btime " + std::to_string(other_ms) + " winc " +
                     std::to_string(tc.increment_ms) + " binc " + std::to_string(tc.increment_ms);
    if (tc.moves) go += " movestogo " + std::to_string(tc.moves - engine_moves % tc.moves);
    return {position, go};
}

const clock_protocol xboard = {{"xboard"}, xboard_open, xboard_turn, "move ", {"Error", "Illegal"}};
// The same front-end with the engine thinking with the strong search.
const clock_protocol xboard_strong = {
    {"--search=strong", "xboard"}, xboard_open, xboard_turn, "move ", {"Error", "Illegal"}};
const clock_protocol uci = {{"--search=classic", "uci"}, uci_open, uci_turn, "bestmove ", {"info string"}};
// UCI mode as it starts: with the strong search.
const clock_protocol uci_strong = {{"uci"}, uci_open, uci_turn, "bestmove ", {"info string"}};

struct clock_game {
    const clock_protocol *protocol;
    time_control tc;
};

const clock_game xboard_games[] = {
    {&xboard, {"SuddenDeath10s", "level 0 0:10 0", 10000, 0, 0, false}},
    {&xboard, {"SuddenDeath30s", "level 0 0:30 0", 30000, 0, 0, false}},
    {&xboard, {"Moves40In20s", "level 40 0:20 0", 20000, 0, 40, false}},
    {&xboard, {"TwoMinutesPlusOne", "level 0 2 1", 120000, 1000, 0, false}},
    {&xboard, {"FixedOneSecond", "st 1", 1000, 0, 0, true}},
};

// The strong search keeps to the clock too: sudden death, and periods of moves.
const clock_game strong_xboard_games[] = {
    {&xboard_strong, {"SuddenDeath10s", "level 0 0:10 0", 10000, 0, 0, false}},
    {&xboard_strong, {"Moves40In20s", "level 40 0:20 0", 20000, 0, 40, false}},
};

const clock_game uci_games[] = {
    {&uci, {"TenSecondsPlusATenth", nullptr, 10000, 100, 0, false}},
    {&uci, {"OneMinutePlusSixTenths", nullptr, 60000, 600, 0, false}},
};

const clock_game strong_uci_games[] = {
    {&uci_strong, {"TenSecondsPlusATenth", nullptr, 10000, 100, 0, false}},
    {&uci_strong, {"OneMinutePlusSixTenths", nullptr, 60000, 600, 0, false}},
};

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A game record long enough for any real game; past it the test stops.
constexpr int MAX_PLIES = 400;

class ClockGame : public ::testing::TestWithParam<clock_game> {};

// The engine plays White from the start position, without a book.
TEST_P(ClockGame, NoMoveAfterTheFlag) {
    const clock_protocol &p = *GetParam().protocol;
    const time_control &tc = GetParam().tc;
    engine_process e = start_engine(make_engine_dir(nullptr), p.args);
    ASSERT_NO_FATAL_FAILURE(p.open(e, tc));
    new_start(11);
    std::mt19937 pick(20261222);

    std::int64_t engine_ms = tc.base_ms, other_ms = tc.base_ms;
    std::int64_t longest = 0, total = 0;
    int engine_moves = 0;
    std::size_t from = 0;
    std::vector<std::string> moves;
    while (move_num < MAX_PLIES && !game_over()) {
        // The engine's turn: the lines that hand it over, the last of them
        // starting its clock, then the move.
        const std::vector<std::string> lines = p.turn(tc, engine_ms, other_ms, engine_moves, moves);
        for (std::size_t i = 0; i + 1 < lines.size(); i++) send_line(e, lines[i]);
        const std::int64_t sent = now_ms();
        send_line(e, lines.back());
        std::string reply = line_after(e, p.move_prefix, from, static_cast<int>(engine_ms + 10000));
        reply = reply.substr(0, reply.find(' '));  // a bestmove's ponder move left out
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
        ASSERT_TRUE(do_move(game, reply.c_str())) << "illegal move " << reply << "\n" << e.output;
        moves.push_back(reply);
        if (game_over()) break;

        // The other side: a random legal move, at once.
        const auto legal = legal_moves();
        const std::string m = legal[pick() % legal.size()];
        ASSERT_TRUE(do_move(game, m.c_str()));
        moves.push_back(m);
    }
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
    for (const char *fault : p.faults) EXPECT_EQ(e.output.find(fault), std::string::npos) << e.output;
    std::printf("%s: %d engine moves, %lld ms on average, %lld ms at most, %lld ms left\n", tc.name, engine_moves,
                static_cast<long long>(engine_moves ? total / engine_moves : 0), static_cast<long long>(longest),
                static_cast<long long>(engine_ms));
}

INSTANTIATE_TEST_SUITE_P(Controls, ClockGame, ::testing::ValuesIn(xboard_games),
                         [](const auto &test) { return std::string(test.param.tc.name); });
INSTANTIATE_TEST_SUITE_P(StrongControls, ClockGame, ::testing::ValuesIn(strong_xboard_games),
                         [](const auto &test) { return std::string(test.param.tc.name); });
INSTANTIATE_TEST_SUITE_P(Uci, ClockGame, ::testing::ValuesIn(uci_games),
                         [](const auto &test) { return std::string(test.param.tc.name); });
INSTANTIATE_TEST_SUITE_P(StrongUci, ClockGame, ::testing::ValuesIn(strong_uci_games),
                         [](const auto &test) { return std::string(test.param.tc.name); });

}  // namespace
