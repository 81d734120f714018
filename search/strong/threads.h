// The threads that the strong search thinks with: workers made at their
// first search and kept between searches (their histories and killers
// carry over), the first of which reports and decides on the caller's
// thread, while the others fill the table beside it on threads of their own.
#pragma once

#include <memory>
#include <vector>

#include "eval/nnue/network.h"
#include "position/board.h"
#include "search/control.h"
#include "search/report.h"
#include "search/strong/table.h"
#include "search/strong/worker.h"

class strong_threads {
public:
    // Worker i (0: the one that decides), made when first asked for, which
    // evaluates with the network in use.
    strong_worker &worker(std::size_t i = 0);
    // Evaluates with another network (none: the hand-crafted evaluation);
    // every worker forgets the old one's evaluations.
    void use_network(const nnue_net *n);
    // Clears every worker's killers, history and evaluations (a new game).
    void reset();
    // One strong search of `from` on `threads` threads sharing `table`: the
    // first worker on this thread within the control, the others until it
    // has chosen its move. All of them count in the result's nodes. A
    // machine that refuses another thread searches with those it gave.
    search_result search(const position &from, shared_table &table, int threads, int depth_limit, search_control &ctl,
                         const search_client &client);

private:
    std::vector<std::unique_ptr<strong_worker>> workers;
    const nnue_net *net = nullptr;
    // The position as the search began, which the other threads copy.
    std::unique_ptr<position> root_copy;
};
