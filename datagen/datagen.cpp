#include "datagen/datagen.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "datagen/record.h"
#include "eval/strong_eval.h"
#include "position/board.h"
#include "position/chess960.h"
#include "position/fen.h"
#include "position/keys.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/numbers.h"
#include "position/unmake.h"
#include "search/control.h"
#include "search/score.h"
#include "search/strong/root.h"
#include "search/strong/table.h"
#include "search/strong/worker.h"
#include "session/engine.h"

namespace {

constexpr std::int64_t MAX_GAMES = 1000000000;
constexpr std::int64_t MAX_NODES = 100000000;
constexpr int SEARCH_DEPTH = 100;
constexpr std::uint64_t TABLE_ENTRIES = 1 << 18;
constexpr std::int64_t KEY_SEED = 20240601;

// The rules that end or adjudicate a game, in plies of the game after its opening.
constexpr int MAX_PLIES = 300;
constexpr int WIN_SCORE = 1000, WIN_PLIES = 4;
constexpr int DRAW_SCORE = 10, DRAW_PLIES = 8, DRAW_FROM_PLY = 80;

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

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
    std::FILE *games = nullptr;   // the numbers of the games written, for --resume
    std::set<std::int64_t> done;  // games written before this run (read only on the threads)
    std::mutex out_lock;
    std::atomic<std::int64_t> next_game{0};
    std::atomic<bool> stop{false};  // set by SIGINT or SIGTERM: no game is written after it
    std::int64_t games_done = 0, positions = 0, white_wins = 0, draws = 0;  // under out_lock
    std::int64_t new_positions = 0;                                         // this run's, under out_lock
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
// legal moves, or, for the shares asked for, a Chess960 or Double Fischer
// Random start and 4 to 8 random moves. False when the start is refused or
// the moves run out.
bool start_game(datagen_run &run, position &pos, std::mt19937_64 &rng) {
    // A run with no shares of other starts draws as it always has, so that its seed gives the same games.
    const int kind = run.opts.chess960_percent + run.opts.dfrc_percent > 0 ? static_cast<int>(rng() % 100) : 100;
    int extra;
    if (kind < run.opts.chess960_percent + run.opts.dfrc_percent) {
        const int white = static_cast<int>(rng() % CHESS960_POSITIONS);
        const int black = kind < run.opts.chess960_percent ? white : static_cast<int>(rng() % CHESS960_POSITIONS);
        if (!setup_fen(pos, chess960_fen(white, black).c_str(), nullptr, true)) return false;
        extra = 4 + static_cast<int>(rng() % 5);
    } else {
        const std::string &fen = run.openings[rng() % run.openings.size()];
        if (!setup_fen(pos, fen.c_str())) return false;
        extra = 2 + static_cast<int>(rng() % 3);
    }
    for (int i = 0; i < extra; i++) {
        const std::vector<move_entry> moves = legal_moves(pos);
        if (moves.empty()) return false;
        const move_entry m = moves[rng() % moves.size()];
        m.make(pos, &m);
    }
    return !legal_moves(pos).empty();
}

// A position written for the game: its FEN, White's score and its record (whose result follows at the end).
struct sample {
    std::string fen;
    int score;
    packed_position record;
};

// Plays one game from its opening; the result from White's side (2 a win, 1
// a draw, 0 a loss), or -1 when the run was stopped.
int play_game(datagen_run &run, player &pl, std::vector<sample> &samples) {
    position &pos = *pl.pos;
    pl.worker->reset();
    clear_table(pl.table);
    int win_run = 0, draw_run = 0, last_sign = 0;
    for (int ply = 0;; ply++) {
        if (run.stop.load(std::memory_order_relaxed)) return -1;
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
        packed_position rec;
        if (r.scored && filter_position(pos, &r.move, score, ply) == training_filter::keep &&
            pack_position(pos, score, 1, &rec))
            samples.push_back({position_fen(pos), score, rec});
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
void record_game(datagen_run &run, std::int64_t game, std::vector<sample> &samples, int result) {
    static constexpr const char *results[3] = {"0.0", "0.5", "1.0"};
    std::string bytes;
    for (sample &s : samples) {
        if (run.opts.binary) {
            s.record.bytes[26] = static_cast<std::uint8_t>(result);
            bytes.append(reinterpret_cast<const char *>(s.record.bytes), RECORD_SIZE);
        } else
            bytes += s.fen + " | " + std::to_string(s.score) + " | " + results[result] + "\n";
    }
    std::lock_guard<std::mutex> hold(run.out_lock);
    if (run.failed || run.stop.load()) return;
    // The game's number first: a stop between the two writes loses a game, never repeats one.
    if (std::fprintf(run.games, "%lld\n", static_cast<long long>(game)) < 0 || std::fflush(run.games) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), run.out) != bytes.size() || std::fflush(run.out) != 0) {
        run.failed = true;
        return;
    }
    run.games_done++;
    run.positions += static_cast<std::int64_t>(samples.size());
    run.new_positions += static_cast<std::int64_t>(samples.size());
    run.white_wins += result == 2;
    run.draws += result == 1;
    const std::int64_t every = run.opts.games < 100 ? 1 : 100;
    if (run.games_done % every == 0 || run.games_done == run.opts.games) {
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count() + 1e-9;
        std::fprintf(stderr,
                     "datagen: %lld games, %lld positions (white %lld, draws %lld), %.1f positions/s per thread\n",
                     static_cast<long long>(run.games_done), static_cast<long long>(run.positions),
                     static_cast<long long>(run.white_wins), static_cast<long long>(run.draws),
                     static_cast<double>(run.new_positions) / secs / run.opts.threads);
    }
}

// One thread: games taken in turn from the shared count until there are none left.
void play_games(datagen_run &run, player &pl) {
    std::vector<sample> samples;
    for (;;) {
        const std::int64_t g = run.next_game.fetch_add(1);
        if (g >= run.opts.games || run.stop.load()) return;
        if (run.done.count(g)) continue;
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
        if (result < 0) return;
        record_game(run, g, samples, result);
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

// The first line of the games file: what a resumed run must play the same way.
std::string run_header(const datagen_options &o) {
    std::string header = "datagen seed " + std::to_string(o.seed) + " nodes " + std::to_string(o.nodes) + " format " +
                         (o.binary ? "bin" : "text") + " book " + o.book;
    if (o.chess960_percent || o.dfrc_percent)
        header += " chess960 " + std::to_string(o.chess960_percent) + " dfrc " + std::to_string(o.dfrc_percent);
    return header;
}

// Reads the games file of the run to go on with: its seed (the one given must
// agree) and the games it wrote. False, with a message, when it cannot.
bool resume_run(const std::string &path, datagen_options *opts, std::set<std::int64_t> *done) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::fprintf(stderr, "vexol: datagen --resume cannot read %s\n", path.c_str());
        return false;
    }
    char line[1024];
    unsigned long long seed = 0;
    const bool headed = std::fgets(line, sizeof line, f) && std::sscanf(line, "datagen seed %llu", &seed) == 1;
    if (!headed || (opts->seeded && seed != opts->seed)) {
        std::fclose(f);
        std::fprintf(stderr, "vexol: datagen --resume: %s is %s\n", path.c_str(),
                     headed ? "another seed's run" : "not a datagen games file");
        return false;
    }
    opts->seed = seed;
    opts->seeded = true;
    std::string header = line;
    while (!header.empty() && (header.back() == '\n' || header.back() == '\r')) header.pop_back();
    if (header != run_header(*opts)) {
        std::fclose(f);
        std::fprintf(stderr, "vexol: datagen --resume: the run in %s was \"%s\", not \"%s\"\n", path.c_str(),
                     header.c_str(), run_header(*opts).c_str());
        return false;
    }
    long long g = 0;
    while (std::fscanf(f, "%lld", &g) == 1) done->insert(g);
    std::fclose(f);
    return true;
}

// Cuts what a stop in the middle of a write left at the end of the data: a
// partial record, or a line without its end.
bool cut_partial_tail(const std::string &path, bool binary) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return true;  // nothing written yet
    off_t keep = st.st_size;
    if (binary) {
        keep -= keep % RECORD_SIZE;
    } else {
        std::FILE *f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        while (keep > 0) {
            if (std::fseek(f, keep - 1, SEEK_SET) != 0) break;
            if (std::fgetc(f) == '\n') break;
            keep--;
        }
        std::fclose(f);
    }
    return keep == st.st_size || truncate(path.c_str(), keep) == 0;
}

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
        } else if (!std::strcmp(a, "--format=bin") || !std::strcmp(a, "--format=text")) {
            opts->binary = !std::strcmp(a, "--format=bin");
        } else if (!std::strcmp(a, "--resume")) {
            opts->resume = true;
        } else if (starts_with(a, "--chess960=")) {
            if (!read_count(a, "--chess960=", 0, 100, &n)) return false;
            opts->chess960_percent = static_cast<int>(n);
        } else if (starts_with(a, "--dfrc=")) {
            if (!read_count(a, "--dfrc=", 0, 100, &n)) return false;
            opts->dfrc_percent = static_cast<int>(n);
        } else {
            std::fprintf(stderr,
                         "vexol: datagen [--games=N] [--nodes=N] [--threads=N] [--out=FILE] [--book=FILE] "
                         "[--seed=N] [--format=bin|text] [--resume] [--chess960=PERCENT] [--dfrc=PERCENT], not %s\n",
                         a);
            return false;
        }
    }
    if (opts->chess960_percent + opts->dfrc_percent > 100) {
        std::fprintf(stderr, "vexol: datagen --chess960 and --dfrc share at most 100 percent of the games, not %d\n",
                     opts->chess960_percent + opts->dfrc_percent);
        return false;
    }
    return true;
}

int run_datagen(const datagen_options &given) {
    datagen_options opts = given;
    const std::string games_path = opts.out + ".games";
    std::set<std::int64_t> done;
    if (opts.resume && !resume_run(games_path, &opts, &done)) return 1;
    if (!opts.seeded) opts.seed = std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32);
    datagen_run run(opts);
    run.done = std::move(done);
    run.games_done = static_cast<std::int64_t>(run.done.size());
    if (!read_openings(opts.book, &run.openings)) {
        std::fprintf(stderr, "vexol: datagen cannot read the openings %s\n", opts.book.c_str());
        return 1;
    }
    if (run.openings.empty()) {
        std::fprintf(stderr, "vexol: datagen found no positions in %s\n", opts.book.c_str());
        return 1;
    }
    if (opts.resume && !cut_partial_tail(opts.out, opts.binary)) {
        std::fprintf(stderr, "vexol: datagen cannot mend the end of %s\n", opts.out.c_str());
        return 1;
    }
    run.out = std::fopen(opts.out.c_str(), "ab");
    if (!run.out) {
        std::fprintf(stderr, "vexol: datagen cannot write to %s\n", opts.out.c_str());
        return 1;
    }
    run.games = std::fopen(games_path.c_str(), opts.resume ? "a" : "w");
    if (!run.games || (!opts.resume && (std::fprintf(run.games, "%s\n", run_header(opts).c_str()) < 0 ||
                                        std::fflush(run.games) != 0))) {
        std::fprintf(stderr, "vexol: datagen cannot write to %s\n", games_path.c_str());
        if (run.games) std::fclose(run.games);
        std::fclose(run.out);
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
            std::fclose(run.games);
            return 1;
        }
    }
    // SIGINT and SIGTERM reach only the thread that waits for them, which stops
    // the run between games: the files keep whole games.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    std::atomic<bool> finished{false};
    std::thread waiter([&run, &stops, &finished] {
        int sig = 0;
        while (sigwait(&stops, &sig) == 0 && !finished.load()) {
            run.stop.store(true);
            std::fprintf(stderr, "datagen: stopping, the games in play are left out\n");
        }
    });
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
    finished.store(true);
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::fclose(run.out);
    std::fclose(run.games);
    if (run.failed) {
        std::fprintf(stderr, "vexol: datagen could not write to %s\n", opts.out.c_str());
        return 1;
    }
    const auto earlier = static_cast<long long>(run.done.size());
    std::fprintf(stderr, "datagen: %s, %lld games (%lld of them this run), %lld positions this run in %s\n",
                 run.stop.load() ? "stopped" : "done", static_cast<long long>(run.games_done),
                 static_cast<long long>(run.games_done) - earlier, static_cast<long long>(run.new_positions),
                 opts.out.c_str());
    return 0;
}
