/*
 * Keeps a worker's remembered data consistent: cached scores and sums are dropped with the network
 * that made them, and lines and mate scores are carried between plies.
 */
#include "search/strong/worker.h"

#include <cstdio>
#include <cstdlib>

#include "search/score.h"

void strong_worker::use_network(const nnue_net *n) {
    if (n == net) return;
    net = n;
    accumulators.clear();
    // Slots are matched by position key alone, so the former evaluator's scores would still hit.
    for (auto &e : eval_cache) e = {0, 0};
}

void strong_check_accumulator(strong_worker &w, const char *after) {
    if (!w.net || w.accumulators.matches_fresh(*w.net, w.pos, w.root_ply, w.pos.move_num - w.root_ply)) return;
    std::fprintf(stderr, "the network's sums differ from fresh ones after %s\n", after);
    std::abort();
}

void strong_worker::update_pv(int ply, const move_entry &m) {
    pv[ply][0] = m;
    // The last ply has no row below it; elsewhere a child line of 3 moves makes this one 4.
    const int n = ply + 1 <= STRONG_MAX_PLY ? pv_length[ply + 1] : 0;
    for (int i = 0; i < n && i + 1 <= STRONG_MAX_PLY; i++) pv[ply][i + 1] = pv[ply + 1][i];
    pv_length[ply] = n + 1 <= STRONG_MAX_PLY ? n + 1 : STRONG_MAX_PLY;
}

int strong_score_to_table(int score, int ply) {
    // At ply 10 a winning mate score is stored 10 higher, a losing one 10 lower.
    if (score >= SCORE_MATE_BOUND) return score + ply;
    if (score <= -SCORE_MATE_BOUND) return score - ply;
    return score;
}

void strong_worker::reset() {
    history.clear();
    for (auto &e : eval_cache) e = {0, 0};
}
