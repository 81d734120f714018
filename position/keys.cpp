#include "position/keys.h"

#include <ctime>

#include "position/board.h"
#include "position/rays.h"

std::uint64_t hash_lookup[2][7][64];
std::uint64_t placement_key[2][7][64];
std::int64_t key_seed = -1;

namespace {

std::uint64_t random_state = 0;

}  // namespace

// Restarts the generator from seed.
void seed_random(std::uint32_t seed) { random_state = seed; }

// One draw in 0 .. 2^31 - 1: a 64-bit mixing step, all in unsigned arithmetic
// so that the 32-bit and 64-bit builds draw the same sequence.
std::uint32_t next_random() {
    random_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = random_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 33);
}

// Five draws, shifted by 0..4 places and combined: a value of bits 0..34.
std::uint64_t random_key() {
    std::uint64_t key = 0;
    for (int i = 0; i < 5; i++) key ^= static_cast<std::uint64_t>(next_random()) << i;
    return key;
}

// Seeds the generator and fills hash_lookup colour by colour, piece by piece,
// square by square; then the placement terms from it.
void fill_hash_lookup() {
    const std::uint32_t seed =
        key_seed >= 0 ? static_cast<std::uint32_t>(key_seed) : static_cast<std::uint32_t>(std::time(nullptr));
    seed_random(seed);
    for (auto &colour : hash_lookup)
        for (auto &piece : colour)
            for (auto &cell : piece) cell = random_key();
    for (int c = 0; c < 2; c++)
        for (int p = EMPTY; p <= KING; p++)
            for (int sq = 0; sq < 64; sq++)
                placement_key[c][p][sq] = p != EMPTY || (sq & 7) == 0 ? hash_lookup[c][p][sq] : 0;
}

// The key of hist[move_num]: the term of every square the piece walks of both
// colours visit (each colour's pieces, and every a-file square, empty or not),
// the state term, complemented when Black is to move.
std::uint64_t hash_position(const position &pos) {
    constexpr std::uint64_t a_file = 0x0101010101010101ULL;
    std::uint64_t key = 0;
    for (int c = BLACK; c <= WHITE; c++) {
        for (int base = 0; base < 64; base += SET_WORD_BITS)
            for (set_word w = set_word_at(pos.occupied[c] & ~a_file, base); w; w &= w - 1) {
                const int sq = base + std::countr_zero(w);
                key ^= hash_lookup[c][pos.board[sq][c]][sq];
            }
        for (int sq = 0; sq < 64; sq += 8) key ^= hash_lookup[c][pos.board[sq][c]][sq];
    }
    const hist_entry &e = pos.hist[pos.move_num];
    key ^= hash_lookup[e.flags & FLAG_WHITE][e.captured][e.flags & 0x3F];
    if (!(e.flags & FLAG_WHITE)) key = ~key;
    return key;
}

// Counts the earlier entries with the current key, back to the last capture or change of rights.
int repetition_count(const position &pos) {
    const hist_entry &cur = pos.hist[pos.move_num];
    if (pos.move_num == 0 || cur.captured != EMPTY) return 0;
    int count = 0;
    for (int j = pos.move_num;; j--) {
        if (pos.hist[j].key == cur.key) count++;
        if (j == 1 || pos.hist[j - 1].captured != EMPTY ||
            ((pos.hist[j - 1].flags ^ cur.flags) & ~(FLAG_WHITE | FLAG_CHECK)))
            break;
    }
    return count;
}
