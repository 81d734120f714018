// SETBOARD text: the input is the line after the command word, read in the
// standard game and again in a Chess960 one. An accepted position must be
// one that legal play could reach, survive a walk of its move tree, and be
// playable by the computer (a depth-2 search); a refused one changes nothing.

#include "console/console.h"
#include "position/board.h"
#include "position/chess960.h"
#include "position/game.h"
#include "session/engine.h"
#include "tests/fuzz/harness.h"
#include "tests/support/position_snapshot.h"
#include "xboard/setboard.h"

namespace {
bool started = false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    if (!started) {
        start_in_xboard_mode();
        started = true;
    }
    std::string text = input_text(data, size, 4096);
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    const std::string line = "setboard " + text;

    for (const bool chess960 : {false, true}) {
        set_chess960(game, chess960);
        const position_snapshot before = position_snapshot::take();
        if (!setboard_line(line.c_str())) {
            // A refused line changes nothing.
            if (!before.same()) fuzz_fail("a refused SETBOARD changed the game");
            check_position(check_scope::legal);
            continue;
        }
        // A position set up is one that legal play could reach.
        check_position(check_scope::legal);
        long budget = 4000;
        walk_moves(2, budget);
        check_position();

        // The computer plays the side to move once, as after "go".
        set_stdin("go\n");
        run_loop();
        check_position();
        parse_command("NEW", 0);
    }
    return 0;
}
