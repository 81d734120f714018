// UCI mode over pipes, driven as a front-end drives it: the opening
// handshake and the end of input in every state, the options, and bad
// input. The searches and the limits of go are in test_uci_search.cpp, the
// lines while the engine thinks in test_uci_thinking.cpp. The parts that
// search run with both searches: the classic one, and the strong one chosen
// by --search=strong or by the Search option.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/uci_session.h"

namespace {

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
    // The Search option's default is the search the session started with:
    // strong unless --search chose another.
    const std::string search_option = std::string("option name Search type combo default ") +
                                      (GetParam() == start_form::argument ? "classic" : "strong") +
                                      " var classic var strong\n";
    // Threads run from one to the machine's processors.
    const unsigned processors = std::max(1u, std::min(256u, std::thread::hardware_concurrency()));
    const std::string threads_option =
        "option name Threads type spin default 1 min 1 max " + std::to_string(processors) + "\n";
    for (const char *line :
         {"id name Vexol v0.8.2 TZ\n", "id author ", "option name Hash type spin default 128 min 1 max 2048\n",
          "option name OwnBook type check default true\n",
          "option name Move Overhead type spin default 10 min 0 max 5000\n", "option name Clear Hash type button\n",
          search_option.c_str(), "option name Ponder type check default false\n", threads_option.c_str(),
          "option name UCI_AnalyseMode type check default false\n"})
        EXPECT_NE(hello.find(line), std::string::npos) << line << " missing from\n" << hello;

    EXPECT_EQ(ready(s), "");
    send_line(s.e, "setoption name Hash value 16");
    send_line(s.e, "setoption name Move Overhead value 30");
    send_line(s.e, "setoption name OwnBook value false");
    send_line(s.e, "setoption name Clear Hash");
    send_line(s.e, "setoption name Search value strong");
    send_line(s.e, "setoption name Search value classic");
    send_line(s.e, "setoption name Ponder value true");
    send_line(s.e, "setoption name Ponder value false");
    send_line(s.e, "setoption name Threads value 1");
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
    std::string best = line_after(e, "bestmove ", from);
    best = best.substr(0, best.find(' '));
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

// A table larger than the memory the process may map: the engine takes the
// largest that it can have, says so in the protocol's words, and searches.
struct scarce_case {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    const char *told;      // the line that says what was taken
    const char *searched;  // the start of the answer to the search after it
};

void PrintTo(const scarce_case &c, std::ostream *os) { *os << c.name; }

const scarce_case scarce_cases[] = {
    {"UciStrong",
     {"uci"},
     {"setoption name Hash value 2048", "position startpos moves e2e4", "go depth 5"},
     "info string Hash: 2048 MB taken as 1024, as no more memory could be had\n",
     "bestmove "},
    {"UciClassic",
     {"--search=classic", "uci"},
     {"setoption name Hash value 2048", "position startpos moves e2e4", "go depth 5"},
     "info string Hash: 2048 MB taken as 1024, as no more memory could be had\n",
     "bestmove "},
    {"XboardMemory",
     {"--search=strong", "xboard"},
     {"protover 2", "new", "memory 2048", "sd 4", "go"},
     "Error (not enough memory, taken as 1024): memory 2048\n",
     "move "},
    {"XboardHashOption",
     {"--search=strong", "xboard"},
     {"protover 2", "new", "option Hash=2048", "sd 4", "go"},
     "Error (not enough memory, taken as 1024): option Hash=2048\n",
     "move "},
};

class UciTableDeathTest : public ::testing::TestWithParam<scarce_case> {};

TEST_P(UciTableDeathTest, TakesWhatMemoryAllows) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address-space limit does not mix with the sanitizers";
#else
    const scarce_case &c = GetParam();
    const std::string dir = make_engine_dir(nullptr);
    EXPECT_EXIT(
        {
            // 1.25 GiB: room for a table of 1 GiB (2048 MB of the Hash option's
            // entries halved), not for one of 1.5 or 2.
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max = rlim_t{5} << 28;
            setrlimit(RLIMIT_AS, &lim);
            engine_process e = start_engine(dir, c.args);
            for (const std::string &line : c.lines) send_line(e, line);
            const bool told = read_until(e, c.told, 20000);
            const std::size_t after = e.output.find(c.told);
            const bool searched = told && read_until(e, std::string("\n") + c.searched, 20000, after);
            send_line(e, "quit");
            const bool ended = wait_exit(e, 20000) == 0;
            if (!told || !searched || !ended) std::fprintf(stderr, "%s", e.output.c_str());
            std::exit(told && searched && ended ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

INSTANTIATE_TEST_SUITE_P(Protocols, UciTableDeathTest, ::testing::ValuesIn(scarce_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// OwnBook: the working folder's book answers a game's clock with an info
// string and its move, at every ply it knows, from the start position and
// from its FEN; out of the book, switched off, under UCI_AnalyseMode, or
// for a go that asks for a search (a fixed time, depth, nodes, mate), the
// engine searches.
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
        {nullptr, {nullptr, "e2e4"}, "go movetime 300", nullptr},
        {nullptr, {nullptr, "e2e4"}, "go wtime 3000 btime 3000 movetime 300", nullptr},
        {nullptr, {nullptr, "e2e4"}, "go depth 2", nullptr},
        {nullptr, {nullptr, "e2e4"}, "go nodes 2000", nullptr},
        {nullptr, {nullptr, "e2e4"}, "go mate 1", nullptr},
        {nullptr, {nullptr, "e2e4"}, "go wtime 3000 btime 3000", "e7e5"},
        {nullptr, {START_FEN, "e2e4 e7e5"}, "go wtime 5000 btime 5000 winc 100 binc 100", "g1f3"},
        {nullptr, {nullptr, "d2d4"}, "go wtime 3000 btime 3000", nullptr},
        {"setoption name UCI_AnalyseMode value true", {nullptr, ""}, "go wtime 3000 btime 3000", nullptr},
        {"setoption name UCI_AnalyseMode value false", {nullptr, ""}, "go wtime 3000 btime 3000", "e2e4"},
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
            for (const std::string &t : r.strings) EXPECT_EQ(t.find("book"), std::string::npos) << t;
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

// The characters a token of the protocol keeps.
constexpr std::size_t TOKEN_CHARS = 1023;

std::string repeated(const std::string &text, int times) {
    std::string s;
    for (int i = 0; i < times; i++) s += text;
    return s;
}

// The first n moves of a cycle of four (the knights out and back by default).
std::string shuffle(int n, const std::vector<std::string> &cycle = {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    std::string s;
    for (int i = 0; i < n; i++) s += (i ? " " : "") + cycle[static_cast<std::size_t>(i) % cycle.size()];
    return s;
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
     "position refused (placement, side, castling and en passant needed)",
     {nullptr, "d2d4"}},
    {"EmptyFen", {"position startpos moves c2c4", "position fen"}, "en passant needed", {nullptr, "c2c4"}},
    {"FenOfTenRanks",
     {"position startpos moves g1f3", "position fen K7/8/8/8/8/8/8/8/8/k7 w - - 0 1"},
     "not eight ranks of eight squares",
     {nullptr, "g1f3"}},
    // Six fields of the longest token each: the whole text is kept.
    {"SixLongestFields",
     {"position startpos moves e2e4",
      "position fen" + repeated(" " + std::string(TOKEN_CHARS, 'x'), 6) + " moves e7e5"},
     "the side to move is w or b",
     {nullptr, "e2e4"}},
    {"SideNeitherWhiteNorBlack",
     {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "position fen 4k3/8/8/8/8/8/8/4K2R x K - 0 1"},
     "the side to move is w or b",
     {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", ""}},
    // A game longer than the record is played to its end: the next go
    // searches its own position, with the side to move that it has.
    {"LongestGameThatFits",
     {"position startpos moves " + shuffle(MAX_GAME_PLY - 1)},
     nullptr,
     {nullptr, shuffle(MAX_GAME_PLY - 1)}},
    {"GameReachingTheRecordsEnd",
     {"position startpos moves " + shuffle(MAX_GAME_PLY)},
     nullptr,
     {nullptr, shuffle(MAX_GAME_PLY)}},
    {"GameBeyondTheRecord",
     {"position startpos moves " + shuffle(MAX_GAME_PLY + 301)},
     nullptr,
     {nullptr, shuffle(MAX_GAME_PLY + 301)}},
    {"GameOfFiveThousandPlies", {"position startpos moves " + shuffle(5000)}, nullptr, {nullptr, shuffle(5000)}},
    {"GameOfThirteenThousandPlies", {"position startpos moves " + shuffle(13000)}, nullptr, {nullptr, shuffle(13000)}},
    // The set-up position's move number is held within the first half of the record.
    {"LongGameAfterFen",
     {"position fen 4k3/8/8/8/8/8/8/4K1N1 b - - 0 1500 moves " + shuffle(2500, {"e8d8", "g1f3", "d8e8", "f3g1"})},
     nullptr,
     {"4k3/8/8/8/8/8/8/4K1N1 b - - 0 1500", shuffle(2500, {"e8d8", "g1f3", "d8e8", "f3g1"})}},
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
    {"ThreadsBelowOne", {"setoption name Threads value 0"}, "Threads: 0 taken as 1", {nullptr, ""}},
    {"ThreadsBeyondTheProcessors", {"setoption name Threads value 100000"}, "Threads: 100000 taken as ", {nullptr, ""}},
    {"ThreadsNoNumber",
     {"setoption name Threads value many"},
     "Threads: a number of threads expected, not 'many'",
     {nullptr, ""}},
    {"PonderNeitherTrueNorFalse",
     {"setoption name Ponder value sometimes"},
     "Ponder: true or false expected, not 'sometimes'",
     {nullptr, ""}},
    {"MoveOverheadBelowZero",
     {"setoption name Move Overhead value -50"},
     "Move Overhead: -50 taken as 0",
     {nullptr, ""}},
    {"MoveOverheadBeyondItsRange",
     {"setoption name Move Overhead value 99999999"},
     "Move Overhead: 99999999 taken as 5000",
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

// ---- A game longer than the record ----

struct long_game_case {
    const char *name;
    int plies;  // knights going round before the engine plays
};

const long_game_case long_game_cases[] = {{"FiveThousandPlies", 5000}, {"ThirteenThousandPlies", 13000}};

class UciLongGame : public ::testing::TestWithParam<std::tuple<search_choice, long_game_case>> {};

// The front-end sends the whole game on every move, as front-ends do: each
// bestmove is legal in the game's own position, and the position is taken
// without a word.
TEST_P(UciLongGame, WholeGameSentOnEveryMove) {
    const auto &[search, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search));
    game_setup played = {nullptr, shuffle(c.plies)};
    for (int i = 0; i < 6; i++) {
        send_line(s.e, position_line(played));
        const search_reply r = go(s, "go depth 3");
        ASSERT_NO_FATAL_FAILURE(set_up(played));
        ASSERT_NO_FATAL_FAILURE(expect_sound(r));
        EXPECT_TRUE(r.strings.empty()) << r.strings[0];
        played.moves += " " + r.best;
    }
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Games, UciLongGame,
                         ::testing::Combine(::testing::Values(search_choice::classic, search_choice::strong),
                                            ::testing::ValuesIn(long_game_cases)),
                         [](const auto &test) {
                             return std::string(std::get<0>(test.param) == search_choice::strong ? "Strong"
                                                                                                 : "Classic") +
                                    std::get<1>(test.param).name;
                         });

}  // namespace
