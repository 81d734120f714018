#include "main/loop.h"

#include <strings.h>

#include <cstdio>

#include "console/adjudicate.h"
#include "console/display.h"
#include "main/turn.h"
#include "position/board.h"
#include "position/game.h"
#include "search/timectl.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "session/record_room.h"
#include "uci/uci.h"

namespace {
// Whether the line is the word uci alone (in any case, blanks around it).
bool is_uci(const char *line) {
    char word[8], rest[2];
    return std::sscanf(line, "%7s %1s", word, rest) == 1 && !strcasecmp(word, "uci");
}
}  // namespace

// Each pass: room in the record, display, adjudication, turn clock, the turn, charging.
int run_session(bool search_given) {
    // Lines read by the loop so far, and the finished game last announced.
    int lines_read = 0;
    game_end_notice notice;
    turn_state turn;
    while (eng.exit_status < 0) {
        make_record_room();
        if (eng.chatter) show_board();
        adjudicate(notice);
        // Once input has ended no new turn starts: a search that ran an EDIT
        // cut short by the end of input returns here with a half-edited board.
        if (eng.input_ended) return 0;
        eng.clock.game_clock = cpu_clock();
        int charge = 1;
        // A resigned game waits for input until it changes.
        if (eng.analyse_mode) {
            analysis_turn(turn);
            charge = 0;
        } else if (eng.comp_moves[side_to_move(game)] && !have_resigned) {
            charge = computer_turn(turn);
            // Without input nothing can change a turn that plays no move.
            if (!charge && eng.input_ended) return 0;
        } else if (!ponder_turn(turn)) {
            char line[200];
            if (!read_input_line(line, sizeof line)) return 0;
            // "uci" as the first line switches to that protocol for good.
            if (lines_read++ == 0 && !eng.xboard_mode && is_uci(line)) {
                const char *first = line;
                return uci_session(&first, 1, search_given);
            }
            parse_command(line, 0);
        }
        if (charge) eng.clock.charge_turn();
    }
    return eng.exit_status;
}
