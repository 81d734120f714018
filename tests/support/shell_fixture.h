// In-process set-up for the shell and xboard tests: a fresh game without the
// transposition table (NEW would allocate it), output capture and fed input.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/notation.h"
#include "position/rays.h"
#include "position/unmake.h"
#include "search/timectl.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "tests/support/xboard_setup.h"
#include "xboard/clock.h"
#include "xboard/xboard.h"

// The initial position, an empty record and the console's start settings.
inline void fresh_game() {
    fill_dir_offset();
    init_tables(game);
    init_board(game);
    for (auto &e : hist) e = {0, 0, EMPTY, 0, 0, 0, 0, 0, do_nothing};
    move_num = 0;
    hist[0].flags = 31;
    move_list[0] = {0, 0, do_not_move};
    list_end = 2;
    key_seed = 20240;
    fill_hash_lookup();
    hist[0].key = hash_position(game);
    eng.comp_moves[BLACK] = 1;
    eng.comp_moves[WHITE] = 0;
    eng.xboard_mode = 0;
    eng.line_interpreter = parse_console_command;
    eng.xboard_interpreter = parse_xboard_command;
    eng.exit_status = -1;
    eng.chatter = 1;
    eng.post_thinking = 1;
    eng.clock.base[BLACK] = eng.clock.base[WHITE] = 90000;
    eng.clock.engine_clock = 0;
    eng.clock.my_secs = 0;
    eng.clock.level_period_ms = 900000;
    eng.clock.level_moves = 0;
    eng.clock.reported = {false, 0, false, 0, 0, -1};
    eng.clock.level_increment_ms = 0;
    eng.clock.fixed_move_ms = -1;
    test_xboard_session().otim_depth_on = false;
    eng.search_depth = 32;
}

// Protocol mode as XBOARD leaves it (without its reply): every line goes to
// the protocol's interpreter.
inline void protocol_mode() {
    eng.xboard_mode = 1;
    eng.chatter = 0;
    eng.line_interpreter = parse_xboard_command;
}

// Everything f prints on standard output.
template <class F>
std::string output_of(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Runs console (or, in xboard mode, protocol) lines at level 0 and returns their output.
inline std::string run_lines(std::initializer_list<const char *> lines) {
    return output_of([&] {
        for (const char *l : lines) parse_command(l, 0);
    });
}

// A line run at a level, with the result and the output it must give.
struct line_case {
    const char *line;
    int level;
    int result;
    const char *output;
};

// Runs each case through parse_command and checks its result and output.
inline void expect_lines(std::initializer_list<line_case> cases) {
    for (const line_case &c : cases) {
        int result = 99;
        const std::string out = output_of([&] { result = parse_command(c.line, c.level); });
        EXPECT_EQ(result, c.result) << c.line;
        EXPECT_EQ(out, c.output) << c.line;
    }
}

// Plays moves for whichever side is to move; false at the first refused one.
inline bool play(std::initializer_list<const char *> moves) {
    for (const char *m : moves)
        if (!do_move(game, m)) return false;
    return true;
}

// Makes text the rest of standard input (then end of input).
inline void feed_stdin(const std::string &text) {
    char name[] = "/tmp/vexol-stdin-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    lseek(fd, 0, SEEK_SET);
    unlink(name);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    dup2(fd, 0);
    close(fd);
    std::clearerr(stdin);
    eng.input_ended = false;
}
