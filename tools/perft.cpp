// vexol-perft: counts the leaves of the move tree of a position to a fixed
// depth with the engine's own generator, make and undo functions.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/soundness.h"
#include "position/unmake.h"

namespace {

constexpr int MAX_DEPTH = 20;  // keeps every walk well inside the record
constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The sanitizer build checks the position after every make and undo of the
// walk, as reached by legal play (so it takes legal positions only); the
// release builds compile the checks away.
#ifdef VEXOL_CHECK_EVERY_MOVE
constexpr bool check_every_move = true;
#else
constexpr bool check_every_move = false;
#endif

// The usage line on standard error, exit status 2.
[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: vexol-perft [--chess960] [--divide] DEPTH [FEN]   (DEPTH 1..%d, FEN as one argument)\n",
                 MAX_DEPTH);
    std::exit(2);
}

// The record index of the root position, where the line of moves printed with a fault starts.
int root_ply = 0;

// Ends the run with status 1 when the position is not sound, naming the fault,
// the line of moves from the root and what was just done (`what` the move m).
void expect_sound(const char *what, const move_entry *m) {
    const char *fault = position_fault(game, check_scope::legal);
    if (!fault) return;
    std::fprintf(stderr, "vexol-perft: unsound position after %s", what);
    char text[MOVE_TEXT_SIZE];
    if (m) {
        move_text(text, *m);
        std::fprintf(stderr, " %s", text);
    }
    std::fprintf(stderr, ": %s\nvexol-perft: line from the root:", fault);
    for (int j = root_ply + 1; j <= move_num; j++) {
        const move_entry played{hist[j].from, hist[j].to, nullptr};
        move_to_str(text, &played);
        std::fprintf(stderr, " %s", text);
    }
    std::fprintf(stderr, "\n");
    std::exit(1);
}

// Makes m when it is legal (1) or refuses it (0), checking the position after
// either when the build checks every move.
inline int make_checked(const move_entry *m) {
    const int made = m->make(game, m);
    if constexpr (check_every_move) expect_sound(made ? "the make of" : "the refused make of", m);
    return made;
}

// Takes back m, checking the position after it when the build checks every move.
inline void undo_checked(const move_entry *m) {
    undo_move(game);
    if constexpr (check_every_move) expect_sound("the undo of", m);
}

// Moves made at each ply of the walk: perft n is the count at ply n, so
// one walk to the deepest ply gives every shallower count too.
std::uint64_t ply_count[MAX_DEPTH + 1];

// Makes every move of the tree below the current position, `depth` plies
// deep, counting each made move at its ply (the first ply below is `ply`).
void walk(int depth, int ply) {
    if (!move_list_has_room(game)) {
        std::fprintf(stderr, "vexol-perft: the move stack is full\n");
        std::exit(1);
    }
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    std::uint64_t made = 0;
    for (int i = start; i < end; i++) {
        const move_entry *m = &move_list[i];
        if (!make_checked(m)) continue;
        made++;
        if (depth > 1) walk(depth - 1, ply + 1);
        undo_checked(m);
    }
    ply_count[ply] += made;
    list_end = start;
}

// The root moves with their leaf counts at `depth`, one line each, while
// ply_count collects the whole tree.
void divide(int depth) {
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    for (int i = start; i < end; i++) {
        const move_entry *m = &move_list[i];
        if (!make_checked(m)) continue;
        ply_count[1]++;
        const std::uint64_t before = ply_count[depth];
        if (depth > 1) walk(depth - 1, 2);
        undo_checked(m);
        const std::uint64_t count = depth > 1 ? ply_count[depth] - before : 1;
        char text[MOVE_TEXT_SIZE];
        move_text(text, *m);
        std::printf("%s: %llu\n", text, static_cast<unsigned long long>(count));
    }
    list_end = start;
}

}  // namespace

// vexol-perft [--chess960] [--divide] DEPTH [FEN]
int main(int argc, char **argv) {
    int arg = 1;
    bool show_divide = false, chess960 = false;
    if (arg < argc && !std::strcmp(argv[arg], "--chess960")) {
        chess960 = true;
        arg++;
    }
    if (arg < argc && !std::strcmp(argv[arg], "--divide")) {
        show_divide = true;
        arg++;
    }
    if (arg >= argc) usage();
    const char *depth_text = argv[arg++];
    int depth = 0;
    for (const char *c = depth_text; *c; c++) {
        if (*c < '0' || *c > '9' || depth > MAX_DEPTH) usage();
        depth = depth * 10 + (*c - '0');
    }
    if (depth < 1 || depth > MAX_DEPTH) usage();
    const char *fen = arg < argc ? argv[arg++] : START_FEN;
    if (arg < argc) usage();

    // The new-game steps the position needs, with a fixed key seed.
    reset_game(game);
    key_seed = 1;
    fill_hash_lookup();
    hist[0].key = hash_position(game);
    if (const char *reason = nullptr; !setup_fen(game, fen, &reason, chess960)) {
        std::fprintf(stderr, "vexol-perft: not a position (%s): %s\n", reason, fen);
        usage();
    }
    root_ply = move_num;
    if constexpr (check_every_move) expect_sound("setting up", nullptr);

    const auto started = std::chrono::steady_clock::now();
    if (show_divide)
        divide(depth);
    else
        walk(depth, 1);
    std::uint64_t total = 0;
    for (int d = 1; d <= depth; d++) {
        std::printf("perft %d %llu\n", d, static_cast<unsigned long long>(ply_count[d]));
        total += ply_count[d];
    }
    const auto us = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    std::printf("nodes %llu ms %llu nps %llu\n", static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(us / 1000),
                static_cast<unsigned long long>(us ? total * 1000000 / us : 0));
    return 0;
}
