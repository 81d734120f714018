// The real binary under the xboard protocol.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sstream>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "session/engine.h"
#include "tests/support/engine_process.h"
#include "tests/support/expected_output.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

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

// ping is answered at once in every state: while the engine thinks (which
// stops the search without a move; the engine then thinks afresh), and
// after a checkmate, which issues FORCE and is announced once, so that GO
// cannot make the engine move.
TEST(XboardStream, PingIsAnsweredWhileThinkingAndAfterAMate) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "new");
    send_line(e, "force");
    for (const char *m : {"f2f3", "e7e5", "g2g4", "d8h4"}) send_line(e, std::string("usermove ") + m);
    send_line(e, "ping 4");
    ASSERT_TRUE(read_until(e, "0-1 {White was checkmated}\npong 4\n")) << e.output;
    send_line(e, "go");
    send_line(e, "ping 5");
    ASSERT_TRUE(read_until(e, "pong 5\n")) << e.output;
    read_for(e, 200);
    EXPECT_EQ(e.output.find("move "), std::string::npos) << e.output;
    EXPECT_EQ(count_of(e.output, "checkmated"), 1) << e.output;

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
    EXPECT_EQ(count_of(e.output, "checkmated"), 1) << e.output;
}

// A game longer than the record in force mode: every move is taken, past
// the record's end too, and the engine then plays a legal move in the
// game's own position, with either search.
TEST(XboardStream, ForceModeTakesAGameLongerThanTheRecord) {
    const char *const knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char *search : {"--search=classic", "--search=strong"})
        for (const int plies : {5000, 13000}) {
            SCOPED_TRACE(std::string(search) + " " + std::to_string(plies));
            engine_process e = start_engine(make_engine_dir(nullptr), {search, "xboard"});
            send_line(e, "new");
            send_line(e, "force");
            for (int i = 0; i < plies; i++) {
                send_line(e, std::string("usermove ") + knights[i % 4]);
                if (i % 256 == 0) read_for(e, 1);  // its replies must not fill the pipe
            }
            // The knights at home again with White to move: a pawn ends the repetitions.
            send_line(e, "usermove e2e4");
            send_line(e, "ping 1");
            ASSERT_TRUE(read_until(e, "pong 1\n", 60000)) << e.output.substr(0, 2000);
            EXPECT_EQ(count_of(e.output, "Illegal move"), 0) << e.output.substr(e.output.find("Illegal"), 200);
            EXPECT_EQ(count_of(e.output, "Game too long"), 0);
            const std::size_t mark = e.output.size();
            send_line(e, "sd 3");
            send_line(e, "go");
            ASSERT_TRUE(read_until(e, "move ", 30000, mark)) << e.output.substr(mark);
            const std::string reply = move_after(e.output, mark);
            new_start();
            ASSERT_TRUE(do_move(game, "e2e4"));
            const std::vector<std::string> legal = legal_moves();
            EXPECT_NE(std::find(legal.begin(), legal.end(), reply), legal.end()) << "Black has no move " << reply;
            send_line(e, "quit");
            EXPECT_EQ(wait_exit(e, 20000), 0);
        }
}

// The strong search's thinking lines count time and nodes from the start of
// the search, so neither goes back from one line to the next, and write a
// promotion with its piece.
TEST(XboardStream, StrongThinkingLinesGiveTotalsAndPromotionPieces) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    send_line(e, "new");
    send_line(e, "force");
    send_line(e, "setboard 8/1P6/8/8/8/8/k7/7K w - - 0 1");
    send_line(e, "post");
    send_line(e, "sd 9");
    const std::size_t mark = e.output.size();
    send_line(e, "go");
    ASSERT_TRUE(read_until(e, "move ", 30000, mark)) << e.output.substr(mark);
    EXPECT_EQ(move_after(e.output, mark), "b7b8q");
    const std::regex thinking(R"(^ *(\d+) +(-?\d+) +(\d+) +(\d+) +(.*)$)");
    long long last_cs = -1, last_nodes = -1;
    int lines = 0;
    std::istringstream in(e.output.substr(mark));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, thinking)) continue;
        lines++;
        const long long cs = std::stoll(m[3]), nodes = std::stoll(m[4]);
        EXPECT_GE(cs, last_cs) << line;
        EXPECT_GT(nodes, last_nodes) << line;
        last_cs = cs;
        last_nodes = nodes;
        EXPECT_EQ(m[5].str().rfind("b7b8q ", 0), 0u) << line;
    }
    EXPECT_GE(lines, 5) << e.output.substr(mark);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 20000), 0);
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

namespace {
// A protocol engine without a book, after new and the given lines.
engine_process protocol_engine(std::initializer_list<const char *> lines) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "new");
    for (const char *l : lines) send_line(e, l);
    return e;
}

// Processor ticks (user and system) the process has used so far.
long cpu_ticks(const engine_process &e) {
    std::FILE *f = std::fopen(("/proc/" + std::to_string(e.pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char text[1024] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // The fields after the command name in parentheses: state is the third,
    // utime and stime the fourteenth and fifteenth.
    const char *p = std::strrchr(text, ')');
    long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) return -1;
    return utime + stime;
}
}  // namespace

// Clocks that leave nothing to think with still give a move at once, every
// time: the turn never searches again because of the clock.
TEST(XboardStream, SpentOrAbsurdClocksStillMove) {
    for (const char *clock : {"level 40 -5 0", "time 0", "time -500", "level 0 0 0"}) {
        SCOPED_TRACE(clock);
        engine_process e = protocol_engine({"post", clock, "go"});
        std::size_t from = 0;
        const std::string move = line_after(e, "move ", from, 10000);
        EXPECT_FALSE(move.empty()) << e.output;
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e), 0);
    }
}

// A period of no minutes with an increment, and no TIME: the strong search
// plans from the increment and thinks (its lines deepen past the first
// iteration), and plays a move that one of its lines began with.
TEST(XboardStream, StrongSearchThinksOnTheIncrementOfASpentClock) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    for (const char *line : {"protover 2", "new", "level 40 0 1", "post", "force", "usermove e2e4", "go"})
        send_line(e, line);
    std::size_t from = e.output.size();
    const std::string move = line_after(e, "move ", from, 10000);
    ASSERT_FALSE(move.empty()) << e.output;
    int deepest = 0;
    bool line_begun_so = false;
    std::istringstream text(e.output);
    for (std::string line; std::getline(text, line);) {
        std::istringstream words(line);
        int ply = 0;
        long long score = 0, time = 0, nodes = 0;
        std::string first;
        if (!(words >> ply >> score >> time >> nodes >> first)) continue;
        deepest = std::max(deepest, ply);
        line_begun_so = line_begun_so || first == move;
    }
    EXPECT_GE(deepest, 2) << e.output;
    EXPECT_TRUE(line_begun_so) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// ST takes seconds and fractions without a reply.
TEST(XboardStream, FixedTimePerMove) {
    engine_process e = protocol_engine({"st 0.5", "otim 50", "post", "go"});
    std::size_t from = 0;
    ASSERT_FALSE(line_after(e, "move ", from, 10000).empty()) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
    EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
}

// RESULT while thinking ends the search without a move (the search would
// have ended by its clock within a second or two), and the engine then waits.
TEST(XboardStream, ResultWhileThinkingStopsWithoutAMove) {
    engine_process e = protocol_engine({"level 0 1 0", "time 6000", "otim 6000", "go"});
    ASSERT_TRUE(read_until(e, "best_score = ")) << e.output;
    send_line(e, "result 0-1 {White forfeits on time}");
    read_for(e, 3000);
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n", 15000)) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
    EXPECT_EQ(e.output.find("move "), std::string::npos) << e.output;
}

// An interrupt signal while thinking, with no line behind it, leaves the
// search running: it ends by its clock and plays.
TEST(XboardStream, InterruptWhileThinkingDoesNotFreezeTheSearch) {
    engine_process e = protocol_engine({"level 0 1 0", "go"});
    ASSERT_TRUE(read_until(e, "best_score = ")) << e.output;
    signal_engine(e, SIGINT);
    std::size_t from = 0;
    EXPECT_FALSE(line_after(e, "move ", from, 15000).empty()) << "no move without a line\n" << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// EDIT as an argument reads its lines without losing the rest of the input.
TEST(XboardStream, EditAsAnArgumentKeepsTheInputAfterIt) {
    int status = -1;
    const std::string out = run_engine("#\nKe1\nc\nKe8\n.\nping 1\n", {"xboard", "edit"}, nullptr, &status, 10000);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("pong 1\n"), std::string::npos) << out;
}

// A hopeless game: the engine resigns once and then neither moves, thinks
// nor prints until the game changes; "?" plays nothing. A new game's first
// search starts from best_score 0 and does not resign.
TEST(XboardStream, ResignationEndsTheGameUntilItChanges) {
    // Black has a lone king against king, queens and rooks; every search is
    // cut short by a fixed time of nothing, which is what lets it resign.
    // White's moves keep the game going and the material: no mate, no
    // stalemate, no repetition, nothing left to take.
    const char *fen = "7k/8/8/8/8/8/8/RQRQK3 b - - 0 1";
    engine_process e = protocol_engine({"st 0", "force", (std::string("setboard ") + fen).c_str(), "go"});
    new_fen(fen);
    std::mt19937 pick(5);
    std::size_t from = 0, resigned = std::string::npos;
    for (int i = 0; i < 60 && resigned == std::string::npos; i++) {
        const std::size_t mark = from;
        const std::string pong = "pong " + std::to_string(100 + i) + "\n";
        send_line(e, "ping " + std::to_string(100 + i));
        ASSERT_TRUE(read_until(e, pong, 10000, mark)) << e.output;
        const std::string move = line_after(e, "move ", from, 1);
        if (move.empty()) {
            ASSERT_NE(e.output.find("resign\n", mark), std::string::npos) << "neither a move nor a resignation\n"
                                                                          << e.output;
            resigned = e.output.find(pong, mark) + pong.size();
            break;
        }
        ASSERT_TRUE(do_move(game, move.c_str())) << move;
        std::vector<std::string> replies = legal_moves();
        std::shuffle(replies.begin(), replies.end(), pick);
        bool played = false;
        for (const std::string &m : replies) {
            ASSERT_TRUE(do_move(game, m.c_str()));
            const auto answers = legal_moves();
            const bool hangs = std::any_of(answers.begin(), answers.end(), [](const std::string &a) {
                return board[(a[2] - 'a') + 8 * (a[3] - '1')][WHITE] != EMPTY;
            });
            if (!game_over() && repetition_count(game) < 2 && !hangs) {
                send_line(e, "usermove " + m);
                played = true;
                break;
            }
            undo_move(game);
        }
        ASSERT_TRUE(played);
        from = e.output.size();
    }
    ASSERT_NE(resigned, std::string::npos) << e.output;
    EXPECT_NE(e.output.find("[vexol] resigns\nresign\n"), std::string::npos) << e.output;
    send_line(e, "?");
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n", 5000, resigned)) << e.output;
    const long ticks = cpu_ticks(e);
    read_for(e, 1000);
    EXPECT_LT(cpu_ticks(e) - ticks, 50) << "busy after resigning";
    send_line(e, "ping 2");
    ASSERT_TRUE(read_until(e, "pong 2\n", 5000, resigned)) << e.output;
    EXPECT_EQ(e.output.substr(resigned), "pong 1\npong 2\n");

    // A position set up anew is played on.
    from = e.output.size();
    send_line(e, "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_FALSE(line_after(e, "move ", from, 10000).empty()) << e.output;

    // A new game: the first search starts from 0.
    from = e.output.size();
    send_line(e, "new");
    send_line(e, "level 0 0:02 0");
    send_line(e, "go");
    EXPECT_FALSE(line_after(e, "move ", from, 10000).empty()) << e.output;
    const std::string tail = e.output.substr(e.output.rfind("best_score"));
    EXPECT_EQ(tail.rfind("best_score = 0\n", 0), 0u) << tail;
    EXPECT_EQ(tail.find("resign"), std::string::npos) << tail;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

namespace {
// The thinking lines without their time field (centiseconds of processor
// time), the third number: " 4      25       3 1234 e2e4 ..." loses the 3.
std::string without_times(const std::string &text) {
    static const std::regex thinking(R"((^|\n)( *-?[0-9]+ +-?[0-9]+) +[0-9]+ )");
    return std::regex_replace(text, thinking, "$1$2 ");
}
}  // namespace

// The classic search plays and prints the same whether it was chosen on the
// command line, chosen after the strong one, or never chosen at all: a
// scripted session of set-up positions and games, with thinking output.
TEST(XboardStream, ClassicSearchByArgumentPrintsTheSame) {
    const std::vector<std::string> argument_lists[] = {
        {"xboard"}, {"--search=classic", "xboard"}, {"--search=strong", "xboard", "--search=classic"}};
    constexpr int engines = 3;
    std::vector<engine_process> e;
    for (const auto &args : argument_lists) e.push_back(start_engine(make_engine_dir(nullptr), args));
    // A new game in all of them within one second: the engine draws its keys
    // from the second a game begins in.
    bool same_second = false;
    for (int tries = 0; tries < 5 && !same_second; tries++) {
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now) usleep(2000);
        const std::time_t began = std::time(nullptr);
        const std::string ping = "ping " + std::to_string(tries);
        for (engine_process &p : e) {
            send_line(p, "new");
            send_line(p, ping);
        }
        for (engine_process &p : e)
            ASSERT_TRUE(read_until(p, "pong " + std::to_string(tries) + "\n", 20000)) << p.output;
        same_second = std::time(nullptr) == began;
    }
    ASSERT_TRUE(same_second) << "no three new games within one second";

    // Each step's lines, then the engine's move when the step hands it one.
    struct step {
        std::vector<std::string> lines;
        bool engine_moves;
    };
    const step script[] = {
        // An hour on the clock: no search is cut by time, even in the slow
        // sanitizer build, so the node counts depend on the keys alone.
        {{"post", "level 0 60 0", "sd 5", "force",
          "setboard r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", "go"},
         true},
        {{"force", "setboard 8/2P5/8/8/8/8/5p2/K5k1 w - - 0 1", "go"}, true},
        {{"force", "setboard 2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", "go"}, true},
        {{"force", std::string("setboard ") + START_FEN, "usermove e2e4", "go"}, true},
        {{"usermove g1f3"}, true},
        {{"usermove b1c3"}, true},
        {{"ping 100"}, false},
    };
    std::size_t mark[engines], from[engines];
    for (int i = 0; i < engines; i++) mark[i] = from[i] = e[i].output.size();
    for (const step &st : script)
        for (int i = 0; i < engines; i++) {
            for (const std::string &line : st.lines) send_line(e[i], line);
            if (st.engine_moves) {
                ASSERT_FALSE(line_after(e[i], "move ", from[i]).empty()) << e[i].output;
            }
        }
    for (engine_process &p : e) ASSERT_TRUE(read_until(p, "pong 100\n", 20000)) << p.output;
    const std::string first = without_times(e[0].output.substr(mark[0]));
    EXPECT_EQ(count_of(first, "\nmove "), 6) << first;
    EXPECT_EQ(first.find("Illegal"), std::string::npos) << first;
    for (int i = 1; i < engines; i++) EXPECT_EQ(without_times(e[i].output.substr(mark[i])), first) << i;
    for (engine_process &p : e) {
        send_line(p, "quit");
        EXPECT_EQ(wait_exit(p), 0);
    }
}

namespace {
// The feature lines of protover 2 under the strong search, with the options'
// values of the moment.
std::string strong_features(const char *search, int hash_mb, int threads, int book, int elo = 0, int lines = 1) {
    std::string features = feature_line;
    features.replace(features.find("analyze=0"), 9, "analyze=1");
    features.replace(features.find("variants=\"normal\""), 17, "variants=\"normal,fischerandom\"");
    features.replace(features.find("done=1\n"), 7, "memory=1 smp=1\n");
    const int processors = static_cast<int>(std::max(1u, std::min(256u, std::thread::hardware_concurrency())));
    features += std::string("feature option=\"Search -combo ") + (search == std::string("classic") ? "*" : "") +
                "classic /// " + (search == std::string("strong") ? "*" : "") + "strong\"\n";
    features += "feature option=\"Hash -spin " + std::to_string(hash_mb) + " 1 2048\"\n";
    features +=
        "feature option=\"Threads -spin " + std::to_string(threads) + " 1 " + std::to_string(processors) + "\"\n";
    features += "feature option=\"OwnBook -check " + std::to_string(book) + "\"\n";
    features += "feature option=\"MultiPV -spin " + std::to_string(lines) + " 1 256\"\n";
    features += "feature option=\"Elo -spin " + std::to_string(elo) + " 0 2000\"\n";
    features += std::string("feature option=\"EvalFile -file ") + default_eval_file() + "\"\n";
    return features + "feature done=1\n";
}

// A line and what the engine answers to it (before the pong that follows).
struct option_line_case {
    const char *line;
    std::string reply;
};
}  // namespace

// With the strong search the engine announces its options, memory and
// cores before done=1, takes option NAME=VALUE, memory N and cores N, and
// answers a bad one with an error; protover then shows the new values.
TEST(XboardStream, StrongSearchOffersItsOptions) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    send_line(e, "protover 2");
    send_line(e, "ping 0");
    ASSERT_TRUE(read_until(e, "pong 0\n")) << e.output;
    EXPECT_NE(e.output.find(strong_features("strong", 128, 1, 1) + "pong 0\n"), std::string::npos) << e.output;

    const std::string most = std::to_string(std::max(1u, std::min(256u, std::thread::hardware_concurrency())));
    const option_line_case cases[] = {
        {"option Hash=16", ""},
        {"option Threads=1", ""},
        {"option OwnBook=0", ""},
        {"memory 32", ""},
        {"cores 1", ""},
        {"option Elo=1900", ""},
        {"option Search=classic", ""},
        {"option Elo=900", "Error (out of range, taken as 1350): option Elo=900\n"},
        {"option Elo=9000", "Error (out of range, taken as 2000): option Elo=9000\n"},
        {"option Elo=weak", "Error (an Elo expected): option Elo=weak\n"},
        {"option Elo=1900", ""},
        {"option MultiPV=0", "Error (out of range, taken as 1): option MultiPV=0\n"},
        {"option MultiPV=lots", "Error (a number of lines expected): option MultiPV=lots\n"},
        {"option MultiPV=4", ""},
        {"option Hash=0", "Error (out of range, taken as 1): option Hash=0\n"},
        {"option Hash=99999", "Error (out of range, taken as 2048): option Hash=99999\n"},
        {"option Hash = 8 ", ""},
        {"option Hash=lots", "Error (a number of MB expected): option Hash=lots\n"},
        {"option Threads=100000", "Error (out of range, taken as " + most + "): option Threads=100000\n"},
        {"option OwnBook=yes", "Error (0 or 1 expected): option OwnBook=yes\n"},
        {"option Search=fast", "Error (classic or strong expected): option Search=fast\n"},
        {"option Contempt=20", "Error (unknown option): option Contempt=20\n"},
        {"option", "Error (unknown option): option\n"},
        {"memory", "Error (missing argument): MEMORY\n"},
        {"cores", "Error (missing argument): CORES\n"},
        {"cores many", "Error (a number of threads expected): cores many\n"},
        {"memory abc", "Error (a number of MB expected): memory abc\n"},
        {"cores 0", "Error (out of range, taken as 1): cores 0\n"},
    };
    int n = 1;
    for (const option_line_case &c : cases) {
        const std::size_t mark = e.output.size();
        send_line(e, c.line);
        const std::string pong = "pong " + std::to_string(n) + "\n";
        send_line(e, "ping " + std::to_string(n++));
        ASSERT_TRUE(read_until(e, pong, 30000, mark)) << e.output.substr(mark);
        EXPECT_EQ(e.output.substr(mark), c.reply + pong) << c.line;
    }
    // The last of each stands: the classic search, 8 MB, one thread, no book,
    // the strength held at 1900.
    const std::size_t mark = e.output.size();
    send_line(e, "protover 2");
    send_line(e, "ping 99");
    ASSERT_TRUE(read_until(e, "pong 99\n", 5000, mark)) << e.output.substr(mark);
    EXPECT_EQ(e.output.substr(mark), strong_features("classic", 8, 1, 0, 1900, 4) + "pong 99\n");
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// OwnBook=0 keeps the engine out of its book: it searches (and posts its
// thinking) where the book has a move.
TEST(XboardStream, OwnBookOffSearchesInTheBook) {
    for (const char *book : {"1", "0"}) {
        SCOPED_TRACE(std::string("OwnBook=") + book);
        engine_process e = start_engine(make_engine_dir("e2e4 c7c5\n"), {"--search=strong", "xboard"});
        send_line(e, "protover 2");
        send_line(e, "new");
        send_line(e, std::string("option OwnBook=") + book);
        send_line(e, "sd 3");
        send_line(e, "post");
        send_line(e, "ping 1");
        ASSERT_TRUE(read_until(e, "pong 1\n")) << e.output;
        const std::size_t mark = e.output.size();
        send_line(e, "usermove e2e4");
        ASSERT_TRUE(read_until(e, "move ", 20000, mark)) << e.output.substr(mark);
        static const std::regex thinking("(^|\n) *[0-9]+ +-?[0-9]+ ");
        const std::string reply = e.output.substr(mark);
        EXPECT_EQ(std::regex_search(reply, thinking), book[0] == '0') << reply;
        if (book[0] == '1') {
            EXPECT_NE(reply.find("move c7c5\n"), std::string::npos) << reply;
        }
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e), 0);
    }
}

// With the classic search option, memory and cores stay unknown commands,
// and protover's feature line is the one it always was.
TEST(XboardStream, ClassicSearchKeepsOptionsUnknown) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"xboard"});
    send_line(e, "protover 2");
    for (const char *line : {"option Hash=16", "memory 64", "cores 2"}) send_line(e, line);
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n")) << e.output;
    EXPECT_NE(
        e.output.find(std::string(feature_line) + "Error (unknown command): OPTION\nError (unknown command): MEMORY\n"
                                                  "Error (unknown command): CORES\npong 1\n"),
        std::string::npos)
        << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

namespace {
// The first move of each thinking line in text: depth, score, time, nodes, moves.
std::vector<std::string> first_moves(const std::string &text) {
    static const std::regex thinking(R"((^|\n) *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ +([a-h][1-8][a-h][1-8][qrbn]?))");
    std::vector<std::string> moves;
    for (std::sregex_iterator i(text.begin(), text.end(), thinking), end; i != end; ++i) moves.push_back((*i)[2]);
    return moves;
}

// Reads until a thinking line after from whose first move is one of moves.
bool thinks_about(engine_process &e, std::size_t from, const std::vector<std::string> &moves) {
    for (int waited = 0; waited < 20000; waited += 50) {
        for (const std::string &m : first_moves(e.output.substr(from)))
            if (std::find(moves.begin(), moves.end(), m) != moves.end()) return true;
        read_for(e, 50);
    }
    return false;
}
}  // namespace

// With the strong search the engine analyses: it thinks about each position
// the front-end sets up or moves to, and plays none; "." goes unanswered,
// exit ends the analysis, and so does the end of input.
// With MultiPV=N an analysis shows, at each depth, its N best lines, each with
// its own first move.
TEST(XboardStream, AnalysisShowsSeveralLines) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    send_line(e, "protover 2");
    send_line(e, "option MultiPV=3");
    send_line(e, "new");
    send_line(e, "post");
    send_line(e, "analyze");
    ASSERT_TRUE(read_until(e, "\n 8 ", 20000)) << e.output;
    send_line(e, "exit");
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n", 20000)) << e.output;
    // The thinking lines of depth 5: three, each its own first move.
    std::vector<std::string> firsts;
    std::istringstream lines(e.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int depth = 0;
        long long score = 0, time = 0, nodes = 0;
        std::string first;
        if (words >> depth >> score >> time >> nodes >> first && depth == 5) firsts.push_back(first);
    }
    ASSERT_EQ(firsts.size(), 3u) << e.output;
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(std::unique(firsts.begin(), firsts.end()), firsts.end()) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

TEST(XboardStream, StrongSearchAnalyses) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    send_line(e, "protover 2");
    send_line(e, "new");
    send_line(e, "analyze");
    new_start();
    ASSERT_TRUE(thinks_about(e, 0, legal_moves())) << e.output;
    send_line(e, ".");

    // A move, and the analysis goes on with the other side's moves.
    std::size_t mark = e.output.size();
    send_line(e, "e2e4");
    ASSERT_TRUE(do_move(game, "e2e4"));
    ASSERT_TRUE(thinks_about(e, mark, legal_moves())) << e.output.substr(mark);
    mark = e.output.size();
    send_line(e, "undo");
    undo_move(game);
    ASSERT_TRUE(thinks_about(e, mark, legal_moves())) << e.output.substr(mark);

    // A set-up position with a mate in one: the mate is found (100001) and
    // not played; the analysis, thought through, waits there.
    mark = e.output.size();
    send_line(e, "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    ASSERT_TRUE(read_until(e, " 100001 ", 20000, mark)) << e.output.substr(mark);
    ASSERT_TRUE(thinks_about(e, mark, {"a1a8"})) << e.output.substr(mark);

    send_line(e, "exit");
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n", 20000, mark)) << e.output.substr(mark);
    const std::size_t pong = e.output.find("pong 1\n", mark) + 7;
    read_for(e, 300);
    EXPECT_EQ(e.output.substr(pong), "") << "thinking after exit";
    EXPECT_EQ(e.output.find("move ", 0), std::string::npos) << e.output;
    // Outside an analysis exit is unknown, as ever.
    send_line(e, "exit");
    send_line(e, "ping 2");
    ASSERT_TRUE(read_until(e, "Error (unknown command): EXIT\npong 2\n", 5000, pong)) << e.output.substr(pong);

    // The end of input ends a running analysis.
    send_line(e, "analyze");
    mark = e.output.size();
    ASSERT_TRUE(thinks_about(e, mark, {"a1a8"})) << e.output.substr(mark);
    send_line(e, "new");
    new_start();
    ASSERT_TRUE(thinks_about(e, mark, legal_moves())) << e.output.substr(mark);
    close_input(e);
    EXPECT_EQ(wait_exit(e, 10000), 0);
}

// With the classic search analyze is an unknown command, as it always was.
TEST(XboardStream, ClassicSearchDoesNotAnalyse) {
    const std::string out = run_engine("xboard\nprotover 2\nanalyze\nexit\n.\nping 1\nquit\n");
    EXPECT_NE(out.find(std::string(feature_line) + "Error (unknown command): ANALYZE\nError (unknown command): EXIT\n"
                                                   "Error (unknown command): .\npong 1\n"),
              std::string::npos)
        << out;
}
