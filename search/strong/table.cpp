/*
 * Keeps search results in an array of three-word entries that threads read and write without
 * locks. The masked key picks one slot, with no chaining or second try, so positions sharing a
 * slot compete under the store rules. Probes and stores stamp an entry with the table's
 * generation, and raising that number makes every entry stale without touching it. Allocating,
 * clearing and marking stale change plain fields, so they must run while no other thread uses the
 * table.
 */
#include "search/strong/table.h"

#include <atomic>
#include <cstdlib>

#include "position/makemove.h"
#include "position/unmake.h"
#include "search/table_memory.h"

namespace {

// Relaxed order is enough: no word's arrival is relied on to announce another's, since the check
// word exposes a mixture.
constexpr auto relaxed = std::memory_order_relaxed;

// The kinds of move an entry names, by the make function that plays them.
constexpr make_fn kinds[] = {
    nullptr,   do_not_move, normal_move, rook_move, king_move,     pawn_jump,    wh_en_passant,  bl_en_passant,
    wk_castle, wq_castle,   bk_castle,   bq_castle, pawn_to_queen, pawn_to_rook, pawn_to_bishop, pawn_to_knight,
};
constexpr int KIND_COUNT = sizeof kinds / sizeof kinds[0];

// From in bits 0 to 7, to in bits 8 to 15, the index in kinds above them: from 12, to 28 with
// normal_move (index 2) gives 0x21C0C. The placeholder has index 1 and packs to 0x10000, so it
// differs from an empty entry's 0.
std::uint64_t pack_move(const move_entry &m) {
    int k = 0;
    while (k < KIND_COUNT - 1 && kinds[k] != m.make) k++;
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.from) & 0xFF) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.to) & 0xFF) << 8) |
           (static_cast<std::uint64_t>(k) << 16);
}

move_entry unpack_move(std::uint64_t w) {
    return {static_cast<std::int32_t>(w & 0xFF), static_cast<std::int32_t>((w >> 8) & 0xFF), kinds[(w >> 16) & 0x1F]};
}

// Depth takes bits 0 to 15, generation 16 to 31, score 32 to 55 and bound 56 to 63. The score must
// fit 24 signed bits, -8388608 to 8388607.
std::uint64_t pack_data(int depth, std::uint16_t generation, int score, int bound) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(depth)) |
           (static_cast<std::uint64_t>(generation) << 16) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(score) & 0xFFFFFF) << 32) |
           (static_cast<std::uint64_t>(static_cast<std::uint8_t>(bound)) << 56);
}

// An entry read whole: its key (0 for one half written), and its fields.
struct slot {
    std::uint64_t key;
    std::uint64_t data;
    std::uint64_t move;
    int depth() const { return static_cast<std::int16_t>(data & 0xFFFF); }
    std::uint16_t generation() const { return static_cast<std::uint16_t>(data >> 16); }
    // The score's 24 bits, sign extended.
    int score() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(data >> 32) << 8) >> 8; }
    int bound() const { return static_cast<std::int8_t>(data >> 56); }
};

using word = std::atomic_ref<std::uint64_t>;

std::uint64_t load(const std::uint64_t &w) { return word(const_cast<std::uint64_t &>(w)).load(relaxed); }

// Undoes the mixing of write_slot: check ^ data ^ move is the key again only if all three words
// come from the same write.
slot read_slot(const shared_entry &e) {
    const std::uint64_t c = load(e.check), d = load(e.data), m = load(e.move);
    return {c ^ d ^ m, d, m};
}

void write_slot(shared_entry &e, std::uint64_t key, std::uint64_t data, std::uint64_t move) {
    word(e.check).store(key ^ data ^ move, relaxed);
    word(e.data).store(data, relaxed);
    word(e.move).store(move, relaxed);
}

std::size_t table_bytes(std::uint64_t count) { return static_cast<std::size_t>(count) * sizeof(shared_entry); }

// Loads first so that the threads do not keep writing one shared flag once it is down.
void note_fresh(shared_table &t) {
    if (t.all_stale.load(relaxed)) t.all_stale.store(false, relaxed);
}

// Memory for count entries, halving count while none can be had; 0 when none.
std::uint64_t allocate_entries(shared_table &t, std::uint64_t count) {
    for (; count > 0; count /= 2) {
        // The byte count would overflow; continue still halves count.
        if (count > SIZE_MAX / sizeof(shared_entry)) continue;
        if (void *p = map_table(table_bytes(count))) {
            t.entries = static_cast<shared_entry *>(p);
            t.size = count;
            return count;
        }
    }
    return 0;
}

}  // namespace

// New memory comes zeroed, fresh as it is; kept memory is cleared.
bool allocate_table(shared_table &t, std::uint64_t count) {
    // The old memory goes before the new is asked for, so a failure leaves no entries: probes then
    // miss and stores do nothing.
    if (t.entries && t.size != count) free_table(t);
    if (t.entries) {
        clear_table(t);
        return true;
    }
    if (!allocate_entries(t, count)) return false;
    // The mask reaches every slot only if size is a power of two, which halving preserves: 1024
    // entries give mask 1023.
    t.mask = t.size - 1;
    // Zeroed entries carry generation 0, so starting at 1 makes them stale already, and the next
    // mark_all_stale has nothing to do.
    t.generation = 1;
    t.all_stale.store(true, relaxed);
    return true;
}

void free_table(shared_table &t) {
    unmap_table(t.entries, table_bytes(t.size));
    t.entries = nullptr;
    t.size = 0;
    t.mask = 0;
    t.all_stale.store(false, relaxed);
}

// Every entry fresh, as a new table's: its pages handed back, to come zeroed.
void clear_table(shared_table &t) {
    zero_table(t.entries, table_bytes(t.size));
    t.generation = 1;
    t.all_stale.store(true, relaxed);
}

void mark_all_stale(shared_table &t) {
    // Nothing was stamped since the last call, so the generation need not be spent.
    if (t.all_stale.load(relaxed)) return;
    // After 65535 the number wraps to 0. Old entries could then match a reused generation, so each
    // is set back to 0, which the table's own generation never keeps.
    if (++t.generation == 0) {
        for (std::uint64_t i = 0; i < t.size; i++) {
            const slot s = read_slot(t.entries[i]);
            if (s.move) write_slot(t.entries[i], s.key, s.data & ~(std::uint64_t{0xFFFF} << 16), s.move);
        }
        t.generation = 1;
    }
    t.all_stale.store(true, relaxed);
}

bool tt_probe(shared_table &t, std::uint64_t key, tt_entry &out) {
    if (!t.entries) return false;
    shared_entry &e = t.entries[key & t.mask];
    const slot s = read_slot(e);
    // The move test is needed for key 0, which an empty slot's zero words would otherwise match.
    if (s.key != key || !s.move) return false;
    const std::uint64_t data = pack_data(s.depth(), t.generation, s.score(), s.bound());
    // Writes only when the generation differs, so repeated hits on a fresh entry stay reads.
    if (data != s.data) write_slot(e, key, data, s.move);
    note_fresh(t);
    out.key = key;
    out.depth = static_cast<std::int16_t>(s.depth());
    out.generation = t.generation;
    out.score = s.score();
    out.bound = s.bound();
    out.move = unpack_move(s.move);
    return true;
}

void tt_store_keep(shared_table &t, std::uint64_t key, int depth, int score, int kind, const move_entry &move) {
    if (!t.entries) return;
    shared_entry &e = t.entries[key & t.mask];
    const slot s = read_slot(e);
    const bool fresh = s.generation() == t.generation;
    // A fresh result more than two plies deeper stays, unless the new one is exact and for the
    // same key. Against a fresh depth 10, a depth 7 bound is dropped but a depth 8 one is stored.
    if (fresh && s.depth() > depth + 2 && (s.key != key || kind != TT_EXACT)) return;
    // A result without a move keeps the one already known for this position, so move ordering does
    // not lose it.
    const std::uint64_t kept = move.make                ? pack_move(move)
                               : s.key == key && s.move ? s.move
                                                        : pack_move({0, 0, do_not_move});
    note_fresh(t);
    write_slot(e, key, pack_data(depth, t.generation, score, kind), kept);
}

void tt_store_move(shared_table &t, std::uint64_t key, const move_entry &move) {
    if (!t.entries) return;
    shared_entry &e = t.entries[key & t.mask];
    const slot s = read_slot(e);
    note_fresh(t);
    // With no result for this key the depth is -1, too shallow for the search's depth test to
    // accept, so only the move is of use.
    const std::uint64_t data = s.key != key || !s.move ? pack_data(-1, t.generation, 0, 0)
                                                       : pack_data(s.depth(), t.generation, s.score(), s.bound());
    write_slot(e, key, data, pack_move(move.make ? move : move_entry{0, 0, do_not_move}));
}

tt_entry tt_peek(const shared_table &t, std::uint64_t key) {
    tt_entry out{};
    if (!t.entries) return out;
    const slot s = read_slot(t.entries[key & t.mask]);
    out.key = s.key;
    out.depth = static_cast<std::int16_t>(s.depth());
    out.generation = s.generation();
    out.score = s.score();
    out.bound = s.bound();
    out.move = unpack_move(s.move);
    return out;
}

int table_permille(const shared_table &t) {
    if (!t.entries) return 0;
    // A table with entries has a size of at least 1, so the division is defined; 128 fresh entries
    // of 512 give 250.
    const std::uint64_t sample = t.size < 1000 ? t.size : 1000;
    std::uint64_t used = 0;
    for (std::uint64_t i = 0; i < sample; i++) {
        const slot s = read_slot(t.entries[i]);
        used += s.key != 0 && s.generation() == t.generation;
    }
    return static_cast<int>(used * 1000 / sample);
}
