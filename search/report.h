// What every search shares with the protocol that runs it: the client it
// reports through, its result, the root counters of the game (best score,
// resignation, nodes) and the root moves searchmoves allows.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/game.h"

extern int best_score;
extern int resigncounter;
extern int have_resigned;
extern int show_score;
extern std::uint64_t nodes;  // nodes of the current iteration
// Nodes of every iteration of every search, added after each iteration (the
// bench's count).
extern std::uint64_t total_nodes;
// total_nodes when the classic search under way began.
extern std::uint64_t nodes_at_start;
// Nodes of the search under way: its completed iterations and the current one.
std::uint64_t search_nodes();

// What a line read while thinking asks of the search.
enum search_request {
    SEARCH_ON = 0,    // go on
    SEARCH_STOP,      // stop without a move
    SEARCH_PLAY_NOW,  // stop and play the move of the last completed iteration
};

// One iteration, as the protocol reports it.
struct iteration_report {
    int depth;                   // plies below the root move
    int score;                   // its best score (-SCORE_INFINITE before any move)
    int centiseconds;            // processor time of the iteration
    std::uint64_t nodes;         // nodes of the iteration
    std::uint64_t search_nodes;  // nodes since the search began
    std::int64_t elapsed_us;     // wall time since the search began
    bool completed;              // not cut short
    move_entry best;             // its best move, when proved
    // Whether score and best are proved: the iteration completed, or it was
    // cut short after a root move raised the bound (its score exact) or
    // failed high (its score a lower bound). The move played is the best of
    // the last proved iteration.
    bool proved;
    bool lower_bound;        // the score is only a lower bound
    const move_entry *line;  // the strong search's line from best on (nullptr: the table's)
    int line_length;
};

// The protocol's side of a search: how it reports, and what it does with
// input that arrives while the engine thinks.
struct search_client {
    void (*best_score)(int score);                 // before the first root move
    void (*iteration)(const iteration_report &r);  // after each iteration
    void (*resign)();                              // nullptr: the engine never resigns
    int (*input)();                                // handles a waiting line: a search_request
    bool input_in_tree;                            // input is also looked at inside the tree
};

// The outcome of a search.
struct search_result {
    bool have_move;   // a move to play: not after a resignation, not without legal moves
    move_entry move;  // the move of the last completed iteration
    int request;      // the input's request that ended the search, or SEARCH_ON
};

// Root moves the search is restricted to (none: all), as searchmoves asks.
constexpr int MAX_ROOT_CHOICE = 256;
extern move_entry root_choice[MAX_ROOT_CHOICE];
extern int root_choice_count;
// Whether searchmoves leaves this root move to the search.
bool root_move_chosen(const move_entry &m);

// The input of the search under way: from start_input to end_input the
// client's input is also looked at inside the tree where the client asks for
// it, and input_request keeps the first request that stopped the search.
void start_input(const search_client &client);
void end_input();
// Asks the client's input now (between root moves); its request.
int ask_input(const search_client &client);
int input_request();

// NEW: best_score 0, no searches cut short, no resignation.
void reset_root_counters();
// Clears the resignation of the game (a move taken back, a new position).
void forget_resignation();
