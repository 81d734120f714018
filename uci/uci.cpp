#include "uci/uci.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "position/board.h"
#include "position/chess960.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/numbers.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/input.h"
#include "session/newgame.h"
#include "session/state.h"
#include "session/version.h"

namespace {

// The longest line taken: a position command holds a whole game's moves, far
// more than a console line.
constexpr int LONGEST_LINE = 65535;
// A line's buffer: the line, its line feed and the terminator.
constexpr int LINE_SIZE = LONGEST_LINE + 2;
// A token: a move, a number, a word of the protocol, a field of FEN text.
constexpr int TOKEN_SIZE = 1024;

// The options.
constexpr int HASH_MB_DEFAULT = 128, HASH_MB_MAX = 2048;
constexpr int OVERHEAD_DEFAULT = 10, OVERHEAD_MAX = 5000;
bool own_book = true;
int move_overhead_ms = OVERHEAD_DEFAULT;
// The search the session started with: the Search option's default.
const char *first_search = "strong";

// Set while a go is being answered, and when stop (or quit, or the end of
// input) asks for its bestmove.
bool searching = false;
bool stop_asked = false;

// The moves of go mate (0: none sought), and whether an iteration proved one.
int mate_sought = 0;
bool mate_found = false;

// The reply expected to the last reported best move: the second move of its
// line, when the line has one.
move_entry reported_best;
move_entry reply_move;
bool have_reply = false;

// A number go was not given (read_number never gives it).
constexpr std::int64_t NOT_GIVEN = GO_NOT_GIVEN;

// What a go line gives to plan a move's time from: the side's clock and
// increment, the moves to go, a fixed move time.
struct go_clock {
    std::int64_t time_left = NOT_GIVEN;
    std::int64_t increment = 0;
    std::int64_t moves_to_go = 0;
    std::int64_t move_time = NOT_GIVEN;
};

// The Ponder option: whether the front-end may send go ponder. The classic
// search's bestmove carries its ponder move only then, as it always printed
// none before.
bool ponder_option = false;
// UCI_AnalyseMode: the front-end analyses, so that the book never answers.
bool analyse_mode_option = false;

// A go ponder under way: its clock and when go came, planned from at
// ponderhit, and whether it was go infinite as well.
bool pondering = false;
go_clock ponder_clock;
std::int64_t ponder_go_us = 0;
bool ponder_infinite = false;
// The time from go to the start of the search's limits (a ponderhit's):
// the info lines count from go.
std::int64_t limits_after_go_us = 0;
// MultiPV, and the strength that UCI_LimitStrength and UCI_Elo set.
constexpr int ELO_DEFAULT = 1800;
int multipv_option = 1;
bool limit_strength = false;
int elo_option = ELO_DEFAULT;
// The control of the search under way, whose limits ponderhit sets.
search_control *running = nullptr;

char session_line[LINE_SIZE];   // lines read between searches
char thinking_line[LINE_SIZE];  // lines read while searching
// A line read while searching that may only run between searches: it ends
// the search, and runs once bestmove has been sent.
bool line_pending = false;

// The next blank-separated token of text into out (cut at TOKEN_SIZE - 1
// characters); returns where the text goes on, with out empty at its end.
const char *next_token(const char *text, char *out) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) text++;
    int n = 0;
    while (*text && !std::isspace(static_cast<unsigned char>(*text))) {
        if (n < TOKEN_SIZE - 1) out[n++] = *text;
        text++;
    }
    out[n] = 0;
    return text;
}

// A whole number, held within +-10^12 (absurd values stay harmless).
bool read_number(const char *token, std::int64_t *value) {
    constexpr std::int64_t limit = 1000000000000LL;
    return read_int(token, -limit, limit, value);
}

// Tells the front-end about a line it sent that was not taken as it stands.
[[gnu::format(printf, 1, 2)]] void tell(const char *format, ...) {
    std::printf("info string ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

// The words of go.
bool go_word(const char *token) {
    for (const char *w : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate",
                          "infinite", "ponder", "searchmoves"})
        if (!std::strcmp(token, w)) return true;
    return false;
}

// ---- Reporting ----

// count per second of elapsed_us, without overflow for any count.
std::uint64_t per_second(std::uint64_t count, std::int64_t elapsed_us) {
    if (elapsed_us <= 0) return 0;
    const auto us = static_cast<std::uint64_t>(elapsed_us);
    return count / us * 1000000 + count % us * 1000000 / us;
}

}  // namespace

// An info line for every iteration that proved its move, and for every pass
// of the strong search that failed its window: depth counting the root
// move, the deepest ply reached where the search counts it, the score
// (mates in moves; lowerbound or upperbound where it is only a bound),
// nodes, time and speed since go, the table's fill (the strong search's),
// and the line from the move that is played if the search ends now.
// An info line up to "pv": depth, line, seldepth, the score with its bound,
// nodes, time and speed since go, and the table's fill.
void print_info_head(const iteration_report &r) {
    const std::int64_t elapsed_us = r.elapsed_us + limits_after_go_us;
    const int mate = mate_moves(r.score, move_num);
    const char *bound = r.lower_bound ? " lowerbound" : r.failed_pass < 0 ? " upperbound" : "";
    std::printf("info depth %d", r.depth + 1);
    if (multipv_option > 1) std::printf(" multipv %d", r.multipv);
    if (r.seldepth > 0) std::printf(" seldepth %d", r.seldepth);
    std::printf(" score %s %d%s nodes %llu time %lld nps %llu", mate ? "mate" : "cp", mate ? mate : r.score, bound,
                static_cast<unsigned long long>(r.search_nodes), static_cast<long long>(elapsed_us / 1000),
                static_cast<unsigned long long>(per_second(r.search_nodes, elapsed_us)));
    // The classic search tells no fill: its lines stay as they always were.
    if (r.hashfull >= 0) std::printf(" hashfull %d", r.hashfull);
    std::printf(" pv");
}

// The line of a pass that failed its window, with its bound: the search
// goes on, and the move it plays is the last proved one's.
void report_failed_pass(const iteration_report &r) {
    print_info_head(r);
    char text[MOVE_TEXT_SIZE];
    for (int i = 0; i < r.line_length; i++) {
        move_text(text, r.line[i]);
        std::printf(" %s", text);
    }
    std::printf("\n");
}

void uci_report_iteration(const iteration_report &r) {
    if (r.failed_pass && r.line) report_failed_pass(r);
    if (!r.proved) return;
    print_info_head(r);
    // A mate as short as go mate asked for ends the search.
    const int mate = mate_moves(r.score, move_num);
    if (mate_sought && mate > 0 && mate <= mate_sought) {
        mate_found = true;
        stop_asked = true;
    }
    // The best move, then the line after it as far as it can be played.
    char text[MOVE_TEXT_SIZE];
    move_text(text, r.best);
    std::printf(" %s", text);
    reported_best = r.best;
    have_reply = false;
    // The line after it, when the search gave one from this best move.
    for (int i = 1; r.line && i < r.line_length && same_move(r.line[0], r.best); i++) {
        move_text(text, r.line[i]);
        std::printf(" %s", text);
        if (i == 1) {
            reply_move = r.line[1];
            have_reply = true;
        }
    }
    std::printf("\n");
}

namespace {

int uci_line(const char *line, int level);
bool cut(const char *line);

// One line that arrived while the engine thinks: isready is answered at
// once; stop, quit and the end of input end the search with its best move,
// and so does a command that must wait for the search to end (position,
// ucinewgame, setoption), which then runs.
void thinking_line_read() {
    if (!read_input_line(thinking_line, LINE_SIZE)) {
        stop_asked = true;
        return;
    }
    if (cut(thinking_line)) {
        tell("line longer than %d characters ignored", LONGEST_LINE);
        return;
    }
    if (uci_line(thinking_line, 1) < 0) {
        line_pending = true;
        stop_asked = true;
    }
}

// The search's look at its input, between root moves and every few
// thousand nodes inside the tree.
int thinking_input() {
    if (poll()) thinking_line_read();
    return stop_asked ? SEARCH_PLAY_NOW : SEARCH_ON;
}

// The root move under way, once a search has run for a few seconds (a
// front-end shows it while the lines come rarely).
constexpr std::int64_t CURRMOVE_AFTER_US = 3000000;
void uci_report_root_move(const move_entry &m, int number, int, std::int64_t elapsed_us) {
    if (elapsed_us + limits_after_go_us < CURRMOVE_AFTER_US) return;
    char text[MOVE_TEXT_SIZE];
    move_text(text, m);
    std::printf("info currmove %s currmovenumber %d\n", text, number);
}

constexpr search_client uci_client = {nullptr, uci_report_iteration, nullptr, thinking_input,
                                      true,    uci_report_root_move, true};

// ---- The commands ----

void uci_uci(const char *) {
    std::printf("id name Vexol v%s TZ\n", VEXOL_VERSION);
    std::printf("id author the vexol developers\n");
    std::printf("option name Hash type spin default %d min 1 max %d\n", HASH_MB_DEFAULT, HASH_MB_MAX);
    std::printf("option name OwnBook type check default true\n");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n", OVERHEAD_DEFAULT, OVERHEAD_MAX);
    std::printf("option name Clear Hash type button\n");
    std::printf("option name Search type combo default %s var classic var strong\n", first_search);
    std::printf("option name Ponder type check default false\n");
    std::printf("option name Threads type spin default 1 min 1 max %d\n", max_search_threads());
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_ROOT_LINES);
    std::printf("option name UCI_AnalyseMode type check default false\n");
    std::printf("option name UCI_Chess960 type check default false\n");
    std::printf("option name UCI_LimitStrength type check default false\n");
    std::printf("option name EvalFile type string default %s\n", default_eval_file());
    // The tuning build's numbers of the strong search.
    for (const tuned_number &t : tunable_numbers())
        std::printf("option name %s type spin default %d min %d max %d\n", t.name, t.value, t.low, t.high);
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", ELO_DEFAULT, STRENGTH_ELO_MIN,
                STRENGTH_ELO_MAX);
    std::printf("uciok\n");
}

// readyok; between searches the table is made ready first, as front-ends
// send isready after a new game or option and before they start the clock.
void uci_isready(const char *) {
    if (!searching) ready_search_table();
    std::printf("readyok\n");
}

}  // namespace

// The options of uci_uci for a reader: name, kind, range and default, effect.
void describe_uci_options() {
    std::printf("  Hash           the table's size, 1 to %d MB (%d)\n", HASH_MB_MAX, HASH_MB_DEFAULT);
    std::printf("  OwnBook        book moves for a game's clock while the book knows the position (true)\n");
    std::printf("  Move Overhead  ms kept back from each move for the front-end, 0 to %d (%d)\n", OVERHEAD_MAX,
                OVERHEAD_DEFAULT);
    std::printf("  Clear Hash     a button that empties the table\n");
    std::printf("  Search         the search to think with, classic or strong (strong)\n");
    std::printf("  Ponder         whether the front-end ponders: go ponder and ponderhit (false)\n");
    std::printf("  Threads        the strong search's threads, 1 to the processors (1)\n");
    std::printf("  MultiPV        the strong search's best lines to show, 1 to %d (1)\n", MAX_ROOT_LINES);
    std::printf("  UCI_AnalyseMode  the front-end analyses: no book moves (false)\n");
    std::printf("  UCI_Chess960   Chess960 positions, castling written as the king taking its rook (false)\n");
    std::printf("  UCI_LimitStrength  the strong search held back to UCI_Elo (false)\n");
    std::printf("  UCI_Elo        its strength when held back, %d to %d (%d)\n", STRENGTH_ELO_MIN, STRENGTH_ELO_MAX,
                ELO_DEFAULT);
    std::printf("  EvalFile       the strong search's network file; %s for the hand-crafted evaluation (%s)\n",
                NO_EVAL_FILE, default_eval_file());
}

namespace {

// A new game: the table cleared, the book read again, the start position;
// a Chess960 game stays one.
void uci_newgame(const char *) {
    const bool chess960 = game.chess960;
    if (!new_game(false)) exit_status = 1;
    set_chess960(game, chess960);
}

// The FEN fields at p (up to six, up to "moves") into fen; false when the
// side to move is not w or b. Returns where the line goes on in *rest.
bool read_fen_fields(const char *p, char *token, std::string *fen, const char **rest) {
    bool side_known = true;
    for (int fields = 0; fields < 6; fields++) {
        const char *q = next_token(p, token);
        if (!token[0] || !std::strcmp(token, "moves")) break;
        if (fields == 1) side_known = !std::strcmp(token, "w") || !std::strcmp(token, "b");
        if (fields) *fen += ' ';
        *fen += token;
        p = q;
    }
    *rest = p;
    return side_known;
}

// position startpos|fen FEN [moves ...]: a refused FEN keeps the position
// there was; the moves before an illegal one stand. A game of any length is
// played to its end (setup_game begins a full record again).
void uci_position(const char *line) {
    static char token[TOKEN_SIZE];
    const char *p = next_token(next_token(line, token), token);
    std::string fen;
    bool startpos = false;
    if (!std::strcmp(token, "startpos")) {
        startpos = true;
    } else if (!std::strcmp(token, "fen")) {
        if (!read_fen_fields(p, token, &fen, &p)) {
            tell("position refused (the side to move is w or b): %s", fen.c_str());
            return;
        }
    } else {
        tell("position refused: startpos or fen expected, not '%s'", token);
        return;
    }
    std::vector<std::string> moves;
    p = next_token(p, token);
    const bool moves_word = !std::strcmp(token, "moves");
    if (moves_word)
        for (p = next_token(p, token); token[0]; p = next_token(p, token)) moves.emplace_back(token);
    std::vector<const char *> texts;
    for (const std::string &m : moves) texts.push_back(m.c_str());
    const game_setup_result r =
        setup_game(game, startpos ? nullptr : fen.c_str(), texts.data(), static_cast<int>(texts.size()), game.chess960);
    switch (r.stop) {
    case setup_stop::refused: tell("position refused (%s): %s", r.reason, fen.c_str()); return;
    case setup_stop::illegal_move:
        tell("position: illegal move %s; the moves before it stand", texts[r.played]);
        return;
    case setup_stop::done: break;
    }
    if (token[0] && !moves_word) tell("position: 'moves' expected, not '%s'; the position stands without moves", token);
}

// Waits for stop (or quit, or the end of input) after a search that ended by
// itself under go infinite or go ponder, answering whatever else arrives; a
// ponderhit ends the wait of a ponder search.
void wait_for_stop(bool infinite) {
    while (!stop_asked && (infinite || pondering)) thinking_line_read();
}

// The limits of a go's clock from start_us: its move time (within the clock
// where one is given), else its clock; none without either.
move_limits plan_go(const go_clock &c, std::int64_t start_us) {
    if (c.move_time == NOT_GIVEN && c.time_left == NOT_GIVEN) {
        move_limits none = no_limits;
        none.start_us = start_us;
        return none;
    }
    // A time below zero is none left.
    const std::int64_t clock = c.time_left == NOT_GIVEN ? NO_CLOCK : std::max<std::int64_t>(c.time_left, 0);
    const std::int64_t fixed = c.move_time == NOT_GIVEN ? -1 : std::max<std::int64_t>(c.move_time, 0);
    const int moves_to_go = static_cast<int>(std::clamp<std::int64_t>(c.moves_to_go, 0, 1000));
    move_limits l =
        plan_move_time(start_us, clock, moves_to_go, c.increment, fixed, move_overhead_ms, clock_rules::guarded);
    l.cpu_budget = false;
    return l;
}

// The moves of searchmoves: the legal ones named after it, up to the next
// word of go; returns where the line goes on from there.
const char *read_search_moves(const char *p, char *token, go_request *go) {
    go->search_move_count = 0;
    for (;;) {
        const char *q = next_token(p, token);
        if (!token[0] || go_word(token)) return p;
        move_entry m;
        if (!find_move(game, token, move_forms::coordinate, &m))
            tell("searchmoves: %s is no legal move, left out", token);
        else if (go->search_move_count < MAX_ROOT_CHOICE)
            go->search_moves[go->search_move_count++] = m;
        p = q;
    }
}

}  // namespace

// Reads the words of go and the number after each that takes one; a word of
// go where a number belongs is read as the next word.
go_request read_go(const char *line) {
    static char token[TOKEN_SIZE];
    go_request go;
    const char *p = next_token(line, token);
    for (p = next_token(p, token); token[0]; p = next_token(p, token)) {
        std::int64_t *target = nullptr;
        if (!std::strcmp(token, "wtime"))
            target = &go.time_left[WHITE];
        else if (!std::strcmp(token, "btime"))
            target = &go.time_left[BLACK];
        else if (!std::strcmp(token, "winc"))
            target = &go.increment[WHITE];
        else if (!std::strcmp(token, "binc"))
            target = &go.increment[BLACK];
        else if (!std::strcmp(token, "movestogo"))
            target = &go.moves_to_go;
        else if (!std::strcmp(token, "movetime"))
            target = &go.move_time;
        else if (!std::strcmp(token, "depth"))
            target = &go.depth;
        else if (!std::strcmp(token, "nodes"))
            target = &go.nodes;
        else if (!std::strcmp(token, "mate"))
            target = &go.mate;
        else if (!std::strcmp(token, "infinite"))
            go.infinite = true;
        else if (!std::strcmp(token, "ponder"))
            go.ponder = true;
        else if (!std::strcmp(token, "searchmoves"))
            p = read_search_moves(p, token, &go);
        else
            tell("go: '%s' ignored", token);
        // The number after the word; a word of go in its place is read as one.
        if (target) {
            char word[16];
            std::snprintf(word, sizeof word, "%.15s", token);  // a word of go: short
            const char *q = next_token(p, token);
            if (read_number(token, target)) {
                p = q;
            } else if (token[0] && !go_word(token)) {
                tell("go: a number expected after %s, not '%s'", word, token);
                p = q;
            } else {
                tell("go: a number expected after %s", word);
            }
        }
    }
    return go;
}

move_limits ponderhit_limits(const move_limits &planned_at_go, std::int64_t go_us, std::int64_t now_us) {
    const std::int64_t spent = std::max<std::int64_t>(now_us - go_us, 0);
    move_limits l = planned_at_go;
    l.start_us = now_us;
    if (l.soft_us >= 0) l.soft_us = std::max<std::int64_t>(l.soft_us - spent, 0);
    if (l.hard_us >= 0) l.hard_us = std::max<std::int64_t>(l.hard_us - spent, 0);
    return l;
}

namespace {

// go: the limits that read_go gives; the book first when it knows the
// position; info lines and, once, bestmove.
void uci_go(const char *line) {
    const std::int64_t start = wall_clock();
    const go_request go = read_go(line);
    const bool infinite = go.infinite, ponder = go.ponder;
    const std::int64_t depth = go.depth, node_limit = go.nodes;
    search_control ctl;
    ctl.choice = go.search_moves;
    ctl.choice_count = go.search_move_count;
    ctl.lines = multipv_option;

    // No legal move (or no room left in the record): nothing to search.
    if (move_num >= MAX_GAME_PLY || !move_list_has_room(game)) {
        std::printf("bestmove 0000\n");
        return;
    }
    if (!has_legal_move(game)) {
        std::printf("bestmove 0000\n");
        return;
    }

    // The book answers a game's clock alone, when it knows the position: not
    // an analysis, a fixed time, depth, node count or mate, nor searchmoves.
    const int side = side_to_move(game);
    const bool game_clock = go.time_left[side] != NOT_GIVEN && go.move_time == NOT_GIVEN;
    if (own_book && !analyse_mode_option && game_clock && !infinite && !ponder && ctl.choice_count == 0 &&
        depth == NOT_GIVEN && node_limit == NOT_GIVEN && go.mate == NOT_GIVEN) {
        char text[16];
        if (book_probe(text)) {
            undo_move(game);
            tell("book move %s", text);
            std::printf("bestmove %s\n", text);
            return;
        }
    }

    // The limits: none under go infinite, and none before the ponderhit of
    // go ponder. A depth or a node count below one is one.
    const go_clock clock = {go.time_left[side], go.increment[side], go.moves_to_go, go.move_time};
    ctl.limits = plan_go(infinite || ponder ? go_clock{} : clock, start);
    ctl.limits.nodes = node_limit == NOT_GIVEN ? 0 : static_cast<std::uint64_t>(std::max<std::int64_t>(node_limit, 1));
    int depth_limit = depth == NOT_GIVEN ? 127 : static_cast<int>(std::clamp<std::int64_t>(depth, 1, 128)) - 1;
    // go mate N: a mate in N moves lies within 2N - 1 plies, which the
    // strong search searches whole, so that it proves the mate or that
    // there is none.
    mate_sought = go.mate == NOT_GIVEN ? 0 : static_cast<int>(std::clamp<std::int64_t>(go.mate, 1, 64));
    if (go.mate != NOT_GIVEN && go.mate != mate_sought)
        tell("go: mate %lld taken as %d", static_cast<long long>(go.mate), mate_sought);
    if (mate_sought) depth_limit = std::min(depth_limit, 2 * mate_sought - 2);
    ctl.mate_proof = mate_sought && search_can().mate_proof;
    mate_found = false;

    searching = true;
    stop_asked = false;
    have_reply = false;
    pondering = ponder;
    ponder_clock = clock;
    ponder_go_us = start;
    ponder_infinite = infinite;
    limits_after_go_us = 0;
    running = &ctl;
    const search_result r = think(depth_limit, ctl, uci_client);
    if ((infinite || pondering) && !stop_asked) wait_for_stop(infinite);
    running = nullptr;
    searching = false;
    pondering = false;
    if (mate_sought && !mate_found) tell("no mate in %d found", mate_sought);
    mate_sought = 0;
    char text[MOVE_TEXT_SIZE];
    if (!r.have_move) {
        std::printf("bestmove 0000\n");
    } else {
        move_text(text, r.move);
        std::printf("bestmove %s", text);
        // The reply the line expects, for the front-end to ponder on.
        // The strong search's line may end at its first move (a line cut
        // short by the table); its table then tells the reply.
        const bool line_reply = have_reply && same_move(reported_best, r.move);
        const bool shown = line_reply ? search_can().ponders || ponder_option : table_reply(r.move, reply_move);
        if (shown) {
            move_text(text, reply_move);
            std::printf(" ponder %s", text);
        }
        std::printf("\n");
    }
    if (line_pending) {
        line_pending = false;
        uci_line(thinking_line, 0);
    }
}

void uci_stop(const char *) {
    if (searching) stop_asked = true;
}

// ponderhit: the move pondered on was played, and the ponder search goes on
// as the search of its go without ponder, with the time that go's clock
// gives less the time already spent pondering. A search that has already
// ended answers at once.
void uci_ponderhit(const char *) {
    if (!searching || !pondering) return tell("ponderhit ignored: no ponder search under way");
    pondering = false;
    if (ponder_infinite) return;
    const std::int64_t now = wall_clock();
    const move_limits planned = ponderhit_limits(plan_go(ponder_clock, ponder_go_us), ponder_go_us, now);
    move_limits &limits = running->limits;
    limits_after_go_us = now - limits.start_us;
    limits.start_us = now;
    limits.soft_us = planned.soft_us;
    limits.hard_us = planned.hard_us;
}

void uci_quit(const char *) {
    stop_asked = true;
    exit_status = 0;
}

// A check option's value, true or false; anything else is told and changes nothing.
bool check_option(const char *name, const char *value, bool *out) {
    if (!strcasecmp(value, "true") || !strcasecmp(value, "false")) {
        *out = !strcasecmp(value, "true");
        return true;
    }
    tell("%s: true or false expected, not '%s'", name, value);
    return false;
}

// A spin option's number held to lo .. hi (told when it was not there);
// false, told, when the value is no number.
bool spin_option(const char *name, const char *what, const char *value, bool numeric, std::int64_t number,
                 std::int64_t lo, std::int64_t hi, std::int64_t *out) {
    if (!numeric) {
        tell("%s: %s expected, not '%s'", name, what, value);
        return false;
    }
    *out = std::clamp(number, lo, hi);
    if (*out != number) tell("%s: %s taken as %lld", name, value, static_cast<long long>(*out));
    return true;
}

// setoption name NAME [value VALUE]
void uci_setoption(const char *line) {
    static char token[TOKEN_SIZE];
    char name[TOKEN_SIZE] = "", value[TOKEN_SIZE] = "";
    const char *p = next_token(next_token(line, token), token);
    if (std::strcmp(token, "name") != 0) {
        tell("setoption: 'name' expected");
        return;
    }
    // The name runs up to "value"; the value is the rest of the line.
    char *target = name;
    for (p = next_token(p, token); token[0]; p = next_token(p, token)) {
        if (target == name && !std::strcmp(token, "value")) {
            target = value;
            continue;
        }
        if (std::strlen(target) + std::strlen(token) + 2 >= TOKEN_SIZE) break;
        if (target[0]) std::strcat(target, " ");
        std::strcat(target, token);
    }
    std::int64_t number = 0;
    const bool numeric = read_number(value, &number);
    if (!strcasecmp(name, "Hash")) {
        if (!numeric) return tell("Hash: a number of MB expected, not '%s'", value);
        const std::int64_t mb = number < 1 ? 1 : number > HASH_MB_MAX ? HASH_MB_MAX : number;
        if (mb != number) tell("Hash: %s MB taken as %lld", value, static_cast<long long>(mb));
        const std::int64_t had = resize_table_mb(mb);
        if (!had) exit_status = 1;
        if (had && had < mb)
            tell("Hash: %lld MB taken as %lld, as no more memory could be had", static_cast<long long>(mb),
                 static_cast<long long>(had));
    } else if (!strcasecmp(name, "OwnBook")) {
        check_option("OwnBook", value, &own_book);
    } else if (!strcasecmp(name, "Move Overhead")) {
        std::int64_t ms = 0;
        if (spin_option("Move Overhead", "a number of ms", value, numeric, number, 0, OVERHEAD_MAX, &ms))
            move_overhead_ms = static_cast<int>(ms);
    } else if (!strcasecmp(name, "Clear Hash")) {
        // The game's table is swept at its next search; the strong search's
        // table follows at once, its pages handed back.
        clear_table_later(game_table);
        table_resized();
    } else if (!strcasecmp(name, "Threads")) {
        std::int64_t n = 0;
        if (spin_option("Threads", "a number of threads", value, numeric, number, 1, max_search_threads(), &n))
            set_search_threads(static_cast<int>(n));
    } else if (!strcasecmp(name, "MultiPV")) {
        std::int64_t n = 0;
        if (spin_option("MultiPV", "a number of lines", value, numeric, number, 1, MAX_ROOT_LINES, &n))
            multipv_option = static_cast<int>(n);
    } else if (!strcasecmp(name, "UCI_Chess960")) {
        // The game's castling is named the new way from now on.
        bool on = false;
        if (check_option("UCI_Chess960", value, &on)) set_chess960(game, on);
    } else if (!strcasecmp(name, "UCI_LimitStrength")) {
        if (check_option("UCI_LimitStrength", value, &limit_strength)) set_strength(limit_strength ? elo_option : 0);
    } else if (!strcasecmp(name, "UCI_Elo")) {
        std::int64_t e = 0;
        if (!spin_option("UCI_Elo", "a number", value, numeric, number, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, &e)) return;
        elo_option = static_cast<int>(e);
        set_strength(limit_strength ? elo_option : 0);
    } else if (!strcasecmp(name, "Ponder")) {
        check_option("Ponder", value, &ponder_option);
    } else if (!strcasecmp(name, "EvalFile")) {
        std::string why;
        if (set_eval_file(value, why))
            tell("EvalFile: the strong search evaluates with %s", eval_file().c_str());
        else
            tell("EvalFile: %s refused: %s; the evaluation in use stays (%s)", value, why.c_str(), eval_file().c_str());
    } else if (!strcasecmp(name, "UCI_AnalyseMode")) {
        check_option("UCI_AnalyseMode", value, &analyse_mode_option);
    } else if (!strcasecmp(name, "Search")) {
        const int kind = search_by_name(value);
        if (kind < 0) return tell("Search: classic or strong expected, not '%s'", value);
        choose_search(kind);
    } else if (numeric &&
               set_tunable_number(name, static_cast<int>(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX)))) {
    } else {
        tell("unknown option '%s'", name);
    }
}

void uci_ignored(const char *) {}

// The commands; those of level 1 are also answered while the engine thinks.
// clang-format off
const command_entry uci_commands[] = {
    {"UCI", 1, uci_uci},           {"ISREADY", 1, uci_isready},     {"UCINEWGAME", 0, uci_newgame},
    {"POSITION", 0, uci_position}, {"GO", 0, uci_go},               {"STOP", 1, uci_stop},
    {"QUIT", 1, uci_quit},         {"SETOPTION", 0, uci_setoption}, {"DEBUG", 1, uci_ignored},
    {"REGISTER", 1, uci_ignored},  {"PONDERHIT", 1, uci_ponderhit},   {nullptr, 0, nullptr},
};
// clang-format on

// Runs one UCI line at a level (1 while thinking); -1 when the command must
// wait for the search to end. A second go while searching is refused.
int uci_line(const char *line, int level) {
    char word[WORD_SIZE];
    int refused;
    const command_entry *e = find_command(uci_commands, line, level, word, &refused);
    if (!e) return 0;
    for (char *c = word; *c; c++) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (!e->handler) {
        tell("unknown command '%s'", word);
        return 0;
    }
    if (refused && e->handler == uci_go) {
        tell("go ignored: a search is under way");
        return 0;
    }
    if (refused) return refused;
    e->handler(line);
    return 0;
}

// Whether read_input_line had to cut the line it read.
bool cut(const char *line) {
    const std::size_t n = std::strlen(line);
    return n == LINE_SIZE - 1 && line[n - 1] != '\n';
}

}  // namespace

bool search_given = false;

int uci_session(const char *const *first_lines, int count) {
    if (!search_given) choose_search(SEARCH_STRONG);
    first_search = chosen_search_name();
    chatter = 0;
    post_thinking = 0;
    line_interpreter = uci_line;
    for (int i = 0; i < count && exit_status < 0; i++) uci_line(first_lines[i], 0);
    while (exit_status < 0) {
        if (!read_input_line(session_line, LINE_SIZE)) return 0;
        if (cut(session_line)) {
            tell("line longer than %d characters ignored", LONGEST_LINE);
            continue;
        }
        uci_line(session_line, 0);
    }
    return exit_status;
}
