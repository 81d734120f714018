#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/timectl.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "session/record_room.h"
#include "tests/support/position_setup.h"
#include "tests/support/search_setup.h"
#include "tests/support/xboard_setup.h"
#include "xboard/clock.h"

namespace {

// A record of six plies, White to move at the even entries, every ply charged 100.
void record_of_six_plies() {
    move_num = 6;
    for (int j = 0; j <= 6; j++) {
        hist[j].flags = j % 2 == 0 ? FLAG_WHITE : 0;
        hist[j].time_used = 100;
    }
}

struct clock_command_case {
    const char *name;
    void (*handler)(const char *);
    const char *line;
    int engine_colour;
    int my_secs_after;
    int engine_base_after;
    int other_base_after;
    int depth_after;
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const clock_command_case &c, std::ostream *os) { *os << c.name; }

const clock_command_case clock_command_cases[] = {
    // The period's minutes are the budget; the clock starts the period full.
    {"Level40_5_0", xb_level, "level 40 5 0", WHITE, 5, 30000, 90000, 32},
    {"Level0_2_12", xb_level, "level 0 2 12", BLACK, 2, 12000, 90000, 32},
    {"LevelMinutesAndSeconds", xb_level, "level 40 0:30 0", WHITE, 0, 3000, 90000, 32},
    {"LevelNegative", xb_level, "level 40 -5 0", WHITE, -5, -30000, 90000, 32},
    {"LevelWithoutASecondNumber", xb_level, "level 40", WHITE, 77, 90000, 90000, 32},
    {"Time", xb_time, "time 12345", WHITE, 77, 12345, 90000, 32},
    {"TimeWithoutANumber", xb_time, "time", WHITE, 77, 90000, 90000, 32},
    {"Otim999LimitsTheDepth", xb_otim, "otim 999", WHITE, 77, 90000, 999, 4},
    {"Otim1000LeavesIt", xb_otim, "otim 1000", WHITE, 77, 90000, 1000, 32},
    {"Sd3", xb_sd, "sd 3", WHITE, 77, 90000, 90000, 3},
    {"SdWithoutANumber", xb_sd, "SD", WHITE, 77, 90000, 90000, -1},
    {"SdWithAnAbsurdNumber", xb_sd, "sd 99999999999999999999", WHITE, 77, 90000, 90000, INT_MAX},
    {"SdWithANegativeNumber", xb_sd, "sd -7", WHITE, 77, 90000, 90000, -7},
};

class ClockCommand : public ::testing::TestWithParam<clock_command_case> {};

TEST_P(ClockCommand, SetsItsValues) {
    const clock_command_case &c = GetParam();
    eng.clock.my_secs = 77;
    eng.clock.base[BLACK] = eng.clock.base[WHITE] = 90000;
    eng.search_depth = 32;
    eng.clock.engine_clock = c.engine_colour;
    record_of_six_plies();
    test_xboard_session();
    c.handler(c.line);
    EXPECT_EQ(eng.clock.my_secs, c.my_secs_after);
    EXPECT_EQ(eng.clock.base[c.engine_colour], c.engine_base_after);
    EXPECT_EQ(eng.clock.base[1 - c.engine_colour], c.other_base_after);
    EXPECT_EQ(eng.search_depth, c.depth_after);
    move_num = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockCommand, ::testing::ValuesIn(clock_command_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// The limits plan_move_time plans, in milliseconds. The clock keeps a
// margin of 30 ms and a sixteenth of itself (at most a second) unspent, after
// the front-end's overhead where one is given (-1: none), and the hard limit
// a reserve of 150 ms on top where the clock has it.
struct plan_case {
    const char *name;
    std::int64_t left_ms;
    int moves_to_go;
    std::int64_t increment_ms, fixed_ms, overhead_ms;
    std::int64_t soft_ms, hard_ms;
    clock_rules rules = clock_rules::guarded;
};

void PrintTo(const plan_case &c, std::ostream *os) { *os << c.name; }

const plan_case plan_cases[] = {
    // A thirtieth of the 58970 ms usable; the hard limit three times that.
    {"SuddenDeath", 60000, 0, 0, -1, -1, 1965, 5895},
    // 9336 ms usable after the overhead: a thirtieth and three quarters of the increment.
    {"SuddenDeathWithIncrement", 10000, 0, 100, -1, 10, 386, 1158},
    // The increment only comes after the move: of the 90 ms left after the
    // overhead, a clock too short for the reserve spends half.
    {"IncrementBeyondTheClock", 100, 0, 1000, -1, 10, 45, 45},
    {"IncrementBeyondAClockOfASecond", 1000, 0, 2000, -1, -1, 850, 850},
    // A period: its moves left and one more share the clock.
    {"FortyMovesToGo", 300000, 40, 0, -1, -1, 7291, 21873},
    // The last move of a period may use the clock but its reserve.
    {"OneMoveToGo", 700, 1, 0, -1, 10, 308, 540},
    {"TwoMovesToGo", 2000, 2, 0, -1, -1, 615, 922},
    // An absurd period (LEVEL 2147483647 ...) leaves nothing to plan per move.
    {"LargestPeriod", 60000, 2147483647, 0, -1, -1, 0, 0},
    {"TinyClock", 20, 0, 0, -1, -1, 0, 0},
    {"SpentClock", 0, 0, 0, -1, 10, 0, 0},
    // A clock that leaves nothing beyond its margin, with an increment: the
    // increment less its own margin bounds the move, three quarters of it are planned.
    {"SpentClockWithIncrement", 0, 2, 1000, -1, 10, 750, 908},
    {"ClockOfOneWithIncrement", 1, 2, 1000, -1, 10, 750, 908},
    {"OverdrawnClockWithIncrement", -500, 0, 200, -1, -1, 150, 158},
    {"FixedTimeOnASpentClockWithIncrement", 0, 0, 1000, 500, 10, 490, 490},
    // Under the classic rules such a clock is no time at all (the first
    // iteration alone), and the hard limit keeps no reserve.
    {"SpentClockWithIncrementUnderClassicRules", 0, 2, 1000, -1, 10, 0, 0, clock_rules::classic},
    {"OverdrawnClockWithIncrementUnderClassicRules", -500, 0, 200, -1, -1, 0, 0, clock_rules::classic},
    {"OneMoveToGoUnderClassicRules", 700, 1, 0, -1, 10, 308, 617, clock_rules::classic},
    // A fixed time is used up to the overhead.
    {"FixedTime", NO_CLOCK, 0, 0, 200, 10, 190, 190},
    {"FixedTimeWithoutOverhead", NO_CLOCK, 0, 0, 200, 0, 200, 200},
    {"FixedTimeBelowTheOverhead", NO_CLOCK, 0, 0, 5, 10, 0, 0},
    {"FixedTimeWithinTheClock", 1000, 0, 0, 5000, 10, 840, 840},
    // Without an overhead of the front-end's, the engine's margin: 1000 - 92.
    {"FixedTimeWithTheEnginesMargin", 900000, 0, 0, 1000, -1, 908, 908},
};

class PlanMoveTime : public ::testing::TestWithParam<plan_case> {};

// The planned limits, and what holds for every plan: the soft limit never
// past the hard one, the hard one never past the clock less its margin (or,
// on a clock planned from the increment, the increment less its margin).
TEST_P(PlanMoveTime, PlansTheLimits) {
    const plan_case &c = GetParam();
    const move_limits l =
        plan_move_time(12345, c.left_ms, c.moves_to_go, c.increment_ms, c.fixed_ms, c.overhead_ms, c.rules);
    EXPECT_EQ(l.start_us, 12345);
    EXPECT_EQ(l.soft_us, c.soft_ms * 1000);
    EXPECT_EQ(l.hard_us, c.hard_ms * 1000);
    EXPECT_EQ(l.cpu_budget, c.fixed_ms < 0);
    EXPECT_EQ(l.nodes, 0u);
    EXPECT_LE(l.soft_us, l.hard_us);
    if (c.left_ms != NO_CLOCK) {
        std::int64_t most = std::max<std::int64_t>(c.left_ms - std::max<std::int64_t>(c.overhead_ms, 0) - 30, 0);
        if (most == 0 && c.rules == clock_rules::guarded) most = std::max<std::int64_t>(c.increment_ms - 30, 0);
        EXPECT_LE(l.hard_us, most * 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanMoveTime, ::testing::ValuesIn(plan_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// What the hard limit leaves on the clock, on the last move of a period and
// in sudden death with an increment larger than the clock: the reserve of
// 150 ms, or the margin where that is larger; a clock too short for the
// reserve keeps half of itself, and at least what is beyond 75 ms.
TEST(HardLimit, KeepsAReserve) {
    struct reserve_case {
        std::int64_t left_ms;
        int moves_to_go;
        std::int64_t increment_ms;
        std::int64_t kept_ms;
    };
    const reserve_case cases[] = {
        {60, 1, 0, 33},     {100, 1, 0, 50},     {150, 1, 0, 75},      {225, 1, 0, 150},
        {300, 1, 0, 150},   {1100, 1, 0, 150},   {1100, 0, 2000, 150}, {2000, 1, 0, 155},
        {10000, 1, 0, 655}, {60000, 1, 0, 1030}, {600000, 1, 0, 1030},
    };
    for (const reserve_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.left_ms) + " ms, " + std::to_string(c.moves_to_go) + " to go, increment " +
                     std::to_string(c.increment_ms));
        const move_limits l = plan_move_time(0, c.left_ms, c.moves_to_go, c.increment_ms, -1, -1, clock_rules::guarded);
        EXPECT_EQ(c.left_ms * 1000 - l.hard_us, c.kept_ms * 1000);
    }
}

// More time on the clock never gives a move less, on the last move of a
// period, with and without an increment, and with a fixed time per move,
// under both rules (a spent clock under the guarded ones is left out: the
// increment's time is more than the least of a clock).
TEST(HardLimit, MoreClockNeverLessTime) {
    struct sweep_case {
        int moves_to_go;
        std::int64_t increment_ms, fixed_ms;
        clock_rules rules;
    };
    for (const sweep_case &c :
         {sweep_case{1, 0, -1, clock_rules::classic}, sweep_case{0, 1000, -1, clock_rules::classic},
          sweep_case{0, 0, 2000, clock_rules::classic}, sweep_case{1, 0, -1, clock_rules::guarded},
          sweep_case{0, 0, 2000, clock_rules::guarded}}) {
        std::int64_t last_soft = 0, last_hard = 0;
        for (std::int64_t left = 0; left <= 5000; left++) {
            const move_limits l = plan_move_time(0, left, c.moves_to_go, c.increment_ms, c.fixed_ms, 10, c.rules);
            ASSERT_GE(l.hard_us, last_hard) << left << " ms";
            ASSERT_GE(l.soft_us, last_soft) << left << " ms";
            last_soft = l.soft_us;
            last_hard = l.hard_us;
        }
    }
}

// TIME for White clears the entries White's moves produced (Black to move) and no other;
// OTIM then clears Black's.
TEST(ClockCommand, ClearsTheTimeOfOneColour) {
    record_of_six_plies();
    eng.clock.engine_clock = WHITE;
    test_xboard_session();
    xb_time("time 5000");
    EXPECT_EQ(hist[0].time_used, 100);
    for (int j = 1; j <= 6; j++) EXPECT_EQ(hist[j].time_used, j % 2 == 1 ? 0 : 100) << j;
    xb_otim("otim 5000");
    for (int j = 1; j <= 6; j++) EXPECT_EQ(hist[j].time_used, 0) << j;
    EXPECT_EQ(hist[0].time_used, 100);
    move_num = 0;
}

// The clock settings and reports as the program starts.
void fresh_clocks() {
    eng.clock.reported = {false, 0, false, 0, 0, -1};
    eng.clock.level_period_ms = 900000;
    eng.clock.level_moves = 0;
    eng.clock.level_increment_ms = 0;
    eng.clock.fixed_move_ms = -1;
    eng.clock.my_secs = 0;
    eng.clock.base[BLACK] = eng.clock.base[WHITE] = 90000;
    test_xboard_session().otim_depth_on = false;
    eng.search_depth = 32;
}

constexpr const char *BLACK_FIRST = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

// Ply i of a shuffle: the side to move takes its king's knight out on its
// even moves and home on its odd ones.
void shuffle_knight(int i) {
    const bool white = side_to_move(game) == WHITE, out = (i / 2) % 2 == 0;
    const char *home = white ? "g1" : "g8", *away = white ? "f3" : "f6";
    move_entry m;
    ASSERT_TRUE(find_move(sq_of(out ? home : away), sq_of(out ? away : home), nullptr, m));
    ASSERT_TRUE(m.make(game, &m));
}

// LEVEL's period by the front-end's count of full moves since the record's
// start: from a set-up position with Black to move, White's first move is
// the second of its period, and its 39th the last (the clock refills after
// it); Black's 40th is its last.
TEST(LevelPeriod, CountsFullMovesSinceTheRecordsStart) {
    struct period_case {
        const char *fen;  // nullptr: the start position
        int plies;        // plies played from it (the knights' shuffle)
        int to_go;        // for the side to move then, in a period of 40
    };
    const period_case cases[] = {
        {nullptr, 0, 40},     {nullptr, 1, 40},      {nullptr, 2, 39},      {nullptr, 78, 1},     {nullptr, 79, 1},
        {nullptr, 80, 40},    {BLACK_FIRST, 0, 40},  {BLACK_FIRST, 1, 39},  {BLACK_FIRST, 2, 39}, {BLACK_FIRST, 77, 1},
        {BLACK_FIRST, 78, 1}, {BLACK_FIRST, 79, 40}, {BLACK_FIRST, 80, 40},
    };
    for (const period_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen ? c.fen : "start") + " after " + std::to_string(c.plies) + " plies");
        if (c.fen) {
            ASSERT_NO_FATAL_FAILURE(new_fen(c.fen));
        } else {
            new_start();
        }
        for (int i = 0; i < c.plies; i++) ASSERT_NO_FATAL_FAILURE(shuffle_knight(i));
        EXPECT_EQ(period_moves_to_go(game, 40), c.to_go);
    }
    EXPECT_EQ(period_moves_to_go(game, 0), 0) << "a period of the whole game";
}

// A game that reaches the end of its record goes on in a record begun again
// (at the console and under xboard): the position and its side to move, the
// moves left in LEVEL's period, and both clocks stay as they were. A game
// one ply shorter is not touched.
TEST(RecordRoom, TheGameGoesOnWithItsPeriodAndClocks) {
    struct room_case {
        const char *fen;  // nullptr: the start position
        int plies;        // of the knights' shuffle
        int moves;        // LEVEL's moves in a period (0: the whole game)
    };
    const room_case cases[] = {
        {nullptr, MAX_GAME_PLY - 1, 40}, {nullptr, MAX_GAME_PLY, 0},      {nullptr, MAX_GAME_PLY, 1},
        {nullptr, MAX_GAME_PLY, 40},     {nullptr, MAX_GAME_PLY, 7},      {nullptr, MAX_GAME_PLY, 120},
        {BLACK_FIRST, MAX_GAME_PLY, 40}, {BLACK_FIRST, MAX_GAME_PLY, 13},
    };
    for (const room_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen ? c.fen : "start") + " after " + std::to_string(c.plies) + " plies, " +
                     std::to_string(c.moves) + " moves a period");
        if (c.fen) {
            ASSERT_NO_FATAL_FAILURE(new_fen(c.fen));
        } else {
            new_start();
        }
        for (int i = 0; i < c.plies; i++) {
            ASSERT_NO_FATAL_FAILURE(shuffle_knight(i));
            hist[move_num].time_used = 1 + i % 3;
        }
        eng.clock.level_moves = c.moves;
        eng.clock.base[WHITE] = eng.clock.base[BLACK] = 900000;
        const int to_go = period_moves_to_go(game, c.moves);
        const std::int64_t white_left = eng.clock.remaining_time(WHITE), black_left = eng.clock.remaining_time(BLACK);
        const std::uint64_t key = hist[move_num].key;
        const int flags = hist[move_num].flags, ply = move_num;

        make_record_room();
        if (ply < MAX_GAME_PLY) {
            EXPECT_EQ(move_num, ply) << "a game within the record is not touched";
        } else {
            EXPECT_LT(move_num, MAX_GAME_PLY / 2);
        }
        EXPECT_EQ(hist[move_num].key, key);
        EXPECT_EQ(hist[move_num].flags, flags);
        EXPECT_EQ(period_moves_to_go(game, c.moves), to_go);
        EXPECT_EQ(eng.clock.remaining_time(WHITE), white_left);
        EXPECT_EQ(eng.clock.remaining_time(BLACK), black_left);
        EXPECT_GT(repetition_count(game), 2);
        EXPECT_TRUE(sound_position());
    }
    eng.clock.level_moves = 0;
    eng.clock.base[WHITE] = eng.clock.base[BLACK] = 90000;
}

// The engine's own clock is what TIME gave, whichever colour the engine plays;
// LEVEL's period only until the first TIME of the game, and again after NEW.
TEST(ReportedClock, TimeIsTheEnginesOwnClockWhateverItsColour) {
    fresh_clocks();
    eng.clock.engine_clock = BLACK;
    EXPECT_EQ(eng.clock.own_clock_ms(), 900000);
    xb_level("level 0 2 0");
    EXPECT_EQ(eng.clock.own_clock_ms(), 120000);
    xb_time("time 500");
    eng.clock.engine_clock = WHITE;  // the engine takes the other colour
    xb_otim("otim 60000");
    EXPECT_EQ(eng.clock.own_clock_ms(), 5000);
    xb_level("level 0 3 0");
    EXPECT_EQ(eng.clock.own_clock_ms(), 5000);
    xb_time("time");
    EXPECT_EQ(eng.clock.own_clock_ms(), 5000);
    end_game_clock_settings();
    EXPECT_EQ(eng.clock.own_clock_ms(), 180000);
    fresh_clocks();
}

// The engine's turns since the last TIME are subtracted; a TIME that comes
// while the engine thinks counts from its arrival.
TEST(ReportedClock, OwnTurnsCountUntilTheNextTime) {
    fresh_clocks();
    xb_time("time 1000");
    eng.clock.own_turn_started(1000000);
    eng.clock.own_turn_ended(3500000);
    EXPECT_EQ(eng.clock.own_clock_ms(), 7500);
    eng.clock.own_turn_started(4000000);
    eng.clock.own_turn_ended(5000000);
    EXPECT_EQ(eng.clock.own_clock_ms(), 6500);
    eng.clock.own_turn_ended(9000000);  // no turn runs
    EXPECT_EQ(eng.clock.own_clock_ms(), 6500);

    eng.clock.own_turn_started(wall_clock() - 5000000);
    xb_time("time 900");
    eng.clock.own_turn_ended(wall_clock());
    EXPECT_GT(eng.clock.own_clock_ms(), 8000);
    EXPECT_LE(eng.clock.own_clock_ms(), 9000);
    fresh_clocks();
}

// The low-OTIM depth rule reads what OTIM gave, not the clock of the colour
// the engine played before.
TEST(ReportedClock, OtimRuleReadsTheOpponentsReport) {
    fresh_clocks();
    eng.clock.engine_clock = BLACK;
    xb_time("time 500");
    eng.clock.engine_clock = WHITE;
    xb_otim("otim");
    EXPECT_EQ(eng.search_depth, 32);
    xb_otim("otim 999");
    EXPECT_EQ(eng.search_depth, 4);
    end_game_clock_settings();
    EXPECT_EQ(eng.search_depth, 32);
    fresh_clocks();
}

TEST(ChargeTurn, ChargesCentisecondsAndClearsTheNextEntry) {
    move_num = 3;
    hist[3].time_used = 10;
    hist[4].time_used = 999;
    eng.clock.game_clock = cpu_clock() - 250000;
    eng.clock.charge_turn();
    EXPECT_GE(hist[3].time_used, 35);
    EXPECT_LT(hist[3].time_used, 10 + 25 + 100);
    EXPECT_EQ(hist[4].time_used, 0);
    move_num = 0;
}

// Processor time comes in microseconds: it never runs ahead of the wall clock.
TEST(CpuClock, CountsMicrosecondsOfProcessorTime) {
    const auto wall0 = std::chrono::steady_clock::now();
    const std::int64_t c0 = cpu_clock();
    std::int64_t c1 = c0;
    volatile unsigned spin = 0;
    while (c1 - c0 < 30000 && std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(3)) {
        for (int i = 0; i < 10000; i++) spin = spin + 1;
        c1 = cpu_clock();
    }
    const auto wall_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - wall0).count();
    EXPECT_GE(c1 - c0, 30000);
    EXPECT_GE(wall_us + 1000, c1 - c0);
}

// Runs body in a child whose standard input reads the given text.
void with_input(const char *text) {
    char name[] = "/tmp/vexol_input_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::exit(90);
    if (write(fd, text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text))) std::exit(91);
    close(fd);
    if (!std::freopen(name, "r", stdin)) std::exit(92);
    unlink(name);
}

TEST(PauseDeathTest, SwallowsLinesUpToResume) {
    EXPECT_EXIT(
        {
            with_input("e2e4\nnew\n rEsUmE \nReSuMe\r\nnext\n");
            eng.input_ended = false;
            xb_pause("pause");
            char buf[200];
            const bool ok = read_input_line(buf, sizeof buf) && std::strcmp(buf, "next\n") == 0;
            std::exit(ok ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

// End of input while paused returns with input_ended set: the program ends.
TEST(PauseDeathTest, EndOfInputWhilePausedEndsTheInput) {
    EXPECT_EXIT(
        {
            with_input("e2e4\n");
            eng.input_ended = false;
            xb_pause("pause");
            std::exit(eng.input_ended ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

// A line longer than the buffer is cut, and its tail is not read as a line of its own.
TEST(ReadInputLineDeathTest, DropsTheTailOfAnOverlongLine) {
    EXPECT_EXIT(
        {
            const std::string text = std::string(300, 'x') + "new\nquit\n";
            with_input(text.c_str());
            char buf[200];
            bool ok = read_input_line(buf, sizeof buf) && std::strlen(buf) == 199;
            ok = ok && read_input_line(buf, sizeof buf) && std::strcmp(buf, "quit\n") == 0;
            ok = ok && !read_input_line(buf, sizeof buf) && eng.input_ended;
            std::exit(ok ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

// An interrupt alone reads nothing: a line is read only when one waits.
TEST(PollDeathTest, ReportsWaitingInputOnlyAndNothingAfterTheEnd) {
    EXPECT_EXIT(
        {
            int p[2];
            if (pipe(p) != 0 || dup2(p[0], 0) < 0) std::exit(90);
            eng.input_ended = false;
            interrupted = 0;
            bool ok = poll() == 0;
            interrupted = 1;
            ok = ok && poll() == 0 && interrupted == 0;
            if (write(p[1], "go\n", 3) != 3) std::exit(91);
            ok = ok && poll() == 1;
            interrupted = 1;
            ok = ok && poll() == 1;
            eng.input_ended = true;
            ok = ok && poll() == 0;
            std::exit(ok ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
