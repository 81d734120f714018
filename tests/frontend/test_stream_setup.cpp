// Set-up positions through the real binary, one table for every protocol:
// UCI's position fen, xboard's SETBOARD and EDIT, and the console, which
// reaches SETBOARD and EDIT only by switching to xboard. A refused position
// is answered (UCI with its reason) and the position there was stays, so the
// next search mates from it; a position taken with rights or a target it
// cannot have is played without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {

// The position every session sets up first: White mates with h1h8 alone.
constexpr const char *KEPT = "k7/8/1K6/8/8/8/8/7R w - - 0 1";
constexpr const char *MATE = "h1h8";

struct setup_case {
    const char *name;
    const char *fen;     // the FEN text
    const char *edit;    // EDIT's lines for the same pieces, from the kept position (nullptr: none)
    const char *reason;  // a part of UCI's reason (nullptr: the position is taken)
    bool xboard_takes;   // xboard's lenient reading takes what UCI refuses
};

const setup_case setup_cases[] = {
    {"NoPlacement", "9/zz w - - 0 1", nullptr, "not eight ranks of eight squares", false},
    {"NineSquaresOnARank", "4k4/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, "not eight ranks of eight squares", false},
    {"FieldsMissing", "4k3/8/8/8/8/8/8/4K3 w", nullptr, "placement, side, castling and en passant needed", false},
    {"EmptyBoard", "8/8/8/8/8/8/8/8 w - - 0 1", "#\n.\n", "White has no king", false},
    {"NoBlackKing", "8/8/8/8/8/8/8/4K3 w - - 0 1", "#\nKe1\n.\n", "Black has no king", false},
    {"TwoWhiteKings", "4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "#\nKa1\nKe1\nc\nKe8\n.\n", "White has more than one king",
     false},
    {"TwoBlackKings", "k3k3/8/8/8/8/8/8/4K3 b - - 0 1", "#\nKe1\nc\nKa8\nKe8\n.\n", "Black has more than one king",
     false},
    {"PawnOnTheLastRank", "4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "#\nKe1\nPh8\nc\nKe8\n.\n",
     "a pawn on the first or last rank (h8)", false},
    {"PawnOnTheFirstRank", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "#\nKe1\nc\nKe8\nPa1\n.\n",
     "a pawn on the first or last rank (a1)", false},
    {"SideNotToMoveInCheck", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "#\nKe1\nRe7\nc\nKe8\n.\n",
     "Black is in check with the other side to move", false},
    {"KingsSideBySide", "8/8/8/3kK3/8/8/8/8 w - - 0 1", "#\nKe5\nc\nKd5\n.\n",
     "Black is in check with the other side to move", false},
    {"SideNeitherWhiteNorBlack", "4k3/8/8/8/8/8/8/4K2R x - - 0 1", nullptr, "the side to move is w or b", true},
    // Taken, without what the position cannot have.
    {"RightsWithoutKingOrRook", "r3k3/8/8/8/8/8/8/R4K1R w KQkq - 0 1", nullptr, nullptr, false},
    {"TargetNoDoubleStepMade", "4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", nullptr, nullptr, false},
};

enum class protocol { uci, xboard, console };

std::string protocol_name(protocol p) {
    return p == protocol::uci ? "Uci" : p == protocol::xboard ? "Xboard" : "ConsoleToXboard";
}

// The move the engine plays next: bestmove under UCI, move under xboard.
std::string next_move(engine_process &e, protocol p, std::size_t &from) {
    if (p == protocol::uci) {
        send_line(e, "go depth 3");
        // The move, without the ponder move after it.
        const std::string best = line_after(e, "bestmove ", from);
        return best.substr(0, best.find(' '));
    }
    send_line(e, "go");
    return line_after(e, "move ", from);
}

// The answer a question that marks a point in the output gets: readyok
// under UCI, the pong of its ping under xboard.
std::string mark_answer(protocol p, int n) {
    return p == protocol::uci ? "readyok\n" : "pong " + std::to_string(n) + "\n";
}

// Sends a line, then a question that marks the end of its answers, and
// returns what it answered; `seen` (where the output read so far ends) moves
// past the mark.
std::string answers_to(engine_process &e, protocol p, const std::string &line, std::size_t &seen) {
    static int marks = 0;
    const std::string answer = mark_answer(p, ++marks);
    send_line(e, line);
    send_line(e, p == protocol::uci ? "isready" : "ping " + std::to_string(marks));
    if (!read_until(e, answer, 20000, seen)) {
        ADD_FAILURE() << "no " << answer << e.output;
        return "";
    }
    const std::size_t at = e.output.find(answer, seen);
    const std::string told = e.output.substr(seen, at - seen);
    seen = at + answer.size();
    return told;
}

class StreamSetup : public ::testing::TestWithParam<std::tuple<protocol, setup_case>> {};

TEST_P(StreamSetup, RefusedOrTakenAsItCanBe) {
    const auto &[p, c] = GetParam();
    // The console starts as it does for a person, then switches.
    std::vector<std::string> args;
    if (p != protocol::console) args.push_back(p == protocol::uci ? "uci" : "xboard");
    engine_process e = start_engine(make_engine_dir(nullptr), args);
    if (p == protocol::console) send_line(e, "xboard");
    if (p != protocol::uci) {
        send_line(e, "new");
        send_line(e, "force");
        send_line(e, "sd 3");
    }
    const std::string set_up = p == protocol::uci ? "position fen " : "setboard ";
    const bool refused = p == protocol::uci ? c.reason != nullptr : c.reason != nullptr && !c.xboard_takes;
    std::size_t seen = 0;
    answers_to(e, p, set_up + KEPT, seen);

    // The text itself.
    std::string told = answers_to(e, p, set_up + c.fen, seen);
    const std::string move = next_move(e, p, seen);
    if (refused) {
        if (p == protocol::uci) {
            EXPECT_EQ(count_of(told, "info string "), 1) << told;
            EXPECT_NE(told.find(std::string("info string position refused (") + c.reason), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "tellusererror Illegal position\n");
        }
        EXPECT_EQ(move, MATE) << e.output;
    } else {
        EXPECT_EQ(told, "");
        new_fen(c.fen);
        const std::vector<std::string> legal = legal_moves();
        EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << move << "\n" << e.output;
    }

    // The same pieces through EDIT, from the kept position.
    if (c.edit && p != protocol::uci) {
        send_line(e, "force");
        answers_to(e, p, set_up + KEPT, seen);
        send_line(e, "edit");
        std::string lines = c.edit;
        lines.pop_back();
        EXPECT_EQ(answers_to(e, p, lines, seen), "tellusererror Illegal position\n");
        EXPECT_EQ(next_move(e, p, seen), MATE) << e.output;
    }
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 20000), 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, StreamSetup,
                         ::testing::Combine(::testing::Values(protocol::uci, protocol::xboard, protocol::console),
                                            ::testing::ValuesIn(setup_cases)),
                         [](const auto &test) {
                             return protocol_name(std::get<0>(test.param)) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
