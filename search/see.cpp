#include "search/see.h"

#include "eval/strong_eval.h"
#include "position/attack_sets.h"
#include "position/makemove.h"
#include "position/rays.h"

namespace {

// The least valuable piece among `pieces` (non-empty), and its type.
inline std::uint64_t least_valuable(const position &pos, std::uint64_t pieces, int &type) {
    std::uint64_t best = 0;
    type = KING + 1;
    for (std::uint64_t m = pieces; m; m &= m - 1) {
        const int p = piece_on(pos, lowest_square(m));
        if (p < type) {
            type = p;
            best = m & (~m + 1);
            if (p == PAWN) break;
        }
    }
    return best;
}

}  // namespace

int see(const position &pos, const move_entry &m) {
    const int to = m.to;
    int side = side_to_move(pos);
    std::uint64_t all = pos.occupied[BLACK] | pos.occupied[WHITE];
    int gain[40];
    int n = 0;
    gain[0] = strong_piece_value[taken_type(pos, m)];
    // The pawn taken en passant stands beside the capturing one, on the file it goes to.
    if (is_en_passant(m)) all &= ~square_bit((m.from & ~7) | (to & 7));
    int attacker = pos.board[m.from][side];
    std::uint64_t from_bit = square_bit(m.from);
    for (;;) {
        n++;
        side = 1 - side;
        // What the side now to move has if it takes the piece just arrived.
        gain[n] = strong_piece_value[attacker] - gain[n - 1];
        if (n >= 38) break;
        all &= ~from_bit;
        const std::uint64_t next = attackers_of(pos, to, all) & pos.occupied[side];
        if (!next) break;
        from_bit = least_valuable(pos, next, attacker);
    }
    while (--n) gain[n - 1] = -(-gain[n - 1] > gain[n] ? -gain[n - 1] : gain[n]);
    return gain[0];
}

bool see_at_least(const position &pos, const move_entry &m, int threshold) {
    const int victim = strong_piece_value[taken_type(pos, m)];
    if (victim - threshold < 0) return see(pos, m) >= threshold;
    // A capture of at least as much as the capturing piece is worth wins
    // whatever follows.
    if (victim - strong_piece_value[pos.board[m.from][side_to_move(pos)]] >= threshold) return true;
    return see(pos, m) >= threshold;
}
