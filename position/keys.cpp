#include "position/keys.h"
// STUB: to be written.
std::uint64_t hash_lookup[2][7][64];
std::int64_t key_seed = -1;
void seed_random(std::uint32_t) {}
std::uint32_t next_random() { return 0; }
std::uint64_t random_key() { return 0; }
void fill_hash_lookup() {}
std::uint64_t hash_position() { return 0; }
int repetition_count() { return 0; }
