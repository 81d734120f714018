// UCI searches over pipes: set positions whose bestmove and every pv move
// are checked with this process's own generator on the same position, mates,
// positions without a move, promotions, the limits of go and searchmoves,
// with both searches; and the classic search printing the same after the
// strong one.
#include <vector>
#include "tests/support/uci_session.h"

namespace {

// ---- Searches of set positions ----

struct position_case {
    const char *name;
    game_setup position;
    const char *go;
    const char *best;           // the one right bestmove (nullptr: any legal one)
    int mate;                   // the last iteration's "score mate N" (0: no mate expected)
    bool classic_only = false;  // the bestmove is the classic search's choice alone
    // The strong search's go where it differs: its pruning proves some of the
    // rook's mates only a few plies deeper than the classic search does.
    const char *strong_go = nullptr;
};

const position_case position_cases[] = {
    {"MateInOne", {"k7/8/1K6/8/8/8/8/7R w - - 0 1", ""}, "go depth 3", "h1h8", 1},
    {"MateInTwo", {"2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", ""}, "go depth 5", "e2e8", 2},
    {"MatedInOne", {"k7/8/1K6/8/8/8/8/7R b - - 0 1", ""}, "go depth 4", "a8b8", -1},
    {"MatedInTwo", {"k7/8/2K5/8/8/8/8/7R b - - 0 1", ""}, "go depth 6", nullptr, -2, false, "go depth 10"},
    // The mate comes on the hundredth half-move without a capture or pawn move: it stands.
    {"MateOnTheHundredthHalfMove", {"k7/8/1K6/8/8/8/8/7R w - - 99 80", ""}, "go depth 3", "h1h8", 1},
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
    {"MateInThreeRookEnding", {"k7/8/8/2K5/8/8/8/1R6 w - - 0 1", ""}, "go depth 8", "c5b6", 3, false, "go depth 11"},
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
        if (!c.classic_only) {
            v.push_back(c);
            if (c.strong_go) v.back().go = c.strong_go;
        }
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

// The strong search scores the hundredth half-move without a capture or pawn
// move a draw (it is no mate here), at every depth; the same position counted
// from nought is won. One session and one table for all three searches: a
// score found near the rule is not reused where the count differs.
TEST(Uci, StrongSearchDrawsByTheFiftyMoveRule) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, search_choice::strong));
    const auto scores = [](const search_reply &r) {
        std::string text;
        for (const info_line &i : r.infos) text += (i.mate ? " mate " : " cp ") + std::to_string(i.score);
        return text;
    };
    for (const char *clock : {"0", "99", "0"}) {
        SCOPED_TRACE(clock);
        const std::string fen = std::string("8/8/8/4k3/8/8/8/KQ6 w - - ") + clock + " 80";
        const search_reply r = search(s, {fen.c_str(), ""}, "go depth 8");
        // One line of every depth that ended inside its window (a pass that
        // failed its aspiration window adds a line with its bound).
        std::vector<int> depths;
        for (const info_line &i : r.infos)
            if (!i.lower_bound && !i.upper_bound) depths.push_back(i.depth);
        ASSERT_EQ(depths, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << s.e.output.substr(s.opened);
        for (const info_line &i : r.infos) {
            if (clock[0] == '9') {
                EXPECT_TRUE(!i.mate && i.score == 0) << "depth " << i.depth << ":" << scores(r);
            } else {
                EXPECT_TRUE(i.mate ? i.score > 0 : i.score >= 500) << "depth " << i.depth << ":" << scores(r);
            }
        }
    }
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
    {"IncrementBeyondTheClock", "go wtime 100 btime 100 winc 1000 binc 1000", 0, 0, 100, 30},
};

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

// A clock with nothing left, or a limit of nothing, still lets the search
// complete its first iteration and play that iteration's move; a spent clock
// with an increment is planned from the increment, within the depth given.
struct first_iteration_case {
    const char *name;
    const char *go;
    int least_depth;  // the last iteration reaches at least this depth
    int most_depth;   // and at most this one (0: any)
};

const first_iteration_case first_iteration_cases[] = {
    {"SpentClockWithIncrement", "go depth 8 wtime 0 btime 0 winc 1000 binc 1000 movestogo 2", 2, 8},
    {"ClockOfOneWithIncrement", "go depth 8 wtime 1 btime 1 winc 1000 binc 1000", 2, 8},
    {"SpentClock", "go wtime 0 btime 0", 1, 0},
    {"NoMoveTime", "go movetime 0", 1, 0},
    {"OneNode", "go nodes 1", 1, 0},
};

class UciFirstIteration : public ::testing::TestWithParam<std::tuple<search_choice, first_iteration_case>> {};

TEST_P(UciFirstIteration, CompletedBeforeTheMove) {
    const auto &[kind, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, kind));
    const search_reply r = search(s, {nullptr, "e2e4 e7e5"}, c.go);
    ASSERT_FALSE(r.infos.empty()) << s.e.output.substr(s.opened);
    EXPECT_GE(r.infos.back().depth, c.least_depth) << s.e.output.substr(s.opened);
    if (c.most_depth) {
        EXPECT_LE(r.infos.back().depth, c.most_depth) << s.e.output.substr(s.opened);
    }
    const bool from_a_line = std::any_of(r.infos.begin(), r.infos.end(), [&r](const info_line &i) {
        return !i.upper_bound && !i.pv.empty() && i.pv[0] == r.best;
    });
    EXPECT_TRUE(from_a_line) << s.e.output.substr(s.opened);
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(FirstIteration, UciFirstIteration, with_search(search_choice::classic, first_iteration_cases),
                         case_name<::testing::TestParamInfo<UciFirstIteration::ParamType>>);
INSTANTIATE_TEST_SUITE_P(StrongFirstIteration, UciFirstIteration,
                         with_search(search_choice::strong, first_iteration_cases),
                         case_name<::testing::TestParamInfo<UciFirstIteration::ParamType>>);

// ---- go mate ----

struct mate_case {
    const char *name;
    game_setup position;
    const char *go;
    int moves;                   // the moves go mate asks for, as taken
    int found;                   // the mate reported, in moves (0: none within them)
    const char *told = nullptr;  // an info string about the go line
    const char *best = nullptr;  // the one mating move (nullptr: any that mates)
};

const mate_case mate_cases[] = {
    {"MateInOne", {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", ""}, "go mate 1", 1, 1},
    {"MateInTwo", {"k7/8/2K5/8/8/8/8/7R w - - 0 1", ""}, "go mate 2", 2, 2},
    {"NotWithinOne", {"k7/8/2K5/8/8/8/8/7R w - - 0 1", ""}, "go mate 1", 1, 0},
    {"TheMatedSide", {"k7/8/2K5/8/8/8/8/7R b - - 0 1", ""}, "go mate 3", 3, 0},
    {"NoneAtTheStart", {nullptr, ""}, "go mate 2", 2, 0},
    {"ZeroIsOne", {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", ""}, "go mate 0", 1, 1, "go: mate 0 taken as 1"},
    // Only the rook's check mates in two (1...Rg1+ 2.Kxg1 Rf1#); a search that
    // reduces or prunes the quiet replies finds no mate.
    {"MateInTwoBehindAQuietMove",
     {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", ""},
     "go mate 2",
     2,
     2,
     nullptr,
     "g2g1"},
    {"QueenMatesInThree", {"8/8/8/8/8/2k5/8/1K5Q w - - 0 1", "h1d5 c3b4"}, "go mate 3", 3, 3},
};

class UciMate : public ::testing::TestWithParam<std::tuple<search_choice, mate_case>> {};

// go mate N searches at most 2N - 1 plies and stops at a mate within N
// moves; without one it says so, and every go still gets a legal bestmove.
TEST_P(UciMate, WithinTheMovesAsked) {
    const auto &[kind, c] = GetParam();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::first_line, nullptr, kind));
    const search_reply r = search(s, c.position, c.go);
    ASSERT_FALSE(r.infos.empty()) << s.e.output.substr(s.opened);
    for (const info_line &i : r.infos) EXPECT_LE(i.depth, 2 * c.moves - 1) << s.e.output.substr(s.opened);
    const std::string none = "no mate in " + std::to_string(c.moves) + " found";
    const bool told_none = std::find(r.strings.begin(), r.strings.end(), none) != r.strings.end();
    if (c.found) {
        EXPECT_TRUE(r.infos.back().mate);
        EXPECT_EQ(r.infos.back().score, c.found);
        EXPECT_FALSE(told_none) << s.e.output.substr(s.opened);
        // The move played is the one that mates.
        EXPECT_EQ(r.best, r.infos.back().pv.at(0)) << s.e.output.substr(s.opened);
        if (c.best) {
            EXPECT_EQ(r.best, c.best);
        }
    } else {
        EXPECT_TRUE(told_none) << s.e.output.substr(s.opened);
    }
    if (c.told) {
        EXPECT_NE(std::find(r.strings.begin(), r.strings.end(), c.told), r.strings.end()) << s.e.output;
    }
    close_session(s);
}

INSTANTIATE_TEST_SUITE_P(Mates, UciMate, with_search(search_choice::classic, mate_cases),
                         case_name<::testing::TestParamInfo<UciMate::ParamType>>);
INSTANTIATE_TEST_SUITE_P(StrongMates, UciMate, with_search(search_choice::strong, mate_cases),
                         case_name<::testing::TestParamInfo<UciMate::ParamType>>);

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

// UCI mode thinks with the strong search unless told otherwise: a session
// that chose no search prints what one that chose the strong search prints,
// and the Search option still brings the classic search back.
TEST(Uci, StrongSearchUnlessAnotherIsChosen) {
    uci_session plain, strong, classic;
    plain.e = start_engine(make_engine_dir(nullptr), {"uci"});
    send_line(plain.e, "uci");
    ASSERT_TRUE(read_until(plain.e, "uciok\n", 20000)) << plain.e.output;
    plain.from = plain.e.output.rfind("uciok\n") + 6;
    ASSERT_NO_FATAL_FAILURE(open_session(strong, start_form::argument, nullptr, search_choice::strong));
    ASSERT_NO_FATAL_FAILURE(open_session(classic, start_form::first_line, nullptr, search_choice::classic));

    bool same_second = false;
    for (int tries = 0; tries < 5 && !same_second; tries++) {
        wait_for_next_second();
        const std::time_t began = std::time(nullptr);
        for (uci_session *s : {&plain, &strong, &classic}) send_line(s->e, "ucinewgame");
        for (uci_session *s : {&plain, &strong, &classic}) EXPECT_EQ(ready(*s), "");
        same_second = std::time(nullptr) == began;
    }
    ASSERT_TRUE(same_second) << "no three new games within one second";

    std::string text[3];
    int i = 0;
    for (uci_session *s : {&plain, &strong, &classic}) {
        send_line(s->e, position_line({MIDDLE_GAME, ""}));
        text[i++] = timeless(go_text(*s, "go depth 6"));
    }
    EXPECT_EQ(text[0], text[1]);
    EXPECT_NE(text[0], text[2]);
    for (uci_session *s : {&plain, &strong, &classic}) close_session(*s);
}

// MultiPV: every depth shows lines 1 .. N in order, each its own first move,
// scores from best down, and bestmove is line 1's; no more lines than legal
// moves; out of range held to 1 .. 256 and told. With the classic search the
// option changes nothing.
// A position whose score falls and rises as the search deepens: its
// aspiration passes fail both ways, and each failed pass is shown with its
// bound before the pass that holds.
TEST(Uci, FailedPassesCarryTheirBound) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_choice::strong));
    const search_reply r =
        search(s, {"r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - 0 1", ""}, "go depth 12");
    ASSERT_FALSE(r.infos.empty()) << s.e.output;
    int upper = 0, lower = 0;
    for (const info_line &i : r.infos) {
        upper += i.upper_bound;
        lower += i.lower_bound;
    }
    EXPECT_GT(upper, 0) << s.e.output.substr(s.opened);
    EXPECT_GT(lower, 0) << s.e.output.substr(s.opened);
    // The search to a depth ends on a pass that held.
    EXPECT_FALSE(r.infos.back().upper_bound || r.infos.back().lower_bound) << s.e.output.substr(s.opened);
    close_session(s);
}

TEST(Uci, MultiPvLines) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_choice::strong));
    const struct {
        const char *multipv;
        game_setup position;
        std::size_t lines;
    } cases[] = {
        {"3", {MIDDLE_GAME, ""}, 3}, {"9", {"8/8/8/8/8/5k2/8/K6q w - - 0 1", ""}, 2},  // the king has two moves
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.multipv);
        send_line(s.e, std::string("setoption name MultiPV value ") + c.multipv);
        search_reply r = search(s, c.position, "go depth 5");
        ASSERT_FALSE(r.best.empty());
        // A pass that failed its aspiration window tells its own line's bound
        // (its move may be another line's by the end): the lines are those
        // the iterations proved.
        std::erase_if(r.infos, [](const info_line &i) { return i.lower_bound || i.upper_bound; });
        ASSERT_EQ(r.infos.size() % c.lines, 0u);
        for (std::size_t i = 0; i < r.infos.size(); i += c.lines) {
            std::vector<std::string> firsts;
            for (std::size_t k = 0; k < c.lines; k++) {
                const info_line &line = r.infos[i + k];
                EXPECT_EQ(line.multipv, static_cast<int>(k + 1));
                EXPECT_EQ(line.depth, r.infos[i].depth);
                ASSERT_FALSE(line.pv.empty());
                firsts.push_back(line.pv[0]);
                if (k > 0 && !line.mate && !r.infos[i + k - 1].mate) {
                    EXPECT_LE(line.score, r.infos[i + k - 1].score);
                }
            }
            std::sort(firsts.begin(), firsts.end());
            EXPECT_EQ(std::unique(firsts.begin(), firsts.end()), firsts.end());
        }
        EXPECT_EQ(r.best, r.infos[r.infos.size() - c.lines].pv[0]);
    }
    send_line(s.e, "setoption name MultiPV value 300");
    EXPECT_NE(ready(s).find("info string MultiPV: 300 taken as 256"), std::string::npos);
    send_line(s.e, "setoption name MultiPV value 1");
    const search_reply one = search(s, {MIDDLE_GAME, ""}, "go depth 4");
    for (const info_line &line : one.infos) EXPECT_EQ(line.multipv, 0) << "a single line is not numbered";
    close_session(s);
}

// UCI_LimitStrength with UCI_Elo: the strength held back searches few nodes
// and still moves legally; values out of range are held to the range and told.
TEST(Uci, LimitStrength) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_choice::strong));
    send_line(s.e, "setoption name UCI_Elo value 99");
    EXPECT_NE(ready(s).find("info string UCI_Elo: 99 taken as 1350"), std::string::npos);
    send_line(s.e, "setoption name UCI_LimitStrength value maybe");
    EXPECT_NE(ready(s).find("info string UCI_LimitStrength: true or false expected"), std::string::npos);
    send_line(s.e, "setoption name UCI_LimitStrength value true");
    send_line(s.e, "setoption name UCI_Elo value 1400");
    // The move held back need not be the last line's: it is one of the best few.
    send_line(s.e, position_line({MIDDLE_GAME, ""}));
    const search_reply held = go(s, "go wtime 60000 btime 60000");
    set_up({MIDDLE_GAME, ""});
    const std::vector<std::string> legal = legal_moves();
    EXPECT_NE(std::find(legal.begin(), legal.end(), held.best), legal.end()) << held.best;
    ASSERT_FALSE(held.infos.empty());
    EXPECT_LT(held.infos.back().nodes, 100000);
    send_line(s.e, "setoption name UCI_LimitStrength value false");
    const search_reply full = search(s, {MIDDLE_GAME, ""}, "go wtime 60000 btime 60000");
    ASSERT_FALSE(full.infos.empty());
    EXPECT_GT(full.infos.back().nodes, 4 * held.infos.back().nodes);
    close_session(s);
}

// currmove: once a search has gone on for a few seconds, each root move is
// announced with its number in the pass; a short search announces none.
TEST(Uci, CurrentMoveAfterTheFirstSeconds) {
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_choice::strong));
    send_line(s.e, "setoption name OwnBook value false");
    std::size_t mark = s.from;
    search(s, {nullptr, ""}, "go depth 3");
    EXPECT_EQ(s.e.output.find("currmove", mark), std::string::npos);
    mark = s.from;
    const search_reply r = search(s, {MIDDLE_GAME, ""}, "go movetime 4500");
    ASSERT_FALSE(r.best.empty());
    set_up({MIDDLE_GAME, ""});
    const std::vector<std::string> legal = legal_moves();
    int announced = 0;
    for (const std::string &line : lines_of(s.e.output.substr(mark, s.from - mark))) {
        if (line.rfind("info currmove ", 0) != 0) continue;
        const std::vector<std::string> w = words_of(line);
        ASSERT_EQ(w.size(), 5u) << line;
        EXPECT_EQ(w[3], "currmovenumber");
        EXPECT_NE(std::find(legal.begin(), legal.end(), w[2]), legal.end()) << line;
        EXPECT_GE(std::stoi(w[4]), 1);
        announced++;
    }
    EXPECT_GT(announced, 0);
    close_session(s);
}

}  // namespace
