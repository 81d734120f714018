#include "search/pv.h"

#include <cstdio>

#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/tt.h"

namespace {

// The walk from the current position: stores the moves it meets from out[n]
// on and returns how many there are; *played counts those it could play.
int walk(move_entry *out, int n, int max, int *played) {
    if (n >= max) return n;
    tt_entry *e = tt_probe(game_table, hist[move_num].key);
    if (!e) return n;
    const move_entry move = e->move;
    out[n++] = move;

    // The walk stops where nothing more may be played or generated.
    if (move_num >= PLY_LIMIT || !move_list_has_room(game)) return n;

    // Stop at a position without a legal move. The stored move is played only
    // when the generator lists it for this position, so that a move stored
    // under a colliding key is never played here.
    const int start = list_end;
    gen_moves(game);
    bool any_legal = false;
    bool listed = false;
    for (int i = start; i < list_end; i++) {
        const move_entry &m = move_list[i];
        if (same_move(m, move)) listed = true;
        if (!any_legal && m.make(game, &m)) {
            any_legal = true;
            undo_move(game);
        }
        if (any_legal && listed) break;
    }
    list_end = start;
    if (!any_legal) return n;
    if (repetition_count(game) > 2) return n;
    if (!listed || !move.make(game, &move)) return n;
    ++*played;
    n = walk(out, n, max, played);
    undo_move(game);
    return n;
}

move_entry line[HIST_SIZE];

}  // namespace

int stored_line(move_entry *out, int max, int *played) {
    *played = 0;
    return walk(out, 0, max, played);
}

// Prints the line of stored best moves from the current position, each
// followed by a space (also the last one, which may not be playable).
void print_pv() {
    int played;
    const int n = stored_line(line, HIST_SIZE, &played);
    for (int i = 0; i < n; i++) {
        char text[8];
        move_to_str(text, &line[i]);
        std::printf("%s ", text);
    }
}
