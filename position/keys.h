// Position keys, the random numbers behind them, and repetition counting.
#pragma once

#include <cstdint>

#include "position/board.h"

extern std::uint64_t hash_lookup[2][7][64];
// The terms the placement adds to a key, [colour][piece type][square]: the
// hash_lookup value, or 0 for an empty square off the a-file (the piece walks
// visit every piece and the a-file square of every rank, so an empty square
// counts only on the a-file). Filled with hash_lookup.
extern std::uint64_t placement_key[2][7][64];

// The engine's own random generator (so that both builds draw the same
// numbers): seed_random sets the seed, next_random returns 0 .. 2^31 - 1.
void seed_random(std::uint32_t seed);
std::uint32_t next_random();

// Seed of the key table: negative means the current time (the engine);
// the tools and tests set a fixed value to get repeatable keys.
extern std::int64_t key_seed;

// One table value from five draws of next_random.
std::uint64_t random_key();
// Seeds the generator (key_seed or the time) and fills hash_lookup and placement_key.
void fill_hash_lookup();
// The key of the position at hist[move_num], computed in full.
std::uint64_t hash_position(const position &pos);
// The term colour c's piece type p on sq adds to the key.
inline std::uint64_t placement_term(int c, int p, int sq) { return placement_key[c][p][sq]; }

// The change of the key when colour c's square sq goes from type p to type q.
inline std::uint64_t placement_change(int c, int sq, int p, int q) {
    return placement_term(c, p, sq) ^ placement_term(c, q, sq);
}

// The state term of an entry: side to move, rights, check and jump flags, capture.
inline std::uint64_t state_term(const hist_entry &e) {
    return hash_lookup[e.flags & FLAG_WHITE][e.captured][e.flags & 0x3F];
}

// The key of `after`, made by a move from `before` that changed the placement
// terms by `changes`: what hash_position computes, from the change alone.
// Every move hands the turn to the other side, so exactly one of the two keys
// is complemented and the complements fold into one.
inline std::uint64_t key_after_move(const hist_entry &before, const hist_entry &after, std::uint64_t changes) {
    return ~(before.key ^ state_term(before) ^ changes ^ state_term(after));
}

// How often the current position has occurred in the record since the last
// capture or change of rights (0 at entry 0 or after a capture).
int repetition_count(const position &pos);
