#include "session/datagen.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "eval/strong_eval.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/keys.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/numbers.h"
#include "position/unmake.h"
#include "search/control.h"
#include "search/score.h"
#include "search/shared_table.h"
#include "search/strong/root.h"
#include "search/strong/tree.h"
#include "session/engine.h"

namespace {

constexpr std::int64_t MAX_GAMES = 1000000000;
constexpr std::int64_t MAX_NODES = 100000000;
constexpr int SEARCH_DEPTH = 100;
constexpr std::uint64_t TABLE_ENTRIES = 1 << 18;
constexpr std::int64_t KEY_SEED = 20240601;

// The rules that end or adjudicate a game, in plies of the game after its opening.
constexpr int SKIPPED_PLIES = 8;
constexpr int MAX_PLIES = 300;
constexpr int WIN_SCORE = 1000, WIN_PLIES = 4;
constexpr int DRAW_SCORE = 10, DRAW_PLIES = 8, DRAW_FROM_PLY = 80;
constexpr int QUIET_SCORE = 2000;

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

// The FEN text of a position (the full-move number counts from the record's start).
std::string fen_of(const position &pos) {
    static constexpr char letters[2][8] = {" pnbrqk", " PNBRQK"};
    std::string s;
    for (int r = 7; r >= 0; r--) {
        int gap = 0;
        for (int f = 0; f < 8; f++) {
            const int sq = r * 8 + f;
            const int c = pos.board[sq][WHITE] ? WHITE : BLACK;
            const int p = pos.board[sq][c];
            if (!p) {
                gap++;
                continue;
            }
            if (gap) s += static_cast<char>('0' + gap);
            gap = 0;
            s += letters[c][p];
        }
        if (gap) s += static_cast<char>('0' + gap);
        if (r) s += '/';
    }
    const hist_entry &e = pos.hist[pos.move_num];
    const bool white = e.flags & FLAG_WHITE;
    s += white ? " w " : " b ";
    const std::size_t rights = s.size();
    if (e.flags & FLAG_WK) s += 'K';
    if (e.flags & FLAG_WQ) s += 'Q';
    if (e.flags & FLAG_BK) s += 'k';
    if (e.flags & FLAG_BQ) s += 'q';
    if (s.size() == rights) s += '-';
    if (e.flags & FLAG_JUMP) {
        // The pawn that jumped stands on jump_to; the target is the square it crossed.
        const int target = white ? e.jump_to + 8 : e.jump_to - 8;
        s += ' ';
        s += static_cast<char>('a' + (target & 7));
        s += static_cast<char>('1' + (target >> 3));
    } else
        s += " -";
    s += ' ' + std::to_string(e.halfmove) + ' ' + std::to_string(1 + pos.move_num / 2);
    return s;
}

// The legal moves of the side to move.
std::vector<move_entry> legal_moves(position &pos) {
    std::vector<move_entry> moves;
    const int start = pos.list_end;
    gen_moves(pos);
    for (int i = start; i < pos.list_end; i++) {
        const move_entry m = pos.move_list[i];
        if (m.make(pos, &m)) {
            undo_move(pos);
            moves.push_back(m);
        }
    }
    pos.list_end = start;
    return moves;
}

// The first four fields of each line of an EPD file (placement, side, castling, en passant).
bool read_openings(const std::string &path, std::vector<std::string> *out) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strchr(line, '\n') && !std::feof(f)) {
            // An overlong line: skip the rest of it.
            int ch;
            while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
            }
            continue;
        }
        std::string fen;
        int fields = 0;
        for (char *p = line; *p && fields < 4;) {
            while (*p == ' ' || *p == '\t') p++;
            const char *word = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') p++;
            if (p == word) break;
            if (fields++) fen += ' ';
            fen.append(word, static_cast<std::size_t>(p - word));
        }
        if (fields == 4) out->push_back(fen);
    }
    std::fclose(f);
    return true;
}

// What every thread shares: the options, the openings, the output and the counts.
struct datagen_run {
    explicit datagen_run(const datagen_options &o) : opts(o) {}
    const datagen_options &opts;
    std::vector<std::string> openings;
    std::FILE *out = nullptr;
    std::mutex out_lock;
    std::atomic<std::int64_t> next_game{0};
    std::int64_t games_done = 0, positions = 0, white_wins = 0, draws = 0;  // under out_lock
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool failed = false;  // a write failed (under out_lock)
};

// One thread's search state.
struct player {
    std::unique_ptr<position> pos = std::make_unique<position>();
    std::unique_ptr<strong_worker> worker = std::make_unique<strong_worker>();
    shared_table table;
    ~player() { free_table(table); }
};

// Sets up game number g's opening: a line of the book and 2 to 4 random
// legal moves. False when the book's line is refused or the moves run out.
bool start_game(datagen_run &run, position &pos, std::mt19937_64 &rng) {
    const std::string &fen = run.openings[rng() % run.openings.size()];
    if (!setup_fen(pos, fen.c_str())) return false;
    const int extra = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < extra; i++) {
        const std::vector<move_entry> moves = legal_moves(pos);
        if (moves.empty()) return false;
        const move_entry m = moves[rng() % moves.size()];
        m.make(pos, &m);
    }
    return !legal_moves(pos).empty();
}

// A position written for the game: its FEN and White's score.
struct sample {
    std::string fen;
    int score;
};

// Plays one game from its opening; the result from White's side (2 a win, 1 a draw, 0 a loss).
int play_game(datagen_run &run, player &pl, std::vector<sample> &samples) {
    position &pos = *pl.pos;
    pl.worker->reset();
    clear_table(pl.table);
    int win_run = 0, draw_run = 0, last_sign = 0;
    for (int ply = 0;; ply++) {
        const bool white = side_to_move(pos) == WHITE;
        const bool in_check = pos.hist[pos.move_num].flags & FLAG_CHECK;
        if (!has_legal_move(pos)) return in_check ? (white ? 0 : 2) : 1;
        if (repetition_count(pos) >= 3 || pos.hist[pos.move_num].halfmove >= FIFTY_MOVE_PLIES ||
            strong_material_draw(pos) || ply >= MAX_PLIES)
            return 1;
        search_control ctl;
        ctl.limits.nodes = static_cast<std::uint64_t>(run.opts.nodes);
        mark_all_stale(pl.table);
        const search_result r = strong_root_search(*pl.worker, pos, pl.table, SEARCH_DEPTH, ctl, silent);
        if (!r.have_move) return 1;
        const int score = r.scored ? (white ? r.score : -r.score) : 0;
        if (r.scored && ply >= SKIPPED_PLIES && !in_check && taken_type(pos, r.move) == EMPTY &&
            !is_promotion(r.move) && score < QUIET_SCORE && score > -QUIET_SCORE)
            samples.push_back({fen_of(pos), score});
        // Adjudication: both sides' scores beyond the win margin the same way, or near nought late in the game.
        const int sign = !r.scored ? 0 : score >= WIN_SCORE ? 1 : score <= -WIN_SCORE ? -1 : 0;
        win_run = sign == 0 ? 0 : sign == last_sign ? win_run + 1 : 1;
        last_sign = sign;
        if (win_run >= WIN_PLIES) return sign > 0 ? 2 : 0;
        draw_run = r.scored && score < DRAW_SCORE && score > -DRAW_SCORE ? draw_run + 1 : 0;
        if (ply >= DRAW_FROM_PLY && draw_run >= DRAW_PLIES) return 1;
        if (!r.move.make(pos, &r.move)) return 1;
    }
}

// Writes a finished game's positions, flushed, and now and then a progress line.
void record_game(datagen_run &run, const std::vector<sample> &samples, int result) {
    static constexpr const char *results[3] = {"0.0", "0.5", "1.0"};
    std::string text;
    for (const sample &s : samples) text += s.fen + " | " + std::to_string(s.score) + " | " + results[result] + "\n";
    std::lock_guard<std::mutex> hold(run.out_lock);
    if (std::fwrite(text.data(), 1, text.size(), run.out) != text.size() || std::fflush(run.out) != 0) {
        run.failed = true;
        return;
    }
    run.games_done++;
    run.positions += static_cast<std::int64_t>(samples.size());
    run.white_wins += result == 2;
    run.draws += result == 1;
    const std::int64_t every = run.opts.games < 100 ? 1 : 100;
    if (run.games_done % every == 0 || run.games_done == run.opts.games) {
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count() + 1e-9;
        std::fprintf(stderr, "datagen: %lld games, %lld positions (white %lld, draws %lld), %.1f games/min\n",
                     static_cast<long long>(run.games_done), static_cast<long long>(run.positions),
                     static_cast<long long>(run.white_wins), static_cast<long long>(run.draws),
                     static_cast<double>(run.games_done) * 60.0 / secs);
    }
}

// One thread: games taken in turn from the shared count until there are none left.
void play_games(datagen_run &run, player &pl) {
    std::vector<sample> samples;
    for (;;) {
        const std::int64_t g = run.next_game.fetch_add(1);
        if (g >= run.opts.games) return;
        {
            std::lock_guard<std::mutex> hold(run.out_lock);
            if (run.failed) return;
        }
        // Each game's own generator: the same seed gives the same openings on any number of threads.
        std::mt19937_64 rng(run.opts.seed ^ (static_cast<std::uint64_t>(g) * 0x9E3779B97F4A7C15ULL));
        bool opened = false;
        for (int tries = 0; tries < 100 && !opened; tries++) opened = start_game(run, *pl.pos, rng);
        if (!opened) continue;
        samples.clear();
        const int result = play_game(run, pl, samples);
        record_game(run, samples, result);
    }
}

// The number after a "--name=" prefix, within its range; false with a message otherwise.
bool read_count(const char *arg, const char *prefix, std::int64_t low, std::int64_t high, std::int64_t *out) {
    if (read_int(arg + std::strlen(prefix), low, high, out, out_of_range::refuse)) return true;
    std::fprintf(stderr, "vexol: datagen %sN with N from %lld to %lld, not %s\n", prefix, static_cast<long long>(low),
                 static_cast<long long>(high), arg);
    return false;
}

bool starts_with(const char *s, const char *prefix) { return !std::strncmp(s, prefix, std::strlen(prefix)); }

}  // namespace

bool read_datagen_options(int argc, char **argv, datagen_options *opts) {
    for (int i = 0; i < argc; i++) {
        const char *a = argv[i];
        std::int64_t n = 0;
        if (starts_with(a, "--games=")) {
            if (!read_count(a, "--games=", 1, MAX_GAMES, &opts->games)) return false;
        } else if (starts_with(a, "--nodes=")) {
            if (!read_count(a, "--nodes=", 1, MAX_NODES, &opts->nodes)) return false;
        } else if (starts_with(a, "--seed=")) {
            if (!read_count(a, "--seed=", 0, INT64_MAX, &n)) return false;
            opts->seed = static_cast<std::uint64_t>(n);
            opts->seeded = true;
        } else if (starts_with(a, "--out=") && a[6]) {
            opts->out = a + 6;
        } else if (starts_with(a, "--book=") && a[7]) {
            opts->book = a + 7;
        } else {
            std::fprintf(stderr,
                         "vexol: datagen [--games=N] [--nodes=N] [--threads=N] [--out=FILE] [--book=FILE] "
                         "[--seed=N], not %s\n",
                         a);
            return false;
        }
    }
    return true;
}

int run_datagen(const datagen_options &given) {
    datagen_options opts = given;
    if (!opts.seeded) opts.seed = std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32);
    datagen_run run(opts);
    if (!read_openings(opts.book, &run.openings)) {
        std::fprintf(stderr, "vexol: datagen cannot read the openings %s\n", opts.book.c_str());
        return 1;
    }
    if (run.openings.empty()) {
        std::fprintf(stderr, "vexol: datagen found no positions in %s\n", opts.book.c_str());
        return 1;
    }
    run.out = std::fopen(opts.out.c_str(), "a");
    if (!run.out) {
        std::fprintf(stderr, "vexol: datagen cannot write to %s\n", opts.out.c_str());
        return 1;
    }
    key_seed = KEY_SEED;
    fill_hash_lookup();
    std::vector<std::unique_ptr<player>> players;
    for (int i = 0; i < opts.threads; i++) {
        players.push_back(std::make_unique<player>());
        // Here, not on the threads: a new game's steps fill the shared geometry tables too.
        reset_game(*players.back()->pos);
        // The strong search's evaluation in use: a network, or the hand-crafted terms.
        players.back()->worker->use_network(eval_network());
        if (!allocate_table(players.back()->table, TABLE_ENTRIES)) {
            std::fprintf(stderr, "vexol: datagen has no memory for its tables\n");
            std::fclose(run.out);
            return 1;
        }
    }
    std::vector<std::thread> running;
    for (std::size_t i = 1; i < players.size(); i++) {
        // A machine that refuses another thread plays on those it gave.
        try {
            running.emplace_back([&run, &pl = *players[i]] { play_games(run, pl); });
        } catch (const std::system_error &) {
            break;
        }
    }
    play_games(run, *players[0]);
    for (auto &t : running) t.join();
    std::fclose(run.out);
    if (run.failed) {
        std::fprintf(stderr, "vexol: datagen could not write to %s\n", opts.out.c_str());
        return 1;
    }
    std::fprintf(stderr, "datagen: done, %lld games, %lld positions in %s\n", static_cast<long long>(run.games_done),
                 static_cast<long long>(run.positions), opts.out.c_str());
    return 0;
}
