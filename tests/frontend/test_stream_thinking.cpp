// Lines typed while the real binary thinks: the level rule seen from outside.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/engine_process.h"

namespace {
// Starts a console engine without a book (so it searches at once) playing
// Black, sends White's first move and waits for the search to begin.
engine_process thinking_console(std::size_t *mark) {
    engine_process e = start_engine(make_engine_dir(nullptr));
    send_line(e, "e2e4");
    EXPECT_TRUE(read_until(e, "best_score = 0\n")) << e.output;
    *mark = e.output.size();
    return e;
}
}  // namespace

// A move typed while the computer thinks stops the search and is played for
// the side to move, which is the computer's; no move is announced.
TEST(ThinkingStream, TypedMoveIsPlayedForTheSideToMove) {
    std::size_t mark = 0;
    engine_process e = thinking_console(&mark);
    send_line(e, "e7e5");
    send_line(e, "show history");
    ASSERT_TRUE(read_until(e, "\te7e5(", 15000, mark)) << e.output;
    EXPECT_EQ(e.output.find("\nmove ", mark), std::string::npos) << e.output;
    EXPECT_NE(e.output.find("1:\te2e4(", mark), std::string::npos) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// OFF runs while thinking; the running search still finishes and plays, and
// the computer then stays off.
TEST(ThinkingStream, OffLetsTheSearchFinish) {
    std::size_t mark = 0;
    engine_process e = thinking_console(&mark);
    send_line(e, "off");
    ASSERT_TRUE(read_until(e, "\nmove ", 30000, mark)) << e.output;
    const std::size_t played = e.output.find("\nmove ", mark);
    send_line(e, "d2d4");
    send_line(e, "show");
    ASSERT_TRUE(read_until(e, "Black is to play move number 4\n", 15000, played)) << e.output;
    EXPECT_EQ(e.output.find("\nmove ", played + 5), std::string::npos) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// MOVE makes a thinking computer play at once; at any other time it does nothing.
TEST(ThinkingStream, MoveCommandPlaysAtOnce) {
    std::size_t mark = 0;
    engine_process e = thinking_console(&mark);
    send_line(e, "move");
    ASSERT_TRUE(read_until(e, "\nmove ", 30000, mark)) << e.output;
    send_line(e, "move");
    send_line(e, "show");
    ASSERT_TRUE(read_until(e, "White is to play move number 3\n", 15000, mark)) << e.output;
    EXPECT_EQ(count_of(e.output.substr(mark), "\nmove "), 1) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// In protocol mode, with a budget far longer than the test, "?" must be what
// ends the search; NEW and UNDO stop it without a move and then run.
TEST(ThinkingStream, ProtocolMoveNowNewAndUndo) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "new");
    send_line(e, "level 0 900 0");
    send_line(e, "usermove e2e4");
    ASSERT_TRUE(read_until(e, "best_score = ")) << e.output;
    send_line(e, "?");
    ASSERT_TRUE(read_until(e, "\nmove ", 30000)) << e.output;

    // White's reply starts a new search; UNDO takes that reply back.
    std::size_t mark = e.output.size();
    send_line(e, "usermove d2d4");
    ASSERT_TRUE(read_until(e, "best_score = ", 15000, mark)) << e.output;
    send_line(e, "undo");
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n", 15000, mark)) << e.output;

    // After UNDO it is White's turn again (the engine plays Black): it waits.
    // NEW while it thinks stops the search too.
    mark = e.output.size();
    send_line(e, "usermove d2d4");
    ASSERT_TRUE(read_until(e, "best_score = ", 15000, mark)) << e.output;
    send_line(e, "new");
    send_line(e, "ping 2");
    ASSERT_TRUE(read_until(e, "pong 2\n", 15000, mark)) << e.output;
    EXPECT_EQ(e.output.find("\nmove ", mark), std::string::npos) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// The strong search under xboard reads its input inside the tree too: in a
// long search (ST 30) "?" plays at once, and quit ends the program at once,
// not after the root move under way. The position leaves two legal moves,
// so that each root move is much of every iteration.
TEST(ThinkingStream, StrongSearchHearsTheProtocolInsideTheTree) {
    using clock = std::chrono::steady_clock;
    const auto ms_since = [](clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t).count();
    };
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    for (const char *line :
         {"new", "force", "st 30", "setboard rnbqkb1r/ppp1pppp/8/3p4/8/3n4/PPPNPPPP/R1BQKBNR w KQkq - 0 5", "go"})
        send_line(e, line);
    read_for(e, 4000);
    std::size_t mark = e.output.size();
    ASSERT_EQ(e.output.find("move "), std::string::npos) << e.output;
    auto asked = clock::now();
    send_line(e, "?");
    ASSERT_TRUE(read_until(e, "move ", 30000, mark)) << e.output;
    EXPECT_LE(ms_since(asked), 2500);
    EXPECT_TRUE(read_until(e, "move c2d3\n", 1000, mark) || read_until(e, "move e2d3\n", 1000, mark)) << e.output;

    // Black's reply starts another long search, which quit ends.
    send_line(e, "usermove b8c6");
    read_for(e, 3000);
    asked = clock::now();
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 30000), 0);
    EXPECT_LE(ms_since(asked), 2500);
}
