#include "console/adjudicate.h"

#include <cstdio>

#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/unmake.h"
#include "session/commands.h"
#include "session/engine.h"

namespace {
// Prints a result line, once for a finished position, and switches the
// computer off (on every pass, so that GO cannot start it on a finished game).
void announce(const game_end_notice &notice, const char *result) {
    if (notice.ply != move_num || notice.key != hist[move_num].key) std::printf("%s", result);
    parse_command(eng.xboard_mode ? "FORCE" : "OFF", 0);
}
}  // namespace

// Announces checkmate, stalemate, repetition or a game too long for the
// record; a finished position is announced once.
void adjudicate(game_end_notice &notice) {
    bool over = false;
    if (move_num < PLY_LIMIT && !has_legal_move(game)) {
        over = true;
        if (hist[move_num].flags & FLAG_CHECK) {
            const int w = hist[move_num].flags & FLAG_WHITE ? 1 : 0;
            char line[48];
            std::snprintf(line, sizeof line, "%d-%d {%s was checkmated}\n", 1 - w, w, w ? "White" : "Black");
            announce(notice, line);
        } else {
            announce(notice, "1/2-1/2 {Stalemate}\n");
        }
    }
    if (repetition_count(game) > 2) {
        over = true;
        announce(notice, "1/2-1/2 {Draw by repetition}\n");
    }
    // Game moves are refused from here on, so the game cannot go on.
    if (!over && move_num >= MAX_GAME_PLY) announce(notice, "1/2-1/2 {Game too long}\n");
    // A game that goes on (a move taken back) is announced again when it ends.
    notice.ply = over || move_num >= MAX_GAME_PLY ? move_num : -1;
    notice.key = hist[move_num].key;
}
