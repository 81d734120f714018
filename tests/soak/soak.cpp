// Soak runs over pipes, as a front-end drives the engine: vexol against
// vexol with every move checked by the engine's own generator, repeated NEWs
// with steady memory, a game longer than the record, end of input in every
// state, interrupt signals at random moments, and the scripted session.
// With --strong the engines think with the strong search: in the games one
// side of each game, or both, the other parts every engine.
//
// usage: vexol-soak [part...] [--games N] [--plies N] [--news N] [--sigints N] [--blocks N] [--seed N] [--strong]
// parts: games news long eof sigint session (default: all but session)
// Exit status 0 when every check held, 1 otherwise.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "search/tt.h"
#include "session/engine.h"
#include "session/newgame.h"
#include "tests/support/engine_process.h"

namespace {

const char *const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

FILE *report = stdout;
int failures = 0;
std::mt19937 rng(1);

struct options {
    int games = 12;
    int plies = 160;
    int news = 200;
    int sigints = 60;
    int blocks = 20;
    bool strong = false;
} opt;

// Wall-clock milliseconds.
long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Prints a line of the report.
void say(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(report, fmt, ap);
    va_end(ap);
    std::fflush(report);
}

// Reports a failed check and counts it.
void fail(const char *fmt, ...) {
    failures++;
    std::fprintf(report, "FAIL: ");
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(report, fmt, ap);
    va_end(ap);
    std::fputc('\n', report);
    std::fflush(report);
}

// The whole of a file, or "" when it cannot be read.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- The reference board: the engine's own generator, in this process ----

struct legal_move {
    std::string text;
    move_entry move;
};

// Every legal move of the reference position, as the protocol writes it.
std::vector<legal_move> legal_moves() {
    std::vector<legal_move> out;
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    for (int i = start; i < end; i++) {
        const move_entry m = move_list[i];
        if (!m.make(game, &move_list[i])) continue;
        hist[move_num].undo(game);
        char text[MOVE_TEXT_SIZE];
        move_text(text, m);
        out.push_back({text, m});
    }
    list_end = start;
    return out;
}

// Plays text on the reference board if it names a legal move there.
bool play_reference(const std::string &text) {
    for (const legal_move &l : legal_moves()) {
        if (l.text != text) continue;
        move_entry m = l.move;
        return m.make(game, &m) != 0;
    }
    return false;
}

// The reference board back at the initial position, as a new game.
void reference_start() {
    if (!setup_fen(game, start_fen)) fail("the reference board refused the start position");
}

// Sets the reference up once: tables and keys, through the engine's own NEW.
void reference_init() {
    std::fflush(stdout);
    const int keep = dup(1);
    report = fdopen(keep, "w");
    if (!report || !std::freopen("/dev/null", "w", stdout)) {
        report = stderr;
        return;
    }
    key_seed = 1;
    tt_count = 1024;
    eng.chatter = 0;
    if (!new_game(false)) fail("the reference board got no table");
    reference_start();
}

// ---- Talking to an engine ----

struct engine {
    engine_process p;
    std::size_t seen = 0;  // output before this offset has been handled
    std::string name;
    std::vector<std::string> moves;  // "move" and "resign" lines read while waiting for something else
    std::string log;                 // what was sent, for the report of a fault
};

// Starts an engine in a fresh folder holding book (none when nullptr),
// thinking with the strong search when strong is set.
engine start(const std::string &name, const char *book, const std::vector<std::string> &args = {},
             bool strong = opt.strong) {
    engine e;
    e.name = name;
    std::vector<std::string> all = args;
    if (strong) all.insert(all.begin(), "--search=strong");
    e.p = start_engine(make_engine_dir(book), all);
    return e;
}

long long started_ms = now_ms();

// Sends one line, keeping a record of it.
void tell(engine &e, const std::string &line) {
    e.log += std::to_string(now_ms() - started_ms) + " > " + line + "\n";
    if (e.log.size() > 4000) e.log.erase(0, e.log.size() - 3000);
    send_line(e.p, line);
}

// The end of what was sent and what came back, for a fault report.
std::string recent(const engine &e) {
    const std::string &o = e.p.output;
    return "sent (ms > line):\n" + e.log.substr(e.log.size() > 1200 ? e.log.size() - 1200 : 0) + "received:\n" +
           o.substr(o.size() > 1200 ? o.size() - 1200 : 0);
}

// The next complete output line, waiting up to timeout_ms; false on timeout or end.
bool next_line(engine &e, std::string &line, int timeout_ms) {
    if (!read_until(e.p, "\n", timeout_ms, e.seen)) return false;
    const std::size_t nl = e.p.output.find('\n', e.seen);
    line = e.p.output.substr(e.seen, nl - e.seen);
    e.seen = nl + 1;
    if (line.compare(0, 5, "move ") == 0) e.moves.push_back(line.substr(5));
    if (line == "resign") e.moves.push_back(line);
    return true;
}

// Waits for a line starting with prefix; the text after it, or "" on timeout.
bool wait_for(engine &e, const std::string &prefix, std::string *rest, int timeout_ms) {
    const long long end = now_ms() + timeout_ms;
    std::string line;
    while (now_ms() < end) {
        if (!next_line(e, line, static_cast<int>(end - now_ms()))) return false;
        if (line.compare(0, prefix.size(), prefix) == 0) {
            if (rest) *rest = line.substr(prefix.size());
            return true;
        }
    }
    return false;
}

// Sends ping n and waits for its pong.
bool ping(engine &e, int n, int timeout_ms = 10000) {
    tell(e, "ping " + std::to_string(n));
    const std::string want = "pong " + std::to_string(n);
    std::string line;
    const long long end = now_ms() + timeout_ms;
    while (now_ms() < end)
        if (next_line(e, line, static_cast<int>(end - now_ms())) && line == want) return true;
    return false;
}

// xboard and protover 2, then waits for the feature announcement.
bool enter_xboard(engine &e) {
    tell(e, "xboard");
    tell(e, "protover 2");
    return wait_for(e, "feature ping=1", nullptr, 10000);
}

// The engine's next move ("resign" when it resigns), or "" on a stall. Lines
// such as "Illegal move" are reported.
std::string wait_move(engine &e, int timeout_ms) {
    const long long end = now_ms() + timeout_ms;
    std::string line;
    while (e.moves.empty() && now_ms() < end) {
        if (!next_line(e, line, static_cast<int>(end - now_ms()))) break;
        if (line.find("Illegal move") != std::string::npos || line.find("Error") != std::string::npos)
            fail("%s answered \"%s\"", e.name.c_str(), line.c_str());
    }
    if (e.moves.empty()) return "";
    const std::string move = e.moves.front();
    e.moves.erase(e.moves.begin());
    return move;
}

// Sends quit; the exit status, or -1 if the engine did not end.
int quit(engine &e) {
    tell(e, "quit");
    return wait_exit(e.p, 5000);
}

// The engine's resident memory in kB (VmRSS), or -1.
long vm_rss_kb(const engine &e) {
    std::ifstream in("/proc/" + std::to_string(e.p.pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return -1;
}

// Finds a sanitizer report or a crash in an engine's output.
bool sanitizer_report(const std::string &out) {
    return out.find("runtime error") != std::string::npos || out.find("AddressSanitizer") != std::string::npos ||
           out.find("LeakSanitizer") != std::string::npos;
}

// ---- Games: vexol against vexol ----

long games_played = 0, moves_checked = 0;

// A random opening of a few legal plies, played on the reference board.
std::vector<std::string> random_opening(int plies) {
    std::vector<std::string> moves;
    reference_start();
    for (int i = 0; i < plies; i++) {
        std::vector<legal_move> legal = legal_moves();
        if (legal.empty()) break;
        const legal_move &l = legal[rng() % legal.size()];
        moves.push_back(l.text);
        play_reference(l.text);
    }
    return moves;
}

// Plays one game between a and b from a random opening; false on a fault.
bool play_game(engine &a, engine &b, int depth, int number) {
    std::vector<std::string> opening;
    do opening = random_opening(static_cast<int>(rng() % 9));
    while (legal_moves().empty());
    engine *side[2] = {&b, &a};  // by colour: a plays White
    for (engine *e : side) {
        tell(*e, "new");
        tell(*e, "force");
        tell(*e, "sd " + std::to_string(depth));
        tell(*e, "level 40 5 0");
        tell(*e, "post");
        for (const std::string &m : opening) tell(*e, "usermove " + m);
        if (!ping(*e, 1000 + number)) {
            fail("game %d: %s did not answer ping after the opening", number, e->name.c_str());
            return false;
        }
    }
    bool started[2] = {false, false};
    int plies = static_cast<int>(opening.size());
    std::string last;
    for (;;) {
        const int stm = side_to_move(game);
        engine &e = *side[stm];
        if (!last.empty()) tell(e, "usermove " + last);
        if (!started[stm]) {
            tell(e, "time 30000");
            tell(e, "otim 30000");
            tell(e, "go");
            started[stm] = true;
        }
        const std::string move = wait_move(e, 60000);
        if (move.empty()) {
            fail("game %d: %s stalled at ply %d\n%s", number, e.name.c_str(), plies, recent(e).c_str());
            return false;
        }
        if (move == "resign") break;
        if (!play_reference(move)) {
            fail("game %d: %s played the illegal move %s at ply %d", number, e.name.c_str(), move.c_str(), plies);
            return false;
        }
        moves_checked++;
        plies++;
        last = move;
        if (legal_moves().empty() || repetition_count(game) > 2 || plies >= opt.plies) break;
    }
    for (engine *e : side) {
        tell(*e, "result 1/2-1/2 {soak}");
        if (!ping(*e, 2000 + number)) {
            fail("game %d: %s did not answer ping after the game", number, e->name.c_str());
            return false;
        }
    }
    games_played++;
    return true;
}

// Many short games of vexol against vexol, every move checked, each engine
// playing White and Black in turn. With --strong the first engine thinks
// with the strong search, against the classic one and against a second
// strong one by turns.
void part_games() {
    const std::string book = read_file(std::string(VEXOL_SOURCE_DIR) + "/book.txt");
    engine a = start(opt.strong ? "strong white" : "white", book.c_str());
    engine b = start("black", book.c_str(), {}, false);
    engine c;  // the second strong engine, with --strong only
    if (opt.strong) c = start("strong black", book.c_str());
    if (!enter_xboard(a) || !enter_xboard(b) || (opt.strong && !enter_xboard(c))) {
        fail("games: no feature line");
        return;
    }
    const long long t0 = now_ms();
    int both_strong = 0;
    for (int g = 0; g < opt.games; g++) {
        const int depth = 2 + g % 2;
        engine &other = opt.strong && g % 4 >= 2 ? c : b;
        both_strong += &other == &c;
        if (!play_game(g % 2 ? other : a, g % 2 ? a : other, depth, g)) break;
    }
    const int sa = quit(a), sb = quit(b), sc = opt.strong ? quit(c) : 0;
    if (sa != 0 || sb != 0 || sc != 0) fail("games: exit status %d, %d and %d after quit", sa, sb, sc);
    if (sanitizer_report(a.p.output) || sanitizer_report(b.p.output) || sanitizer_report(c.p.output))
        fail("games: sanitizer report");
    if (opt.strong)
        say("games: %ld games (%d strong against classic, %d strong against strong), %ld engine moves checked legal, "
            "%.1f s\n",
            games_played, opt.games - both_strong, both_strong, moves_checked, (now_ms() - t0) / 1000.0);
    else
        say("games: %ld games, %ld engine moves checked legal, %.1f s\n", games_played, moves_checked,
            (now_ms() - t0) / 1000.0);
}

// ---- Many NEWs: memory must stay steady ----

// NEW many times over, with a move and a search each time; memory must stay put.
void part_news() {
    engine e = start("news", "e2e4 e7e5 g1f3\nd2d4 d7d5 c2c4\n");
    if (!enter_xboard(e)) {
        fail("news: no feature line");
        return;
    }
    // The strong search's table takes its pages from the system as searches
    // write them, and the system may gather them into huge pages of 2 MB at
    // any time: a table of one MB keeps that out of what this part measures.
    if (opt.strong) tell(e, "memory 1");
    long rss_first = 0, rss_tenth = 0, rss_last = 0;
    const long long t0 = now_ms();
    for (int i = 1; i <= opt.news; i++) {
        tell(e, "new");
        tell(e, "force");
        tell(e, "e2e4");
        tell(e, "c7c5");
        tell(e, "sd 1");
        tell(e, "go");
        if (wait_move(e, 10000).empty() || !ping(e, i)) {
            fail("news: no move or pong after NEW %d", i);
            return;
        }
        const long rss = vm_rss_kb(e);
        if (i == 1) rss_first = rss;
        if (i == 10) rss_tenth = rss;
        rss_last = rss;
    }
    const int st = quit(e);
    if (st != 0) fail("news: exit status %d after quit", st);
    say("news: %d NEWs in %.1f s, VmRSS %ld kB after the first, %ld kB after the 10th, %ld kB after the last\n",
        opt.news, (now_ms() - t0) / 1000.0, rss_first, rss_tenth, rss_last);
    if (rss_last - rss_tenth > 1024)
        fail("news: VmRSS grew by %ld kB over %d NEWs", rss_last - rss_tenth, opt.news - 10);
}

// ---- A game longer than the record ----

// A force-mode game past the record's capacity, every move taken, then searches at the end of a set-up record.
void part_long() {
    engine e = start("long", nullptr);
    if (!enter_xboard(e)) {
        fail("long: no feature line");
        return;
    }
    tell(e, "new");
    tell(e, "force");
    const char *const shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    const int plies = HIST_SIZE + 300;
    for (int i = 0; i < plies; i++) {
        tell(e, shuffle[i % 4]);
        if (i % 64 == 0) read_for(e.p, 1);
    }
    if (!ping(e, 4242, 30000)) fail("long: no pong after %d plies in force mode", plies);
    // The record begins again when it is full: every move is taken.
    const int refused = count_of(e.p.output, "Illegal move");
    if (refused != 0) fail("long: %d of %d moves refused, expected none", refused, plies);
    // The computer thinking right at the end of the usable record.
    tell(e, "new");
    tell(e, "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1984");
    tell(e, "sd 3");
    tell(e, "go");
    int engine_moves = 0;
    for (int i = 0; i < 6; i++) {
        const std::string move = wait_move(e, 3000);
        if (move.empty()) break;
        engine_moves++;
        tell(e, "go");
    }
    if (!ping(e, 4343, 20000)) fail("long: no pong after searching at the end of the record");
    const int st = quit(e);
    if (st != 0) fail("long: exit status %d after quit", st);
    say("long: %d plies in force mode, none refused, pong answered; %d engine moves at the end of the record\n", plies,
        engine_moves);
}

// ---- End of input in every state ----

struct eof_case {
    const char *state;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    std::string partial;  // sent without a line feed (may be empty)
    const char *wait;     // output to wait for before closing, or nullptr
    int settle_ms;        // then wait this long
    int limit_ms;         // the process must end within this time
};

// End of input in every state: status 0, soon.
void part_eof() {
    // A thinking engine first finishes its search (one second of processor
    // time at most before its first LEVEL), then ends.
    const std::vector<eof_case> cases = {
        {"console at start", {}, {}, "", nullptr, 100, 1000},
        {"console after moves", {}, {"off", "e2e4", "e7e5"}, "", nullptr, 100, 1000},
        {"console, partial line", {}, {}, "e2e", nullptr, 100, 1000},
        {"console, computer thinking", {}, {"go"}, "", nullptr, 100, 2000},
        {"console, inside a long line", {}, {}, std::string(700, 'x'), nullptr, 100, 1000},
        {"xboard argument", {"xboard"}, {}, "", "feature done=0", 50, 1000},
        {"xboard idle", {}, {"xboard", "protover 2", "new"}, "", "done=1", 50, 1000},
        {"xboard, partial line", {}, {"xboard", "new"}, "ping 5", "feature done=0", 50, 1000},
        {"xboard after a game move", {}, {"xboard", "new", "sd 2", "usermove e2e4"}, "", "move ", 50, 1000},
        {"xboard thinking", {}, {"xboard", "new", "go"}, "", "feature done=0", 150, 2000},
        {"xboard paused", {}, {"xboard", "new", "pause"}, "", "feature done=0", 50, 1000},
        {"xboard paused while thinking", {}, {"xboard", "new", "go", "pause", "e2e4"}, "", "feature done=0", 150, 2000},
        {"xboard inside edit", {}, {"xboard", "new", "force", "edit", "#", "Ke1"}, "", "feature done=0", 50, 1000},
        {"xboard inside edit, partial line",
         {},
         {"xboard", "new", "force", "edit", "c"},
         "Ke",
         "feature done=0",
         50,
         1000},
        {"xboard after setboard",
         {},
         {"xboard", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go"},  // stalemate: nothing to search
         "",
         "feature done=0",
         50,
         2000},
    };
    long long worst = 0;
    for (const eof_case &c : cases) {
        engine e = start(c.state, "e2e4 e7e5\n", c.args);
        for (const std::string &l : c.lines) tell(e, l);
        if (!c.partial.empty() && write(e.p.in_fd, c.partial.data(), c.partial.size()) < 0)
            fail("eof: %s: write", c.state);
        if (c.wait && !read_until(e.p, c.wait, 10000)) fail("eof: %s: no \"%s\" before closing", c.state, c.wait);
        read_for(e.p, c.settle_ms);
        const long long t0 = now_ms();
        close_input(e.p);
        const int st = wait_exit(e.p, 10000);
        const long long took = now_ms() - t0;
        if (took > worst) worst = took;
        if (st != 0)
            fail("eof: %s: exit status %d", c.state, st);
        else if (took > c.limit_ms)
            fail("eof: %s: took %lld ms to end", c.state, took);
        if (sanitizer_report(e.p.output)) fail("eof: %s: sanitizer report", c.state);
    }
    say("eof: %zu states, all ended with status 0, slowest %lld ms after end of input\n", cases.size(), worst);
}

// ---- Interrupt signals at random moments ----

// Games against random moves with interrupts at random moments.
void part_sigint() {
    engine e = start("sigint", nullptr);
    if (!enter_xboard(e)) {
        fail("sigint: no feature line");
        return;
    }
    // A front-end sends its interrupt just before a line; one always follows.
    const char *const followers[] = {"hard", "post", "computer", "random"};
    int sent = 0, pings = 0, engine_moves = 0, games = 0;
    std::uniform_int_distribution<int> delay(0, 40);
    while (sent < opt.sigints) {
        tell(e, "new");
        tell(e, "sd 3");
        reference_start();
        games++;
        std::string played;  // the moves so far, for a fault report
        for (int ply = 0; ply < 60 && sent < opt.sigints; ply += 2) {
            std::vector<legal_move> legal = legal_moves();
            if (legal.empty() || repetition_count(game) > 2) break;
            const std::string mine = legal[rng() % legal.size()].text;
            play_reference(mine);
            played += mine + " ";
            // A move that ends the game gets no reply: the engine adjudicates.
            if (legal_moves().empty() || repetition_count(game) > 2) break;
            tell(e, "usermove " + mine);
            read_for(e.p, delay(rng));
            e.log += std::to_string(now_ms() - started_ms) + " > SIGINT\n";
            signal_engine(e.p, SIGINT);
            sent++;
            if (rng() % 3 == 0) {
                if (!ping(e, ++pings)) {
                    fail("sigint: no pong after an interrupt");
                    return;
                }
            } else {
                tell(e, followers[rng() % 4]);
            }
            const std::string reply = wait_move(e, 30000);
            if (reply.empty() || reply == "resign") {
                if (reply.empty())
                    fail("sigint: the engine stalled after an interrupt (repetition count %d) in the game %s\n%s",
                         repetition_count(game), played.c_str(), recent(e).c_str());
                break;
            }
            if (!play_reference(reply)) {
                fail("sigint: illegal engine move %s", reply.c_str());
                return;
            }
            played += reply + " ";
            engine_moves++;
            moves_checked++;
            // An interrupt while it waits for input.
            if (rng() % 4 == 0) {
                e.log += std::to_string(now_ms() - started_ms) + " > SIGINT\n";
                signal_engine(e.p, SIGINT);
                sent++;
                if (!ping(e, ++pings)) {
                    fail("sigint: no pong after an interrupt between moves");
                    return;
                }
            }
        }
    }
    if (!ping(e, 99999)) fail("sigint: no final pong");
    const int st = quit(e);
    if (st != 0) fail("sigint: exit status %d after quit", st);
    say("sigint: %d interrupts over %d games, %d engine moves checked legal, %d pings answered\n", sent, games,
        engine_moves, pings);
}

// ---- The scripted session (sanitizer and valgrind runs) ----

// The scripted session, repeated, in one run.
void part_session() {
    const std::string block = read_file(std::string(VEXOL_SOURCE_DIR) + "/tests/soak/session.txt");
    if (block.empty()) {
        fail("session: tests/soak/session.txt is missing");
        return;
    }
    std::string input = "xboard\nprotover 2\n";
    for (int i = 0; i < opt.blocks; i++) input += block;
    input += "quit\n";
    const std::string book = read_file(std::string(VEXOL_SOURCE_DIR) + "/book.txt");
    engine e = start("session", book.c_str());
    std::size_t off = 0;
    while (off < input.size()) {
        const ssize_t n = write(e.p.in_fd, input.data() + off, input.size() - off);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
        read_for(e.p, 0);
    }
    close_input(e.p);
    const int status = wait_exit(e.p, 300000);
    const std::string &out = e.p.output;
    const int pongs = count_of(out, "pong ");
    const int want = count_of(block, "ping ") * opt.blocks;
    if (status != 0) fail("session: exit status %d", status);
    if (pongs != want) fail("session: %d pongs, expected %d", pongs, want);
    if (sanitizer_report(out)) fail("session: sanitizer report:\n%s", out.c_str());
    say("session: %d NEWs, %d pongs, exit status %d\n", count_of(block, "new\n") * opt.blocks, pongs, status);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> parts;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        int *value = a == "--games"     ? &opt.games
                     : a == "--plies"   ? &opt.plies
                     : a == "--news"    ? &opt.news
                     : a == "--sigints" ? &opt.sigints
                     : a == "--blocks"  ? &opt.blocks
                                        : nullptr;
        if (a == "--strong") {
            opt.strong = true;
        } else if (a == "--seed" && i + 1 < argc) {
            rng.seed(static_cast<unsigned>(std::atoi(argv[++i])));
        } else if (value && i + 1 < argc) {
            *value = std::atoi(argv[++i]);
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: vexol-soak [games|news|long|eof|sigint|session]... [--games N] [--plies N] "
                         "[--news N] [--sigints N] [--blocks N] [--seed N] [--strong]\n");
            return 2;
        } else {
            parts.push_back(a);
        }
    }
    if (parts.empty()) parts = {"games", "news", "long", "eof", "sigint"};
    reference_init();
    for (const std::string &p : parts) {
        if (p == "games")
            part_games();
        else if (p == "news")
            part_news();
        else if (p == "long")
            part_long();
        else if (p == "eof")
            part_eof();
        else if (p == "sigint")
            part_sigint();
        else if (p == "session")
            part_session();
        else
            fail("unknown part %s", p.c_str());
    }
    say(failures ? "soak: %d failure(s)\n" : "soak: all checks held\n", failures);
    return failures ? 1 : 0;
}
