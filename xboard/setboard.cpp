#include "xboard/setboard.h"

#include <cstdio>

#include "position/fen.h"
#include "position/game.h"
#include "search/report.h"
#include "session/commands.h"

// The FEN text after the command word of a SETBOARD line (X-FEN or
// Shredder-FEN, with its king and rooks anywhere in a Chess960 game).
int setboard_line(const char *line) { return setup_fen(game, after_command_word(line), nullptr, game.chess960); }

// The SETBOARD handler; the engine plays on from the new position.
void xb_setboard(const char *line) {
    if (!setboard_line(line))
        std::printf("tellusererror Illegal position\n");
    else
        forget_resignation();
}
