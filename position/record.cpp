#include "position/record.h"

#include <algorithm>
#include <cstring>

#include "position/fen.h"

int plies_to_keep(const position &pos) {
    const int held = pos.move_num - record_base(pos);
    return std::min({static_cast<int>(pos.hist[pos.move_num].halfmove), RECORD_KEPT_MAX, held});
}

// The kept entries move down to index 1 or 2, whichever has the parity of
// the entry that becomes the base, so that the record index keeps telling
// the side to move as a set-up position's does; the repetition test
// compares entries down to index 1.
void rebase_record(position &pos, int keep) {
    keep = std::clamp(keep, 0, pos.move_num - record_base(pos));
    const int from = pos.move_num - keep;
    const int to = 2 - (from & 1);
    if (from <= to) return;
    std::memmove(&pos.hist[to], &pos.hist[from], static_cast<std::size_t>(keep + 1) * sizeof(hist_entry));
    for (int i = 0; i < to; i++) pos.hist[i] = {0, 0, EMPTY, pos.hist[to].flags, 0, 0, 0, 0, do_nothing};
    hist_entry &base = pos.hist[to];
    base.undo = do_nothing;
    // A quiet move counts on from the entry before it, held within the FEN's range.
    base.halfmove = std::min<std::int16_t>(base.halfmove, FEN_HALFMOVE_MAX);
    for (int i = to + 1; i <= to + keep; i++)
        if (pos.hist[i].halfmove != 0) pos.hist[i].halfmove = static_cast<std::int16_t>(pos.hist[i - 1].halfmove + 1);
    pos.move_num = to + keep;
}
