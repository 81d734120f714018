// The control of one search: what bounds it, what stops it, what it has
// counted, and the protocol's input while it runs. A protocol fills one for
// each search it starts and hands it over; the search reads its limits from
// it and counts into it, and nothing else of it is shared.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/board.h"
#include "search/report.h"
#include "search/timectl.h"

struct search_control {
    move_limits limits = no_limits;
    // The root moves that searchmoves leaves to the search (none: all).
    const move_entry *choice = nullptr;
    int choice_count = 0;
    // The best root moves to search and report, each with its line (MultiPV).
    int lines = 1;

    // The stop signal: raised by a limit, by the protocol's input, or by
    // another thread; every node of the tree returns once it is up.
    std::atomic<bool> stop{false};
    // Whether the tree looks at the limits yet (from the second iteration on).
    bool hard_limit_armed = false;
    // Whether the tree hears the input before the limits are armed: the
    // strong search's first iteration is cut by the input alone.
    bool input_before_armed = false;
    // go mate: the strong search proves its mates, without the reductions
    // and pruning that would hide a short one.
    bool mate_proof = false;
    // Nodes until the tree next looks at the limits.
    std::int32_t tick_countdown = 0;
    std::uint64_t nodes = 0;         // nodes of the iteration under way
    std::uint64_t search_nodes = 0;  // nodes of the iterations before it

    // The protocol's input, from start_input to end_input: asked between root
    // moves, and inside the tree along with the limits when in_tree is set.
    const search_client *client = nullptr;
    bool in_tree = false;
    int request = SEARCH_ON;  // the first request that stopped the search

    // The controls of the searches on other threads beside this one, whose
    // nodes this one's report counts in: each publishes its count when it
    // looks at its limits.
    search_control *const *others = nullptr;
    int other_count = 0;
    std::atomic<std::uint64_t> published{0};

    // Nodes since the search began.
    std::uint64_t searched() const { return search_nodes + nodes; }
    // Nodes of the other threads' searches, as they last published them.
    std::uint64_t others_searched() const {
        std::uint64_t n = 0;
        for (int i = 0; i < other_count; i++) n += others[i]->published.load(std::memory_order_relaxed);
        return n;
    }
    bool stopped() const { return stop.load(std::memory_order_relaxed); }
    void raise_stop() { stop.store(true, std::memory_order_relaxed); }
};

// Puts the control in its state for a new search: nothing counted, the
// limits not yet armed. A control serves one search: its stop signal, once
// raised (by any thread, at any time), stays up.
void begin_control(search_control &c);

// Whether searchmoves leaves this root move to the search.
bool root_move_chosen(const search_control &c, const move_entry &m);

// Takes the client's input for the search (in the tree too where the client
// asks for it), until end_input.
void start_input(search_control &c, const search_client &client);
void end_input(search_control &c);
// Asks the client's input now (between root moves); its request, which is
// kept when it stops the search.
int ask_input(search_control &c);

// Looks at the limits and the input (every few thousand nodes); raises the stop.
void check_limits(search_control &c);
// Counts down to the next look at the limits; true when the search is to unwind.
inline bool search_tick(search_control &c) {
    if (--c.tick_countdown <= 0) check_limits(c);
    return c.stopped();
}
