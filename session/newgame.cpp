#include "session/newgame.h"

#include <cstdio>

#include "book/book.h"
#include "position/board.h"
#include "position/game.h"
#include "search/tt.h"
#include "session/engine.h"

// Puts the engine into the state of a fresh game, in the order each step relies on.
bool new_game(bool announce) {
    std::setbuf(stdin, nullptr);
    std::setbuf(stdout, nullptr);
    reset_game(game);
    if (!init_hash(eng.chatter)) return false;
    if (announce) std::printf("[vexol] loading opening book\n");
    load_book(eng.chatter);
    eng.game_mode = 0;
    // Killers, history and the root's counters: nothing of the last game
    // carries over into this one.
    reset_thinking();
    eng.comp_moves[BLACK] = 1;
    eng.comp_moves[WHITE] = 0;
    return true;
}

std::int64_t resize_table_mb(std::int64_t mb) {
    const std::uint64_t fit = static_cast<std::uint64_t>(mb < 1 ? 1 : mb) * 1048576 / sizeof(tt_entry);
    std::uint64_t entries = 1;
    while (entries * 2 <= fit) entries *= 2;
    const bool ok = resize_table(entries);
    // The strong search's table follows, and may be halved in its turn.
    table_resized();
    if (!ok || tt_count == 0) return 0;
    // Halved as often as the table was, the same in every build.
    std::int64_t had = mb;
    for (std::uint64_t n = entries; n > tt_count && had > 1; n /= 2) had /= 2;
    return had;
}
