#include "search/tt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "position/game.h"
#include "position/keys.h"
#include "position/unmake.h"
#include "search/table_memory.h"

trans_table game_table;
std::uint64_t tt_count = 4194304;

namespace {

bool hook_registered = false;

// Allocates count entries, halving count until an allocation succeeds;
// the entries had, 0 when not even one can be had.
std::uint64_t allocate_entries(trans_table &t, std::uint64_t count) {
    for (; count > 0; count /= 2) {
        if (count > SIZE_MAX / sizeof(tt_entry)) continue;
        if (void *p = map_table(static_cast<std::size_t>(count) * sizeof(tt_entry))) {
            t.entries = static_cast<tt_entry *>(p);
            t.size = count;
            return count;
        }
    }
    return 0;
}

}  // namespace

// Fetches the cache line at p (the 32-bit build's prefetch).
void tt_prefetch_sse(const void *p) { __builtin_prefetch(p); }

// Makes every entry fresh. The placeholder move goes into every entry, so
// that nothing invalid can be played or printed from a fresh one.
void clear_table(trans_table &t) {
    const tt_entry fresh = {0, -1, 0, 0, 0, {0, 0, do_not_move}};
    for (std::uint64_t i = 0; i < t.size; i++) t.entries[i] = fresh;
    t.generation = 1;
    t.all_stale = true;
    t.fresh_due = false;
    t.clears++;
}

void clear_table_later(trans_table &t) {
    t.fresh_due = true;
    t.clears++;
}

void ready_table(trans_table &t) {
    if (!t.fresh_due) return;
    // The sweep counts no clear of its own: the one that asked for it did.
    const std::uint64_t clears = t.clears;
    clear_table(t);
    t.clears = clears;
}

// A table of the size asked for is kept: the reset makes it fresh, and
// reusing its pages keeps NEW fast.
bool allocate_table(trans_table &t, std::uint64_t count) {
    if (t.entries && t.size != count) free_table(t);
    if (!t.entries && !allocate_entries(t, count)) return false;
    t.mask = t.size - 1;
    clear_table(t);
    return true;
}

void free_table(trans_table &t) {
    unmap_table(t.entries, static_cast<std::size_t>(t.size) * sizeof(tt_entry));
    t.entries = nullptr;
    t.size = 0;
    t.mask = 0;
    t.all_stale = false;
}

// The game's table of count entries (fewer when memory runs out), kept when
// it has that many already; the sweep that makes them fresh waits for the
// next search, which alone reads them.
bool resize_table(std::uint64_t count) {
    if (!hook_registered) {
        std::atexit(clean_up_hash);
        hook_registered = true;
    }
    trans_table &t = game_table;
    clear_table_later(t);
    if (!t.in_use) {
        free_table(t);
        tt_count = count;
        return count > 0;
    }
    if (t.entries && t.size != count) free_table(t);
    const bool had = t.entries || allocate_entries(t, count);
    t.mask = had ? t.size - 1 : 0;
    tt_count = had ? t.size : 0;
    return had;
}

// NEW's key and table step: fresh keys, a fresh fully stale table, the start key.
bool init_hash(bool verbose) {
    if (verbose) std::printf("Initializing hash...");
    fill_hash_lookup();
    if (!resize_table(tt_count)) return false;
    hist[0].key = hash_position(game);
    if (verbose) std::printf("%d entries allocated\n", static_cast<int>(tt_count));
    return true;
}

// Frees the game's table (exit hook).
void clean_up_hash() { free_table(game_table); }

// A new generation: every entry of the old ones is stale. When the count
// wraps, every entry goes back to generation 0 once, so that none of an old
// generation comes to look fresh.
void mark_all_stale(trans_table &t) {
    if (t.all_stale) return;
    if (++t.generation == 0) {
        for (std::uint64_t i = 0; i < t.size; i++) t.entries[i].generation = 0;
        t.generation = 1;
    }
    t.all_stale = true;
}

// The entry holding this key, with its stale bit cleared, or nullptr.
tt_entry *tt_probe(trans_table &t, std::uint64_t key) {
    if (!t.entries) return nullptr;
    tt_entry *e = &t.entries[key & t.mask];
    if (e->key != key) return nullptr;
    e->generation = t.generation;
    t.all_stale = false;
    return e;
}

namespace {

// Writes a result into the slot as one of the current generation.
inline void write_entry(trans_table &t, tt_entry *e, std::uint64_t key, int depth, int score, int kind,
                        const move_entry &move) {
    t.all_stale = false;
    e->key = key;
    e->depth = static_cast<std::int16_t>(depth);
    e->generation = t.generation;
    e->score = score;
    e->bound = kind;
    e->move = move;
}

}  // namespace

// Overwrites the slot when it is stale, holds another key, or was searched no deeper.
void tt_store(trans_table &t, std::uint64_t key, int depth, int score, int kind, const move_entry &move) {
    if (!t.entries) return;
    tt_entry *e = &t.entries[key & t.mask];
    if (e->generation != t.generation || e->key != key || e->depth <= depth)
        write_entry(t, e, key, depth, score, kind, move);
}

void tt_store_keep(trans_table &t, std::uint64_t key, int depth, int score, int kind, const move_entry &move) {
    if (!t.entries) return;
    tt_entry *e = &t.entries[key & t.mask];
    const bool fresh = e->generation == t.generation;
    if (fresh && e->depth > depth + 2 && (e->key != key || kind != TT_EXACT)) return;
    const move_entry kept = move.make ? move : e->key == key ? e->move : move_entry{0, 0, do_not_move};
    write_entry(t, e, key, depth, score, kind, kept);
}

void tt_store_move(trans_table &t, std::uint64_t key, const move_entry &move) {
    if (!t.entries) return;
    tt_entry *e = &t.entries[key & t.mask];
    t.all_stale = false;
    if (e->key != key) {
        e->key = key;
        e->depth = -1;
        e->score = 0;
        e->bound = 0;
    }
    e->generation = t.generation;
    e->move = move;
}
