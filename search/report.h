// What every search shares with the protocol that runs it: the client it
// reports through, its result, and the root counters of the game (best
// score, resignation), which the classic search keeps and the session keeps
// for the strong one.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/game.h"

extern int best_score;
extern int resigncounter;
extern int have_resigned;
extern int show_score;

// What a line read while thinking asks of the search.
enum search_request {
    SEARCH_ON = 0,    // go on
    SEARCH_STOP,      // stop without a move
    SEARCH_PLAY_NOW,  // stop and play the move of the last completed iteration
};

// One iteration, as the protocol reports it.
struct iteration_report {
    int depth;                   // plies below the root move
    int seldepth;                // the deepest ply the iteration reached (0: not counted)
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
    const move_entry *line;  // the line from best on (nullptr: none given)
    int line_length;
    int multipv = 1;    // which of the best lines this is, from 1 (several when the protocol asks)
    int hashfull = -1;  // the table's fill per mille (-1: the search does not tell)
    // A pass of the strong search that failed outside its aspiration window
    // and is searched again: 1 when it failed high (score a lower bound), -1
    // low (an upper bound). Such a report is not proved; its line is the
    // move that stands first.
    int failed_pass = 0;
};

// The protocol's side of a search: how it reports, and what it does with
// input that arrives while the engine thinks.
struct search_client {
    void (*best_score)(int score);                 // before the first root move
    void (*iteration)(const iteration_report &r);  // after each iteration
    void (*resign)();                              // nullptr: the engine never resigns
    int (*input)();                                // handles a waiting line: a search_request
    bool input_in_tree;                            // input is also looked at inside the tree
    // Before each root move of a pass (the strong search): the move, its
    // number in the pass from 1, the iteration's depth and the time since
    // the search began.
    void (*root_move)(const move_entry &m, int number, int depth, std::int64_t elapsed_us) = nullptr;
    // Every proved report carries its line from best on: the classic search's
    // is then walked from the table for the client.
    bool wants_line = false;
};

// The outcome of a search.
struct search_result {
    bool have_move;   // a move to play: not after a resignation, not without legal moves
    move_entry move;  // the move of the last completed iteration
    int request;      // the input's request that ended the search, or SEARCH_ON
    bool scored;      // an iteration completed, and score is its score
    int score;
    std::uint64_t nodes;  // nodes of the whole search
};

// Root moves that searchmoves may name, and lines that a search may report.
constexpr int MAX_ROOT_CHOICE = 256;
constexpr int MAX_ROOT_LINES = 256;

// NEW: best_score 0, no searches cut short, no resignation.
void reset_root_counters();
// Clears the resignation of the game (a move taken back, a new position).
void forget_resignation();
