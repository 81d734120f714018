// The transposition table: one entry per slot, addressed by the key's low bits.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/game.h"

constexpr int TT_UPPER = 2;
constexpr int TT_LOWER = 4;
constexpr int TT_EXACT = 8;

// Scores stay within a mate score of a million, and the bound bits within
// four, so both share one word; depths stay far below 2^15, and so share
// one with the generation: a 64-bit entry fills half a cache line. An entry
// is stale (from an earlier search, free to be replaced) when its generation
// is not the table's.
struct tt_entry {
    std::uint64_t key;
    std::int16_t depth;
    std::uint16_t generation;
    std::int32_t score : 24;
    std::int32_t bound : 8;
    move_entry move;
};

// A table and its state: the entries (a power of two of them), its
// generation, and whether every entry is known to be stale.
struct trans_table {
    tt_entry *entries = nullptr;
    std::uint64_t mask = 0;  // entries - 1
    std::uint64_t size = 0;  // entries of the current allocation
    // The generation; an entry of another one is stale. A cleared entry has
    // generation 0, which the table's never is.
    std::uint16_t generation = 1;
    // True after a reset or a marking until a store or a probe hit makes an
    // entry fresh, so that a marking right after one is skipped.
    bool all_stale = false;
    // Clears so far: a table kept in step with this one (the strong
    // search's) is cleared when the count moves.
    std::uint64_t clears = 0;
    // False while the other search is chosen: the game's table then holds no
    // memory, and a resize only takes note of the count it is to have.
    bool in_use = true;
    // Set where the entries are to be made fresh, and cleared by the sweep
    // at the start of the next search (ready_table), so that a new game or a
    // new size costs nothing until the table is searched with.
    bool fresh_due = false;
};

// The game's table, which NEW sizes and the searches of the game use.
extern trans_table game_table;
extern std::uint64_t tt_count;  // entries the game's next allocation asks for

// NEW's key and table step: messages (when verbose), key table,
// (re)allocation and a reset due at the next search (resize_table),
// hist[0].key. False when not even a table of one entry could be allocated.
bool init_hash(bool verbose);
// Gives the game's table count entries (or fewer, halving while memory runs
// out), to be made fresh before the next search, keeping the keys; while the
// table is not in use it only takes note of count. False when not even one
// entry could be allocated.
bool resize_table(std::uint64_t count);
// Makes every entry of the game's table fresh before a search reads it, when
// a new game, a resize or a clear asked for that.
void ready_table(trans_table &t);
// Frees the game's table (exit hook).
void clean_up_hash();

// Gives a table count entries (or fewer, halving while memory runs out), all
// fresh; its old entries are freed unless their number is the same. False
// when not even one entry could be allocated.
bool allocate_table(trans_table &t, std::uint64_t count);
// Frees a table's entries.
void free_table(trans_table &t);
// Makes every entry fresh, as a new table's.
void clear_table(trans_table &t);
// Asks for every entry to be made fresh at the next search (ready_table),
// and tells a table kept in step with this one that it was cleared.
void clear_table_later(trans_table &t);
// Makes every entry stale: a new generation of the table begins, so that a
// new search's results replace the old ones (no sweep of the table).
void mark_all_stale(trans_table &t);
// Whether the entry is stale.
inline bool tt_stale(const trans_table &t, const tt_entry &e) { return e.generation != t.generation; }
// The entry holding this key, made fresh again, or nullptr.
tt_entry *tt_probe(trans_table &t, std::uint64_t key);
// Asks the processor to fetch this cache line, compiled with SSE enabled: the
// 32-bit build's baseline processor has no prefetch instruction, and the
// compiler drops the request there. Kept out of line and out of the compiler's
// analysis, so that the request is neither inlined and dropped again nor removed
// as a call without effects.
[[gnu::target("sse"), gnu::noipa]] void tt_prefetch_sse(const void *p);
// Asks the processor to fetch the slot of this key, so that a probe after some
// other work finds it in the cache.
inline void tt_prefetch(const trans_table &t, std::uint64_t key) {
    if (!t.entries) return;
    if constexpr (sizeof(void *) == 4)
        tt_prefetch_sse(&t.entries[key & t.mask]);
    else
        __builtin_prefetch(&t.entries[key & t.mask]);
}
// Stores a result under the replacement rule.
void tt_store(trans_table &t, std::uint64_t key, int depth, int score, int kind, const move_entry &move);

// The strong search's replacement rule: a fresh entry of another position
// searched more than two plies deeper is kept, and so is a deeper entry of
// the same position unless the new result is exact; a result without a best
// move keeps the move the entry had.
void tt_store_keep(trans_table &t, std::uint64_t key, int depth, int score, int kind, const move_entry &move);
// Puts a best move for this key into its slot without a score (depth -1,
// no bound), keeping what a same-key entry holds: the principal variation
// stays walkable after a search whose deeper entries replaced it.
void tt_store_move(trans_table &t, std::uint64_t key, const move_entry &move);
