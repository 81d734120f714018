#include "session/engine.h"

#include <cstring>
#include <memory>
#include <thread>

#include "position/game.h"
#include "position/movegen.h"
#include "search/classic/alphabeta.h"
#include "search/score.h"
#include "search/strong/params.h"
#include "search/strong/root.h"
#include "search/tt.h"
#include "session/state.h"

int search_kind = SEARCH_CLASSIC;
std::uint64_t total_nodes = 0;

namespace {

constexpr const char *names[2] = {"classic", "strong"};
int threads = 1;

// The game's strong worker, made at its first search.
std::unique_ptr<strong_worker> worker;

strong_worker &game_worker() {
    if (!worker) {
        worker = std::make_unique<strong_worker>();
        worker->reset();
    }
    return *worker;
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
    search_result r = strong_root_search(game_worker(), game, game_table, depth_limit, ctl, client);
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

}  // namespace

void choose_search(int kind) {
    if (kind != SEARCH_CLASSIC && kind != SEARCH_STRONG) return;
    if (kind != search_kind) clear_table(game_table);
    search_kind = kind;
}

int search_by_name(const char *name) {
    for (int k = 0; k < 2; k++)
        if (!std::strcmp(name, names[k])) return k;
    return -1;
}

const char *search_name(int kind) { return names[kind == SEARCH_STRONG ? 1 : 0]; }

search_result think(int depth_limit, search_control &ctl, const search_client &client) {
    // Under the xboard protocol the classic search hears input between its
    // root moves only.
    search_client classic = client;
    if (xboard_mode) classic.input_in_tree = false;
    const search_result r =
        search_kind == SEARCH_STRONG ? strong_think(depth_limit, ctl, client) : root_search(depth_limit, ctl, classic);
    total_nodes += r.nodes;
    return r;
}

void reset_thinking() {
    reset_search_memory();
    game_worker().reset();
}

void table_resized() { reset_killers(); }

bool search_takes_otim_depth() { return search_kind == SEARCH_CLASSIC; }

int max_search_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : static_cast<int>(n);
}

void set_search_threads(int n) { threads = n < 1 ? 1 : n > max_search_threads() ? max_search_threads() : n; }

int search_threads() { return threads; }

int search_hashfull() {
    const trans_table &t = game_table;
    if (!t.entries) return 0;
    const std::uint64_t sample = t.size < 1000 ? t.size : 1000;
    std::uint64_t used = 0;
    for (std::uint64_t i = 0; i < sample; i++) used += t.entries[i].key != 0 && !tt_stale(t, t.entries[i]);
    return static_cast<int>(used * 1000 / sample);
}
