#include "session/record_room.h"

#include "position/board.h"
#include "position/game.h"
#include "position/record.h"
#include "session/engine.h"

namespace {
// The plies from the record's entry `base` to the current position, counted
// from a position with White to move (as period_moves_to_go counts them).
int plies_from(int base) { return move_num - base + ((hist[base].flags & FLAG_WHITE) ? 0 : 1); }
}  // namespace

void make_record_room() {
    if (move_num < MAX_GAME_PLY) return;
    const int start = record_base(game), held = move_num - start;
    int keep = plies_to_keep(game);
    // LEVEL's period counts full moves from the record's base: the new base
    // lies a whole number of periods after the old one.
    const int period = 2 * eng.clock.level_moves;
    if (period > 0 && period <= MAX_GAME_PLY / 2)
        while (keep < held && (plies_from(start) - plies_from(move_num - keep)) % period != 0) keep++;
    // The time of the moves left out is taken off their sides' allowances.
    for (int j = 1; j < move_num - keep; j++)
        eng.clock.base[(hist[j].flags & FLAG_WHITE) ? BLACK : WHITE] -= hist[j].time_used;
    rebase_record(game, keep);
}
