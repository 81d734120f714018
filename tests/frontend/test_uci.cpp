// UCI mode over pipes, driven as a front-end drives it: the opening
// handshake, searches whose bestmove and every pv move are checked with this
// process's own generator on the same position, mates, positions without a
// move, promotions, stop and isready while searching, the options, the
// limits of go, bad input, and the end of input in every state. The parts
// that search run with both searches: the classic one, and the strong one
// chosen by --search=strong or by the Search option.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How the engine comes into UCI mode: "uci" as its first input line (after
// the console's greeting), or "uci" as its command-line argument.
enum class start_form { first_line, argument };

const start_form both_forms[] = {start_form::first_line, start_form::argument};

std::string form_name(start_form f) { return f == start_form::first_line ? "UciFirstLine" : "UciArgument"; }

// The search a session thinks with. The strong one is chosen the way the
// session starts: by the argument --search=strong where "uci" is an
// argument, by "setoption name Search value strong" where it is a line.
enum class search_choice { classic, strong };

// The engine's side of one UCI session, and how far its output has been read.
struct uci_session {
    engine_process e;
    std::size_t from = 0;    // the output before this has been read
    std::size_t opened = 0;  // the protocol's output starts here (after any greeting)
    search_choice search = search_choice::classic;
};

// Starts the engine in UCI mode in a folder holding book (none when
// nullptr), sends uci and reads up to uciok; then chooses the search.
void open_session(uci_session &s, start_form form, const char *book = nullptr,
                  search_choice search = search_choice::classic) {
    std::vector<std::string> args;
    if (form == start_form::argument) {
        if (search == search_choice::strong) args.push_back("--search=strong");
        args.push_back("uci");
    }
    s.e = start_engine(make_engine_dir(book), args);
    send_line(s.e, "uci");
    ASSERT_TRUE(read_until(s.e, "uciok\n", 20000)) << s.e.output;
    s.opened = s.e.output.find("id name ");
    ASSERT_NE(s.opened, std::string::npos) << s.e.output;
    s.from = s.e.output.find("uciok\n") + 6;
    if (form == start_form::first_line && search == search_choice::strong)
        send_line(s.e, "setoption name Search value strong");
    s.search = search;
}

// Test names: the classic cases keep the names they had; the strong ones
// are told apart by their instantiation's name.
template <class Cases>
auto with_search(search_choice search, const Cases &cases) {
    return ::testing::Combine(::testing::Values(search), ::testing::ValuesIn(cases));
}

// The lines of text, without their line feeds.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words_of(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Every line of the protocol's output has a form the protocol knows.
void expect_protocol_lines(const uci_session &s) {
    for (const std::string &line : lines_of(s.e.output.substr(s.opened))) {
        const bool known = line.rfind("id name ", 0) == 0 || line.rfind("id author ", 0) == 0 ||
                           line.rfind("option name ", 0) == 0 || line == "uciok" || line == "readyok" ||
                           line.rfind("info depth ", 0) == 0 || line.rfind("info string ", 0) == 0 ||
                           (line.rfind("bestmove ", 0) == 0 && words_of(line).size() == 2);
        EXPECT_TRUE(known) << "not a line of the protocol: '" << line << "'";
    }
}

// Sends quit: the engine exits with status 0, and it said nothing outside the protocol.
void close_session(uci_session &s) {
    send_line(s.e, "quit");
    EXPECT_EQ(wait_exit(s.e, 20000), 0);
    expect_protocol_lines(s);
}

// An info line of an iteration that proved its move.
struct info_line {
    int depth = 0;
    bool mate = false;
    bool lower_bound = false;  // "lowerbound" after the score
    long long score = 0;
    long long nodes = 0;
    long long time = 0;
    std::vector<std::string> pv;
};

// Reads "info depth D score cp|mate N [lowerbound] nodes N time MS nps N pv
// MOVE...", every field in this order; fails the test on any other form.
info_line read_info(const std::string &line) {
    info_line r;
    std::vector<std::string> w = words_of(line);
    r.lower_bound = w.size() > 6 && w[6] == "lowerbound";
    if (r.lower_bound) w.erase(w.begin() + 6);
    if (w.size() < 14 || w[0] != "info" || w[1] != "depth" || w[3] != "score" || (w[4] != "cp" && w[4] != "mate") ||
        w[6] != "nodes" || w[8] != "time" || w[10] != "nps" || w[12] != "pv") {
        ADD_FAILURE() << "info line of another form: " << line;
        return r;
    }
    const auto number = [&](std::size_t i) {
        char *end = nullptr;
        const long long v = std::strtoll(w[i].c_str(), &end, 10);
        EXPECT_TRUE(end != w[i].c_str() && *end == 0) << w[i - 1] << " is no number in: " << line;
        return v;
    };
    r.depth = static_cast<int>(number(2));
    r.mate = w[4] == "mate";
    r.score = number(5);
    r.nodes = number(7);
    r.time = number(9);
    EXPECT_GE(number(11), 0);
    r.pv.assign(w.begin() + 13, w.end());
    return r;
}

// What the engine printed for one go: its info lines and the bestmove.
struct search_reply {
    std::string best;                  // the move of the bestmove line
    std::vector<info_line> infos;      // the iterations, in order
    std::vector<std::string> strings;  // the info string lines, without "info string "
    long long took_ms = 0;             // from the call to the bestmove
};

// The info string lines of text.
std::vector<std::string> info_strings(const std::string &text) {
    std::vector<std::string> v;
    for (const std::string &line : lines_of(text))
        if (line.rfind("info string ", 0) == 0) v.push_back(line.substr(12));
    return v;
}

// Reads up to the next bestmove line (within timeout_ms) and everything
// before it; an empty best when none came.
search_reply read_search(uci_session &s, int timeout_ms = 20000) {
    search_reply r;
    const long long t0 = now_ms();
    const std::size_t mark = s.from;
    r.best = line_after(s.e, "bestmove ", s.from, timeout_ms);
    r.took_ms = now_ms() - t0;
    if (r.best.empty()) {
        s.from = mark;
        return r;
    }
    const std::string span = s.e.output.substr(mark, s.from - mark);
    for (const std::string &line : lines_of(span))
        if (line.rfind("info depth ", 0) == 0) r.infos.push_back(read_info(line));
    r.strings = info_strings(span);
    return r;
}

// Sends a go line and reads its reply.
search_reply go(uci_session &s, const std::string &line, int timeout_ms = 20000) {
    send_line(s.e, line);
    return read_search(s, timeout_ms);
}

// Sends isready and returns what came before readyok.
std::string ready(uci_session &s) {
    send_line(s.e, "isready");
    const std::size_t mark = s.from;
    if (!read_until(s.e, "readyok\n", 20000, s.from)) {
        ADD_FAILURE() << "no readyok:\n" << s.e.output.substr(mark);
        return "";
    }
    const std::size_t at = s.e.output.find("readyok\n", s.from);
    s.from = at + 8;
    return s.e.output.substr(mark, at - mark);
}

// A position as the front-end sends it: FEN text (nullptr: the start
// position) and the moves played from it, blank-separated.
struct game_setup {
    const char *fen = nullptr;
    std::string moves;
};

std::string position_line(const game_setup &g) {
    std::string line = g.fen ? std::string("position fen ") + g.fen : std::string("position startpos");
    if (!g.moves.empty()) line += " moves " + g.moves;
    return line;
}

// Plays the move the protocol's text names on this process's game (the
// promotion letter must match); false when no legal move has that text.
bool play(const std::string &text) {
    const int start = list_end;
    gen_moves();
    const std::vector<move_entry> moves(move_list + start, move_list + list_end);
    list_end = start;
    for (move_entry m : moves) {
        char t[MOVE_TEXT_SIZE];
        move_text(t, m);
        if (text == t && m.make(&m)) return true;
    }
    return false;
}

// Sets up the same position in this process.
void set_up(const game_setup &g) {
    if (g.fen) {
        ASSERT_NO_FATAL_FAILURE(new_fen(g.fen));
    } else {
        new_start();
    }
    for (const std::string &m : words_of(g.moves)) ASSERT_TRUE(play(m)) << m << " in " << position_line(g);
}

std::string joined(const std::vector<std::string> &v) {
    std::string s;
    for (const auto &x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// The reply is sound for this process's position: a legal bestmove (0000
// exactly when there is none), every pv made of legal moves from the root,
// and the bestmove the first move of the last pv: the move played is the one
// the last line reported, also where a limit or a command cut the search.
void expect_sound(const search_reply &r) {
    ASSERT_FALSE(r.best.empty()) << "no bestmove";
    const std::vector<std::string> moves = legal_moves();
    if (moves.empty())
        EXPECT_EQ(r.best, "0000");
    else
        EXPECT_NE(std::find(moves.begin(), moves.end(), r.best), moves.end()) << "illegal bestmove " << r.best;
    int last_depth = 0;
    for (const info_line &i : r.infos) {
        EXPECT_GT(i.depth, last_depth) << "depths go up";
        last_depth = i.depth;
        EXPECT_FALSE(i.pv.empty());
        int played = 0;
        for (const std::string &m : i.pv) {
            if (!play(m)) {
                ADD_FAILURE() << "pv move " << m << " is not legal in pv " << joined(i.pv);
                break;
            }
            played++;
        }
        while (played-- > 0) undo_move();
    }
    if (!r.infos.empty() && !r.infos.back().pv.empty()) {
        EXPECT_EQ(r.best, r.infos.back().pv[0]) << "the bestmove is not the last pv's first move";
    }
}

// Sends the position, then the go line, and checks the reply on this
// process's copy of the position.
search_reply search(uci_session &s, const game_setup &g, const std::string &go_line, int timeout_ms = 20000) {
    send_line(s.e, position_line(g));
    search_reply r = go(s, go_line, timeout_ms);
    set_up(g);
    expect_sound(r);
    return r;
}

// ---- The opening and the session's end ----

class UciStart : public ::testing::TestWithParam<start_form> {};

// The handshake, the options, a new game, a search, the ignored commands
// and quit, in both ways into the mode.
TEST_P(UciStart, FrontEndSession) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, GetParam()));
    // Started with the argument, the engine says nothing but the protocol.
    if (GetParam() == start_form::argument) {
        EXPECT_EQ(s.opened, 0u) << s.e.output;
    }
    const std::string hello = s.e.output.substr(s.opened);
    for (const char *line :
         {"id name Vexol v0.8.2 TZ\n", "id author ", "option name Hash type spin default 128 min 1 max 2048\n",
          "option name OwnBook type check default true\n",
          "option name Move Overhead type spin default 10 min 0 max 5000\n", "option name Clear Hash type button\n",
          "option name Search type combo default classic var classic var strong\n"})
        EXPECT_NE(hello.find(line), std::string::npos) << line << " missing from\n" << hello;

    EXPECT_EQ(ready(s), "");
    send_line(s.e, "setoption name Hash value 16");
    send_line(s.e, "setoption name Move Overhead value 30");
    send_line(s.e, "setoption name OwnBook value false");
    send_line(s.e, "setoption name Clear Hash");
    send_line(s.e, "setoption name Search value strong");
    send_line(s.e, "setoption name Search value classic");
    send_line(s.e, "ucinewgame");
    EXPECT_EQ(ready(s), "") << "setoption and ucinewgame answer nothing";

    const search_reply r = search(s, {nullptr, "e2e4 e7e5 g1f3"}, "go depth 3");
    ASSERT_FALSE(r.infos.empty());
    EXPECT_EQ(r.infos.back().depth, 3);

    // Accepted and ignored: nothing comes before the readyok.
    for (const char *line : {"debug on", "debug off", "register later"}) send_line(s.e, line);
    EXPECT_EQ(ready(s), "");
    // A ponderhit without a ponder search is told so.
    send_line(s.e, "ponderhit");
    EXPECT_EQ(ready(s), "info string ponderhit ignored: no ponder search under way\n");
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Forms, UciStart, ::testing::ValuesIn(both_forms),
                         [](const auto &test) { return form_name(test.param); });

// The arguments after uci are UCI lines, run before any input is read.
TEST(Uci, ArgumentsAfterUciRunAsUciLines) {
    engine_process e =
        start_engine(make_engine_dir(nullptr), {"uci", "uci", "isready", "position startpos moves e2e4", "go depth 2"});
    ASSERT_TRUE(read_until(e, "bestmove ", 20000)) << e.output;
    const std::size_t uciok = e.output.find("uciok\n"), readyok = e.output.find("readyok\n");
    ASSERT_NE(uciok, std::string::npos) << e.output;
    ASSERT_NE(readyok, std::string::npos) << e.output;
    EXPECT_LT(uciok, readyok) << e.output;
    std::size_t from = 0;
    const std::string best = line_after(e, "bestmove ", from);
    new_start();
    ASSERT_TRUE(play("e2e4"));
    const auto moves = legal_moves();
    EXPECT_NE(std::find(moves.begin(), moves.end(), best), moves.end()) << "not Black's move: " << best;
    close_input(e);
    EXPECT_EQ(wait_exit(e), 0);
}

// The end of input in each state of a session: the engine exits with status
// 0, after the one bestmove its go was owed.
struct end_case {
    const char *name;
    const char *go;  // the search under way when the input ends (nullptr: none)
};

const end_case end_cases[] = {
    {"Idle", nullptr},
    {"DuringALongSearch", "go depth 60"},
    {"DuringAClockSearch", "go wtime 600000 btime 600000 winc 5000 binc 5000"},
    {"DuringGoInfinite", "go infinite"},
    {"WhileGoInfiniteWaitsForStop", "go infinite depth 1"},
};

class UciEndOfInput : public ::testing::TestWithParam<std::tuple<start_form, end_case, search_choice>> {};

TEST_P(UciEndOfInput, ExitsWithStatusZero) {
    const auto [form, c, search] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, form, nullptr, search));
    send_line(s.e, "position startpos moves d2d4 d7d5 c2c4");
    if (c.go) {
        send_line(s.e, c.go);
        ASSERT_TRUE(read_until(s.e, "info depth 1 ", 20000, s.from)) << s.e.output;
        if (std::string(c.go).find("depth 1") != std::string::npos) read_for(s.e, 100);
        EXPECT_EQ(s.e.output.find("bestmove", s.from), std::string::npos) << "bestmove before the end";
    }
    close_input(s.e);
    EXPECT_EQ(wait_exit(s.e, 20000), 0) << s.e.output;
    EXPECT_EQ(count_of(s.e.output.substr(s.from), "bestmove "), c.go ? 1 : 0) << s.e.output.substr(s.from);
    expect_protocol_lines(s);
}

std::string end_case_name(const ::testing::TestParamInfo<UciEndOfInput::ParamType> &test) {
    return form_name(std::get<0>(test.param)) + "_" + std::get<1>(test.param).name;
}

INSTANTIATE_TEST_SUITE_P(States, UciEndOfInput,
                         ::testing::Combine(::testing::ValuesIn(both_forms), ::testing::ValuesIn(end_cases),
                                            ::testing::Values(search_choice::classic)),
                         end_case_name);
INSTANTIATE_TEST_SUITE_P(StrongStates, UciEndOfInput,
                         ::testing::Combine(::testing::ValuesIn(both_forms), ::testing::ValuesIn(end_cases),
                                            ::testing::Values(search_choice::strong)),
                         end_case_name);

// ---- Searches of set positions ----

struct position_case {
    const char *name;
    game_setup position;
    const char *go;
    const char *best;           // the one right bestmove (nullptr: any legal one)
    int mate;                   // the last iteration's "score mate N" (0: no mate expected)
    bool classic_only = false;  // the bestmove is the classic search's choice alone
};

const position_case position_cases[] = {
    {"MateInOne", {"k7/8/1K6/8/8/8/8/7R w - - 0 1", ""}, "go depth 3", "h1h8", 1},
    {"MateInTwo", {"2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", ""}, "go depth 5", "e2e8", 2},
    {"MatedInOne", {"k7/8/1K6/8/8/8/8/7R b - - 0 1", ""}, "go depth 4", "a8b8", -1},
    {"MatedInTwo", {"k7/8/2K5/8/8/8/8/7R b - - 0 1", ""}, "go depth 6", nullptr, -2},
    {"MateInOneAfterMoves", {nullptr, "f2f3 e7e5 g2g4"}, "go depth 3", "d8h4", 1},
    {"CheckmatedAfterMoves", {nullptr, "f2f3 e7e5 g2g4 d8h4"}, "go depth 3", "0000", 0},
    {"CheckmatedFromFen", {"6k1/5ppp/8/8/8/8/r4PPP/r5K1 w - - 0 1", ""}, "go wtime 1000 btime 1000", "0000", 0},
    {"Stalemate", {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ""}, "go depth 3", "0000", 0},
    {"StalemateOnAClock", {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ""}, "go movetime 500", "0000", 0},
    {"QueenPromotion", {"8/P7/8/8/8/8/8/k6K w - - 0 1", ""}, "go depth 4", "a7a8q", 0},
    {"BlackQueenPromotion", {"K7/8/8/8/8/8/p7/7k b - - 0 1", ""}, "go depth 4", "a2a1q", 0},
    // The knight forks king and queen; a queen would only trade. (The strong
    // evaluation scores the bare knight that wins as the draw it is, and the
    // queens' ending as nearly one: either promotion will do for it.)
    {"KnightPromotionForks", {"8/1q1P1k2/8/8/8/8/8/K7 w - - 0 1", ""}, "go depth 5", "d7d8n", 0, true},
    // The same fork with a pawn to win with.
    {"KnightPromotionForksWithAPawnLeft", {"8/1q1P1k2/8/8/8/8/P7/K7 w - - 0 1", ""}, "go depth 5", "d7d8n", 0},
    // Only the knight mates, on either side of the board.
    {"KnightPromotionMates", {"6br/5Ppk/6pp/8/8/8/8/K7 w - - 0 1", ""}, "go depth 3", "f7f8n", 1},
    {"BlackKnightPromotionMates", {"k7/8/8/8/8/6PP/5pPK/6BR b - - 0 1", ""}, "go depth 3", "f2f1n", 1},
    // A queen stalemates at once; only the rook wins.
    {"RookPromotionAvoidsStalemate", {"8/1P6/k7/8/1K6/8/8/8 w - - 0 1", ""}, "go depth 6", "b7b8r", 0},
    {"PromotionsInTheLine", {"8/2P5/8/8/8/8/5p2/K5k1 w - - 0 1", ""}, "go depth 5", nullptr, 0},
    // 1.Nh6+ Kh8 2.Qg8+ Rxg8 3.Nf7#, and the rook's mate with the king's help.
    {"MateInThreeSmothered", {"r4rk1/pp3Npp/8/8/2Q5/8/PP3PPP/6K1 w - - 0 1", ""}, "go depth 6", "f7h6", 3},
    {"MateInThreeRookEnding", {"k7/8/8/2K5/8/8/8/1R6 w - - 0 1", ""}, "go depth 8", "c5b6", 3},
    // O-O-O mates (the king on c1 takes c2 and d2 from Black's king); Rd1 would not.
    {"CastlingMates", {"8/8/8/8/7R/3k4/1P3P2/R3K1N1 w Q - 0 1", ""}, "go depth 3", "e1c1", 1},
    // The pawn that has just jumped gives check; taking it en passant is the
    // only legal move, and the rook then mates.
    {"EnPassantTheOnlyMove", {"3bk3/8/p7/1pP5/K7/7r/2n5/8 w - b6 0 2", ""}, "go depth 4", "c5b6", -1},
    // Taking en passant would bare the king to the rook on the fifth rank.
    {"EnPassantPinnedOnTheRank", {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 2", ""}, "go depth 5", nullptr, 0},
    {"EnPassantAfterMoves", {nullptr, "e2e4 g8f6 e4e5 d7d5"}, "go depth 4", nullptr, 0},
};

std::vector<position_case> strong_position_cases() {
    std::vector<position_case> v;
    for (const position_case &c : position_cases)
        if (!c.classic_only) v.push_back(c);
    return v;
}

class UciPosition : public ::testing::TestWithParam<std::tuple<search_choice, position_case>> {};

TEST_P(UciPosition, BestmoveAndInfo) {
    const auto &[kind, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, kind));
    const search_reply r = search(s, c.position, c.go);
    ASSERT_FALSE(r.best.empty()) << s.e.output;
    if (c.best) {
        EXPECT_EQ(r.best, c.best) << s.e.output.substr(s.opened);
    }
    if (r.best == "0000") {
        EXPECT_TRUE(r.infos.empty()) << "no iteration without a move";
    } else {
        ASSERT_FALSE(r.infos.empty()) << s.e.output;
        const info_line &last = r.infos.back();
        EXPECT_EQ(last.mate, c.mate != 0) << s.e.output.substr(s.opened);
        if (c.mate) {
            EXPECT_EQ(last.score, c.mate) << s.e.output.substr(s.opened);
        }
    }
    EXPECT_TRUE(r.strings.empty()) << r.strings[0];
    close_session(s);
}

// The name of a case of a (search, case) suite.
template <class Info>
std::string case_name(const Info &test) {
    return std::get<1>(test.param).name;
}

INSTANTIATE_TEST_SUITE_P(Positions, UciPosition, with_search(search_choice::classic, position_cases),
                         case_name<::testing::TestParamInfo<UciPosition::ParamType>>);
INSTANTIATE_TEST_SUITE_P(StrongPositions, UciPosition, with_search(search_choice::strong, strong_position_cases()),
                         case_name<::testing::TestParamInfo<UciPosition::ParamType>>);

// ---- The limits of go ----

// A middle game with many moves to consider.
constexpr const char *MIDDLE_GAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7";

struct limit_case {
    const char *name;
    const char *go;
    int depth;                  // the depth of the last iteration (0: any)
    long long nodes;            // the node limit (0: none)
    long long within_ms;        // the time the bestmove must come in, a generous margin added (0: any)
    long long at_least_ms = 0;  // the time the search must have used before its bestmove
};

const limit_case limit_cases[] = {
    {"Depth", "go depth 5", 5, 0, 0},
    {"Nodes", "go nodes 60000", 0, 60000, 0},
    {"NodesWithDepth", "go nodes 10000 depth 30", 0, 10000, 0},
    // A fixed time is used up to the overhead (10 ms), not cut to a part of it.
    {"MoveTime", "go movetime 300", 0, 0, 300, 200},
    {"SuddenDeathClock", "go wtime 3000 btime 3000", 0, 0, 3000},
    {"ClockWithIncrement", "go wtime 1000 btime 1000 winc 500 binc 500", 0, 0, 1500},
    {"OneMoveToGo", "go wtime 700 btime 60000 movestogo 1", 0, 0, 700},
    // The increment comes back after the move: the clock's own 100 ms are
    // the most the move may take, less a margin, and far more than a
    // quarter of them is spent.
    {"IncrementBeyondTheClock", "go wtime 100 btime 100 winc 1000 binc 1000", 0, 0, 100, 40},
};

// The margin on top of every time a bestmove is due in: the machine may be
// slow or busy, and the test only looks for limits that are not kept at all.
constexpr long long TIME_MARGIN_MS = 4000;

class UciLimit : public ::testing::TestWithParam<std::tuple<search_choice, limit_case>> {};

// Each limit is honoured, also after a first search (limits count from
// their own go). The strong search is chosen by the option here.
TEST_P(UciLimit, Honoured) {
    const auto &[kind, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, kind));
    // A first search of far more nodes than any limit below.
    const game_setup middle{MIDDLE_GAME, ""};
    search(s, middle, "go depth 6");
    send_line(s.e, "ucinewgame");
    const search_reply r = search(s, middle, c.go, static_cast<int>(c.within_ms + 20000));
    ASSERT_FALSE(r.best.empty()) << s.e.output;
    ASSERT_FALSE(r.infos.empty());
    const info_line &last = r.infos.back();
    if (c.depth) {
        EXPECT_EQ(last.depth, c.depth);
    }
    if (c.nodes) {
        // The limit is looked at every 2048 nodes; an iteration that passes
        // it is cut short and reports nothing.
        EXPECT_LE(last.nodes, c.nodes + c.nodes / 10 + 4096) << "past the node limit";
        // Not spent before it began: the search deepens well past its first iterations.
        EXPECT_GE(last.depth, 3) << s.e.output.substr(s.opened);
        EXPECT_GE(last.nodes * 50, c.nodes) << s.e.output.substr(s.opened);
    }
    if (c.within_ms) {
        EXPECT_LE(r.took_ms, c.within_ms + TIME_MARGIN_MS);
        EXPECT_LE(last.time, c.within_ms + TIME_MARGIN_MS);
    }
    EXPECT_GE(r.took_ms, c.at_least_ms) << s.e.output.substr(s.opened);
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Limits, UciLimit, with_search(search_choice::classic, limit_cases),
                         case_name<::testing::TestParamInfo<UciLimit::ParamType>>);
INSTANTIATE_TEST_SUITE_P(StrongLimits, UciLimit, with_search(search_choice::strong, limit_cases),
                         case_name<::testing::TestParamInfo<UciLimit::ParamType>>);

// Absurd numbers in go are held to sensible limits: each search still ends
// by itself with a legal move.
struct absurd_case {
    const char *name;
    const char *go;
};

const absurd_case absurd_cases[] = {
    {"DepthZero", "go depth 0"},
    {"NegativeDepth", "go depth -3"},
    {"NoNodes", "go nodes 0"},
    {"NegativeNodes", "go nodes -10"},
    {"NoMoveTime", "go movetime 0"},
    {"NegativeMoveTime", "go movetime -250"},
    {"NegativeClocks", "go wtime -5000 btime -5000"},
    {"EverythingNegative", "go wtime -5000 btime -5000 winc -100 binc -100 movestogo -2"},
    {"SpentClocks", "go wtime 0 btime 0"},
    {"HugeMovesToGo", "go wtime 800 btime 800 movestogo 999999999999999999999"},
    {"HugeDepthWithMoveTime", "go movetime 100 depth 99999999999999999999"},
};

class UciAbsurdGo : public ::testing::TestWithParam<std::tuple<search_choice, absurd_case>> {};

TEST_P(UciAbsurdGo, EndsByItself) {
    const auto &[kind, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, kind));
    const search_reply r = search(s, {MIDDLE_GAME, ""}, c.go, 15000);
    if (r.best.empty()) send_line(s.e, "stop");
    EXPECT_FALSE(r.best.empty()) << "no bestmove without stop:\n" << s.e.output.substr(s.opened);
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Numbers, UciAbsurdGo, with_search(search_choice::classic, absurd_cases),
                         case_name<::testing::TestParamInfo<UciAbsurdGo::ParamType>>);
INSTANTIATE_TEST_SUITE_P(StrongNumbers, UciAbsurdGo, with_search(search_choice::strong, absurd_cases),
                         case_name<::testing::TestParamInfo<UciAbsurdGo::ParamType>>);

// searchmoves restricts the root to the legal moves it names.
struct searchmoves_case {
    const char *name;
    game_setup position;
    const char *go;
    std::vector<std::string> allowed;
    const char *refused;  // the move an info string names as left out (nullptr: none)
};

const searchmoves_case searchmoves_cases[] = {
    {"TwoQuietMoves", {nullptr, ""}, "go depth 4 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}, nullptr},
    {"LimitsAfterTheMoves", {nullptr, "e2e4"}, "go searchmoves g8h6 depth 3", {"g8h6"}, nullptr},
    {"IllegalMoveLeftOut", {nullptr, ""}, "go depth 3 searchmoves e2e5 b1c3", {"b1c3"}, "e2e5"},
    // The queen stalemates: the search takes it all the same.
    {"OnlyTheStalematingPromotion",
     {"8/1P6/k7/8/1K6/8/8/8 w - - 0 1", ""},
     "go depth 5 searchmoves b7b8q",
     {"b7b8q"},
     nullptr},
    {"MateMissedOnPurpose",
     {"k7/8/1K6/8/8/8/8/7R w - - 0 1", ""},
     "go searchmoves h1h7 h1g1 depth 4",
     {"h1h7", "h1g1"},
     nullptr},
};

class UciSearchmoves : public ::testing::TestWithParam<std::tuple<search_choice, searchmoves_case>> {};

TEST_P(UciSearchmoves, OnlyTheNamedMoves) {
    const auto &[kind, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, kind));
    const search_reply r = search(s, c.position, c.go);
    const std::set<std::string> allowed(c.allowed.begin(), c.allowed.end());
    EXPECT_TRUE(allowed.count(r.best)) << r.best;
    ASSERT_FALSE(r.infos.empty());
    for (const info_line &i : r.infos) EXPECT_TRUE(allowed.count(i.pv[0])) << joined(i.pv);
    if (c.refused) {
        ASSERT_EQ(r.strings.size(), 1u) << s.e.output.substr(s.opened);
        EXPECT_NE(r.strings[0].find(c.refused), std::string::npos) << r.strings[0];
    } else {
        EXPECT_TRUE(r.strings.empty()) << r.strings[0];
    }
    // The next go searches every move again.
    const search_reply all = search(s, c.position, "go depth 2");
    EXPECT_TRUE(all.strings.empty());
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Restrictions, UciSearchmoves, with_search(search_choice::classic, searchmoves_cases),
                         case_name<::testing::TestParamInfo<UciSearchmoves::ParamType>>);
INSTANTIATE_TEST_SUITE_P(StrongRestrictions, UciSearchmoves, with_search(search_choice::strong, searchmoves_cases),
                         case_name<::testing::TestParamInfo<UciSearchmoves::ParamType>>);

// ---- While the engine thinks ----

// isready is answered during go infinite without ending it; a second go is
// refused; stop gives the one bestmove; go infinite with a depth limit
// reached still waits for stop; a stop with no search is ignored.
void stop_and_isready_while_searching(search_choice search_kind) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, search_kind));
    const game_setup middle{MIDDLE_GAME, ""};
    send_line(s.e, position_line(middle));
    const std::size_t mark = s.from;
    send_line(s.e, "go infinite");
    ASSERT_TRUE(read_until(s.e, "info depth 3 ", 20000, s.from)) << s.e.output.substr(mark);
    EXPECT_EQ(ready(s).find("bestmove"), std::string::npos);
    send_line(s.e, "go depth 1");
    ASSERT_TRUE(read_until(s.e, "info string go ignored", 20000, s.from)) << s.e.output.substr(mark);
    EXPECT_EQ(ready(s).find("bestmove"), std::string::npos);
    read_for(s.e, 200);
    EXPECT_EQ(s.e.output.find("bestmove", mark), std::string::npos) << "go infinite ended without stop";
    send_line(s.e, "stop");
    s.from = mark;
    search_reply r = read_search(s);
    ASSERT_NO_FATAL_FAILURE(set_up(middle));
    expect_sound(r);

    // A depth limit reached under go infinite: the bestmove waits for stop.
    std::size_t waited = s.from;
    send_line(s.e, "go infinite depth 2");
    ASSERT_TRUE(read_until(s.e, "info depth 2 ", 20000, s.from)) << s.e.output.substr(waited);
    read_for(s.e, 300);
    EXPECT_EQ(s.e.output.find("bestmove", waited), std::string::npos) << "go infinite ended at its depth";
    EXPECT_EQ(ready(s).find("bestmove"), std::string::npos);
    send_line(s.e, "stop");
    s.from = waited;
    r = read_search(s);
    expect_sound(r);
    ASSERT_FALSE(r.infos.empty());
    EXPECT_EQ(r.infos.back().depth, 2);

    // A stop without a search, and a second one after the bestmove, are ignored.
    send_line(s.e, "stop");
    send_line(s.e, "stop");
    EXPECT_EQ(ready(s), "");
    EXPECT_EQ(count_of(s.e.output.substr(mark), "bestmove "), 2);
    close_session(s);
}

TEST(Uci, StopAndIsreadyWhileSearching) { stop_and_isready_while_searching(search_choice::classic); }
TEST(Uci, StopAndIsreadyWhileTheStrongSearchThinks) { stop_and_isready_while_searching(search_choice::strong); }

// A command that must wait for the search (position, ucinewgame, setoption)
// ends it with its bestmove and then runs; quit while searching sends the
// bestmove and exits.
void command_that_waits_ends_the_search(search_choice search_kind) {
    // Choosing the other search while one thinks, too.
    const char *const other_search = search_kind == search_choice::strong ? "setoption name Search value classic"
                                                                          : "setoption name Search value strong";
    const char *const waiting[] = {"position startpos moves e2e4", "ucinewgame", "setoption name Hash value 8",
                                   other_search};
    for (const char *line : waiting) {
        SCOPED_TRACE(line);
        uci_session s;
        ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_kind));
        const game_setup middle{MIDDLE_GAME, ""};
        send_line(s.e, position_line(middle));
        const std::size_t mark = s.from;
        send_line(s.e, "go infinite");
        ASSERT_TRUE(read_until(s.e, "info depth 2 ", 20000, s.from)) << s.e.output.substr(mark);
        send_line(s.e, line);
        search_reply r = read_search(s);
        ASSERT_NO_FATAL_FAILURE(set_up(middle));
        expect_sound(r);
        // The command ran after the bestmove: the next go searches its position.
        const game_setup after = std::string(line).rfind("position", 0) == 0 ? game_setup{nullptr, "e2e4"}
                                 : std::string(line) == "ucinewgame"         ? game_setup{nullptr, ""}
                                                                             : middle;
        r = go(s, "go depth 2");
        ASSERT_NO_FATAL_FAILURE(set_up(after));
        expect_sound(r);
        close_session(s);
    }

    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, search_kind));
    send_line(s.e, position_line({MIDDLE_GAME, ""}));
    send_line(s.e, "go depth 60");
    ASSERT_TRUE(read_until(s.e, "info depth 2 ", 20000, s.from)) << s.e.output;
    send_line(s.e, "quit");
    EXPECT_EQ(wait_exit(s.e, 20000), 0);
    EXPECT_EQ(count_of(s.e.output.substr(s.from), "bestmove "), 1) << s.e.output.substr(s.from);
}

TEST(Uci, CommandThatWaitsEndsTheSearch) { command_that_waits_ends_the_search(search_choice::classic); }
TEST(Uci, CommandThatWaitsEndsTheStrongSearch) { command_that_waits_ends_the_search(search_choice::strong); }

// Masses of heavy pieces facing each other: a move within movetime, from
// either search, although captures and checks beyond the frontier branch
// without end there and the first iteration is not done in time.
TEST(Uci, MovetimeKeptWithMassesOfHeavyPieces) {
    const char *const fens[] = {"rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1",
                                "rnbqkbnr/rrrrrrrr/8/8/8/8/RRRRRRRR/RNBQKBNR w - - 0 1"};
    for (search_choice kind : {search_choice::classic, search_choice::strong}) {
        uci_session s;
        ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, kind));
        for (const char *fen : fens) {
            SCOPED_TRACE(std::string(kind == search_choice::strong ? "strong: " : "classic: ") + fen);
            const search_reply r = search(s, {fen, ""}, "go movetime 500");
            ASSERT_FALSE(r.best.empty()) << "no bestmove";
            EXPECT_LE(r.took_ms, 500 + TIME_MARGIN_MS);
        }
        close_session(s);
    }
}

// Many short searches, each cut by its move time at another point of an
// iteration: every bestmove is the first move of the last pv reported
// (search() checks it), from both searches.
TEST(Uci, BestmoveIsTheLastLinesFirstMove) {
    const game_setup positions[] = {{MIDDLE_GAME, ""},
                                    {nullptr, "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3"},
                                    {"r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10", ""}};
    for (search_choice kind : {search_choice::classic, search_choice::strong}) {
        uci_session s;
        ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, kind));
        for (const game_setup &g : positions)
            for (int ms : {15, 40, 70, 110, 160}) {
                SCOPED_TRACE(position_line(g) + " / movetime " + std::to_string(ms));
                search(s, g, "go movetime " + std::to_string(ms));
            }
        close_session(s);
    }
}

// go ponder searches until ponderhit or stop, whatever its clock plans;
// ponderhit turns it into the search its clock plans from then on, which
// ends by itself; a ponder search that reached its depth answers ponderhit
// at once; stop ends a ponder search at once.
void ponder_and_ponderhit(search_choice kind) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, kind));
    const game_setup middle{MIDDLE_GAME, ""};
    send_line(s.e, position_line(middle));
    std::size_t mark = s.from;
    // Ten seconds plan a hard limit of well under 2.5 s.
    send_line(s.e, "go ponder wtime 10000 btime 10000");
    ASSERT_TRUE(read_until(s.e, "info depth 2 ", 20000, s.from)) << s.e.output.substr(mark);
    read_for(s.e, 3000);
    ASSERT_EQ(s.e.output.find("bestmove", mark), std::string::npos) << "a ponder search ended by its clock";
    send_line(s.e, "ponderhit");
    search_reply r = read_search(s, 20000);
    ASSERT_FALSE(r.best.empty()) << "no bestmove after ponderhit";
    EXPECT_LE(r.took_ms, 2500 + TIME_MARGIN_MS);
    ASSERT_NO_FATAL_FAILURE(set_up(middle));
    expect_sound(r);

    // Ponder to a depth: the search waits there for the ponderhit.
    mark = s.from;
    send_line(s.e, "go ponder depth 3 wtime 10000 btime 10000");
    ASSERT_TRUE(read_until(s.e, "info depth 3 ", 20000, s.from)) << s.e.output.substr(mark);
    read_for(s.e, 300);
    ASSERT_EQ(s.e.output.find("bestmove", mark), std::string::npos) << "a ponder search ended at its depth";
    send_line(s.e, "ponderhit");
    r = read_search(s, 20000);
    ASSERT_FALSE(r.best.empty());
    EXPECT_LE(r.took_ms, TIME_MARGIN_MS);

    mark = s.from;
    send_line(s.e, "go ponder movetime 200");
    ASSERT_TRUE(read_until(s.e, "info depth 2 ", 20000, s.from)) << s.e.output.substr(mark);
    read_for(s.e, 500);
    ASSERT_EQ(s.e.output.find("bestmove", mark), std::string::npos) << "a ponder search ended by its move time";
    send_line(s.e, "stop");
    r = read_search(s, 20000);
    ASSERT_FALSE(r.best.empty());
    EXPECT_LE(r.took_ms, TIME_MARGIN_MS);
    close_session(s);
}

TEST(Uci, PonderAndPonderhit) { ponder_and_ponderhit(search_choice::classic); }
TEST(Uci, PonderAndPonderhitWithTheStrongSearch) { ponder_and_ponderhit(search_choice::strong); }

// ---- The classic search after the strong one ----

// What a search prints that does not hang on the clock: its lines without
// the time and speed fields.
std::string timeless(const std::string &text) {
    static const std::regex clock(" time [0-9]+ nps [0-9]+");
    return std::regex_replace(text, clock, "");
}

// Sends the go line and returns all the engine printed up to its bestmove.
std::string go_text(uci_session &s, const std::string &line) {
    const std::size_t mark = s.from;
    const search_reply r = go(s, line);
    EXPECT_FALSE(r.best.empty()) << s.e.output.substr(mark);
    return s.e.output.substr(mark, s.from - mark);
}

// Waits until the wall clock's second changes: what follows shares one
// second (the engine draws its keys from the second a new game begins in).
void wait_for_next_second() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) usleep(2000);
}

// A session that has thought with the strong search, then chosen the
// classic one and begun a new game, searches as a session that never chose
// the strong one: the same info lines, node counts included, and the same
// bestmoves.
TEST(Uci, ClassicSearchPrintsTheSameAfterTheStrongOne) {
    uci_session chose, fresh;
    ASSERT_NO_FATAL_FAILURE(open_session(chose, start_form::first_line, nullptr, search_choice::strong));
    ASSERT_NO_FATAL_FAILURE(open_session(fresh, start_form::argument));
    // The strong search thinks by depth, by nodes and until stop.
    search(chose, {MIDDLE_GAME, ""}, "go depth 7");
    search(chose, {nullptr, "e2e4 c7c5 g1f3"}, "go nodes 30000");
    send_line(chose.e, "position startpos moves d2d4 d7d5 c2c4");
    send_line(chose.e, "go infinite");
    ASSERT_TRUE(read_until(chose.e, "info depth 4 ", 20000, chose.from)) << chose.e.output.substr(chose.from);
    send_line(chose.e, "stop");
    ASSERT_FALSE(read_search(chose).best.empty());
    send_line(chose.e, "setoption name Search value classic");

    // Both begin a new game within one second, and so draw the same keys.
    bool same_second = false;
    for (int tries = 0; tries < 5 && !same_second; tries++) {
        wait_for_next_second();
        const std::time_t began = std::time(nullptr);
        for (uci_session *s : {&chose, &fresh}) send_line(s->e, "ucinewgame");
        EXPECT_EQ(ready(chose), "");
        EXPECT_EQ(ready(fresh), "");
        same_second = std::time(nullptr) == began;
    }
    ASSERT_TRUE(same_second) << "no two new games within one second";

    const std::pair<game_setup, const char *> searches[] = {
        {{MIDDLE_GAME, ""}, "go depth 6"},
        {{nullptr, "e2e4 e7e5 g1f3 b8c6 f1b5"}, "go depth 6"},
        {{"8/2P5/8/8/8/8/5p2/K5k1 w - - 0 1", ""}, "go depth 8"},
        {{"2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", ""}, "go depth 5"},
        {{nullptr, "d2d4 g8f6 c2c4"}, "go depth 5 searchmoves e7e6 g7g6"},
    };
    for (const auto &[position, go_line] : searches) {
        SCOPED_TRACE(position_line(position) + " / " + go_line);
        std::string text[2];
        int i = 0;
        for (uci_session *s : {&chose, &fresh}) {
            send_line(s->e, position_line(position));
            text[i++] = timeless(go_text(*s, go_line));
        }
        EXPECT_NE(text[1].find(" nodes "), std::string::npos) << text[1];
        EXPECT_EQ(text[0], text[1]);
    }
    close_session(chose);
    close_session(fresh);
}

// ---- Options ----

// Each Hash value, the absurd ones held to 1..2048 MB, is followed by
// searches that work, before and after Clear Hash.
struct hash_case {
    const char *name;
    const char *value;
    const char *told;  // a fragment of the info string it gets (nullptr: none)
};

const hash_case hash_cases[] = {
    {"OneMegabyte", "1", nullptr},
    {"LargestTable", "2048", nullptr},
    {"OddSize", "100", nullptr},
    {"Zero", "0", "taken as 1"},
    {"Negative", "-64", "taken as 1"},
    {"Huge", "99999999999999999999", "taken as 2048"},
    {"NotANumber", "lots", "number of MB expected"},
    {"NoValue", "", "number of MB expected"},
};

class UciHash : public ::testing::TestWithParam<hash_case> {};

TEST_P(UciHash, SearchesGoOn) {
    const hash_case &c = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument));
    send_line(s.e, std::string("setoption name Hash value ") + c.value);
    const std::vector<std::string> told = info_strings(ready(s));
    if (c.told) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
        // It names the value as it was sent.
        EXPECT_NE(told[0].find(c.value), std::string::npos) << told[0];
    } else {
        EXPECT_TRUE(told.empty()) << told[0];
    }
    const game_setup middle{MIDDLE_GAME, ""};
    search_reply first = search(s, middle, "go depth 5");
    EXPECT_EQ(first.infos.size(), 5u);
    send_line(s.e, "setoption name Clear Hash");
    search(s, middle, "go depth 4");
    search(s, {nullptr, "e2e4 c7c5 g1f3"}, "go nodes 20000");
    // Back to a small table before the process ends (the largest holds 2 GB).
    send_line(s.e, "setoption name Hash value 1");
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UciHash, ::testing::ValuesIn(hash_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// OwnBook: the working folder's book answers with an info string and its
// move, at every ply it knows, from the start position and from its FEN;
// out of the book, or switched off, the engine searches.
TEST(Uci, OwnBook) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, "e2e4 e7e5 g1f3 b8c6\n"));
    struct step {
        const char *option;  // a setoption line sent first (nullptr: none)
        game_setup position;
        const char *go;
        const char *book_move;  // nullptr: a search
    };
    const step steps[] = {
        {nullptr, {nullptr, ""}, "go wtime 10000 btime 10000", "e2e4"},
        {nullptr, {nullptr, "e2e4"}, "go movetime 2000", "e7e5"},
        {nullptr, {START_FEN, "e2e4 e7e5"}, "go wtime 5000 btime 5000 winc 100 binc 100", "g1f3"},
        {nullptr, {nullptr, "d2d4"}, "go wtime 3000 btime 3000", nullptr},
        {"setoption name OwnBook value false", {nullptr, ""}, "go wtime 3000 btime 3000", nullptr},
        {"setoption name OwnBook value maybe", {nullptr, "e2e4"}, "go wtime 3000 btime 3000", nullptr},
        {"setoption name OwnBook value true", {nullptr, "e2e4 e7e5 g1f3"}, "go wtime 3000 btime 3000", "b8c6"},
    };
    for (const step &st : steps) {
        SCOPED_TRACE(position_line(st.position) + " / " + st.go);
        std::vector<std::string> told;
        if (st.option) {
            send_line(s.e, st.option);
            told = info_strings(ready(s));
        }
        if (std::string(st.option ? st.option : "").find("maybe") != std::string::npos) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("true or false"), std::string::npos) << told[0];
        } else {
            EXPECT_TRUE(told.empty()) << told[0];
        }
        const search_reply r = search(s, st.position, st.go);
        if (st.book_move) {
            EXPECT_EQ(r.best, st.book_move);
            ASSERT_EQ(r.strings.size(), 1u) << s.e.output.substr(s.opened);
            EXPECT_EQ(r.strings[0], std::string("book move ") + st.book_move);
            EXPECT_TRUE(r.infos.empty());
        } else {
            EXPECT_FALSE(r.infos.empty());
            EXPECT_TRUE(r.strings.empty()) << r.strings[0];
        }
    }
    close_session(s);
}

// ---- Bad input ----

std::string long_line(std::size_t length) {
    // Blanks between the words: the line runs when it is taken whole.
    const std::string head = "position startpos", tail = " moves e2e4";
    return head + std::string(length - head.size() - tail.size(), ' ') + tail;
}

struct bad_input_case {
    const char *name;
    std::vector<std::string> lines;
    const char *told;  // a fragment of the one info string it gets (nullptr: none)
    game_setup after;  // the position the next go searches
};

const bad_input_case bad_input_cases[] = {
    {"IllegalMoveKeepsTheMovesBefore",
     {"position startpos moves e2e4 e7e5 e1e3 g1f3"},
     "illegal move e1e3",
     {nullptr, "e2e4 e7e5"}},
    {"MalformedMove", {"position startpos moves e2e4 e7e5x d2d4"}, "e7e5x", {nullptr, "e2e4"}},
    {"PromotionLetterOnAPawnStep", {"position startpos moves e2e4q"}, "e2e4q", {nullptr, ""}},
    {"HalfAMove", {"position startpos moves d2d4 d7"}, "illegal move d7", {nullptr, "d2d4"}},
    {"MoveOffTheBoard", {"position startpos moves d2d4 d7d9"}, "d7d9", {nullptr, "d2d4"}},
    {"WrongPromotionPiece",
     {"position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8k"},
     "a7a8k",
     {"8/P7/8/8/8/8/8/k6K w - - 0 1", ""}},
    {"MalformedFenKeepsThePosition",
     {"position startpos moves d2d4", "position fen rnbqkbnr/pppppppp w"},
     "not a position",
     {nullptr, "d2d4"}},
    {"EmptyFen", {"position startpos moves c2c4", "position fen"}, "not a position", {nullptr, "c2c4"}},
    {"FenOfTenRanks",
     {"position startpos moves g1f3", "position fen K7/8/8/8/8/8/8/8/8/k7 w - - 0 1"},
     "not a position",
     {nullptr, "g1f3"}},
    {"NeitherStartposNorFen",
     {"position startpos moves e2e4", "position current"},
     "startpos or fen",
     {nullptr, "e2e4"}},
    {"NoMovesWord", {"position startpos e2e4"}, "'moves' expected", {nullptr, ""}},
    {"GoBeforeAnyPosition", {}, nullptr, {nullptr, ""}},
    {"UcinewgameAlone", {"position startpos moves e2e4", "ucinewgame"}, nullptr, {nullptr, ""}},
    {"UnknownCommand", {"frobnicate the engine"}, "unknown command 'frobnicate'", {nullptr, ""}},
    {"UnknownOption", {"setoption name Contempt value 20"}, "unknown option 'Contempt'", {nullptr, ""}},
    {"UnknownSearch",
     {"setoption name Search value fast"},
     "Search: classic or strong expected, not 'fast'",
     {nullptr, ""}},
    {"SearchWithoutValue", {"setoption name Search"}, "Search: classic or strong expected, not ''", {nullptr, ""}},
    {"SetoptionWithoutName", {"setoption Hash 16"}, "'name' expected", {nullptr, ""}},
    {"MoveOverheadHeldInRange",
     {"setoption name Move Overhead value -50", "setoption name Move Overhead value 99999999"},
     nullptr,
     {nullptr, ""}},
    {"UnknownGoWord", {"position startpos moves e2e4", "go depth 2 sideways"}, "'sideways' ignored", {nullptr, "e2e4"}},
    {"GoNumberMissingAtTheEnd", {"go movetime 200 depth"}, "a number expected after depth", {nullptr, ""}},
    {"GoNumberMissingBeforeAWord", {"go depth movetime 200"}, "a number expected after depth", {nullptr, ""}},
    {"GoWordForANumber", {"go depth x movetime 200"}, "a number expected after depth, not 'x'", {nullptr, ""}},
    {"BlankLines", {"", "   ", "\t"}, nullptr, {nullptr, ""}},
    {"OverlongLineIgnored", {long_line(70000)}, "line longer than 65535", {nullptr, ""}},
    {"LineJustOverTheLimit", {long_line(65536)}, "line longer than 65535", {nullptr, ""}},
    {"LongestLineRuns", {long_line(65535)}, nullptr, {nullptr, "e2e4"}},
};

class UciBadInput : public ::testing::TestWithParam<std::tuple<start_form, bad_input_case>> {};

// The line is answered with one info string (or none) and the session goes
// on: the next go searches the position the case leaves.
TEST_P(UciBadInput, AnsweredAndGoesOn) {
    const auto &[form, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, form));
    std::vector<std::string> told;
    for (const std::string &line : c.lines) {
        send_line(s.e, line);
        // A go among the lines: its bestmove first.
        if (line.rfind("go", 0) == 0) {
            const search_reply r = read_search(s);
            ASSERT_FALSE(r.best.empty()) << s.e.output.substr(s.opened);
            told.insert(told.end(), r.strings.begin(), r.strings.end());
        }
    }
    for (const std::string &t : info_strings(ready(s))) told.push_back(t);
    if (c.told) {
        ASSERT_EQ(told.size(), 1u) << s.e.output.substr(s.opened, 2000);
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    } else {
        EXPECT_TRUE(told.empty()) << told[0];
    }
    const search_reply r = go(s, "go depth 2");
    ASSERT_NO_FATAL_FAILURE(set_up(c.after));
    expect_sound(r);
    EXPECT_TRUE(r.strings.empty()) << r.strings[0];
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Lines, UciBadInput,
                         ::testing::Combine(::testing::ValuesIn(both_forms), ::testing::ValuesIn(bad_input_cases)),
                         [](const auto &test) {
                             return form_name(std::get<0>(test.param)) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
