#include "search/see.h"

#include "eval/strong_eval.h"
#include "position/attack_sets.h"
#include "position/game.h"
#include "position/makemove.h"
#include "position/rays.h"

namespace {

// The least valuable piece among `pieces` (non-empty), and its type.
inline std::uint64_t least_valuable(std::uint64_t pieces, int &type) {
    std::uint64_t best = 0;
    type = KING + 1;
    for (std::uint64_t m = pieces; m; m &= m - 1) {
        const int p = piece_on(game, lowest_square(m));
        if (p < type) {
            type = p;
            best = m & (~m + 1);
            if (p == PAWN) break;
        }
    }
    return best;
}

}  // namespace

int see(const move_entry &m) {
    const int to = m.to;
    int side = side_to_move(game);
    std::uint64_t all = occupied[BLACK] | occupied[WHITE];
    int gain[40];
    int n = 0;
    gain[0] = strong_piece_value[taken_type(game, m)];
    // The pawn taken en passant stands beside the capturing one, on the file it goes to.
    if (is_en_passant(m)) all &= ~square_bit((m.from & ~7) | (to & 7));
    int attacker = board[m.from][side];
    std::uint64_t from_bit = square_bit(m.from);
    for (;;) {
        n++;
        side = 1 - side;
        // What the side now to move has if it takes the piece just arrived.
        gain[n] = strong_piece_value[attacker] - gain[n - 1];
        if (n >= 38) break;
        all &= ~from_bit;
        const std::uint64_t next = attackers_of(game, to, all) & occupied[side];
        if (!next) break;
        from_bit = least_valuable(next, attacker);
    }
    while (--n) gain[n - 1] = -(-gain[n - 1] > gain[n] ? -gain[n - 1] : gain[n]);
    return gain[0];
}

bool see_at_least(const move_entry &m, int threshold) {
    const int victim = strong_piece_value[taken_type(game, m)];
    if (victim - threshold < 0) return see(m) >= threshold;
    // A capture of at least as much as the capturing piece is worth wins
    // whatever follows.
    if (victim - strong_piece_value[board[m.from][side_to_move(game)]] >= threshold) return true;
    return see(m) >= threshold;
}
