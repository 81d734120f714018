// The soundness check of a position: what the make and undo functions keep up
// incrementally (the occupancy sets, king_pos, the flags, the key), recounted
// from board and compared. The tests, the fuzz harness and the sanitizer
// build's perft walk all call this one check.
#pragma once

#include "position/board.h"

// How much of the position the check covers; each scope holds the one before.
enum class check_scope {
    // board and the occupancy sets: all that EDIT keeps up while it places pieces
    placement,
    // also what the position derives from them (king_pos, castling rights, the
    // en-passant jump, a check flag only where the king is attacked, the key),
    // which EDIT fills in at its end: true of every position the engine accepts
    full,
    // also that the side not to move is not in check and that a check on the
    // side to move is flagged: true of positions reached by legal moves from a
    // legal one, which SETBOARD, EDIT and the protocol's WHITE and BLACK do not
    // promise (the make functions flag the checks a move gives, not older ones)
    legal,
};

// The first fault of the current position in a few words (text that stays
// valid until the next call), or nullptr when the position is sound.
//
// A set-up position may hold no king or several of a colour, and a king may
// be taken in one; king_pos, the king's castling rights and the checks are
// then claimed only for a colour with exactly one king while no king has been
// taken since the record's base (the entry SETBOARD, EDIT or NEW made).
const char *position_fault(const position &pos, check_scope scope = check_scope::full);

// Why the pieces on the board cannot be played with colour `mover` to move
// (text that stays valid until the next call), or nullptr when they can:
// a colour without a king or with more than one, a pawn on the first or last
// rank, or the side not to move in check. It reads board and the occupancy
// sets alone, so every set-up path (FEN text, EDIT) asks it before the
// position becomes the base of a record.
const char *setup_fault(const position &pos, int mover);

// True when the current position is sound.
inline bool position_sound(const position &pos, check_scope scope = check_scope::full) {
    return position_fault(pos, scope) == nullptr;
}

// Ends the program, naming the fault and what was just done (`after`), when
// the current position is not sound over the full scope and moves_asserted
// is set. The checked build (VEXOL_CHECK_MOVES, make checked) calls it after
// every make and undo.
void assert_sound(const position &pos, const char *after);
#ifdef VEXOL_CHECK_MOVES
constexpr bool CHECKED_BUILD = true;
#else
constexpr bool CHECKED_BUILD = false;
#endif
// Set by the test programs of the checked build. The engine leaves it off: it
// knowingly makes and takes back moves on positions that are not sound (the
// empty board before the first NEW, a board whose EDIT the end of input cut
// short), which the fuzz harness checks over the scope each state promises.
extern bool moves_asserted;
