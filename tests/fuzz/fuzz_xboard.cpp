// Front-end sessions: XBOARD and the initial NEW, then the input as the lines
// the main loop reads in xboard mode (searches held to depth 1 or 2). Lines
// --search=NAME at the input's start are the command line's: they choose the
// search the session thinks with.

#include "console/console.h"
#include "session/engine.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    std::string input = input_text(data, size, 16384);
    std::vector<std::string> args = leading_search_arguments(input);
    defuse_exits(input);

    start_in_xboard_mode();
    // A name that is no search's ends the program before any line.
    if (!take_search_arguments(args)) return 0;
    check_position();
    set_stdin(input);
    // run_loop checks the position after every pass; where it returns the
    // program ends, and a board abandoned by an EDIT cut short no longer matters.
    run_loop();
    return 0;
}
