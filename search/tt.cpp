#include "search/tt.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "position/game.h"
#include "position/keys.h"
#include "position/unmake.h"

tt_entry *table = nullptr;
std::uint64_t mask = 0;
std::uint64_t tt_count = 4194304;

namespace {

std::uint64_t table_size = 0;  // entries of the current allocation
// The table's generation; an entry of another one is stale. A cleared entry
// has generation 0, which the table's never is.
std::uint16_t generation = 1;
// True after a reset or a marking until a store or a probe hit makes an
// entry fresh, so that a marking right after one is skipped.
bool all_stale = false;
bool hook_registered = false;

// Memory for the table. A large table is asked for in huge pages, which makes
// the first reset several times faster than faulting in small pages.
void *allocate_bytes(std::size_t bytes) {
    constexpr std::size_t huge_page = std::size_t{1} << 21;
    if (bytes < huge_page || bytes > SIZE_MAX - huge_page) return std::malloc(bytes);
    const std::size_t rounded = (bytes + huge_page - 1) & ~(huge_page - 1);
    void *p = std::aligned_alloc(huge_page, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

// Allocates count entries, halving count until an allocation succeeds;
// false when not even one entry can be had.
bool allocate_table() {
    for (;;) {
        if (tt_count == 0) return false;
        if (tt_count <= SIZE_MAX / sizeof(tt_entry)) {
            void *p = allocate_bytes(static_cast<std::size_t>(tt_count) * sizeof(tt_entry));
            if (p) {
                table = static_cast<tt_entry *>(p);
                table_size = tt_count;
                return true;
            }
        }
        tt_count /= 2;
    }
}

}  // namespace

// Fetches the cache line at p (the 32-bit build's prefetch).
void tt_prefetch_sse(const void *p) { __builtin_prefetch(p); }

// Makes every entry fresh. The placeholder move goes into every entry, so
// that nothing invalid can be played or printed from a fresh one.
void clear_table() {
    const tt_entry fresh = {0, -1, 0, 0, 0, {0, 0, do_not_move}};
    for (std::uint64_t i = 0; i < table_size; i++) table[i] = fresh;
    generation = 1;
    all_stale = true;
}

// A table of count entries (fewer when memory runs out), all fresh.
bool resize_table(std::uint64_t count) {
    if (!hook_registered) {
        std::atexit(clean_up_hash);
        hook_registered = true;
    }
    tt_count = count;
    // A table of the size asked for is kept: the reset below makes it fresh,
    // and reusing its pages keeps NEW fast.
    if (table && table_size != tt_count) clean_up_hash();
    if (!table && !allocate_table()) return false;
    mask = table_size - 1;
    clear_table();
    return true;
}

// NEW's key and table step: fresh keys, a fresh fully stale table, the start key.
bool init_hash(bool verbose) {
    if (verbose) std::printf("Initializing hash...");
    fill_hash_lookup();
    if (!resize_table(tt_count)) return false;
    hist[0].key = hash_position(game);
    if (verbose) std::printf("%d entries allocated\n", static_cast<int>(table_size));
    return true;
}

// Frees the table (exit hook).
void clean_up_hash() {
    std::free(table);
    table = nullptr;
    table_size = 0;
    mask = 0;
    all_stale = false;
}

// A new generation: every entry of the old ones is stale. When the count
// wraps, every entry goes back to generation 0 once, so that none of an old
// generation comes to look fresh.
void mark_all_stale() {
    if (all_stale) return;
    if (++generation == 0) {
        for (std::uint64_t i = 0; i < table_size; i++) table[i].generation = 0;
        generation = 1;
    }
    all_stale = true;
}

bool tt_stale(const tt_entry &e) { return e.generation != generation; }

// The entry holding this key, with its stale bit cleared, or nullptr.
tt_entry *tt_probe(std::uint64_t key) {
    if (!table) return nullptr;
    tt_entry *e = &table[key & mask];
    if (e->key != key) return nullptr;
    e->generation = generation;
    all_stale = false;
    return e;
}

namespace {

// Writes a result into the slot as one of the current generation.
inline void write_entry(tt_entry *e, std::uint64_t key, int depth, int score, int kind, const move_entry &move) {
    all_stale = false;
    e->key = key;
    e->depth = static_cast<std::int16_t>(depth);
    e->generation = generation;
    e->score = score;
    e->bound = kind;
    e->move = move;
}

}  // namespace

// Overwrites the slot when it is stale, holds another key, or was searched no deeper.
void tt_store(std::uint64_t key, int depth, int score, int kind, const move_entry &move) {
    if (!table) return;
    tt_entry *e = &table[key & mask];
    if (e->generation != generation || e->key != key || e->depth <= depth)
        write_entry(e, key, depth, score, kind, move);
}

void tt_store_keep(std::uint64_t key, int depth, int score, int kind, const move_entry &move) {
    if (!table) return;
    tt_entry *e = &table[key & mask];
    const bool fresh = e->generation == generation;
    if (fresh && e->depth > depth + 2 && (e->key != key || kind != TT_EXACT)) return;
    const move_entry kept = move.make ? move : e->key == key ? e->move : move_entry{0, 0, do_not_move};
    write_entry(e, key, depth, score, kind, kept);
}

void tt_store_move(std::uint64_t key, const move_entry &move) {
    if (!table) return;
    tt_entry *e = &table[key & mask];
    all_stale = false;
    if (e->key != key) {
        e->key = key;
        e->depth = -1;
        e->score = 0;
        e->bound = 0;
    }
    e->generation = generation;
    e->move = move;
}
