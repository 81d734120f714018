#include "search/pv.h"

#include <cstdio>

#include "position/board.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/tt.h"

// Prints the line of stored best moves from the current position, each
// followed by a space, playing them on the board and taking them back.
void print_pv() {
    tt_entry *e = tt_probe(hist[move_num].key);
    if (!e) return;
    const move_entry move = e->move;
    char text[8];
    move_to_str(text, &move);
    std::printf("%s ", text);

    // The walk stops where nothing more may be played or generated.
    if (move_num >= PLY_LIMIT || !move_list_has_room()) return;

    // Stop at a position without a legal move. The stored move is played only
    // when the generator lists it for this position, so that a move stored
    // under a colliding key is never played here.
    const int start = list_end;
    gen_moves();
    bool any_legal = false;
    bool listed = false;
    for (int i = start; i < list_end; i++) {
        const move_entry &m = move_list[i];
        if (m.from == move.from && m.to == move.to && m.make == move.make) listed = true;
        if (!any_legal && m.make(&m)) {
            any_legal = true;
            undo_move();
        }
        if (any_legal && listed) break;
    }
    list_end = start;
    if (!any_legal) return;
    if (repetition_count() > 2) return;
    if (!listed || !move.make(&move)) return;
    print_pv();
    undo_move();
}
