/*
 * Runs one search on several threads that cooperate only through the shared table. The helpers
 * start first, each with its own worker and control, then the first worker searches on the calling
 * thread and its result is returned. The helpers are stopped and joined before the return, so no
 * thread outlives the call.
 */
#include "search/strong/threads.h"

#include <system_error>
#include <thread>

#include "position/unmake.h"
#include "search/strong/root.h"

namespace {

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

}  // namespace

// Workers sit behind pointers, so references held by running helpers survive the vector growing.
strong_worker &strong_threads::worker(std::size_t i) {
    while (workers.size() <= i) {
        workers.push_back(std::make_unique<strong_worker>());
        workers.back()->reset();
    }
    workers[i]->use_network(net);
    return *workers[i];
}

void strong_threads::use_network(const nnue_net *n) {
    net = n;
    for (auto &w : workers) w->use_network(n);
}

void strong_threads::reset() {
    // The i == 0 case makes the first worker if there is none yet.
    for (std::size_t i = 0; i < workers.size() || i == 0; i++) worker(i).reset();
}

search_result strong_threads::search(const position &from, shared_table &table, int threads, int depth_limit,
                                     search_control &ctl, const search_client &client) {
    // Must precede the threads, which read the generation without synchronisation.
    mark_all_stale(table);
    const int helpers = threads - 1;
    std::vector<std::unique_ptr<search_control>> controls;
    std::vector<std::thread> running;
    if (helpers > 0) {
        if (!root_copy) root_copy = std::make_unique<position>();
        copy_position(*root_copy, from);
    }
    for (int i = 1; i <= helpers; i++) {
        controls.push_back(std::make_unique<search_control>());
        strong_worker &w = worker(static_cast<std::size_t>(i));
        search_control &c = *controls.back();
        c.mate_proof = ctl.mate_proof;
        const position &root = *root_copy;
        try {
            running.emplace_back(
                [&w, &c, &root, &table, depth_limit] { strong_root_search(w, root, table, depth_limit, c, silent); });
        } catch (const std::system_error &) {
            // Drops the control of the thread that did not start, keeping one control per running
            // thread.
            controls.pop_back();
            break;
        }
    }
    std::vector<search_control *> others;
    for (auto &c : controls) others.push_back(c.get());
    ctl.others = others.data();
    ctl.other_count = static_cast<int>(others.size());
    search_result r = strong_root_search(worker(), from, table, depth_limit, ctl, client);
    // Detached before the local list it points to is destroyed.
    ctl.other_count = 0;
    ctl.others = nullptr;
    // All are told to stop before any is joined, or the join would wait for a helper's full depth.
    for (auto &c : controls) c->raise_stop();
    for (auto &t : running) t.join();
    for (auto &c : controls) r.nodes += c->searched();
    return r;
}
