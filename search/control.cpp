/*
 * Bounds one running search: begin_control zeroes the counts, search_tick calls check_limits at
 * intervals, and a limit or a client request raises the stop flag. Input is heard only between
 * start_input and end_input.
 */
#include "search/control.h"

namespace {
// Nodes between two looks at the limits: well under a millisecond of search.
constexpr int TICK_NODES = 2048;
}  // namespace

void begin_control(search_control &c) {
    c.hard_limit_armed = false;
    // Zero makes the first search_tick look at the limits at once.
    c.tick_countdown = 0;
    c.nodes = 0;
    c.search_nodes = 0;
    c.request = SEARCH_ON;
}

bool root_move_chosen(const search_control &c, const move_entry &m) {
    if (c.choice_count == 0) return true;
    for (int i = 0; i < c.choice_count; i++)
        if (same_move(c.choice[i], m)) return true;
    return false;
}

void start_input(search_control &c, const search_client &client) {
    c.client = &client;
    c.request = SEARCH_ON;
    c.in_tree = client.input_in_tree && client.input;
}

void end_input(search_control &c) {
    c.in_tree = false;
    c.client = nullptr;
}

int ask_input(search_control &c) {
    const int r = c.client && c.client->input ? c.client->input() : SEARCH_ON;
    // SEARCH_ON never overwrites an earlier stopping request.
    if (r != SEARCH_ON) c.request = r;
    return r;
}

// Past a limit, or at the input's word, the search unwinds.
void check_limits(search_control &c) {
    c.tick_countdown = TICK_NODES;
    // Published even before the limits are armed, so other threads' reports can count these nodes.
    c.published.store(c.searched(), std::memory_order_relaxed);
    if (c.hard_limit_armed) {
        if (c.limits.hard_us >= 0 && wall_clock() - c.limits.start_us >= c.limits.hard_us) c.raise_stop();
        // Zero means no node limit; a limit of 3000 is noticed only at a later look, so the count
        // can overshoot.
        if (c.limits.nodes && c.searched() >= c.limits.nodes) c.raise_stop();
    } else if (!c.input_before_armed) {
        return;
    }
    if (c.in_tree && ask_input(c) != SEARCH_ON) c.raise_stop();
}
