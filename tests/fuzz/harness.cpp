/*
 * Gives the fuzz targets one engine process that can be rewound between inputs, and the checks
 * that decide whether an input has found something. The first fuzz_run captures the engine's
 * global state, and restore_start_state copies it back. Commands then reach the engine through
 * parse_command or through a pipe put in place of descriptor 0, which run_loop reads. The checks
 * work on the same globals the engine plays on, so each one puts the position and the move stack's
 * end back before it returns. Any failed check ends in fuzz_fail, which aborts the process.
 */
#include "tests/fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/adjudicate.h"
#include "console/console.h"
#include "console/display.h"
#include "main/turn.h"
#include "position/board.h"
#include "position/captures.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/nullmove.h"
#include "position/rays.h"
#include "position/soundness.h"
#include "search/classic/alphabeta.h"
#include "search/classic/root.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "tests/support/position_snapshot.h"
#include "xboard/clock.h"
#include "xboard/xboard.h"

namespace {

// Every process-wide value a run may change, as it stands before the first command.
struct start_state {
    // A value added here needs a line in fuzz_init and another in restore_start_state. With either
    // one missing, what one input leaves behind would reach the next, and a finding could not be
    // repeated from its input alone.
    int board[64][2];
    int king_pos[2];
    hist_entry hist[HIST_SIZE];
    int move_num;
    move_entry move_list[MOVE_LIST_SIZE];
    int list_end;
    int dir_offset[16][8];
    std::int8_t to_edge[64][16];
    std::int8_t inverse_dir[64][64];
    std::uint64_t occupied[2];
    std::uint64_t hash_lookup[2][7][64];
    std::uint64_t placement_key[2][7][64];
    std::int32_t history_table[64][64];
    std::int64_t history_score[64];
    int chatter, post_thinking, comp_moves[2], xboard_mode, search_depth, game_mode, base[2];
    int engine_clock, my_secs;
    std::int64_t level_period_ms;
    reported_clocks reported;
    int best_score, resigncounter, have_resigned, show_score, move_count;
    int search_kind;
};

// Null until fuzz_init captures the state, so it also tells whether that has been done. It is kept
// until the process ends.
start_state *saved = nullptr;
std::string work_dir;
int start_dir = -1;  // the folder libFuzzer works in

// A few book lines, so that the computer's first turns go through the book.
const char *const small_book =
    "# openings for the fuzz runs\n"
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\n"
    "e2e4 c7c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6\n"
    "d2d4 d7d5 c2c4 e7e6 Nc3 Nf6\n"
    "c4 e5 Nc3 Nf6 g3 d5 cxd5 Nxd5\n";

// Exit hook: the working folder goes away with the process.
void remove_work_dir() {
    // The name is empty until mkdtemp has succeeded. The book goes first because rmdir removes
    // only an empty folder.
    if (work_dir.empty()) return;
    unlink((work_dir + "/book.txt").c_str());
    rmdir(work_dir.c_str());
}

// Copies a whole array or value.
template <class T>
void copy_of(T &to, const T &from) {
    // T is deduced as the whole array type, so sizeof covers every element and two arrays of
    // different size do not compile. The bytes are copied raw, so T must be trivially copyable.
    std::memcpy(&to, &from, sizeof to);
}

// Aborts, naming what differs, unless the position equals the copy.
void expect_same(const position_snapshot &p, const char *what, const move_entry &m) {
    // difference() gives null for an equal position, otherwise the name of what differs.
    if (const char *d = p.difference()) {
        static char msg[200];
        std::snprintf(msg, sizeof msg, "%s (%s differs) after the move %d-%d", what, d, m.from, m.to);
        fuzz_fail(msg);
    }
}

}  // namespace

// Writes to stderr because stdout normally goes to /dev/null. abort runs no exit hooks, so after a
// finding the working folder stays.
void fuzz_fail(const char *what) {
    std::fprintf(stderr, "\nvexol fuzz finding: %s (move_num %d, list_end %d)\n", what, move_num, list_end);
    std::abort();
}

void fuzz_init() {
    if (saved) return;
    if (!std::getenv("VEXOL_FUZZ_OUTPUT") && !std::freopen("/dev/null", "w", stdout)) fuzz_fail("no /dev/null");
    // The streams as the program's start-up leaves them.
    std::setbuf(stdout, nullptr);
    // Input must stay unbuffered: set_stdin swaps the descriptor beneath the stream, and bytes
    // buffered from the previous input would otherwise be read as part of the next.
    std::setbuf(stdin, nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);

    const char *tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X characters in
    // place, so it needs a writable string, which then holds the real name.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexol-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) fuzz_fail("no working folder");
    work_dir = tmpl;
    // Held as an open descriptor, so that fchdir can come back whatever the current folder is by
    // then.
    start_dir = open(".", O_RDONLY | O_DIRECTORY);
    if (start_dir < 0 || chdir(work_dir.c_str()) != 0) fuzz_fail("no working folder");
    if (FILE *f = std::fopen("book.txt", "w")) {
        std::fputs(small_book, f);
        std::fclose(f);
    }
    std::atexit(remove_work_dir);

    // Taken before any command has run; from here on a second call returns at once.
    saved = new start_state;
    start_state &s = *saved;
    copy_of(s.board, board);
    copy_of(s.king_pos, king_pos);
    copy_of(s.hist, hist);
    s.move_num = move_num;
    copy_of(s.move_list, move_list);
    s.list_end = list_end;
    copy_of(s.dir_offset, dir_offset);
    copy_of(s.to_edge, to_edge);
    copy_of(s.inverse_dir, inverse_dir);
    copy_of(s.occupied, occupied);
    copy_of(s.hash_lookup, hash_lookup);
    copy_of(s.placement_key, placement_key);
    copy_of(s.history_table, history_table);
    copy_of(s.history_score, history_score);
    s.chatter = eng.chatter;
    s.post_thinking = eng.post_thinking;
    copy_of(s.comp_moves, eng.comp_moves);
    s.xboard_mode = eng.xboard_mode;
    s.search_depth = eng.search_depth;
    s.game_mode = eng.game_mode;
    copy_of(s.base, eng.clock.base);
    s.engine_clock = eng.clock.engine_clock;
    s.my_secs = eng.clock.my_secs;
    s.level_period_ms = eng.clock.level_period_ms;
    s.reported = eng.clock.reported;
    s.best_score = best_score;
    s.resigncounter = resigncounter;
    s.have_resigned = have_resigned;
    s.show_score = show_score;
    s.move_count = move_count;
    s.search_kind = eng.search_kind;
    set_stdin("");
    if (fchdir(start_dir) != 0) fuzz_fail("cannot return to the start folder");
}

// Must come first in a target, since restore_start_state reads the snapshot that fuzz_init takes.
fuzz_run::fuzz_run() {
    fuzz_init();
    if (chdir(work_dir.c_str()) != 0) fuzz_fail("no working folder");
}

// Runs on every return from a target, early ones too, so relative paths libFuzzer uses between
// inputs still resolve.
fuzz_run::~fuzz_run() {
    if (fchdir(start_dir) != 0) fuzz_fail("cannot return to the start folder");
}

void restore_start_state() {
    const start_state &s = *saved;
    copy_of(board, s.board);
    copy_of(king_pos, s.king_pos);
    copy_of(hist, s.hist);
    move_num = s.move_num;
    copy_of(move_list, s.move_list);
    list_end = s.list_end;
    copy_of(dir_offset, s.dir_offset);
    copy_of(to_edge, s.to_edge);
    copy_of(inverse_dir, s.inverse_dir);
    copy_of(occupied, s.occupied);
    copy_of(hash_lookup, s.hash_lookup);
    copy_of(placement_key, s.placement_key);
    copy_of(history_table, s.history_table);
    copy_of(history_score, s.history_score);
    eng.chatter = s.chatter;
    eng.post_thinking = s.post_thinking;
    copy_of(eng.comp_moves, s.comp_moves);
    eng.xboard_mode = s.xboard_mode;
    eng.search_depth = s.search_depth;
    eng.game_mode = s.game_mode;
    copy_of(eng.clock.base, s.base);
    eng.clock.engine_clock = s.engine_clock;
    eng.clock.my_secs = s.my_secs;
    eng.clock.level_period_ms = s.level_period_ms;
    eng.clock.reported = s.reported;
    best_score = s.best_score;
    resigncounter = s.resigncounter;
    have_resigned = s.have_resigned;
    show_score = s.show_score;
    move_count = s.move_count;
    // The search of an input that chose one: NEW fills the table afresh.
    eng.search_kind = s.search_kind;
    // The values from here on are not in the snapshot; they are set to fixed ones instead.
    interrupted = 0;
    eng.input_ended = false;
    eng.line_interpreter = parse_console_command;
    eng.xboard_interpreter = parse_xboard_command;
    // Each run speaks xboard in a session of its own, as each program run does.
    static xboard_session xboard;
    // The object is static because eng keeps a pointer to it after this function returns;
    // assigning a new value clears the last run's session.
    xboard = xboard_session{};
    eng.xboard = &xboard;
    eng.exit_status = -1;
    key_seed = 20261222;
    tt_count = 1024;
    // What main does before it runs its arguments.
    fill_dir_offset();
    // Comes last, after the seed, the table size and the copied arrays are in place.
    init_tables(game);
}

// The whole text is written before anyone reads, so it has to fit in the pipe or the write would
// block. Closing the write end is what makes the reader see end of input after the last byte; an
// empty text gives end of input at once.
void set_stdin(const std::string &text) {
    int fds[2];
    if (pipe(fds) != 0) fuzz_fail("no pipe");
    // A pipe holds 64 KiB; the callers cut their inputs well below that.
    std::size_t off = 0;
    while (off < text.size()) {
        ssize_t n = write(fds[1], text.data() + off, text.size() - off);
        if (n <= 0) fuzz_fail("input larger than the pipe");
        off += static_cast<std::size_t>(n);
    }
    close(fds[1]);
    // Replacing descriptor 0 also drops whatever the previous input left unread. The stream
    // remembers an earlier end of input, so that mark is cleared below.
    if (dup2(fds[0], 0) < 0) fuzz_fail("dup2");
    close(fds[0]);
    std::clearerr(stdin);
    eng.input_ended = false;
}

// Matches inside longer words too: "quit" becomes "qui_" and "QUITE" becomes "QUI_E". Only the
// fourth letter changes, so the length and the line breaks stay as they were.
void defuse_exits(std::string &text) {
    // Written as i + 4 <= size because size - 4 would wrap round for a text shorter than four
    // bytes.
    for (std::size_t i = 0; i + 4 <= text.size(); i++) {
        char w[5];
        for (int k = 0; k < 4; k++) w[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + k])));
        w[4] = 0;
        if (std::strcmp(w, "QUIT") == 0 || std::strcmp(w, "EXIT") == 0) text[i + 3] = '_';
    }
    // The leading newline closes a last line that was cut short, so RESUME stands on a line of its
    // own.
    text += "\nRESUME\n";
}

void run_loop() {
    static const bool trace = std::getenv("VEXOL_FUZZ_TRACE") != nullptr;
    char line[200];
    game_end_notice notice;
    turn_state turn;
    for (;;) {
        if (eng.chatter) show_board();
        adjudicate(notice);
        // Tested before the turn as well, so that no move is computed or line read once input has
        // ended.
        if (eng.input_ended) return;
        eng.clock.game_clock = cpu_clock();
        int charge = 1;
        if (eng.comp_moves[side_to_move(game)]) {
            // Done before each computer turn because a command may have changed the depth: 0 or 9
            // becomes 2, while 1 and 2 stand.
            if (eng.search_depth < 1 || eng.search_depth > 2) eng.search_depth = 2;
            charge = computer_turn(turn);
            if (!charge && eng.input_ended) return;
        } else {
            if (!read_input_line(line, sizeof line)) return;
            if (trace) std::fprintf(stderr, "line: %s", line);
            parse_command(line, 0);
        }
        // A line read always counts as a turn to charge; a computer turn counts only when
        // computer_turn returns nonzero.
        if (charge) eng.clock.charge_turn();
        // Where input has ended the program ends: an EDIT it cut short has
        // placed pieces but derived no kings, rights or key, and no longer matters.
        check_position(eng.input_ended ? check_scope::placement : check_scope::full);
    }
}

void check_position(check_scope scope) {
    // list_end is one past the last entry, so a value equal to MOVE_LIST_SIZE means a full stack
    // and is allowed.
    if (list_end < 0 || list_end > MOVE_LIST_SIZE) fuzz_fail("list_end outside the move stack");
    if (const char *fault = position_fault(game, scope)) {
        static char msg[160];
        std::snprintf(msg, sizeof msg, "an unsound position: %s", fault);
        fuzz_fail(msg);
    }
}

// Arguments without the prefix are kept in their order. After the first unknown name, later search
// arguments are still removed but no longer choose anything; a choice made before it stands.
bool take_search_arguments(std::vector<std::string> &args) {
    bool known = true;
    std::vector<std::string> kept;
    for (const std::string &a : args) {
        if (a.rfind("--search=", 0) != 0) {
            kept.push_back(a);
            continue;
        }
        // 9 is the length of "--search=", so the name starts right after it.
        const int kind = search_by_name(a.c_str() + 9);
        if (kind < 0)
            known = false;
        else if (known)
            choose_search(kind);
    }
    args = kept;
    return known;
}

// For "--search=a" followed by a line "go", the result holds "--search=a" and text keeps the "go"
// line. A last line without a newline is taken whole and leaves text empty, which ends the loop.
std::vector<std::string> leading_search_arguments(std::string &text) {
    std::vector<std::string> args;
    while (text.rfind("--search=", 0) == 0) {
        const std::size_t end = text.find('\n');
        args.push_back(text.substr(0, end));
        text.erase(0, end == std::string::npos ? text.size() : end + 1);
    }
    return args;
}

namespace {

// A move stack entry as one number, for sorting and comparing.
struct entry_key {
    // The make function's address is held as an integer because ordering unrelated pointers with <
    // is not well defined. The order means nothing beyond letting both lists be sorted alike.
    int from, to;
    std::uintptr_t make;
    bool operator<(const entry_key &o) const {
        return from != o.from ? from < o.from : to != o.to ? to < o.to : make < o.make;
    }
    bool operator==(const entry_key &o) const { return from == o.from && to == o.to && make == o.make; }
};

entry_key key_of(const move_entry &m) { return {m.from, m.to, reinterpret_cast<std::uintptr_t>(m.make)}; }

}  // namespace

// Both generators append to the move stack: start to mid holds the full list, mid to end the
// captures. Sorting both makes order irrelevant, while a missing, extra or doubled entry still
// shows.
void check_captures() {
    const int start = list_end;
    gen_moves(game);
    const int mid = list_end;
    gen_captures(game);
    const int end = list_end;
    if (end < mid || end > MOVE_LIST_SIZE) fuzz_fail("gen_captures left list_end outside the stack");
    const int opp = 1 - side_to_move(game);
    std::vector<entry_key> expected, got;
    for (int i = start; i < mid; i++) {
        const move_entry &m = move_list[i];
        const bool under = m.make == pawn_to_rook || m.make == pawn_to_bishop || m.make == pawn_to_knight;
        // En passant is recognised by its make function, since its target square is empty. A pawn
        // capturing on the last rank is expected once, as the queen's entry, and a quiet promotion
        // to queen is expected as well.
        if ((board[m.to][opp] != EMPTY && !under) || m.make == wh_en_passant || m.make == bl_en_passant ||
            m.make == pawn_to_queen)
            expected.push_back(key_of(m));
    }
    for (int i = mid; i < end; i++) got.push_back(key_of(move_list[i]));
    // Takes both lists off the stack again, so that the caller finds it as it was.
    list_end = start;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    if (got != expected) fuzz_fail("gen_captures differs from the captures of gen_moves");
}

// budget is shared by the whole tree through the reference, and refused makes use it up too. From
// the standard opening position, depth 2 costs 20 + 20 * 20 = 420 of the callers' 4000. The other
// tests stop the walk before the move stack or the game record runs out of room.
void walk_moves(int depth, long &budget) {
    if (depth <= 0 || budget <= 0 || !move_list_has_room(game) || move_num >= PLY_LIMIT) return;
    const position_snapshot before = position_snapshot::take();
    check_captures();
    // A side in check may not pass, as its king could then be taken.
    if (!(hist[move_num].flags & FLAG_CHECK)) {
        make_null_move(game);
        if (move_num != before.move_num + 1) fuzz_fail("a passed turn that did not push one entry");
        check_position();
        undo_null_move(game);
        expect_same(before, "undo_null_move did not restore the position", {0, 0, nullptr});
    }
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    if (end < start || end > MOVE_LIST_SIZE) fuzz_fail("gen_moves left list_end outside the stack");
    for (int i = start; i < end && budget > 0; i++) {
        budget--;
        // A copy, so the messages and tests below do not depend on the stack entry staying
        // unchanged.
        const move_entry m = move_list[i];
        if (m.from < 0 || m.from > 63 || m.to < 0 || m.to > 63 || !m.make) fuzz_fail("a generated move off the board");
        // The generator may list moves that break the rules, such as one that exposes the king;
        // make answers false for those and must leave no trace.
        if (m.make(game, &move_list[i])) {
            if (move_num != before.move_num + 1) fuzz_fail("a make that did not push one entry");
            // A Chess960 castling names its rook's square, which the rook may have left.
            const int mover = before.current.flags & FLAG_WHITE;
            const int target = is_castling(m) ? king_pos[mover] : m.to;
            if (board[target][mover] == EMPTY) fuzz_fail("a move that left its target empty");
            check_position();
            walk_moves(depth - 1, budget);
            // Set back before the undo, so that each sibling move starts with the same top of the
            // stack.
            list_end = end;
            hist[move_num].undo(game);
            expect_same(before, "undo did not restore the position", m);
        } else {
            expect_same(before, "a refused make changed the position", m);
        }
    }
    list_end = start;
}

// Built from a pointer and a length, so NUL bytes inside the input survive; the console target
// splits its input at the first one.
std::string input_text(const std::uint8_t *data, std::size_t size, std::size_t max) {
    return std::string(reinterpret_cast<const char *>(data), size < max ? size : max);
}

// Leaves standard input empty, so a target must call set_stdin with its own text after this, not
// before. Needs a fuzz_run to be alive, as restore_start_state does.
void start_in_xboard_mode() {
    restore_start_state();
    set_stdin("");
    parse_command("XBOARD", 0);
    parse_command("NEW", 0);
}
