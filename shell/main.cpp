// vexol: a chess engine for the console and for xboard front-ends.
#include <cstdio>
#include <cstdlib>

#include "position/board.h"
#include "position/rays.h"
#include "search/root.h"
#include "search/timectl.h"
#include "shell/adjudicate.h"
#include "shell/console.h"
#include "shell/display.h"
#include "shell/state.h"
#include "shell/turn.h"

// Arguments as console lines, unbuffered streams, NEW, then the loop of turns.
int main(int argc, char **argv) {
    // Unbuffered streams before anything reads: an argument such as EDIT
    // reads input lines itself, and switching later would drop what the
    // library had read ahead.
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // The geometry first, so that moves and SHOW given as arguments meet a
    // sound empty board; NEW fills it again.
    fill_dir_offset();
    init_tables();
    for (int i = 1; i < argc; i++) parse_command(argv[i], 0);
    parse_command("NEW", 0);

    // Each pass: display, adjudication, turn clock, the turn, charging.
    for (;;) {
        if (chatter) show_board();
        adjudicate();
        // Once input has ended no new turn starts: a search that ran an EDIT
        // cut short by the end of input returns here with a half-edited board.
        if (input_ended) std::exit(0);
        game_clock = cpu_clock();
        int charge = 1;
        // A resigned game waits for input until it changes.
        if (comp_moves[side_to_move()] && !have_resigned) {
            charge = computer_turn();
            // Without input nothing can change a turn that plays no move.
            if (!charge && input_ended) std::exit(0);
        } else {
            char line[200];
            if (!read_input_line(line, sizeof line)) std::exit(0);
            parse_command(line, 0);
        }
        if (charge) charge_turn();
    }
}
