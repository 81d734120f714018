// vexol-microbench: the cost of one call of the hot paths the search runs at
// every node: the static evaluations (the classic and the strong), the
// built-in network's output and one move's update of its sums on each path,
// make + undo, and move generation.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "eval/strong_eval.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/unmake.h"

namespace {

// An opening, a middlegame with many moves, and an endgame.
constexpr std::array<const char *, 3> positions = {
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

void set_position(int i) {
    reset_game(game);
    key_seed = 1;
    fill_hash_lookup();
    hist[0].key = hash_position(game);
    if (const char *reason = nullptr; !setup_fen(game, positions[i], &reason)) {
        std::fprintf(stderr, "vexol-microbench: position refused (%s)\n", reason);
        std::exit(1);
    }
}

void BM_mid_game_eval(benchmark::State &state) {
    set_position(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mid_game_eval());
}

void BM_strong_eval(benchmark::State &state) {
    set_position(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(strong_eval(game));
}

// The built-in network on path p (range 1: 0 plain, 1 AVX2); false, with
// the benchmark skipped, when the build has none or the processor lacks it.
bool built_in_network(benchmark::State &state, nnue_net &net) {
    std::string why;
    if (!nnue_read(nnue_default_bytes(), net, why)) {
        state.SkipWithError("no built-in network");
        return false;
    }
    net.path = state.range(1) ? nnue_path::avx2 : nnue_path::plain;
    if (net.path == nnue_path::avx2 && nnue_best_path() != nnue_path::avx2) {
        state.SkipWithError("no AVX2");
        return false;
    }
    return true;
}

// The network's output from the sums of the position.
void BM_nnue_output(benchmark::State &state) {
    set_position(static_cast<int>(state.range(0)));
    nnue_net net;
    if (!built_in_network(state, net)) return;
    nnue_accumulator acc;
    nnue_refresh(net, game, acc);
    for (auto _ : state) benchmark::DoNotOptimize(nnue_output(net, acc, WHITE, nnue_pieces(game)));
}

// The sums after a capture: two pieces off, one on, from the parent's.
void BM_nnue_update(benchmark::State &state) {
    set_position(static_cast<int>(state.range(0)));
    nnue_net net;
    if (!built_in_network(state, net)) return;
    std::vector<nnue_accumulator> acc(2);
    nnue_refresh(net, game, acc[0]);
    const nnue_piece off[2] = {{WHITE, KNIGHT, 36}, {BLACK, PAWN, 51}}, on[1] = {{WHITE, KNIGHT, 51}};
    for (auto _ : state) {
        nnue_update(net, game.king_pos, acc[0], acc[1], on, 1, off, 2);
        benchmark::DoNotOptimize(acc[1].v[0]);
    }
}

void BM_gen_moves(benchmark::State &state) {
    set_position(static_cast<int>(state.range(0)));
    const int start = list_end;
    for (auto _ : state) {
        gen_moves(game);
        benchmark::DoNotOptimize(list_end);
        list_end = start;
    }
}

// One make and its undo, averaged over the position's pseudo-legal moves
// (an illegal one costs a refused make only).
void BM_make_undo(benchmark::State &state) {
    set_position(static_cast<int>(state.range(0)));
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    int i = start;
    for (auto _ : state) {
        if (move_list[i].make(game, &move_list[i])) undo_move(game);
        if (++i == end) i = start;
    }
    list_end = start;
}

}  // namespace

BENCHMARK(BM_mid_game_eval)->DenseRange(0, 2);
BENCHMARK(BM_strong_eval)->DenseRange(0, 2);
BENCHMARK(BM_nnue_output)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_nnue_update)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_make_undo)->DenseRange(0, 2);
BENCHMARK(BM_gen_moves)->DenseRange(0, 2);

BENCHMARK_MAIN();
