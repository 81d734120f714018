// TIME is the engine's own clock and OTIM its opponent's, whatever colour the
// engine plays: the real binary, driven as front-ends drive it, with the
// engine's colour changing in each of the protocol's ways after the clocks
// came. The opponent's clock is always far larger than the engine's, and
// LEVEL's period too, so that an engine that plans from either thinks far
// past the time TIME gave.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"

namespace {

// One line to the engine; a positive budget makes it the line that hands the
// engine its turn, and the move must then come within that many milliseconds.
struct clock_step {
    const char *line;
    std::int64_t budget_ms;
};

struct colour_change_case {
    const char *name;
    std::vector<clock_step> steps;  // after new
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const colour_change_case &c, std::ostream *os) { *os << c.name; }

// LEVEL's twenty minutes also give the classic search a processor-time
// budget of ten seconds, well beyond every budget below and its slack.
const colour_change_case colour_change_cases[] = {
    // The engine takes White at GO.
    {"GoSuddenDeath", {{"level 0 20 0", 0}, {"time 100", 0}, {"otim 60000", 0}, {"go", 1000}}},
    // PLAYOTHER with Black to move gives the engine White.
    {"PlayotherIncrement",
     {{"level 0 20 2", 0},
      {"force", 0},
      {"usermove e2e4", 0},
      {"time 80", 0},
      {"otim 60000", 0},
      {"playother", 0},
      {"usermove e7e5", 800}}},
    // BLACK gives the engine White, WHITE gives it Black again.
    {"BlackCommandMovesPerPeriod",
     {{"level 40 20 0", 0}, {"time 60", 0}, {"otim 60000", 0}, {"black", 0}, {"usermove e7e5", 600}}},
    {"WhiteCommandSuddenDeath",
     {{"level 0 20 0", 0}, {"black", 0}, {"time 90", 0}, {"otim 60000", 0}, {"white", 0}, {"usermove e2e4", 900}}},
    // A set-up position with White to move, under a second on the clock.
    {"SetboardUnderASecond",
     {{"level 0 20 0", 0},
      {"force", 0},
      {"setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 0},
      {"time 50", 0},
      {"otim 60000", 0},
      {"go", 500}}},
    // A front-end that reconnects in the middle of a game.
    {"ReconnectIncrement",
     {{"level 0 20 5", 0},
      {"force", 0},
      {"usermove e2e4", 0},
      {"usermove e7e5", 0},
      {"time 120", 0},
      {"otim 60000", 0},
      {"go", 1200}}},
    // The engine plays White, then Black, through force and go.
    {"ForceGoBothSides",
     {{"level 0 20 0", 0},
      {"time 100", 0},
      {"otim 60000", 0},
      {"go", 1000},
      {"force", 0},
      {"time 100", 0},
      {"otim 60000", 0},
      {"go", 1000}}},
};

// What a loaded machine or the sanitizer build may add to a move's way.
constexpr std::int64_t SLACK_MS = 5000;

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class ClockColours : public ::testing::TestWithParam<std::tuple<colour_change_case, const char *>> {};

TEST_P(ClockColours, MoveArrivesWithinTheTimeOfTime) {
    const colour_change_case &c = std::get<0>(GetParam());
    std::vector<std::string> args = {"xboard"};
    if (const char *search = std::get<1>(GetParam())) args.insert(args.begin(), search);
    engine_process e = start_engine(make_engine_dir(nullptr), args);
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, "done=1\n")) << e.output;
    send_line(e, "new");
    std::size_t from = e.output.size();
    for (const clock_step &s : c.steps) {
        const std::int64_t sent = now_ms();
        send_line(e, s.line);
        if (s.budget_ms <= 0) continue;
        const std::string move = line_after(e, "move ", from, static_cast<int>(s.budget_ms + SLACK_MS + 30000));
        const std::int64_t took = now_ms() - sent;
        ASSERT_FALSE(move.empty()) << "no move after " << s.line << "\n" << e.output;
        EXPECT_LE(took, s.budget_ms + SLACK_MS) << s.line << ": the move took " << took << " ms";
    }
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
    EXPECT_EQ(e.output.find("Illegal"), std::string::npos) << e.output;
    EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockColours,
                         ::testing::Combine(::testing::ValuesIn(colour_change_cases),
                                            ::testing::Values(nullptr, "--search=strong")),
                         [](const auto &test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "Strong" : "Classic");
                         });

}  // namespace
