#include "position/soundness.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "position/attacks.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/keys.h"
#include "position/rays.h"
#include "position/unmake.h"

namespace {

// The text of the last fault found.
char fault_text[96];

const char *const colour_name[2] = {"Black", "White"};

// Writes the fault text `before` name `after` and returns it.
const char *fault(const char *before, const char *name, const char *after = "") {
    std::snprintf(fault_text, sizeof fault_text, "%s%s%s", before, name, after);
    return fault_text;
}

// The same with the name of a square.
const char *fault(const char *before, int sq, const char *after = "") {
    const char name[3] = {static_cast<char>('a' + (sq & 7)), static_cast<char>('1' + (sq >> 3)), 0};
    return fault(before, name, after);
}

// board against the occupancy sets: known piece types, one piece a square,
// one bit a piece; the squares of each colour's kings on the way.
const char *placement_fault(const position &pos, std::uint64_t kings[2]) {
    std::uint64_t recount[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++)
        for (int c = BLACK; c <= WHITE; c++) {
            const int p = pos.board[sq][c];
            if (p == EMPTY) continue;
            if (p < EMPTY || p > KING) return fault("a piece type outside 0..6 on ", sq);
            recount[c] |= square_bit(sq);
            if (p == KING) kings[c] |= square_bit(sq);
        }
    if (const std::uint64_t both = recount[BLACK] & recount[WHITE]) return fault("two pieces on ", lowest_square(both));
    for (int c = BLACK; c <= WHITE; c++)
        if (const std::uint64_t differ = recount[c] ^ pos.occupied[c])
            return fault(c == WHITE ? "White's occupancy set differs from board on "
                                    : "Black's occupancy set differs from board on ",
                         lowest_square(differ));
    return nullptr;
}

// True unless an entry since the record's base took a king (the base's own
// undo is do_nothing; so is entry 0's).
bool no_king_taken(const position &pos) {
    for (int j = pos.move_num; j > 0 && pos.hist[j].undo != do_nothing; j--)
        if (pos.hist[j].captured == KING) return false;
    return true;
}

// A castling right with its rook on its square and its king on its own
// (when the kings are claimed), both on their back rank, the king between
// its rooks, and its rule's landing squares the standard ones.
const char *right_fault(const position &pos, int flags, int k, bool kings_claimed) {
    if (!(flags & castle_flag[k])) return nullptr;
    const castling_rule &r = pos.castling[k];
    const int c = k < CASTLE_BK ? WHITE : BLACK, rank = c == WHITE ? 0 : 56;
    const bool king_side = (k & 1) == 0;
    if (r.king_from < rank || r.king_from > rank + 7 || r.rook_from < rank || r.rook_from > rank + 7)
        return "a castling rule off its back rank";
    if (king_side ? r.rook_from <= r.king_from : r.rook_from >= r.king_from)
        return fault("a castling rook on the wrong side of its king: ", r.rook_from);
    if (r.king_to != rank + (king_side ? 6 : 2) || r.rook_to != rank + (king_side ? 5 : 3))
        return "a castling rule whose landing squares are not the standard ones";
    if (pos.castle_right[r.rook_from] != castle_flag[k])
        return fault("a castling rook's square without its right: ", r.rook_from);
    if (pos.board[r.rook_from][c] != ROOK) return fault("a castling right without its rook on ", r.rook_from);
    if (kings_claimed && pos.board[r.king_from][c] != KING)
        return fault("a castling right without its king on ", r.king_from);
    const int other = k ^ 1;
    if ((flags & castle_flag[other]) && pos.castling[other].king_from != r.king_from)
        return "two castling rights of one colour with their kings on two squares";
    return nullptr;
}

}  // namespace

// Placement first (everything else reads it), then kings, flags, checks and key.
const char *position_fault(const position &pos, check_scope scope) {
    if (pos.move_num < 0 || pos.move_num >= HIST_SIZE) return "move_num outside the record";
    std::uint64_t kings[2] = {0, 0};
    if (const char *f = placement_fault(pos, kings)) return f;
    if (scope == check_scope::placement) return nullptr;

    // The kings: king_pos is claimed for a colour with one king, before any king was taken.
    const bool kings_claimed = no_king_taken(pos);
    bool one_king[2];
    for (int c = BLACK; c <= WHITE; c++) {
        one_king[c] = kings_claimed && std::has_single_bit(kings[c]);
        if (one_king[c] && pos.king_pos[c] != lowest_square(kings[c]))
            return fault("", colour_name[c], "'s king_pos is not its king's square");
    }

    // The flags: rights need their rooks (and kings) at home, a jump its pawn,
    // the check flag the attack on the king of the side to move (and in legal
    // play the other way round too, with the other king safe).
    const hist_entry &e = pos.hist[pos.move_num];
    if (e.captured < EMPTY || e.captured > KING) return "the entry's captured type outside 0..6";
    if (e.halfmove < 0 || e.halfmove > FEN_HALFMOVE_MAX + HIST_SIZE) return "the entry's half-move count out of range";
    for (int k = 0; k < 4; k++)
        if (const char *f = right_fault(pos, e.flags, k, kings_claimed)) return f;
    // The side bit may have been handed over since the jump (the protocol's
    // WHITE and BLACK), so the pawn may be of either colour.
    if (e.flags & FLAG_JUMP) {
        if (e.jump_to < 24 || e.jump_to > 39) return "an en-passant jump off the fourth and fifth ranks";
        if (pos.board[e.jump_to][BLACK] != PAWN && pos.board[e.jump_to][WHITE] != PAWN)
            return fault("an en-passant jump without its pawn on ", e.jump_to);
    }
    const int stm = e.flags & FLAG_WHITE;
    if (one_king[stm]) {
        const bool attacked = threatened(pos, pos.king_pos[stm], stm) != 0;
        if ((e.flags & FLAG_CHECK) && !attacked)
            return fault("", colour_name[stm], " is flagged in check but not attacked");
        if (scope == check_scope::legal && attacked && !(e.flags & FLAG_CHECK))
            return fault("", colour_name[stm], " is in check but not flagged");
    }
    if (scope == check_scope::legal && one_king[1 - stm] && threatened(pos, pos.king_pos[1 - stm], 1 - stm))
        return fault("", colour_name[1 - stm], " is in check with the other side to move");

    // The key, against the one computed in full (the keys below a set-up base are 0 and not asked).
    if (e.key != hash_position(pos)) return "the stored key differs from hash_position(pos)";
    return nullptr;
}

// Kings first (the check test needs them), then pawns, then the check.
const char *setup_fault(const position &pos, int mover) {
    int kings[2] = {0, 0}, king_square[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++)
        for (int c = BLACK; c <= WHITE; c++)
            if (pos.board[sq][c] == KING) {
                kings[c]++;
                king_square[c] = sq;
            }
    for (int c : {WHITE, BLACK}) {
        if (kings[c] == 0) return fault("", colour_name[c], " has no king");
        if (kings[c] > 1) return fault("", colour_name[c], " has more than one king");
    }
    for (int sq = 0; sq < 64; sq++)
        if ((sq < 8 || sq >= 56) && (pos.board[sq][WHITE] == PAWN || pos.board[sq][BLACK] == PAWN))
            return fault("a pawn on the first or last rank (", sq, ")");
    const int other = 1 - mover;
    if (threatened(pos, king_square[other], other))
        return fault("", colour_name[other], " is in check with the other side to move");
    return nullptr;
}

bool moves_asserted = false;

void assert_sound(const position &pos, const char *after) {
    if (!moves_asserted) return;
    const char *fault = position_fault(pos, check_scope::full);
    if (!fault) return;
    std::fprintf(stderr, "vexol: unsound position after %s at record index %d: %s\n", after, pos.move_num, fault);
    std::abort();
}
