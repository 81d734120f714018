#include "main/turn.h"

#include <cstdio>
#include <memory>

#include "book/book.h"
#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/timectl.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "session/state.h"
#include "uci/uci.h"
#include "xboard/clock.h"
#include "xboard/xboard.h"

namespace {

constexpr int LINE_SIZE = 200;

// A line read while thinking that stopped the search, run once it has ended.
char pending_line[LINE_SIZE];
bool line_pending = false;

// "best_score = %d" before the first root move of a search.
void print_best_score(int score) { std::printf("best_score = %d\n", score); }

// The first two moves of the line of the search's last proved iteration (the
// strong search's lines only): its move, and the reply it expects.
struct expected_line {
    bool have_move = false, have_reply = false;
    move_entry move{}, reply{};
};
expected_line last_line;

// The reply to ponder on, expected in the position (its key and record
// index) that the engine's last move from a search left.
struct ponder_plan {
    bool have = false;
    move_entry reply{};
    std::uint64_t key = 0;
    int ply = -1;
};
ponder_plan planned;

// A ponder search under way: its control and client (whose limits and
// resignation the expected move turns into the engine's own), the game
// before the expected move, and whether that move came.
struct ponder_run {
    search_control *ctl = nullptr;
    search_client *client = nullptr;
    std::unique_ptr<position> before;
    move_entry expected{};
    std::int64_t started_us = 0;
    bool hit = false;
};
ponder_run *pondering = nullptr;

}  // namespace

// The thinking line of an iteration: depth, score (mates in the protocol's
// form under xboard), centiseconds, nodes, and its line. A front-end takes
// the last line's score as the engine's, and reads one beyond 100000 as a
// mate: under xboard an iteration cut short before its first root move,
// which has no score, prints no line. The classic search prints every
// iteration with the processor time and nodes of that iteration and the
// line stored in the table; the strong search only what an iteration
// proved, with the wall time and nodes since the search began (the totals
// that the protocol asks for) and its own line, promotions with their letter.
void print_thinking(const iteration_report &r) {
    if (!post_thinking || (xboard_mode && r.score == -SCORE_INFINITE)) return;
    if (r.line && !r.proved) return;
    const int shown = xboard_mode ? xboard_score(r.score) : r.score;
    if (r.line) {
        std::printf("%2d %8d %7lld %llu ", r.depth, shown, static_cast<long long>(r.elapsed_us / 10000),
                    static_cast<unsigned long long>(r.search_nodes));
        for (int i = 0; i < r.line_length; i++) {
            char text[MOVE_TEXT_SIZE];
            move_text(text, r.line[i]);
            std::printf("%s ", text);
        }
    } else {
        std::printf("%2d %8d %7d %llu ", r.depth, shown, r.centiseconds, static_cast<unsigned long long>(r.nodes));
        print_pv();
    }
    std::printf("\n");
}

namespace {

// Notes the line of a proved iteration and prints its thinking line.
void note_thinking(const iteration_report &r) {
    if (r.proved && r.line && r.line_length > 0 && r.multipv == 1) {
        last_line.have_move = true;
        last_line.move = r.line[0];
        last_line.have_reply = r.line_length > 1;
        if (last_line.have_reply) last_line.reply = r.line[1];
    }
    print_thinking(r);
}

void print_resignation() {
    std::printf("[vexol] resigns\n");
    std::printf("resign\n");
}

// A line that arrived while thinking runs at level 1. A command that may only
// run between moves stops the search and runs afterwards; MOVE and "?" stop
// it and play at once. At end of input the search goes on as if no line had
// come, unless a command read then (PAUSE) met the end. The game stands at
// the root while either search thinks (the strong one searches a copy), so
// a line read inside the tree runs as it would between root moves.
int thinking_input() {
    if (!poll() || !read_input_line(pending_line, LINE_SIZE)) return SEARCH_ON;
    const int r = parse_command(pending_line, 1);
    if (exit_status >= 0 || input_ended) return SEARCH_STOP;
    if (r == 0) return SEARCH_ON;
    line_pending = true;
    return r == -2 ? SEARCH_PLAY_NOW : SEARCH_STOP;
}

// The clients: input between root moves only (the console), and input inside
// the tree too under xboard, where the strong search takes it ("?", force,
// result and quit are heard at once in a long search; the classic search
// hears them between its root moves, as ever).
constexpr search_client thinking = {print_best_score, print_thinking, print_resignation, thinking_input, false};
constexpr search_client thinking_in_tree = {print_best_score, note_thinking, print_resignation, thinking_input, true};

// Under analysis the end of input ends the search too: nothing else would.
int analysis_input() {
    const int r = thinking_input();
    return input_ended ? SEARCH_STOP : r;
}

// Analysis never resigns.
constexpr search_client analysing = {print_best_score, print_thinking, nullptr, analysis_input, true};

// The position the analysis last thought through to its end: its key and ply.
std::uint64_t analysed_key = 0;
int analysed_ply = -1;

// Runs the line that stopped the search, now between moves.
void run_pending_line() {
    if (!line_pending) return;
    line_pending = false;
    parse_command(pending_line, 0);
}

// Prints "move %s" for m (a promotion with its letter, so that a front-end
// never reads a queen for an under-promotion; in a Chess960 game a castling
// as O-O or O-O-O, as xboard reads it there) and plays it.
int play_move(const move_entry &m) {
    char text[MOVE_TEXT_SIZE];
    if (game.chess960)
        castling_or_move_text(text, m);
    else
        move_text(text, m);
    std::printf("move %s\n", text);
    return m.make(game, &m);
}

// Plays the search's move and plans to ponder on the reply its line expects;
// a line of the move alone (a pass that failed high and was cut) leaves the
// reply to the table's entry after the move, as UCI's ponder move does.
int play_searched_move(const move_entry &m) {
    planned.have = false;
    move_entry reply{};
    const bool own_reply = last_line.have_reply && same_move(last_line.move, m);
    if (own_reply)
        reply = last_line.reply;
    else if (!table_reply(m, reply))
        return play_move(m);
    const int played = play_move(m);
    if (played) planned = {true, reply, hist[move_num].key, move_num};
    return played;
}

// What a search that has ended leaves to do: its move played, or the line
// that stopped it run. Nonzero when the turn is over.
int finish_search(const search_result &r) {
    if (r.request == SEARCH_PLAY_NOW) {
        if (r.have_move) play_searched_move(r.move);
        run_pending_line();
        return 1;
    }
    if (r.request == SEARCH_STOP) {
        run_pending_line();
        return 1;
    }
    return r.have_move ? play_searched_move(r.move) : 0;
}

// The record is full and no move can be played: the turn takes one line as
// the user's turn would (so the engine neither spins nor plays past the
// record); at end of input the main loop then ends the program.
int record_full() {
    char line[LINE_SIZE];
    if (read_input_line(line, LINE_SIZE)) parse_command(line, 0);
    return 1;
}

// The limits of this move from the engine's own clock: what TIME last
// reported in protocol mode, whatever colour the engine plays, and the game's
// clock at the console. A period of LEVEL counts the full moves since the
// record's start, as the front-end does after a set-up position. A spent
// clock with an increment leaves the strong search the increment, and its
// hard limit keeps a reserve; the classic search plans as it always has.
move_limits plan_turn() {
    const std::int64_t left_ms = xboard_mode ? own_clock_ms() : remaining_time(side_to_move(game)) * 10;
    const int moves_to_go = period_moves_to_go(game, level_moves);
    const clock_rules rules = search_can().clock;
    move_limits limits =
        plan_move_time(wall_clock(), left_ms, moves_to_go, level_increment_ms, fixed_move_ms, -1, rules);
    limits.cpu_secs = my_secs;
    return limits;
}

// The depth limit of the engine's move: SD's, or 32.
int turn_depth() { return search_depth >= 0 ? search_depth : 32; }

// The book while it knows the position, then the search.
int book_or_search(const move_limits &limits) {
    const int depth = turn_depth();
    if (game_mode == 0) {
        char text[16];
        if (book_on && book_probe(text)) {
            std::printf("move %s\n", text);
            return 1;
        }
        game_mode = 1;
    }
    if (game_mode == 1) {
        if (search_turn(depth, limits)) return 1;
        game_mode = 2;
        // A resignation ends the thinking; only a search that found no move
        // is tried again.
        if (have_resigned) return 0;
    }
    return search_turn(depth, limits) ? 1 : 0;
}

}  // namespace

int search_turn(int depth_limit, const move_limits &limits) {
    if (move_num >= PLY_LIMIT || !move_list_has_room(game)) return record_full();
    search_control ctl;
    ctl.limits = limits;
    last_line = {};
    return finish_search(think(depth_limit, ctl, xboard_mode ? thinking_in_tree : thinking));
}

// The computer's move within the clock; 0 when no move was played. The turn's
// wall time counts against the engine's own clock until the next TIME.
int computer_turn() {
    planned.have = false;
    own_turn_started(wall_clock());
    const int played = book_or_search(plan_turn());
    own_turn_ended(wall_clock());
    return played;
}

void analysis_turn() {
    // An analysis just begun thinks about its position afresh.
    if (analyse_mode == 1) {
        analysed_ply = -1;
        analyse_mode = 2;
    }
    const std::uint64_t key = hist[move_num].key;
    if (key == analysed_key && move_num == analysed_ply) {
        char line[LINE_SIZE];
        if (read_input_line(line, LINE_SIZE)) parse_command(line, 0);
        return;
    }
    if (move_num >= PLY_LIMIT || !move_list_has_room(game)) {
        record_full();
        return;
    }
    search_control ctl;
    ctl.limits = no_limits;
    ctl.limits.start_us = wall_clock();
    ctl.lines = analysis_lines;
    const search_result r = think(127, ctl, analysing);
    // A search that ended by itself has said all it can about this position.
    if (r.request == SEARCH_ON) {
        analysed_key = key;
        analysed_ply = move_num;
    }
    run_pending_line();
}

namespace {

// The expected move has come: the ponder search goes on as the engine's
// search of its move, with the time its clock gives less the time already
// pondered. The opponent's move is charged the processor time until now.
void ponder_hit() {
    ponder_run &p = *pondering;
    p.hit = true;
    const std::int64_t now = wall_clock();
    charge_turn();
    game_clock = cpu_clock();
    own_turn_started(now);
    const move_limits l = ponderhit_limits(plan_turn(), p.started_us, now);
    p.ctl->limits.start_us = l.start_us;
    p.ctl->limits.soft_us = l.soft_us;
    p.ctl->limits.hard_us = l.hard_us;
    p.client->resign = print_resignation;
}

// What a line read while pondering does: the expected move turns the search
// into the engine's own, a harmless command runs at once, and any other line
// (another move too) stops it, to run once the expected move is taken back.
enum class ponder_reply { goes_on, hit, stops };
ponder_reply take_ponder_line(const char *line) {
    char text[LINE_SIZE];
    if (xboard_move_text(line, text, LINE_SIZE)) {
        move_entry m;
        if (!find_move(*pondering->before, text, move_forms::typed, &m) || !same_move(m, pondering->expected))
            return ponder_reply::stops;
        ponder_hit();
        return ponder_reply::hit;
    }
    if (!xboard_line_keeps_ponder(line)) return ponder_reply::stops;
    parse_command(line, 0);
    return ponder_reply::goes_on;
}

// The ponder search's input: that of the engine's own search once the
// expected move has come. The end of input stops it.
int ponder_input() {
    if (pondering->hit) return thinking_input();
    if (!poll()) return SEARCH_ON;
    if (!read_input_line(pending_line, LINE_SIZE)) return SEARCH_STOP;
    if (take_ponder_line(pending_line) != ponder_reply::stops) return SEARCH_ON;
    line_pending = true;
    return SEARCH_STOP;
}

// Whether the engine ponders now: the strong search under xboard after HARD,
// the opponent to move in a game that the engine plays, and the reply that
// the engine's last move expects planned for this very position.
bool may_ponder() {
    if (!ponder_on || !xboard_mode || !search_can().ponders || analyse_mode || have_resigned) return false;
    const int side = side_to_move(game);
    if (comp_moves[side] || !comp_moves[1 - side]) return false;
    if (!planned.have || planned.key != hist[move_num].key || planned.ply != move_num) return false;
    return move_num + 1 < PLY_LIMIT && move_list_has_room(game);
}

}  // namespace

bool ponder_turn() {
    if (!may_ponder()) return false;
    ponder_run p;
    // The reply as a legal move of the game, read back from its text.
    char text[MOVE_TEXT_SIZE];
    move_text(text, planned.reply);
    if (!find_move(game, text, move_forms::coordinate, &p.expected) || !same_move(p.expected, planned.reply))
        return false;
    p.before = std::make_unique<position>();
    copy_position(*p.before, game);
    if (!p.expected.make(game, &p.expected)) return false;
    // A reply that ends the game leaves nothing to think about.
    if (!has_legal_move(game) || repetition_count(game) > 2) {
        undo_move(game);
        return false;
    }
    search_client client = thinking_in_tree;
    client.best_score = nullptr;
    client.resign = nullptr;
    client.input = ponder_input;
    search_control ctl;
    ctl.limits = no_limits;
    ctl.limits.start_us = p.started_us = wall_clock();
    p.ctl = &ctl;
    p.client = &client;
    // A ponder search whose result is dropped leaves the game's score and
    // resignation count as they were.
    const int score_before = best_score, count_before = resigncounter;
    last_line = {};
    pondering = &p;
    const search_result r = think(turn_depth(), ctl, client);
    // A search that ended by itself waits for the opponent's move.
    if (r.request == SEARCH_ON)
        while (!p.hit && !line_pending && exit_status < 0) {
            if (!read_input_line(pending_line, LINE_SIZE)) break;
            if (take_ponder_line(pending_line) == ponder_reply::stops) line_pending = true;
        }
    pondering = nullptr;
    if (!p.hit) {
        undo_move(game);
        best_score = score_before;
        resigncounter = count_before;
        run_pending_line();
        return true;
    }
    finish_search(r);
    own_turn_ended(wall_clock());
    return true;
}
