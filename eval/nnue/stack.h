// The accumulators of a search's plies: the sums of each ply's position,
// brought up to date when the position is evaluated, from the nearest ply
// above it whose sums are known, by the pieces that changed between them.
#pragma once

#include <cstdint>
#include <memory>

#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "position/board.h"

class nnue_stack {
public:
    // Room for plies 0 .. plies - 1 below the root.
    explicit nnue_stack(int plies);
    // Forgets every ply's sums (another network, or a new game).
    void clear();
    // A move led to the position of ply: its sums are no longer known.
    void forget(int ply) {
        if (ply >= 0 && ply < size) entries[ply].known = false;
    }
    // The sums of pos, ply plies below the record index root_index; up to date
    // from then on until pos changes.
    const nnue_accumulator &current(const nnue_net &net, const position &pos, int root_index, int ply);
    // The network's evaluation of pos for the side to move, through current.
    int evaluate(const nnue_net &net, const position &pos, int root_index, int ply) {
        return nnue_output(net, current(net, pos, root_index, ply), side_to_move(pos), nnue_pieces(pos));
    }
    // Whether the sums kept for pos (as current gives them) equal fresh
    // ones: the checked build asks after every make and undo of its searches.
    bool matches_fresh(const nnue_net &net, const position &pos, int root_index, int ply);

private:
    struct entry {
        nnue_accumulator acc;
        std::uint64_t key;          // the position the sums are of
        std::uint64_t occupied[2];  // its occupancy and kings, and each square's piece
        int king[2];
        std::uint8_t piece[64];  // colour * 8 + type, 0 for an empty square
        bool known;
    };
    // The furthest plies up from which a position is brought up to date; beyond, a refresh.
    static constexpr int REACH = 8;
    std::unique_ptr<entry[]> entries;
    int size;
    nnue_accumulator scratch;  // the sums of a ply beyond the room

    void refresh(const nnue_net &net, const position &pos, entry &e);
    bool update(const nnue_net &net, const position &pos, const entry &from, entry &e, int root_index, int from_ply,
                int ply);
};
