#include "session/engine.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "position/game.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/classic/alphabeta.h"
#include "search/classic/root.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/strong/params.h"
#include "search/strong/table.h"
#include "search/strong/threads.h"
#include "search/strong/worker.h"
#include "search/tt.h"
#include "session/bench.h"

namespace {

constexpr const char *names[2] = {"classic", "strong"};

// A line of the held-back search's latest iteration: its move and score.
struct seen_line {
    move_entry move;
    int score;
};

}  // namespace

// The searches' parts of the engine, the network first: it goes last, after
// the workers that evaluate with it.
struct engine_search {
    // The network the workers evaluate with (none: the hand-crafted
    // evaluation), replaced only between searches; the built-in one until an
    // EvalFile is set.
    std::unique_ptr<nnue_net> network;
    bool network_chosen = false;
    // The held-back strength: its Elo, the noise of its choice, and the
    // lines of the search's latest iteration.
    int elo_limit = 0;
    std::mt19937 noise{static_cast<std::uint32_t>(std::random_device{}())};
    std::vector<seen_line> last_lines;
    // The protocol's own client around a search that reports through the
    // engine first, and the lines it asked for.
    const search_client *outer_client = nullptr;
    int outer_lines = 1;
    // The classic search's line of a proved report, for a client that wants
    // one: its best move, then the table's stored line after it as far as it
    // can be played.
    move_entry classic_line[HIST_SIZE + 1];
    // The game's strong workers and the threads they search on.
    strong_threads strong_pool;
    // The strong search's table: as large as the game's, and cleared with it.
    shared_table strong_table;
    std::uint64_t clears_seen = 0;
};

engine::engine() : search(std::make_unique<engine_search>()) {}
engine::~engine() = default;

engine eng;

namespace {

// The network in use; the first call reads the built-in one, if any.
nnue_net *game_network() {
    if (!eng.search->network_chosen) {
        eng.search->network_chosen = true;
        auto n = std::make_unique<nnue_net>();
        std::string why;
        // A build's own network is checked by the tests: it is always read.
        if (!nnue_default_bytes().empty() && nnue_read(nnue_default_bytes(), *n, why)) {
            n->name = nnue_default_name();
            eng.search->network = std::move(n);
        }
    }
    return eng.search->network.get();
}

// The game's workers, evaluating with the network in use.
strong_threads &game_threads() {
    eng.search->strong_pool.use_network(game_network());
    return eng.search->strong_pool;
}

// The strong table in step with the game's while the strong search is
// chosen: the size the game's table is to have, and a clear when the game's
// table was cleared (a new game, the Hash option, a change of search). It
// holds no memory while the classic search is chosen, nor the game's table
// while the strong one is. A size that memory refused is halved, and the
// count had is what the game's table asks for next.
void follow_game_table_now() {
    if (eng.search_kind != SEARCH_STRONG) {
        free_table(eng.search->strong_table);
        return;
    }
    if (eng.search->strong_table.size != tt_count) {
        // Without even one entry there is no table, as for the game's.
        if (tt_count && allocate_table(eng.search->strong_table, tt_count)) {
            tt_count = eng.search->strong_table.size;
        } else {
            free_table(eng.search->strong_table);
            tt_count = 0;
        }
    } else if (eng.search->clears_seen != game_table.clears)
        clear_table(eng.search->strong_table);
    eng.search->clears_seen = game_table.clears;
}

// One strong search of the game on every thread (search/strong/threads.h).
search_result search_on_threads(int depth_limit, search_control &ctl, const search_client &client) {
    follow_game_table_now();
    return game_threads().search(game, eng.search->strong_table, eng.threads, depth_limit, ctl, client);
}

// Notes a line of the held-back search for its choice, and passes on to the
// protocol's client the lines it asked for.
void note_line(const iteration_report &r) {
    if (r.proved && r.line_length > 0) {
        if (r.multipv == 1) eng.search->last_lines.clear();
        eng.search->last_lines.push_back({r.line[0], r.score});
    }
    if (eng.search->outer_client->iteration && r.multipv <= eng.search->outer_lines)
        eng.search->outer_client->iteration(r);
}

// A move among the lines of the last iteration that score within the margin
// of the best, the nearer the best the likelier.
move_entry held_back_choice(const move_entry &best) {
    if (eng.search->last_lines.empty()) return best;
    const int margin = strength_margin(eng.search->elo_limit), top = eng.search->last_lines[0].score;
    std::vector<int> weights;
    for (const seen_line &l : eng.search->last_lines)
        weights.push_back(top - l.score <= margin ? margin - (top - l.score) + 1 : 0);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return eng.search->last_lines[pick(eng.search->noise)].move;
}

// The strong search held back: the node budget, and lines enough to choose from.
search_result held_back_search(int depth_limit, search_control &ctl, const search_client &client) {
    constexpr int CHOICE_LINES = 4;
    search_client held = client;
    held.iteration = note_line;
    eng.search->outer_client = &client;
    eng.search->outer_lines = ctl.lines;
    eng.search->last_lines.clear();
    const std::uint64_t budget = strength_nodes(eng.search->elo_limit);
    if (!ctl.limits.nodes || ctl.limits.nodes > budget) ctl.limits.nodes = budget;
    ctl.lines = std::max(ctl.lines, CHOICE_LINES);
    search_result r = search_on_threads(depth_limit, ctl, held);
    eng.search->outer_client = nullptr;
    if (r.have_move) r.move = held_back_choice(r.move);
    return r;
}

// The strong search of the game, with the game's root counters around it:
// the best score announced before it, and resignation after a run of
// hopeless searches.
search_result strong_think(int depth_limit, search_control &ctl, const search_client &client) {
    search_result none = {false, {0, 0, nullptr}, SEARCH_ON, false, 0, 0};
    if (have_resigned || move_num >= PLY_LIMIT || !move_list_has_room(game)) return none;
    const bool announce = show_score && has_legal_move(game);
    if (announce) {
        if (client.best_score) client.best_score(best_score);
        show_score = 0;
    }
    search_result r = eng.search->elo_limit ? held_back_search(depth_limit, ctl, client)
                                            : search_on_threads(depth_limit, ctl, client);
    if (announce) show_score = 1;
    if (!r.have_move) return r;
    if (r.scored) best_score = r.score;
    if (client.resign && r.scored) {
        if (r.score < SCORE_HOPELESS) {
            if (++resigncounter >= HopelessSearches) {
                client.resign();
                have_resigned = 1;
            }
        } else
            resigncounter = 0;
    }
    r.have_move = !have_resigned;
    return r;
}

void report_with_line(const iteration_report &r) {
    if (!r.proved || r.line) return eng.search->outer_client->iteration(r);
    iteration_report with = r;
    eng.search->classic_line[0] = r.best;
    with.line = eng.search->classic_line;
    with.line_length = 1;
    if (r.best.make(game, &r.best)) {
        int played = 0;
        stored_line(eng.search->classic_line + 1, HIST_SIZE, &played);
        with.line_length += played;
        undo_move(game);
    }
    eng.search->outer_client->iteration(with);
}

// The classic search of the game, its reports with their lines when the
// client wants them.
search_result classic_think(int depth_limit, search_control &ctl, const search_client &client) {
    search_client classic = client;
    // Under the xboard protocol the classic search hears input between its
    // root moves only.
    if (eng.xboard_mode) classic.input_in_tree = false;
    if (!client.wants_line || !client.iteration) return root_search(depth_limit, ctl, classic);
    classic.iteration = report_with_line;
    eng.search->outer_client = &client;
    const search_result r = root_search(depth_limit, ctl, classic);
    eng.search->outer_client = nullptr;
    return r;
}

}  // namespace

// The game's table is kept only for the classic search: a change frees it or
// allocates it again, and so clears both.
void choose_search(int kind) {
    if (kind != SEARCH_CLASSIC && kind != SEARCH_STRONG) return;
    if (kind != eng.search_kind) {
        eng.search_kind = kind;
        game_table.in_use = kind == SEARCH_CLASSIC;
        resize_table(tt_count);
        reset_killers();
    }
    follow_game_table_now();
}

int search_by_name(const char *name) {
    for (int k = 0; k < 2; k++)
        if (!std::strcmp(name, names[k])) return k;
    return -1;
}

const char *search_name(int kind) { return names[kind == SEARCH_STRONG ? 1 : 0]; }

const char *chosen_search_name() { return search_name(eng.search_kind); }

search_abilities search_can() {
    const bool strong = eng.search_kind == SEARCH_STRONG;
    return {strong,
            strong,
            strong,
            strong,
            strong,
            strong,
            strong,
            strong ? clock_rules::guarded : clock_rules::classic,
            strong ? STRONG_BENCH_DEPTH : BENCH_DEPTH};
}

search_result think(int depth_limit, search_control &ctl, const search_client &client) {
    const search_result r = eng.search_kind == SEARCH_STRONG ? strong_think(depth_limit, ctl, client)
                                                             : classic_think(depth_limit, ctl, client);
    eng.total_nodes += r.nodes;
    return r;
}

void reset_thinking() {
    reset_search_memory();
    game_threads().reset();
    follow_game_table_now();
}

void table_resized() {
    reset_killers();
    follow_game_table_now();
}

bool search_takes_otim_depth() { return eng.search_kind == SEARCH_CLASSIC; }

int max_search_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : static_cast<int>(n);
}

void set_search_threads(int n) { eng.threads = n < 1 ? 1 : n > max_search_threads() ? max_search_threads() : n; }

int search_threads() { return eng.threads; }

const char *default_eval_file() { return nnue_default_bytes().empty() ? NO_EVAL_FILE : nnue_default_name(); }

std::string eval_file() {
    const nnue_net *n = game_network();
    return n ? n->name : NO_EVAL_FILE;
}

bool set_eval_file(const std::string &path, std::string &why) {
    game_network();
    std::unique_ptr<nnue_net> n;
    if (!path.empty() && path != NO_EVAL_FILE) {
        n = std::make_unique<nnue_net>();
        if (path == nnue_default_name() && !nnue_default_bytes().empty()) {
            if (!nnue_read(nnue_default_bytes(), *n, why)) return false;
            n->name = nnue_default_name();
        } else if (!nnue_load_file(path, *n, why))
            return false;
    }
    // The workers forget the old network's evaluations before it goes.
    eng.search->strong_pool.use_network(n.get());
    eng.search->network = std::move(n);
    return true;
}

const nnue_net *eval_network() { return game_network(); }

shared_table &game_strong_table() {
    follow_game_table_now();
    return eng.search->strong_table;
}

void ready_search_table() {
    if (eng.search_kind == SEARCH_CLASSIC) ready_table(game_table);
}

std::uint64_t table_entries(int kind) {
    return kind == SEARCH_STRONG ? eng.search->strong_table.size : game_table.size;
}

bool table_reply(const move_entry &best, move_entry &reply) {
    if (eng.search_kind != SEARCH_STRONG || !move_list_has_room(game)) return false;
    if (!best.make(game, &best)) return false;
    tt_entry e;
    bool found = false;
    if (tt_probe(game_strong_table(), strong_table_key(game), e) && e.move.make && e.move.make != do_not_move) {
        char text[MOVE_TEXT_SIZE];
        move_text(text, e.move);
        found = find_move(game, text, move_forms::coordinate, &reply);
    }
    undo_move(game);
    return found;
}

int search_hashfull() {
    if (eng.search_kind == SEARCH_STRONG) return table_permille(eng.search->strong_table);
    const trans_table &t = game_table;
    if (!t.entries) return 0;
    const std::uint64_t sample = t.size < 1000 ? t.size : 1000;
    std::uint64_t used = 0;
    for (std::uint64_t i = 0; i < sample; i++) used += t.entries[i].key != 0 && !tt_stale(t, t.entries[i]);
    return static_cast<int>(used * 1000 / sample);
}

void set_strength(int elo) {
    eng.search->elo_limit = elo <= 0 ? 0 : std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
}

int strength_elo() { return eng.search->elo_limit; }

// The node budget of a strength, measured against the reference scale at
// three points and geometric between them (beyond the first, as from the
// first to the second): a doubling of the nodes is worth more the weaker the
// search, about 90 Elo from 1400 to 1700 and 60 from there to 2000.
std::uint64_t strength_nodes(int elo) {
    struct point {
        int elo;
        double nodes;
    };
    constexpr point measured[] = {{1400, 800}, {1700, 8600}, {2000, 300000}};
    const int e = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    const int k = e < measured[1].elo ? 0 : 1;
    const point &a = measured[k], &b = measured[k + 1];
    const double n = a.nodes * std::pow(b.nodes / a.nodes, static_cast<double>(e - a.elo) / (b.elo - a.elo));
    // Rounded, not cut: the 32-bit build's power may come out a hair below an
    // integer that the 64-bit build reaches.
    return static_cast<std::uint64_t>(std::llround(n));
}

// A tenth of the way from the Elo to 2400, in centipawns.
int strength_margin(int elo) { return (2400 - std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX)) / 10; }

void seed_strength(std::uint32_t seed) { eng.search->noise.seed(seed); }

std::vector<tuned_number> tunable_numbers() {
    std::vector<tuned_number> all;
#ifdef VEXOL_TUNE
    for (const tunable *t : tunable::registry()) all.push_back({t->name, *t->value, t->low, t->high});
#endif
    return all;
}

bool set_tunable_number([[maybe_unused]] const char *name, [[maybe_unused]] int value) {
#ifdef VEXOL_TUNE
    for (const tunable *t : tunable::registry())
        if (!strcasecmp(t->name, name)) {
            *t->value = std::clamp(value, t->low, t->high);
            strong_params_changed();
            return true;
        }
#endif
    return false;
}
