// A table that several threads of one search probe and store at once. Each
// entry is three words, each read and written whole as an atomic word: the
// first holds the key mixed with the other two, so that a probe meeting an
// entry that another thread is half way through writing reads another key,
// and finds nothing. With one thread it answers as the game's table does
// (search/tt.h): the same slots, replacement rules and staleness. A fresh
// entry is all zeros, so that the table comes fresh from the system's zeroed
// pages and is cleared by handing them back: no sweep at a new game or size.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/board.h"
#include "search/tt.h"

// The words are plain, read and written through std::atomic_ref, so that
// zeroed pages are entries as they stand. A stored entry's move word always
// names a kind of move (the placeholder at least): 0 marks a fresh one.
struct shared_entry {
    alignas(8) std::uint64_t check;  // key ^ data ^ move
    alignas(8) std::uint64_t data;   // depth, generation, score, bound
    alignas(8) std::uint64_t move;   // from, to, the kind of move
};

struct shared_table {
    shared_entry *entries = nullptr;
    std::uint64_t mask = 0;
    std::uint64_t size = 0;
    // Written between searches only, while no other thread runs.
    std::uint16_t generation = 1;
    // As trans_table's, but any thread may clear it.
    std::atomic<bool> all_stale{false};
};

// Gives the table count entries (or fewer, halving while memory runs out),
// all fresh; its old entries are freed unless their number is the same.
bool allocate_table(shared_table &t, std::uint64_t count);
void free_table(shared_table &t);
void clear_table(shared_table &t);
void mark_all_stale(shared_table &t);
// The entry of this key, made fresh again, copied into out; false when the
// slot holds another key (or one half written) or none.
bool tt_probe(shared_table &t, std::uint64_t key, tt_entry &out);
// The replacement rules of tt_store_keep and tt_store_move (search/tt.h).
void tt_store_keep(shared_table &t, std::uint64_t key, int depth, int score, int kind, const move_entry &move);
void tt_store_move(shared_table &t, std::uint64_t key, const move_entry &move);
// The entry in this key's slot as it stands (its own key, which may be
// another's; 0 for one half written or none), without making it fresh.
tt_entry tt_peek(const shared_table &t, std::uint64_t key);
// How many of the first thousand entries hold a fresh result, per mille.
int table_permille(const shared_table &t);
