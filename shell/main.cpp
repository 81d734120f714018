// vexol: a chess engine for the console and for xboard front-ends.
#include <cstdio>

#include "position/board.h"
#include "position/rays.h"
#include "shell/commands.h"
#include "shell/console.h"
#include "shell/session.h"
#include "shell/state.h"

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
    line_interpreter = parse_console_command;
    for (int i = 1; i < argc && exit_status < 0; i++) parse_command(argv[i], 0);
    if (exit_status < 0) parse_command("NEW", 0);
    return exit_status >= 0 ? exit_status : run_session();
}
