#include "search/tt.h"
// STUB: to be written.
tt_entry *table = nullptr;
std::uint64_t mask = 0;
std::uint64_t tt_count = 4194304;
void init_hash() {}
void clean_up_hash() {}
void mark_all_stale() {}
tt_entry *tt_probe(std::uint64_t) { return nullptr; }
void tt_store(std::uint64_t, int, int, int, const move_entry &) {}
