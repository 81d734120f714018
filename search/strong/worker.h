// The strong search's worker: its own position, stack and memory, which the
// tree below the root (search.cpp), its quiescence search (quiesce.cpp) and
// the move picker (movepick.cpp) read and write, handed the table it shares
// with other workers (table.h) and the control it answers to.
#pragma once

#include <cstdint>

#include "eval/nnue/network.h"
#include "eval/nnue/stack.h"
#include "position/board.h"
#include "search/control.h"
#include "search/strong/history.h"
#include "search/strong/params.h"
#include "search/strong/table.h"
#include "search/tt.h"

// Plies below the root that the tree may reach (extensions included).
constexpr int STRONG_MAX_PLY = 120;

// From ClockKeyedFrom (search/strong/params.h) on, the table key of a
// position holds the half-move count too, so that a score found near the rule is reused only at its own count: a
// draw the rule gave is not handed to the same position further from the
// hundred, nor a win to one nearer. Below the mark a line reaches the hundred
// only through seventy plies and more without a capture or pawn move, beyond
// what the tree looks at in all but the longest endings. Above it the last
// capture or pawn move mostly lies before the root, so that transpositions
// (lines of the same length) still meet at the same count.

// The strong search's table key of a position (the count, times an odd
// constant, spreads over all of the key's bits).
inline std::uint64_t strong_table_key(const position &pos) {
    const hist_entry &e = pos.hist[pos.move_num];
    if (e.halfmove < ClockKeyedFrom) return e.key;
    return e.key ^ (static_cast<std::uint64_t>(e.halfmove) * 0x9E3779B97F4A7C15ULL);
}

// Works out again what the tree derives from its numbers (params.h), after
// the tuning build's front-end changed one; nothing in other builds.
void strong_params_changed();

// The table's score for a score found at a node of record index ply (mates
// counted from the node).
int strong_score_to_table(int score, int ply);

// One strong search's state: everything the tree reads and writes but the
// table it shares and the control it answers to. A worker is large (its
// position holds a whole record): keep it on the heap.
struct strong_worker {
    // The evaluations of recent positions by key: the tree meets the same
    // positions again and again (the searches of each iteration, transpositions).
    struct eval_slot {
        std::uint64_t key;
        int score;
    };
    static constexpr int EVAL_SLOTS = 1 << 15;

    position pos;                           // the searched position, a copy of the game's
    shared_table *table = nullptr;          // the table of the search under way, which other workers may share
    search_control *ctl = nullptr;          // its control
    const search_client *client = nullptr;  // its protocol's side
    int root_ply = 0;                       // the record index of the root: a node's ply is move_num - root_ply
    int seldepth = 0;                       // the deepest ply the iteration reached
    // The principal variation of each ply, as the nodes that found it left it.
    move_entry pv[STRONG_MAX_PLY + 1][STRONG_MAX_PLY + 1];
    int pv_length[STRONG_MAX_PLY + 1];
    strong_history history;
    // The move that a search of each ply leaves out (the hash move, while
    // the node asks whether it is the only good one); none by default.
    move_entry excluded[STRONG_MAX_PLY + 2];
    int root_depth = 0;  // the depth of the iteration under way
    // A search that proves mates (go mate): every move at full depth, no
    // null move, reductions, pruning or singular extensions, and no cut by
    // a table score above the frontier, where entries of other searches
    // may have pruned a mate away.
    bool mate_proof = false;
    int order_value[MOVE_LIST_SIZE];
    // The static evaluation by ply. The root (ply 0) is not evaluated and
    // stays at 0: the nodes two plies below compare theirs with an even score.
    int static_eval_at[STRONG_MAX_PLY + 2];
    eval_slot eval_cache[EVAL_SLOTS];
    // The legal root moves, best first once an iteration has ordered them.
    move_entry root_moves[MAX_GEN];
    int root_count = 0;
    // The network the worker evaluates with, which the workers share (none:
    // the hand-crafted evaluation), and the first layer's sums of each ply,
    // which make and undo keep in step with the position.
    const nnue_net *net = nullptr;
    nnue_stack accumulators{STRONG_MAX_PLY + 2};

    // Evaluates with another network (none: the hand-crafted evaluation).
    void use_network(const nnue_net *n);
    // Plays a move of the tree (false, changing nothing, when it is illegal),
    // takes it back; the same for the passed turn (node.h).
    bool make(const move_entry &m);
    void undo();
    void make_null();
    void undo_null();

    // The score of the current position searched to depth, within alpha and beta.
    int search(int alpha, int beta, int depth, bool null_allowed);
    // The quiescence search, qply plies below the tree's frontier.
    int quiesce(int alpha, int beta, int qply = 0);
    // The line of ply: m, then the line ply + 1 left.
    void update_pv(int ply, const move_entry &m);
    // Clears the killers, the history and the evaluations (a new game).
    void reset();

private:
    // At a node (node.h): the evaluation, the stop, the table's score, the draws.
    int evaluate();
    bool tick();
    int score_from_table(int score) const;
    bool drawn_position() const;
    int drawn_score(bool in_check);
    // The move picker (movepick.h, movepick.cpp).
    bool tactical(const move_entry &m) const;
    int mvv_lva(const move_entry &m) const;
    void score_moves(int start, int end, const move_entry &hash_move);
    void score_quiesce_moves(int start, int end, const move_entry &hash_move);
    void pick(int i, int end);
};

// The checked build's test of the sums that the worker keeps, after each
// make and undo: they equal fresh ones (it stops the program when not).
void strong_check_accumulator(strong_worker &w, const char *after);

// Keeps the moves a node generates on the position's move list for as long
// as the node lives: on leaving, the list ends where it ended on entry.
class move_list_scope {
public:
    explicit move_list_scope(position &p) : pos(p), start(p.list_end) {}
    ~move_list_scope() { pos.list_end = start; }
    move_list_scope(const move_list_scope &) = delete;
    move_list_scope &operator=(const move_list_scope &) = delete;
    // Where the node's moves begin.
    int first() const { return start; }

private:
    position &pos;
    const int start;
};
