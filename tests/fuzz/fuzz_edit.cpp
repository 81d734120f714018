// EDIT sessions: the input is what standard input holds after the EDIT
// command. The position built (or, when it is refused, the one before) must
// be one that legal play could reach, survive a walk of its move tree, and be
// playable by the computer (a depth-2 search).

#include "console/console.h"
#include "session/engine.h"
#include "session/input.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    std::string input = input_text(data, size, 16384);

    start_in_xboard_mode();
    parse_command("FORCE", 0);
    set_stdin(input);
    parse_command("EDIT", 0);
    // At end of input inside EDIT the program ends: the half-edited position
    // (kings, flags and key not yet derived) is never used.
    // Otherwise the position (the edited one, or the one before a refused
    // edit) is one that legal play could reach.
    check_position(eng.input_ended ? check_scope::placement : check_scope::legal);
    if (eng.input_ended) return 0;
    set_stdin("");
    long budget = 4000;
    walk_moves(2, budget);
    check_position();

    set_stdin("go\n");
    run_loop();
    check_position();
    return 0;
}
