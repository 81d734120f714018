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
#include "uci/uci.h"
#include "xboard/clock.h"
#include "xboard/xboard.h"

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

namespace {

constexpr int LINE_SIZE = TURN_LINE_SIZE;

// Makes a turn the engine's running one (eng.turn), for the length of its search.
class running_turn {
public:
    explicit running_turn(turn_state &t) : before_(eng.turn) { eng.turn = &t; }
    ~running_turn() { eng.turn = before_; }
    running_turn(const running_turn &) = delete;
    running_turn &operator=(const running_turn &) = delete;

private:
    turn_state *before_;
};

// "best_score = %d" before the first root move of a search.
void print_best_score(int score) { std::printf("best_score = %d\n", score); }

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
    if (!eng.post_thinking || (eng.xboard_mode && r.score == -SCORE_INFINITE)) return;
    if (r.line && !r.proved) return;
    const int shown = eng.xboard_mode ? xboard_score(r.score) : r.score;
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
        expected_line &last_line = eng.turn->last_line;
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
    turn_state &t = *eng.turn;
    if (!poll() || !read_input_line(t.pending_line, LINE_SIZE)) return SEARCH_ON;
    const int r = parse_command(t.pending_line, 1);
    if (eng.exit_status >= 0 || eng.input_ended) return SEARCH_STOP;
    if (r == 0) return SEARCH_ON;
    t.line_pending = true;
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
    return eng.input_ended ? SEARCH_STOP : r;
}

// Analysis never resigns.
constexpr search_client analysing = {print_best_score, print_thinking, nullptr, analysis_input, true};

// Runs the line that stopped the search, now between moves.
void run_pending_line(turn_state &t) {
    if (!t.line_pending) return;
    t.line_pending = false;
    parse_command(t.pending_line, 0);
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
int play_searched_move(turn_state &t, const move_entry &m) {
    t.planned.have = false;
    move_entry reply{};
    const bool own_reply = t.last_line.have_reply && same_move(t.last_line.move, m);
    if (own_reply)
        reply = t.last_line.reply;
    else if (!table_reply(m, reply))
        return play_move(m);
    const int played = play_move(m);
    if (played) t.planned = {true, reply, hist[move_num].key, move_num};
    return played;
}

// What a search that has ended leaves to do: its move played, or the line
// that stopped it run. Nonzero when the turn is over.
int finish_search(turn_state &t, const search_result &r) {
    if (r.request == SEARCH_PLAY_NOW) {
        if (r.have_move) play_searched_move(t, r.move);
        run_pending_line(t);
        return 1;
    }
    if (r.request == SEARCH_STOP) {
        run_pending_line(t);
        return 1;
    }
    return r.have_move ? play_searched_move(t, r.move) : 0;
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
    const std::int64_t left_ms =
        eng.xboard_mode ? eng.clock.own_clock_ms() : eng.clock.remaining_time(side_to_move(game)) * 10;
    const int moves_to_go = period_moves_to_go(game, eng.clock.level_moves);
    const clock_rules rules = search_can().clock;
    move_limits limits = plan_move_time(wall_clock(), left_ms, moves_to_go, eng.clock.level_increment_ms,
                                        eng.clock.fixed_move_ms, -1, rules);
    limits.cpu_secs = eng.clock.my_secs;
    return limits;
}

// The depth limit of the engine's move: SD's, or 32.
int turn_depth() { return eng.search_depth >= 0 ? eng.search_depth : 32; }

// The book while it knows the position, then the search.
int book_or_search(turn_state &t, const move_limits &limits) {
    const int depth = turn_depth();
    if (eng.game_mode == 0) {
        char text[16];
        if (eng.book_on && book_probe(text)) {
            std::printf("move %s\n", text);
            return 1;
        }
        eng.game_mode = 1;
    }
    if (eng.game_mode == 1) {
        if (search_turn(t, depth, limits)) return 1;
        eng.game_mode = 2;
        // A resignation ends the thinking; only a search that found no move
        // is tried again.
        if (have_resigned) return 0;
    }
    return search_turn(t, depth, limits) ? 1 : 0;
}

}  // namespace

int search_turn(turn_state &t, int depth_limit, const move_limits &limits) {
    if (move_num >= PLY_LIMIT || !move_list_has_room(game)) return record_full();
    search_control ctl;
    ctl.limits = limits;
    t.last_line = {};
    search_result r;
    {
        const running_turn running(t);
        r = think(depth_limit, ctl, eng.xboard_mode ? thinking_in_tree : thinking);
    }
    return finish_search(t, r);
}

// The computer's move within the clock; 0 when no move was played. The turn's
// wall time counts against the engine's own clock until the next TIME.
int computer_turn(turn_state &t) {
    t.planned.have = false;
    eng.clock.own_turn_started(wall_clock());
    const int played = book_or_search(t, plan_turn());
    eng.clock.own_turn_ended(wall_clock());
    return played;
}

void analysis_turn(turn_state &t) {
    // An analysis just begun thinks about its position afresh.
    if (eng.analyse_mode == 1) {
        t.analysed_ply = -1;
        eng.analyse_mode = 2;
    }
    const std::uint64_t key = hist[move_num].key;
    if (key == t.analysed_key && move_num == t.analysed_ply) {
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
    ctl.lines = eng.analysis_lines;
    search_result r;
    {
        const running_turn running(t);
        r = think(127, ctl, analysing);
    }
    // A search that ended by itself has said all it can about this position.
    if (r.request == SEARCH_ON) {
        t.analysed_key = key;
        t.analysed_ply = move_num;
    }
    run_pending_line(t);
}

namespace {

// The expected move has come: the ponder search goes on as the engine's
// search of its move, with the time its clock gives less the time already
// pondered. The opponent's move is charged the processor time until now.
void ponder_hit() {
    ponder_run &p = *eng.turn->pondering;
    p.hit = true;
    const std::int64_t now = wall_clock();
    eng.clock.charge_turn();
    eng.clock.game_clock = cpu_clock();
    eng.clock.own_turn_started(now);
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
        const ponder_run &p = *eng.turn->pondering;
        if (!find_move(*p.before, text, move_forms::typed, &m) || !same_move(m, p.expected)) return ponder_reply::stops;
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
    turn_state &t = *eng.turn;
    if (t.pondering->hit) return thinking_input();
    if (!poll()) return SEARCH_ON;
    if (!read_input_line(t.pending_line, LINE_SIZE)) return SEARCH_STOP;
    if (take_ponder_line(t.pending_line) != ponder_reply::stops) return SEARCH_ON;
    t.line_pending = true;
    return SEARCH_STOP;
}

// Whether the engine ponders now: the strong search under xboard after HARD,
// the opponent to move in a game that the engine plays, and the reply that
// the engine's last move expects planned for this very position.
bool may_ponder(const turn_state &t) {
    if (!eng.ponder_on || !eng.xboard_mode || !search_can().ponders || eng.analyse_mode || have_resigned) return false;
    const int side = side_to_move(game);
    if (eng.comp_moves[side] || !eng.comp_moves[1 - side]) return false;
    if (!t.planned.have || t.planned.key != hist[move_num].key || t.planned.ply != move_num) return false;
    return move_num + 1 < PLY_LIMIT && move_list_has_room(game);
}

}  // namespace

bool ponder_turn(turn_state &t) {
    if (!may_ponder(t)) return false;
    ponder_run p;
    // The reply as a legal move of the game, read back from its text.
    char text[MOVE_TEXT_SIZE];
    move_text(text, t.planned.reply);
    if (!find_move(game, text, move_forms::coordinate, &p.expected) || !same_move(p.expected, t.planned.reply))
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
    t.last_line = {};
    t.pondering = &p;
    search_result r;
    {
        const running_turn running(t);
        r = think(turn_depth(), ctl, client);
        // A search that ended by itself waits for the opponent's move.
        if (r.request == SEARCH_ON)
            while (!p.hit && !t.line_pending && eng.exit_status < 0) {
                if (!read_input_line(t.pending_line, LINE_SIZE)) break;
                if (take_ponder_line(t.pending_line) == ponder_reply::stops) t.line_pending = true;
            }
    }
    t.pondering = nullptr;
    if (!p.hit) {
        undo_move(game);
        best_score = score_before;
        resigncounter = count_before;
        run_pending_line(t);
        return true;
    }
    finish_search(t, r);
    eng.clock.own_turn_ended(wall_clock());
    return true;
}
