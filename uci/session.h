// One UCI session's state, and what its three files share: uci.cpp reads
// its lines and options, go.cpp go and its limits, info.cpp writes the info
// lines.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/control.h"
#include "search/report.h"
#include "uci/uci.h"

// The longest line taken: a position command holds a whole game's moves, far
// more than a console line.
constexpr int LONGEST_LINE = 65535;
// A line's buffer: the line, its line feed and the terminator.
constexpr int LINE_SIZE = LONGEST_LINE + 2;
// A token: a move, a number, a word of the protocol, a field of FEN text.
constexpr int TOKEN_SIZE = 1024;

// The options' ranges and defaults.
constexpr int HASH_MB_DEFAULT = 128, HASH_MB_MAX = 2048;
constexpr int OVERHEAD_DEFAULT = 10, OVERHEAD_MAX = 5000;
constexpr int ELO_DEFAULT = 1800;

// What a go line gives to plan a move's time from: the side's clock and
// increment, the moves to go, a fixed move time.
struct go_clock {
    std::int64_t time_left = GO_NOT_GIVEN;
    std::int64_t increment = 0;
    std::int64_t moves_to_go = 0;
    std::int64_t move_time = GO_NOT_GIVEN;
};

struct uci_state {
    // The options. The search the session started with is the Search
    // option's default. Ponder: whether the front-end may send go ponder;
    // the classic search's bestmove carries its ponder move only then, as it
    // always printed none before. UCI_AnalyseMode: the front-end analyses,
    // so that the book never answers. MultiPV, and the strength that
    // UCI_LimitStrength and UCI_Elo set.
    bool own_book = true;
    int move_overhead_ms = OVERHEAD_DEFAULT;
    const char *first_search = "strong";
    bool ponder_option = false;
    bool analyse_mode_option = false;
    int multipv_option = 1;
    bool limit_strength = false;
    int elo_option = ELO_DEFAULT;

    // Set while a go is being answered, and when stop (or quit, or the end of
    // input) asks for its bestmove.
    bool searching = false;
    bool stop_asked = false;
    // The moves of go mate (0: none sought), and whether an iteration proved one.
    int mate_sought = 0;
    bool mate_found = false;
    // The reply expected to the last reported best move: the second move of
    // its line, when the line has one.
    move_entry reported_best{};
    move_entry reply_move{};
    bool have_reply = false;
    // A go ponder under way: its clock and when go came, planned from at
    // ponderhit, and whether it was go infinite as well.
    bool pondering = false;
    go_clock ponder_clock;
    std::int64_t ponder_go_us = 0;
    bool ponder_infinite = false;
    // The time from go to the start of the search's limits (a ponderhit's):
    // the info lines count from go.
    std::int64_t limits_after_go_us = 0;
    // The control of the search under way, whose limits ponderhit sets.
    search_control *running = nullptr;

    char session_line[LINE_SIZE] = {};   // lines read between searches
    char thinking_line[LINE_SIZE] = {};  // lines read while searching
    // A line read while searching that may only run between searches: it
    // ends the search, and runs once bestmove has been sent.
    bool line_pending = false;
};

// The session under way, for the command table's handlers and the search's
// reports, which carry no state of their own; uci_running() says whether
// there is one.
uci_state &uci_now();
bool uci_running();

// The next blank-separated token of text into out (cut at TOKEN_SIZE - 1
// characters); returns where the text goes on, with out empty at its end.
const char *next_token(const char *text, char *out);
// A whole number, held within +-10^12 (absurd values stay harmless).
bool read_number(const char *token, std::int64_t *value);
// Tells the front-end about a line it sent that was not taken as it stands.
[[gnu::format(printf, 1, 2)]] void tell(const char *format, ...);
// Runs one UCI line at a level (1 while thinking); -1 when the command must
// wait for the search to end.
int uci_line(const char *line, int level);
// Whether read_input_line had to cut the line it read.
bool cut(const char *line);

// The commands of go.cpp: go, stop, ponderhit.
void uci_go(const char *line);
void uci_stop(const char *line);
void uci_ponderhit(const char *line);

// The info lines of an iteration, as uci_report_iteration, for this session;
// the current root move, after a few seconds of a search.
void report_iteration(uci_state &s, const iteration_report &r);
void uci_report_root_move(const move_entry &m, int number, int depth, std::int64_t elapsed_us);
