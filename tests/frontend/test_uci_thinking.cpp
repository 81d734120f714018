// UCI lines while the engine thinks, with both searches: stop and isready,
// a command that must wait, movetime with masses of heavy pieces, the
// bestmove and the last info line, ponder and ponderhit.
#include "tests/support/uci_session.h"

namespace {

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
    // The three seconds pondered are more than the move's budget: it comes at once.
    EXPECT_LE(r.took_ms, TIME_MARGIN_MS);
    // The same search went on: it began once, and its depths only go up.
    EXPECT_EQ(count_of(s.e.output.substr(mark), "info depth 1 "), 1) << s.e.output.substr(mark);
    ASSERT_NO_FATAL_FAILURE(set_up(middle));
    s.from = mark;
    r = read_search(s);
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

// The bestmove names the reply its line expects, for the front-end to
// ponder on: always with the strong search, and with the classic search
// once the Ponder option is on (its bestmove is as it always was without).
struct ponder_move_case {
    const char *name;
    search_choice search;
    bool ponder_option;
    bool ponder_move;
};

const ponder_move_case ponder_move_cases[] = {
    {"Classic", search_choice::classic, false, false},
    {"ClassicWithPonder", search_choice::classic, true, true},
    {"Strong", search_choice::strong, false, true},
    {"StrongWithPonder", search_choice::strong, true, true},
};

class UciPonderMove : public ::testing::TestWithParam<ponder_move_case> {};

TEST_P(UciPonderMove, NamedWithTheBestmove) {
    const ponder_move_case &c = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, c.search));
    if (c.ponder_option) send_line(s.e, "setoption name Ponder value true");
    // expect_sound checks a ponder move against the last line.
    for (const char *go_line : {"go depth 5", "go nodes 20000"}) {
        const search_reply r = search(s, {MIDDLE_GAME, ""}, go_line);
        EXPECT_EQ(!r.ponder.empty(), c.ponder_move) << s.e.output.substr(s.opened);
    }
    // A lone king's move after which the line has no reply to name: mate.
    const search_reply mate = search(s, {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", ""}, "go depth 3");
    EXPECT_EQ(mate.best, "a1a8");
    EXPECT_EQ(mate.ponder, "");
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Searches, UciPonderMove, ::testing::ValuesIn(ponder_move_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// The searches' common behaviour while they think, once for each search.
class UciWhileThinking : public ::testing::TestWithParam<search_choice> {};

TEST_P(UciWhileThinking, StopAndIsready) { stop_and_isready_while_searching(GetParam()); }
TEST_P(UciWhileThinking, CommandThatWaitsEndsTheSearch) { command_that_waits_ends_the_search(GetParam()); }
TEST_P(UciWhileThinking, PonderAndPonderhit) { ponder_and_ponderhit(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Searches, UciWhileThinking, ::testing::Values(search_choice::classic, search_choice::strong),
                         [](const auto &test) {
                             return std::string(test.param == search_choice::strong ? "Strong" : "Classic");
                         });

}  // namespace
