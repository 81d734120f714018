// Chess960 through the real binary: castling text read and written under
// UCI (the king taking its rook while UCI_Chess960 is on, the king's two
// steps while it is off), under xboard with the strong search (variant
// fischerandom, O-O and O-O-O) and not with the classic one, and the
// console's CHESS960 command.
#include <string>
#include <vector>

#include "tests/support/uci_session.h"

namespace {

// Black's king is mated by the rook that castling puts on d1 (d8 boxed in by
// its own pieces); no other move of White's mates.
constexpr const char *MATE_BY_CASTLING = "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";

struct uci_case {
    const char *what;
    bool chess960;         // UCI_Chess960
    std::string position;  // the position line
    const char *go;
    const char *best;     // the bestmove expected ("" for any other than refused)
    const char *refused;  // the start of the info string that refuses the position ("" for none)
};

const uci_case uci_cases[] = {
    {"MateByCastlingNamedKingTakesRook", true, std::string("position fen ") + MATE_BY_CASTLING, "go depth 2", "b1a1",
     ""},
    {"XFenRightsName", true, "position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1", "go depth 2", "b1a1", ""},
    {"OffDropsTheChess960Right", false, std::string("position fen ") + MATE_BY_CASTLING, "go depth 2", "", ""},
    {"StandardCastlingOnAsKingTakesRook", true, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
     "go depth 1 searchmoves e1h1", "e1h1", ""},
    {"StandardCastlingOffAsTheKingsSteps", false, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
     "go depth 1 searchmoves e1g1", "e1g1", ""},
    {"MovesReadAsKingTakesRook", true, "position fen 4k3/8/8/8/8/8/8/5KR1 w G - 0 1 moves f1g1 e8d8", "go depth 1", "",
     ""},
    {"KingTakesRookIllegalWhenOff", false, "position fen 4k3/8/8/8/8/8/8/5KR1 w G - 0 1 moves f1g1", "go depth 1", "",
     "position: illegal move f1g1"},
    {"TheKingsStepsIllegalWhenOn", true, "position startpos moves g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1g1", "go depth 1", "",
     "position: illegal move e1g1"},
    {"StartposMovesKingTakesRook", true, "position startpos moves g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1h1", "go depth 1", "",
     ""},
};

class Chess960Uci : public ::testing::TestWithParam<uci_case> {};

TEST_P(Chess960Uci, CastlingTextBothWays) {
    const uci_case &c = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_choice::strong));
    EXPECT_NE(s.e.output.find("option name UCI_Chess960 type check default false\n"), std::string::npos);
    send_line(s.e, "setoption name OwnBook value false");
    send_line(s.e, std::string("setoption name UCI_Chess960 value ") + (c.chess960 ? "true" : "false"));
    send_line(s.e, "ucinewgame");
    send_line(s.e, c.position);
    const search_reply r = go(s, c.go);
    ASSERT_FALSE(r.best.empty()) << s.e.output;
    if (c.best[0]) {
        EXPECT_EQ(r.best, c.best) << s.e.output;
    }
    if (!c.chess960 && c.position.find(MATE_BY_CASTLING) != std::string::npos) {
        EXPECT_NE(r.best, "b1a1");
        EXPECT_NE(r.best, "b1c1");
    }
    const bool refused = c.refused[0] != 0;
    bool told = false;
    for (const std::string &text : r.strings) told = told || text.rfind(c.refused, 0) == 0;
    EXPECT_EQ(told && refused, refused) << s.e.output;
    if (!refused) {
        EXPECT_TRUE(r.strings.empty()) << s.e.output;
    }
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chess960Uci, ::testing::ValuesIn(uci_cases),
                         [](const ::testing::TestParamInfo<uci_case> &test) { return std::string(test.param.what); });

// The engine's move after the lines, under xboard with the given arguments.
std::string xboard_move(const std::vector<std::string> &args, const std::vector<std::string> &lines) {
    engine_process e = start_engine(make_engine_dir(nullptr), args);
    for (const std::string &line : lines) send_line(e, line);
    send_line(e, "ping 1");
    const bool answered = read_until(e, "move ", 20000) && read_until(e, "\n", 2000, e.output.find("move "));
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 5000), 0);
    if (!answered) return "none: " + e.output;
    const std::size_t at = e.output.find("move ");
    return e.output.substr(at + 5, e.output.find('\n', at) - at - 5);
}

// fischerandom with the strong search: both FEN forms, O-O read, O-O-O written.
TEST(Chess960Xboard, StrongSearchPlaysFischerRandom) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, "feature done=1\n", 20000)) << e.output;
    EXPECT_NE(e.output.find(" variants=\"normal,fischerandom\" "), std::string::npos) << e.output;
    // Start 3 (BQNNRKRB): O-O exchanges king and rook; Black answers.
    send_line(e, "new");
    send_line(e, "variant fischerandom");
    send_line(e, "setboard bqnnrkrb/pppppppp/8/8/8/8/PPPPPPPP/BQNNRKRB w GEge - 0 1");
    send_line(e, "sd 2");
    send_line(e, "usermove O-O");
    ASSERT_TRUE(read_until(e, "move ", 20000)) << e.output;
    EXPECT_EQ(e.output.find("Illegal move"), std::string::npos) << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 5000), 0);

    for (const char *fen : {MATE_BY_CASTLING, "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1"})
        EXPECT_EQ(xboard_move({"--search=strong", "xboard"},
                              {"new", "variant fischerandom", std::string("setboard ") + fen, "sd 2", "go"}),
                  "O-O-O")
            << fen;
    // The king taking its rook is read too; after variant normal the rights are the standard game's.
    EXPECT_EQ(
        xboard_move({"--search=strong", "xboard"},
                    {"new", "variant fischerandom", "setboard 4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "sd 1", "usermove f1g1"})
            .substr(0, 2),
        "e8");
    EXPECT_NE(xboard_move({"--search=strong", "xboard"},
                          {"new", "variant normal", std::string("setboard ") + MATE_BY_CASTLING, "sd 2", "go"}),
              "O-O-O");
}

// The classic search knows no variant: its answer is the unknown command's.
TEST(Chess960Xboard, ClassicSearchKnowsNoVariant) {
    const std::string out = run_engine("xboard\nvariant fischerandom\nquit\n");
    EXPECT_NE(out.find("Error (unknown command): VARIANT\n"), std::string::npos) << out;
}

// CHESS960 N [M] at the console with the strong search; unknown with the classic one.
TEST(Chess960Console, StartsAGameByNumber) {
    const struct {
        const char *input;
        std::vector<const char *> shown;  // lines the console prints
    } cases[] = {
        {"chess960 3\noff\nO-O\n", {"b q n n r k r b 8\n", "B Q N N R R K B 1\n"}},
        {"chess960 3 959\noff\nO-O\n", {"r k r n n q b b 8\n", "B Q N N R R K B 1\n"}},
        {"chess960 518\noff\n", {"r n b q k b n r 8\n", "R N B Q K B N R 1\n"}},
        {"chess960 960\n", {"Error (a start number from 0 to 959, or two of them, expected): 960\n"}},
        {"chess960 1 2 3\n", {"Error (a start number from 0 to 959, or two of them, expected): 1 2 3\n"}},
        {"help\n", {"CHESS960 N [M] - start a Chess960 game"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = run_engine(std::string(c.input) + "quit\n", {"--search=strong"});
        for (const char *line : c.shown) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        EXPECT_EQ(out.find("Illegal move"), std::string::npos) << out;
    }
    const std::string classic = run_engine("chess960 3\nhelp\nquit\n");
    EXPECT_NE(classic.find("Error (unknown command): CHESS960\n"), std::string::npos) << classic;
    EXPECT_EQ(classic.find("CHESS960 N"), std::string::npos) << classic;
}

}  // namespace
