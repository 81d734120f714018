// The real binary at the console: start-up, commands, arguments, end of input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/engine_process.h"
#include "tests/expected_output.h"

namespace {
const std::string initial_view = std::string(initial_board) + fresh_clocks;
}  // namespace

TEST(ConsoleStream, StartUpShowsTheBoardThenWaitsForALine) {
    engine_process e = start_engine(make_engine_dir(""));
    ASSERT_TRUE(read_until(e, initial_view));
    const std::size_t loading = e.output.find("[vexol] loading opening book\n");
    ASSERT_NE(loading, std::string::npos);
    EXPECT_LT(loading, e.output.find(initial_view));
    // No prompt and nothing else until a line arrives.
    read_for(e, 200);
    EXPECT_EQ(e.output.substr(e.output.size() - std::string(initial_view).size()), initial_view);

    const std::size_t mark = e.output.size();
    send_line(e, "help");
    ASSERT_TRUE(read_until(e, std::string(help_text) + initial_view, 5000, mark));
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// End of input ends the process at once with status 0, also from a blank line's pass.
TEST(ConsoleStream, EndOfInputExitsWithStatusZero) {
    engine_process e = start_engine(make_engine_dir(nullptr));
    ASSERT_TRUE(read_until(e, initial_view));
    send_line(e, "   ");
    const auto start = std::chrono::steady_clock::now();
    close_input(e);
    EXPECT_EQ(wait_exit(e, 1000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ConsoleStream, ChatterStopsTheBoardView) {
    int status = -1;
    const std::string out = run_engine("chatter\nhelp\nchatter\nquit\n", {}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(std::string(initial_view) + help_text + initial_view), std::string::npos) << out;
    EXPECT_EQ(count_of(out, initial_view), 2);
}

// Arguments are console lines run before the first NEW.
TEST(ConsoleStream, ArgumentsRunBeforeTheFirstNew) {
    int status = -1;
    std::string out = run_engine("", {"HeLp"}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind(help_text, 0), 0u) << out;
    EXPECT_NE(out.find(initial_view), std::string::npos);

    // Moves, UNDO and SHOW find an empty board and do no harm.
    out = run_engine("", {"e2e4", "undo", "show moves", "show history", "quit"}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Illegal move: E2E4\n\n\n");
}

// A finished game is announced once; later lines change nothing and GO
// cannot start the computer on it.
TEST(ConsoleStream, FoolsMateIsAnnouncedOnce) {
    int status = -1;
    const std::string out =
        run_engine("off\nf3\ne5\ng4\nQh4\nhelp\ngo\nquit\n", {}, "", &status);
    EXPECT_EQ(status, 0);
    const std::string mate = "0-1 {White was checkmated}\n";
    EXPECT_EQ(count_of(out, mate), 1) << out;
    EXPECT_EQ(count_of(out, "\nmove "), 0) << out;
    EXPECT_NE(out.find(help_text), std::string::npos) << out;
}

// The computer answers the user's move; UNDO then takes back both moves, and
// GO hands the side to move to the computer.
TEST(ConsoleStream, ComputerRepliesUndoAndGo) {
    engine_process e = start_engine(make_engine_dir(nullptr));
    send_line(e, "e2e4");
    ASSERT_TRUE(read_until(e, "\nmove ", 20000)) << e.output;
    send_line(e, "undo");
    send_line(e, "show");
    ASSERT_TRUE(read_until(e, "White is to play move number 1\n")) << e.output;
    std::size_t mark = e.output.size();
    send_line(e, "go");
    ASSERT_TRUE(read_until(e, "\nmove ", 20000, mark)) << e.output;
    send_line(e, "show");
    ASSERT_TRUE(read_until(e, "Black is to play move number 2\n", 5000, mark)) << e.output;
    // The user now plays Black: no reply comes without a line.
    mark = e.output.size();
    read_for(e, 300);
    EXPECT_EQ(e.output.find("\nmove ", mark), std::string::npos);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}
