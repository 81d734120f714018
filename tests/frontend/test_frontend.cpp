// The engine under a front-end: a scripted session over pipes as xboard opens
// one, and a match of two engines under the real xboard program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/rays.h"
#include "position/unmake.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {

std::string shipped_book() {
    std::ifstream in(VEXOL_SOURCE_DIR "/book.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plays moves as xboard would (time and otim before each move, "?" now and
// then) and checks every engine reply against this process's own generator.
void play_engine(engine_process &e, std::size_t &from, int engine_moves, bool engine_first) {
    int clock = 30000;
    for (int n = 0; n < engine_moves; n++) {
        if (!engine_first || n > 0) {
            const auto ours = legal_moves();
            if (ours.empty()) return;
            const std::string m = ours[(static_cast<std::size_t>(move_num) * 7 + 3) % ours.size()];
            ASSERT_TRUE(do_move(game, m.c_str()));
            send_line(e, "time " + std::to_string(clock));
            send_line(e, "otim " + std::to_string(clock + 100));
            send_line(e, "usermove " + m);
            if (n % 3 == 1) send_line(e, "?");
        }
        if (legal_moves().empty()) return;
        const std::string reply = line_after(e, "move ", from);
        ASSERT_FALSE(reply.empty()) << "no engine move after\n" << e.output;
        ASSERT_TRUE(do_move(game, reply.c_str())) << "illegal engine move " << reply << " in\n" << e.output;
        clock -= 50;
    }
}

TEST(Frontend, ScriptedXboardSessionOverPipes) {
    const std::string book = shipped_book();
    engine_process e = start_engine(make_engine_dir(book.c_str()));
    send_line(e, "xboard");
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, "done=1\n")) << e.output;
    for (const char *f : {"ping", "setboard", "playother", "san", "usermove", "time", "draw", "analyze", "ics",
                          "sigint", "sigterm", "myname", "variants", "colors", "pause", "done"})
        send_line(e, std::string("accepted ") + f);
    send_line(e, "new");
    send_line(e, "random");
    send_line(e, "level 40 1 0");
    send_line(e, "post");
    send_line(e, "hard");
    send_line(e, "sd 3");
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n")) << e.output;
    std::size_t from = e.output.size();

    // The engine plays Black, then, after a new game, White.
    new_start(99);
    play_engine(e, from, 12, false);
    send_line(e, "result 1/2-1/2 {Game drawn by agreement}");
    send_line(e, "new");
    send_line(e, "random");
    send_line(e, "level 40 1 0");
    send_line(e, "time 30000");
    send_line(e, "otim 30000");
    send_line(e, "go");
    new_start(99);
    play_engine(e, from, 8, true);
    send_line(e, "result 0-1 {White resigns}");
    send_line(e, "ping 2");
    ASSERT_TRUE(read_until(e, "pong 2\n", 20000, from)) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);

    EXPECT_EQ(e.output.find("Illegal move"), std::string::npos) << e.output;
    EXPECT_EQ(e.output.find("Error ("), std::string::npos) << e.output;
}

// The program's path when it is installed (in PATH or Debian's games folder).
std::string find_program(const std::string &name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/games:/usr/bin";
    std::istringstream dirs(path);
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::string p = d + "/" + name;
        if (!d.empty() && access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

struct pgn_game {
    std::string result;   // the Result tag
    std::string ending;   // the comment before the closing result, as xboard wrote it
    std::string closing;  // the result token that closes the movetext
};

std::vector<pgn_game> read_pgn(const std::string &file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<pgn_game> games;
    static const std::regex result_tag(R"re(\[Result "([^"]*)"\])re");
    static const std::regex ending(R"(\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$)");
    for (std::size_t at = s.find("[Event "); at != std::string::npos;) {
        const std::size_t next = s.find("[Event ", at + 1);
        const std::string game = s.substr(at, next == std::string::npos ? std::string::npos : next - at);
        pgn_game g;
        std::smatch m;
        if (std::regex_search(game, m, result_tag)) g.result = m[1];
        if (std::regex_search(game, m, ending)) {
            g.ending = m[1];
            g.closing = m[2];
        }
        games.push_back(g);
        at = next;
    }
    return games;
}

// A match of two engines under xboard on a virtual display.
struct xboard_match {
    const char *name;
    const char *control;  // xboard's time-control options
    int games;
    int timeout_s;        // the whole match's bound
    bool first_over_uci;  // the first engine speaks UCI, through Debian's polyglot
    // The first engine's own arguments before the protocol's (nullptr: none).
    const char *first_args = nullptr;
    // Options that the front-end sets on the first engine, "name=value,...":
    // under xboard through its -firstOptions (the engine announced them
    // with feature option), over UCI in polyglot's [Engine] section.
    const char *first_options = nullptr;
    const char *variant = nullptr;      // xboard's -variant (nullptr: the standard game)
    const char *second_args = nullptr;  // the second engine's arguments (nullptr: none)
};

const xboard_match matches[] = {
    // 40 moves in 5 minutes at depth 3: each move takes a fraction of a second.
    {"TwoGamesAtDepthThree", "-tc 5 -mps 40 -depth 3", 2, 150, false},
    // Sudden death, 15 seconds a side: the engines keep to their clocks.
    {"SuddenDeathFifteenSeconds", "-tc 0:15 -inc 0", 1, 150, false},
    // vexol over UCI against vexol over xboard, 10 seconds and a tenth a move.
    {"UciThroughPolyglot", "-tc 0:10 -inc 0.1", 2, 150, true},
    // The strong search, White, against the classic one, 15 seconds a side.
    {"StrongAgainstClassic", "-tc 0:15 -inc 0", 1, 150, false, "--search=strong"},
    // The strong search's options, set from xboard's engine options and
    // from polyglot's settings.
    {"StrongOptionsFromXboard", "-tc 0:10 -inc 0.1", 1, 150, false, "--search=strong",
     "Threads=2,Hash=32,Elo=1600,OwnBook=0"},
    {"UciOptionsThroughPolyglot", "-tc 0:10 -inc 0.1", 1, 150, true, nullptr,
     "Threads=2,Hash=32,UCI_LimitStrength=true,UCI_Elo=1600"},
    // Chess960 from xboard's own shuffled starts: vexol over UCI (polyglot
    // turns UCI_Chess960 on) against the strong search over xboard.
    {"FischerRandomOverUciAndXboard", "-tc 0:10 -inc 0.1", 2, 150, true, nullptr, nullptr, "fischerandom",
     "--search=strong"},
};

// The name=value pairs of a list "a=1,b=2".
std::vector<std::pair<std::string, std::string>> option_pairs(const char *list) {
    std::vector<std::pair<std::string, std::string>> v;
    std::stringstream in(list ? list : "");
    for (std::string item; std::getline(in, item, ',');) {
        const std::size_t eq = item.find('=');
        v.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    return v;
}

// polyglot's settings for the UCI engine: vexol in dir (with its own book),
// polyglot's book off, its log in log.
void write_polyglot_ini(const std::string &file, const std::string &dir, const std::string &log, const char *options) {
    std::ofstream ini(file);
    ini << "[PolyGlot]\n"
        << "EngineDir = " << dir << "\n"
        << "EngineCommand = " << VEXOL_BINARY << "\n"
        << "Book = false\n"
        << "Resign = false\n"
        << "Log = true\n"
        << "LogFile = " << log << "\n"
        << "[Engine]\n";
    const auto pairs = option_pairs(options);
    if (pairs.empty()) ini << "Hash = 16\n";
    for (const auto &[name, value] : pairs) ini << name << " = " << value << "\n";
}

class Match : public ::testing::TestWithParam<xboard_match> {};

// Two vexol processes, each in a folder with the shipped book, play under
// xboard; every game must end in a proper result, not on time, with the
// engines under their own name.
TEST_P(Match, UnderXboard) {
    const xboard_match &m = GetParam();
    const std::string xboard = find_program("xboard");
    const std::string xvfb_run = find_program("xvfb-run");
    if (xboard.empty() || xvfb_run.empty())
        GTEST_SKIP() << "xboard match skipped: install Debian's xboard and xvfb (apt-get install xboard xvfb)";
    const std::string polyglot = find_program("polyglot");
    if (m.first_over_uci && polyglot.empty())
        GTEST_SKIP() << "UCI match skipped: install Debian's polyglot (apt-get install polyglot)";

    const std::string book = shipped_book();
    const std::string first = make_engine_dir(book.c_str());
    const std::string second = make_engine_dir(book.c_str());
    const std::string work = make_engine_dir(nullptr);
    const std::string pgn = work + "/games.pgn";
    const std::string debug = work + "/xboard.debug";
    const std::string polyglot_log = work + "/polyglot.log";
    std::string first_engine = VEXOL_BINARY;
    std::string second_engine = VEXOL_BINARY;
    if (m.second_args) second_engine = std::string("'") + VEXOL_BINARY + " " + m.second_args + "'";
    if (m.first_args) first_engine = std::string("'") + VEXOL_BINARY + " " + m.first_args + "'";
    if (m.first_over_uci) {
        write_polyglot_ini(work + "/vexol-uci.ini", first, polyglot_log, m.first_options);
        first_engine = "'" + polyglot + " " + work + "/vexol-uci.ini'";
    }
    // A display number of its own, so that suites running side by side do not
    // race for the same one (xvfb-run -a goes on from there to a free one).
    const std::string display = std::to_string(100 + (getpid() * 7 + m.games) % 800);
    // HOME points at the scratch folder so xboard's settings stay out of the
    // user's; timeout bounds the whole match.
    const std::string command =
        "cd " + work + " && HOME=" + work + " timeout -k 5 " + std::to_string(m.timeout_s) + " " + xvfb_run +
        " -a -n " + display + " " + xboard + " -fcp " + first_engine + " -fd " + first + " -scp " + second_engine +
        " -sd " + second + " -mg " + std::to_string(m.games) + " " + m.control +
        (m.variant ? std::string(" -variant ") + m.variant : std::string()) +
        (m.first_options && !m.first_over_uci ? std::string(" -firstOptions '") + m.first_options + "'"
                                              : std::string()) +
        " -autoCallFlag true -xponder -matchPause 200"
        " -adjudicateDrawMoves 120 -adjudicateLossThreshold -1000 -xanimate -xexit"
        " -soundProgram '' -saveSettingsFile " +
        work + "/xboardrc -saveSettingsOnExit false -sgf " + pgn + " -debug -nameOfDebugFile " + debug + " >" + work +
        "/xboard.log 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 124) << "the match did not end within its time";

    const auto games = read_pgn(pgn);
    ASSERT_EQ(games.size(), static_cast<std::size_t>(m.games)) << "saved games in " << pgn;
    static const std::regex proper(R"(checkmate|mates|resigns|repetition|stalemate|adjudication|insufficient|draw)",
                                   std::regex::icase);
    static const std::regex fault(R"(time|illegal|forfeit|crash|exit|terminat|false|stall|abort|disconnect)",
                                  std::regex::icase);
    for (const auto &g : games) {
        SCOPED_TRACE("game ending {" + g.ending + "} " + g.closing);
        EXPECT_TRUE(g.result == "1-0" || g.result == "0-1" || g.result == "1/2-1/2") << g.result;
        EXPECT_EQ(g.closing, g.result);
        EXPECT_TRUE(std::regex_search(g.ending, proper));
        EXPECT_FALSE(std::regex_search(g.ending, fault));
    }
    // The engines went by their own name.
    std::ifstream saved(pgn);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(count_of(text.str(), "[White \"Vexol v0.8.2 TZ\"]"), m.games) << text.str();
    if (m.variant) {
        EXPECT_EQ(count_of(text.str(), std::string("[Variant \"") + m.variant + "\"]"), m.games) << text.str();
    }
    // No engine refused a command or a move that xboard sent, and no move
    // came after the end of a game.
    std::ifstream log(debug);
    // xboard set each option it was given on the first engine.
    std::vector<std::string> options_unset;
    if (!m.first_over_uci)
        for (const auto &[name, value] : option_pairs(m.first_options))
            options_unset.push_back(">first : option " + name + "=" + value);
    for (std::string line; std::getline(log, line);) {
        std::erase_if(options_unset, [&line](const std::string &o) { return line.find(o) != std::string::npos; });
        EXPECT_EQ(line.find("extra move"), std::string::npos) << line;
        if (line.find("<first") == std::string::npos && line.find("<second") == std::string::npos) continue;
        EXPECT_EQ(line.find("Illegal move"), std::string::npos) << line;
        EXPECT_EQ(line.find("Error ("), std::string::npos) << line;
    }
    EXPECT_TRUE(options_unset.empty()) << "not sent: " << options_unset[0];
    if (!m.first_over_uci) return;
    // The UCI engine refused none of polyglot's lines (its only info string
    // names a book move), answered every go with one bestmove (the quit at
    // the match's end may cut the last search short) and exited with status 0.
    std::ifstream uci_log(polyglot_log);
    int goes = 0, bestmoves = 0;
    bool exited = false;
    // polyglot set each option of its settings.
    std::vector<std::string> uci_unset;
    for (const auto &[name, value] : option_pairs(m.first_options))
        uci_unset.push_back("Adapter->Engine: setoption name " + name + " value " + value);
    for (std::string line; std::getline(uci_log, line);) {
        std::erase_if(uci_unset, [&line](const std::string &o) { return line.find(o) != std::string::npos; });
        if (line.find("Adapter->Engine: go") != std::string::npos) goes++;
        if (line.find("Engine->Adapter: bestmove") != std::string::npos) bestmoves++;
        if (line.find("Child exited with status 0") != std::string::npos) exited = true;
        const std::size_t told = line.find("Engine->Adapter: info string ");
        if (told != std::string::npos) {
            EXPECT_NE(line.find("info string book move ", told), std::string::npos) << line;
        }
    }
    EXPECT_GT(goes, 0) << "no go in " << polyglot_log;
    EXPECT_LE(bestmoves, goes) << polyglot_log;
    EXPECT_GE(bestmoves, goes - 1) << polyglot_log;
    EXPECT_TRUE(exited) << polyglot_log;
    EXPECT_TRUE(uci_unset.empty()) << "not sent: " << uci_unset[0];
}

INSTANTIATE_TEST_SUITE_P(Xboard, Match, ::testing::ValuesIn(matches),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
