// The UCI tests' side of a session over pipes, driven as a front-end drives
// it: starting the engine in UCI mode with either search, reading its info
// lines and bestmove, checking every move with this process's own generator
// on the same position, and the set-ups and cases the tests share.
#pragma once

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
#include "position/fen.h"
#include "position/game.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

// Each test file uses some of these helpers, and each has its own copies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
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

// The search a session thinks with, chosen the way the session starts: by
// the argument --search=NAME where "uci" is an argument, by "setoption name
// Search value NAME" where it is a line.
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
        args.push_back(search == search_choice::strong ? "--search=strong" : "--search=classic");
        args.push_back("uci");
    }
    s.e = start_engine(make_engine_dir(book), args);
    send_line(s.e, "uci");
    ASSERT_TRUE(read_until(s.e, "uciok\n", 20000)) << s.e.output;
    s.opened = s.e.output.find("id name ");
    ASSERT_NE(s.opened, std::string::npos) << s.e.output;
    s.from = s.e.output.find("uciok\n") + 6;
    if (form == start_form::first_line)
        send_line(s.e, search == search_choice::strong ? "setoption name Search value strong"
                                                       : "setoption name Search value classic");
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
        const bool known =
            line.rfind("id name ", 0) == 0 || line.rfind("id author ", 0) == 0 || line.rfind("option name ", 0) == 0 ||
            line == "uciok" || line == "readyok" || line.rfind("info depth ", 0) == 0 ||
            line.rfind("info string ", 0) == 0 || line.rfind("info currmove ", 0) == 0 ||
            (line.rfind("bestmove ", 0) == 0 &&
             (words_of(line).size() == 2 || (words_of(line).size() == 4 && words_of(line)[2] == "ponder")));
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
    int multipv = 0;    // 0: not given
    int seldepth = 0;   // 0: not given
    int hashfull = -1;  // -1: not given
    bool mate = false;
    bool lower_bound = false;  // "lowerbound" after the score
    bool upper_bound = false;  // "upperbound" after the score
    long long score = 0;
    long long nodes = 0;
    long long time = 0;
    std::vector<std::string> pv;
};

// Reads "info depth D [multipv K] [seldepth S] score cp|mate N [lowerbound|upperbound] nodes N time
// MS nps N [hashfull H] pv MOVE...", every field in this order; fails the
// test on any other form.
info_line read_info(const std::string &line) {
    info_line r;
    std::vector<std::string> w = words_of(line);
    // The optional fields are read and taken out; the rest has fixed places.
    const auto take = [&](std::size_t at, const char *word, int *value) {
        if (w.size() <= at + 1 || w[at] != word) return;
        char *end = nullptr;
        *value = static_cast<int>(std::strtol(w[at + 1].c_str(), &end, 10));
        EXPECT_TRUE(end != w[at + 1].c_str() && *end == 0) << word << " is no number in: " << line;
        w.erase(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at) + 2);
    };
    take(3, "multipv", &r.multipv);
    take(3, "seldepth", &r.seldepth);
    r.lower_bound = w.size() > 6 && w[6] == "lowerbound";
    r.upper_bound = w.size() > 6 && w[6] == "upperbound";
    if (r.lower_bound || r.upper_bound) w.erase(w.begin() + 6);
    take(12, "hashfull", &r.hashfull);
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
    std::string ponder;                // the move after its "ponder" (empty: none)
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
    const std::vector<std::string> bestmove = words_of(r.best);
    r.best = bestmove[0];
    if (bestmove.size() == 3 && bestmove[1] == "ponder") r.ponder = bestmove[2];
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
// Unlike find_move it plays past MAX_GAME_PLY: a pv may run beyond the game.
bool play(const std::string &text) {
    const int start = list_end;
    gen_moves(game);
    const std::vector<move_entry> moves(move_list + start, move_list + list_end);
    list_end = start;
    for (move_entry m : moves) {
        char t[MOVE_TEXT_SIZE];
        move_text(t, m);
        if (text == t && m.make(game, &m)) return true;
    }
    return false;
}

// Sets up the same position in this process, as the engine does (a game
// longer than the record begins it again).
void set_up(const game_setup &g) {
    if (g.fen) {
        ASSERT_NO_FATAL_FAILURE(new_fen(g.fen));
    } else {
        new_start();
    }
    const std::vector<std::string> moves = words_of(g.moves);
    std::vector<const char *> texts;
    for (const std::string &m : moves) texts.push_back(m.c_str());
    const game_setup_result r = setup_game(game, g.fen, texts.data(), static_cast<int>(texts.size()));
    ASSERT_EQ(r.stop, setup_stop::done) << (r.played < static_cast<int>(moves.size()) ? moves[r.played] : "") << " in "
                                        << position_line(g).substr(0, 200);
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
    // With several lines (MultiPV) each depth shows them all; the first ones
    // are the search's own.
    std::vector<info_line> firsts;
    for (const info_line &i : r.infos)
        if (i.multipv <= 1) firsts.push_back(i);
    // Depths never go down; a depth comes again only in the lines of a pass
    // that failed its window, which carry their bound.
    int last_depth = 0, last_exact = 0;
    for (const info_line &i : firsts) {
        EXPECT_GE(i.depth, last_depth) << "depths go up";
        if (!i.lower_bound && !i.upper_bound) {
            EXPECT_GT(i.depth, last_exact) << "one exact line a depth";
            last_exact = i.depth;
        }
        last_depth = i.depth;
    }
    for (const info_line &i : r.infos) {
        EXPECT_FALSE(i.pv.empty());
        int played = 0;
        for (const std::string &m : i.pv) {
            if (!play(m)) {
                ADD_FAILURE() << "pv move " << m << " is not legal in pv " << joined(i.pv);
                break;
            }
            played++;
        }
        while (played-- > 0) undo_move(game);
    }
    if (!firsts.empty() && !firsts.back().pv.empty()) {
        EXPECT_EQ(r.best, firsts.back().pv[0]) << "the bestmove is not the last pv's first move";
    }
    // The ponder move is the reply the last line expects; where the line
    // ends at its first move, a legal reply to it (the table's).
    if (!r.ponder.empty()) {
        ASSERT_FALSE(firsts.empty());
        if (firsts.back().pv.size() >= 2) {
            EXPECT_EQ(r.ponder, firsts.back().pv[1]) << "the ponder move is not the last pv's second move";
        } else {
            ASSERT_TRUE(play(r.best));
            const std::vector<std::string> replies = legal_moves();
            undo_move(game);
            EXPECT_NE(std::find(replies.begin(), replies.end(), r.ponder), replies.end()) << "illegal ponder move";
        }
    }
    for (const info_line &i : r.infos) {
        if (i.hashfull >= 0) {
            EXPECT_LE(i.hashfull, 1000);
        }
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

// A middle game with many moves to consider.
constexpr const char *MIDDLE_GAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7";

// The margin on top of every time a bestmove is due in: the machine may be
// slow or busy, and the test only looks for limits that are not kept at all.
constexpr long long TIME_MARGIN_MS = 4000;

}  // namespace
#pragma GCC diagnostic pop
