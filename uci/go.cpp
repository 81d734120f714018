// UCI go: its words and limits, the search with its input, stop and
// ponderhit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "position/board.h"
#include "position/game.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/control.h"
#include "search/report.h"
#include "search/timectl.h"
#include "session/engine.h"
#include "session/input.h"
#include "uci/session.h"
#include "uci/uci.h"

namespace {

// A number go was not given (read_number never gives it).
constexpr std::int64_t NOT_GIVEN = GO_NOT_GIVEN;

// The words of go.
bool go_word(const char *token) {
    for (const char *w : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate",
                          "infinite", "ponder", "searchmoves"})
        if (!std::strcmp(token, w)) return true;
    return false;
}

// One line that arrived while the engine thinks: isready is answered at
// once; stop, quit and the end of input end the search with its best move,
// and so does a command that must wait for the search to end (position,
// ucinewgame, setoption), which then runs.
void thinking_line_read() {
    uci_state &s = uci_now();
    if (!read_input_line(s.thinking_line, LINE_SIZE)) {
        s.stop_asked = true;
        return;
    }
    if (cut(s.thinking_line)) {
        tell("line longer than %d characters ignored", LONGEST_LINE);
        return;
    }
    if (uci_line(s.thinking_line, 1) < 0) {
        s.line_pending = true;
        s.stop_asked = true;
    }
}

// The search's look at its input, between root moves and every few
// thousand nodes inside the tree.
int thinking_input() {
    uci_state &s = uci_now();
    if (poll()) thinking_line_read();
    return s.stop_asked ? SEARCH_PLAY_NOW : SEARCH_ON;
}

// Waits for stop (or quit, or the end of input) after a search that ended by
// itself under go infinite or go ponder, answering whatever else arrives; a
// ponderhit ends the wait of a ponder search.
void wait_for_stop(bool infinite) {
    uci_state &s = uci_now();
    while (!s.stop_asked && (infinite || s.pondering)) thinking_line_read();
}

// The limits of a go's clock from start_us: its move time (within the clock
// where one is given), else its clock; none without either.
move_limits plan_go(const go_clock &c, std::int64_t start_us) {
    uci_state &s = uci_now();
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
        plan_move_time(start_us, clock, moves_to_go, c.increment, fixed, s.move_overhead_ms, clock_rules::guarded);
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
    char token[TOKEN_SIZE];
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

// How a go searches: its info lines, its input polled in the tree as well,
// the root move shown, every line given from its best move on.
constexpr search_client uci_client = {nullptr, uci_report_iteration, nullptr, thinking_input,
                                      true,    uci_report_root_move, true};

}  // namespace

// go: the limits that read_go gives; the book first when it knows the
// position; info lines and, once, bestmove.
void uci_go(const char *line) {
    uci_state &s = uci_now();
    const std::int64_t start = wall_clock();
    const go_request go = read_go(line);
    const bool infinite = go.infinite, ponder = go.ponder;
    const std::int64_t depth = go.depth, node_limit = go.nodes;
    search_control ctl;
    ctl.choice = go.search_moves;
    ctl.choice_count = go.search_move_count;
    ctl.lines = s.multipv_option;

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
    if (s.own_book && !s.analyse_mode_option && game_clock && !infinite && !ponder && ctl.choice_count == 0 &&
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
    s.mate_sought = go.mate == NOT_GIVEN ? 0 : static_cast<int>(std::clamp<std::int64_t>(go.mate, 1, 64));
    if (go.mate != NOT_GIVEN && go.mate != s.mate_sought)
        tell("go: mate %lld taken as %d", static_cast<long long>(go.mate), s.mate_sought);
    if (s.mate_sought) depth_limit = std::min(depth_limit, 2 * s.mate_sought - 2);
    ctl.mate_proof = s.mate_sought && search_can().mate_proof;
    s.mate_found = false;

    s.searching = true;
    s.stop_asked = false;
    s.have_reply = false;
    s.pondering = ponder;
    s.ponder_clock = clock;
    s.ponder_go_us = start;
    s.ponder_infinite = infinite;
    s.limits_after_go_us = 0;
    s.running = &ctl;
    const search_result r = think(depth_limit, ctl, uci_client);
    if ((infinite || s.pondering) && !s.stop_asked) wait_for_stop(infinite);
    s.running = nullptr;
    s.searching = false;
    s.pondering = false;
    if (s.mate_sought && !s.mate_found) tell("no mate in %d found", s.mate_sought);
    s.mate_sought = 0;
    char text[MOVE_TEXT_SIZE];
    if (!r.have_move) {
        std::printf("bestmove 0000\n");
    } else {
        move_text(text, r.move);
        std::printf("bestmove %s", text);
        // The reply the line expects, for the front-end to ponder on.
        // The strong search's line may end at its first move (a line cut
        // short by the table); its table then tells the reply.
        const bool line_reply = s.have_reply && same_move(s.reported_best, r.move);
        const bool shown = line_reply ? search_can().ponders || s.ponder_option : table_reply(r.move, s.reply_move);
        if (shown) {
            move_text(text, s.reply_move);
            std::printf(" ponder %s", text);
        }
        std::printf("\n");
    }
    if (s.line_pending) {
        s.line_pending = false;
        uci_line(s.thinking_line, 0);
    }
}

void uci_stop(const char *) {
    uci_state &s = uci_now();
    if (s.searching) s.stop_asked = true;
}

// ponderhit: the move pondered on was played, and the ponder search goes on
// as the search of its go without ponder, with the time that go's clock
// gives less the time already spent pondering. A search that has already
// ended answers at once.
void uci_ponderhit(const char *) {
    uci_state &s = uci_now();
    if (!s.searching || !s.pondering) return tell("ponderhit ignored: no ponder search under way");
    s.pondering = false;
    if (s.ponder_infinite) return;
    const std::int64_t now = wall_clock();
    const move_limits planned = ponderhit_limits(plan_go(s.ponder_clock, s.ponder_go_us), s.ponder_go_us, now);
    move_limits &limits = s.running->limits;
    s.limits_after_go_us = now - limits.start_us;
    limits.start_us = now;
    limits.soft_us = planned.soft_us;
    limits.hard_us = planned.hard_us;
}
