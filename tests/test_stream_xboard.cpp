// The real binary under the xboard protocol.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/engine_process.h"
#include "tests/expected_output.h"

namespace {
// The text of the first "move ..." line at or after from, or "".
std::string move_after(const std::string &out, std::size_t from) {
    const std::size_t p = out.find("move ", from);
    if (p == std::string::npos) return "";
    return out.substr(p + 5, out.find('\n', p) - p - 5);
}
}  // namespace

TEST(XboardStream, ArgumentStartsQuietProtocolMode) {
    engine_process e = start_engine(make_engine_dir(""), {"XBoard"});
    ASSERT_TRUE(read_until(e, "[vexol] loading opening book\n"));
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, feature_line));
    send_line(e, "ping 7");
    ASSERT_TRUE(read_until(e, "pong 7\n"));
    EXPECT_EQ(e.output.rfind("feature done=0\n", 0), 0u) << e.output;
    EXPECT_EQ(e.output, std::string("feature done=0\n[vexol] loading opening book\n") + feature_line + "pong 7\n");
    close_input(e);
    EXPECT_EQ(wait_exit(e, 1000), 0);
}

// The front-end's moves, and the engine's reply from its book.
TEST(XboardStream, UsermoveIsAnsweredFromTheBook) {
    engine_process e = start_engine(make_engine_dir("e2e4 c7c5\n"), {"xboard"});
    send_line(e, "new");
    send_line(e, "usermove e2e4");
    ASSERT_TRUE(read_until(e, "move c7c5\n")) << e.output;
    send_line(e, "force");
    send_line(e, "g1f3");
    send_line(e, "g1f3");  // Black to move now
    send_line(e, "ping 3");
    ASSERT_TRUE(read_until(e, "Illegal move: G1F3\npong 3\n")) << e.output;
    EXPECT_EQ(count_of(e.output, "Illegal move"), 1) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// ping while thinking stops the search without a move; the engine then thinks afresh.
TEST(XboardStream, PingWhileThinkingIsAnsweredAndTheEngineMovesAfterwards) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "new");
    send_line(e, "level 0 2 0");
    send_line(e, "go");
    ASSERT_TRUE(read_until(e, "best_score = ")) << e.output;
    const std::size_t mark = e.output.size();
    send_line(e, "ping 9");
    ASSERT_TRUE(read_until(e, "pong 9\n", 15000, mark)) << e.output;
    const std::size_t pong = e.output.find("pong 9\n", mark);
    EXPECT_EQ(e.output.find("move ", mark), e.output.find("move ", pong)) << "a move before the pong";
    ASSERT_TRUE(read_until(e, "move ", 30000, pong)) << e.output;
    EXPECT_EQ(move_after(e.output, pong).size(), 4u);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// A checkmate in protocol mode issues FORCE and is announced once; a ping
// before the next command is answered, and GO cannot make the engine move.
TEST(XboardStream, MateIsAnnouncedOnceAndThePingAnswered) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "new");
    send_line(e, "force");
    for (const char *m : {"f2f3", "e7e5", "g2g4", "d8h4"}) send_line(e, std::string("usermove ") + m);
    send_line(e, "ping 4");
    ASSERT_TRUE(read_until(e, "0-1 {White was checkmated}\npong 4\n")) << e.output;
    send_line(e, "go");
    send_line(e, "ping 5");
    ASSERT_TRUE(read_until(e, "pong 5\n")) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
    EXPECT_EQ(e.output.find("move "), std::string::npos) << e.output;
    EXPECT_EQ(count_of(e.output, "checkmated"), 1) << e.output;
}

// Edit mode reads its own lines; end of input inside it ends the process.
TEST(XboardStream, EndOfInputInsideEditExits) {
    int status = -1;
    const std::string out = run_engine("new\nforce\nedit\n#\nKe1\nc\nKe8", {"xboard"}, nullptr, &status, 5000);
    EXPECT_EQ(status, 0) << out;
}

TEST(XboardStream, InterruptSignalIsHarmlessInProtocolMode) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    ASSERT_TRUE(read_until(e, "[vexol] loading opening book\n"));
    signal_engine(e, SIGINT);
    send_line(e, "ping 5");
    ASSERT_TRUE(read_until(e, "pong 5\n"));
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}
