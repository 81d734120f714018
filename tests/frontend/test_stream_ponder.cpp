// Pondering under xboard (HARD and EASY) through the real binary: the strong
// search thinks on the opponent's time about the reply its line expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {

// One thinking line: its depth and its moves.
struct thinking {
    int depth;
    std::vector<std::string> moves;
};

// The thinking lines of text, in order.
std::vector<thinking> thinking_lines(const std::string &text) {
    static const std::regex line(R"((^|\n) *([0-9]+) +-?[0-9]+ +[0-9]+ +[0-9]+ +([^\n]*)(?=\n))");
    std::vector<thinking> all;
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i) {
        thinking t{std::stoi((*i)[2]), {}};
        std::istringstream words((*i)[3].str());
        for (std::string w; words >> w;) t.moves.push_back(w);
        all.push_back(t);
    }
    return all;
}

// Reads until at least n thinking lines stand after from.
bool read_thinking(engine_process &e, std::size_t from, std::size_t n = 1, int timeout_ms = 20000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (thinking_lines(e.output.substr(from)).size() >= n) return true;
        read_for(e, 50);
    }
    return false;
}

// The text of the first "move ..." line at or after from ("" when none arrives).
std::string engine_move(engine_process &e, std::size_t &from, int timeout_ms = 30000) {
    return line_after(e, "move ", from, timeout_ms);
}

bool is_legal(const std::string &move) {
    const std::vector<std::string> moves = legal_moves();
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// A pondering game under way: the strong search on Black after HARD and
// POST, White's 1.e4 answered by the engine's move, the reply its last
// thinking line expects, and where the engine's move ends in the output
// (from there on the engine ponders). This process's game follows along.
struct ponder_game {
    engine_process e;
    std::string reply;     // the engine's move
    std::string expected;  // the second move of its line
    std::size_t after_move = 0;
};

// A pass that failed high and was cut by the clock leaves a line of one move;
// the engine then ponders on the table's reply, which the output does not
// show, so the game is begun again until its line names the reply.
void start_pondering(ponder_game &g, const std::vector<std::string> &first = {"hard"}) {
    for (int attempt = 0;; attempt++) {
        g.e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
        for (const char *line : {"xboard", "protover 2", "new", "post", "st 1"}) send_line(g.e, line);
        for (const std::string &line : first) send_line(g.e, line);
        send_line(g.e, "usermove e2e4");
        new_start();
        ASSERT_TRUE(do_move(game, "e2e4"));
        std::size_t from = 0;
        g.reply = engine_move(g.e, from);
        ASSERT_TRUE(is_legal(g.reply)) << g.e.output;
        g.after_move = from;
        const std::size_t move_at = g.e.output.rfind("move " + g.reply + "\n", from);
        const std::vector<thinking> own = thinking_lines(g.e.output.substr(0, move_at));
        ASSERT_FALSE(own.empty()) << g.e.output;
        ASSERT_EQ(own.back().moves[0], g.reply) << g.e.output;
        if (own.back().moves.size() < 2 && attempt < 5) {
            if (!first.empty() && first.back() == "hard") {
                EXPECT_TRUE(read_thinking(g.e, g.after_move)) << "no pondering after a line of one move";
            }
            send_line(g.e, "quit");
            EXPECT_EQ(wait_exit(g.e, 10000), 0);
            continue;
        }
        ASSERT_GE(own.back().moves.size(), 2u) << g.e.output;
        g.expected = own.back().moves[1];
        ASSERT_TRUE(do_move(game, g.reply.c_str()));
        return;
    }
}

}  // namespace

// The expected move while pondering: the same search goes on (its depths
// keep rising from the ponder search's, and no search starts afresh, which
// would announce its best score) and gives the engine's move within the
// clock of TIME. PING, TIME and OTIM are answered without stopping it, and
// the ponder search thinks about the position after the expected move.
TEST(PonderStream, ExpectedMoveGoesOnWithTheSameSearch) {
    ponder_game g;
    start_pondering(g);
    engine_process &e = g.e;
    ASSERT_TRUE(read_thinking(e, g.after_move, 2)) << e.output.substr(g.after_move);
    ASSERT_TRUE(is_legal(g.expected)) << g.expected;
    ASSERT_TRUE(do_move(game, g.expected.c_str()));
    const std::vector<thinking> pondered = thinking_lines(e.output.substr(g.after_move));
    EXPECT_TRUE(is_legal(pondered[0].moves[0])) << e.output.substr(g.after_move);

    send_line(e, "ping 5");
    std::size_t from = g.after_move;
    ASSERT_NE(line_after(e, "pong ", from), "") << e.output.substr(g.after_move);
    EXPECT_EQ(e.output.find("move ", g.after_move), std::string::npos) << e.output.substr(g.after_move);
    const std::size_t hit = e.output.size();
    for (const char *line : {"time 3000", "otim 3000"}) send_line(e, line);
    send_line(e, "usermove " + g.expected);
    from = hit;
    const std::string answer = engine_move(e, from);
    EXPECT_TRUE(is_legal(answer)) << e.output.substr(g.after_move);

    const std::string stretch = e.output.substr(g.after_move, from - g.after_move);
    EXPECT_EQ(stretch.find("best_score"), std::string::npos) << stretch;
    EXPECT_EQ(stretch.find("Illegal move"), std::string::npos) << stretch;
    const std::vector<thinking> lines = thinking_lines(stretch);
    for (std::size_t i = 1; i < lines.size(); i++) EXPECT_GE(lines[i].depth, lines[i - 1].depth) << stretch;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 10000), 0);
}

// Another move while pondering: the ponder search is dropped, the move is
// played on the game and the engine thinks afresh and answers it legally.
TEST(PonderStream, OtherMoveIsAnsweredAfresh) {
    ponder_game g;
    start_pondering(g);
    engine_process &e = g.e;
    ASSERT_TRUE(read_thinking(e, g.after_move)) << e.output.substr(g.after_move);
    std::string other;
    for (const std::string &m : legal_moves())
        if (m != g.expected) other = m;
    ASSERT_TRUE(do_move(game, other.c_str()));
    const std::size_t mark = e.output.size();
    send_line(e, "usermove " + other);
    std::size_t from = mark;
    const std::string answer = engine_move(e, from);
    EXPECT_TRUE(is_legal(answer)) << e.output.substr(mark);
    EXPECT_NE(e.output.find("best_score", mark), std::string::npos) << e.output.substr(mark);
    EXPECT_EQ(e.output.find("Illegal move", mark), std::string::npos) << e.output.substr(mark);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 10000), 0);
}

// A command that changes the game or the engine's part stops the ponder
// search first and then runs as ever: after it, PING is answered and the
// engine is silent until the line that follows, whose answer (a move legal
// after the moves named, or none) shows that the command took effect.
TEST(PonderStream, CommandsStopPonderingAndRun) {
    struct command_case {
        const char *command;
        const char *then;                   // sent after the pong ("expected": the move pondered on)
        std::vector<std::string> position;  // the moves from the start before the engine's answer
        bool answers;                       // whether the engine moves after then
    };
    const std::vector<command_case> cases = {
        {"new", "usermove e2e4", {"e2e4"}, true},
        {"force", "expected", {}, false},
        {"easy", "expected", {"e2e4", "reply", "expected"}, true},
        {"result 1-0 {White mates}", "expected", {}, false},
        {"undo", "", {"e2e4"}, true},
        {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "usermove e2e4", {"e2e4"}, true},
    };
    for (const command_case &c : cases) {
        SCOPED_TRACE(c.command);
        ponder_game g;
        start_pondering(g);
        engine_process &e = g.e;
        ASSERT_TRUE(read_thinking(e, g.after_move)) << e.output.substr(g.after_move);
        send_line(e, c.command);
        send_line(e, "ping 9");
        std::size_t from = g.after_move;
        ASSERT_NE(line_after(e, "pong ", from, 20000), "") << e.output.substr(g.after_move);
        // Undo gives the engine the move again: it thinks at once.
        if (std::string(c.command) != "undo") {
            read_for(e, 1000);
            EXPECT_EQ(e.output.substr(from), "") << "pondering after " << c.command;
        }
        const std::string then = c.then == std::string("expected") ? "usermove " + g.expected : c.then;
        if (!then.empty()) send_line(e, then);
        if (c.answers) {
            if (std::string(c.command).rfind("setboard", 0) == 0)
                new_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
            else
                new_start();
            for (std::string m : c.position) {
                if (m == "reply") m = g.reply;
                if (m == "expected") m = g.expected;
                ASSERT_TRUE(do_move(game, m.c_str())) << m;
            }
            EXPECT_TRUE(is_legal(engine_move(e, from))) << e.output.substr(g.after_move);
        } else {
            send_line(e, "ping 10");
            ASSERT_NE(line_after(e, "pong ", from, 20000), "") << e.output.substr(g.after_move);
            EXPECT_EQ(e.output.find("move ", g.after_move), std::string::npos) << e.output.substr(g.after_move);
            EXPECT_EQ(e.output.find("Illegal", g.after_move), std::string::npos) << e.output.substr(g.after_move);
        }
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e, 10000), 0);
    }
}

// QUIT and the end of input while pondering end the program at once.
TEST(PonderStream, QuitAndEndOfInputEndPondering) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        ponder_game g;
        start_pondering(g);
        ASSERT_TRUE(read_thinking(g.e, g.after_move)) << g.e.output.substr(g.after_move);
        if (quit)
            send_line(g.e, "quit");
        else
            close_input(g.e);
        EXPECT_EQ(wait_exit(g.e, 10000), 0);
        EXPECT_EQ(g.e.output.find("move ", g.after_move), std::string::npos) << g.e.output.substr(g.after_move);
    }
}

// Without HARD, or after EASY, the engine is silent on the opponent's time,
// and answers the opponent's move as ever.
TEST(PonderStream, NoPonderingWithoutHard) {
    for (const std::vector<std::string> &first : {std::vector<std::string>{}, {"hard", "easy"}}) {
        SCOPED_TRACE(first.empty() ? "no hard" : "hard, easy");
        ponder_game g;
        start_pondering(g, first);
        engine_process &e = g.e;
        read_for(e, 1500);
        EXPECT_EQ(e.output.substr(g.after_move), "") << "thinking on the opponent's time";
        ASSERT_TRUE(do_move(game, g.expected.c_str()));
        send_line(e, "usermove " + g.expected);
        std::size_t from = g.after_move;
        EXPECT_TRUE(is_legal(engine_move(e, from))) << e.output.substr(g.after_move);
        EXPECT_NE(e.output.find("best_score", g.after_move), std::string::npos) << e.output.substr(g.after_move);
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e, 10000), 0);
    }
}

// With the classic search HARD and EASY change nothing: the session has the
// lines that it has without them, on the opponent's time too.
TEST(PonderStream, ClassicSearchIgnoresHard) {
    const auto session = [](const std::vector<std::string> &settings) {
        engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
        for (const char *line : {"protover 2", "new"}) send_line(e, line);
        for (const std::string &line : settings) send_line(e, line);
        for (const char *line : {"sd 4", "post", "usermove e2e4"}) send_line(e, line);
        new_start();
        EXPECT_TRUE(do_move(game, "e2e4"));
        std::size_t from = 0;
        const std::string reply = engine_move(e, from);
        EXPECT_TRUE(do_move(game, reply.c_str())) << e.output;
        read_for(e, 500);
        send_line(e, "usermove " + legal_moves().front());
        engine_move(e, from);
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e, 10000), 0);
        // The keys that each NEW draws afresh from the clock place the
        // table's entries, and the classic search's scores, lines and even
        // moves follow what its slots keep: a session is compared by its
        // shape (its lines, their kinds and depths), which pondering would change.
        static const std::regex thinking_line(R"((^|\n)( *[0-9]+) +-?[0-9]+ +[0-9]+ +[0-9]+ +[^\n]*)");
        static const std::regex numbers(R"((best_score = |move )[^\n]*)");
        return std::regex_replace(std::regex_replace(e.output, thinking_line, "$1$2 _"), numbers, "$1_");
    };
    const std::string plain = session({});
    EXPECT_EQ(count_of(plain, "\nmove "), 2) << plain;
    for (const std::vector<std::string> &settings :
         {std::vector<std::string>{"hard"}, {"easy"}, {"hard", "easy", "hard"}})
        EXPECT_EQ(session(settings), plain) << settings.size();
}
