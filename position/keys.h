// Position keys, the random numbers behind them, and repetition counting.
#pragma once

#include <cstdint>

extern std::uint64_t hash_lookup[2][7][64];

// The engine's own random generator (so that both builds draw the same
// numbers): seed_random sets the seed, next_random returns 0 .. 2^31 - 1.
void seed_random(std::uint32_t seed);
std::uint32_t next_random();

// Seed of the key table: negative means the current time (the engine);
// the tools and tests set a fixed value to get repeatable keys.
extern std::int64_t key_seed;

// One table value from five draws of next_random.
std::uint64_t random_key();
// Seeds the generator (key_seed or the time) and fills hash_lookup.
void fill_hash_lookup();
// The key of the position at hist[move_num], computed in full.
std::uint64_t hash_position();
// How often the current position has occurred in the record since the last
// capture or change of rights (0 at entry 0 or after a capture).
int repetition_count();
