// Console sessions: optional command-line arguments, the initial NEW, then
// the input as the lines the main loop reads.
//
// Input: arguments, one per line, up to the first NUL byte; after it the
// standard input. Without a NUL byte the whole input is standard input. An
// argument --search=NAME chooses the search, as on the command line.

#include <cstring>
#include <vector>

#include "console/console.h"
#include "session/engine.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    std::string text = input_text(data, size, 16384);
    std::string args, input = text;
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        args = text.substr(0, nul);
        input = text.substr(nul + 1);
    }
    defuse_exits(args);
    defuse_exits(input);

    restore_start_state();
    set_stdin("");
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < args.size() && lines.size() < 8;) {
        std::size_t e = args.find('\n', p);
        if (e == std::string::npos) e = args.size();
        lines.push_back(args.substr(p, e - p));
        p = e + 1;
    }
    // The search is chosen first; a name that is no search's ends the program.
    if (!take_search_arguments(lines)) return 0;
    // Each other argument is one console line, run before the initial NEW.
    for (const std::string &line : lines) parse_command(line.c_str(), 0);
    parse_command("NEW", 0);
    check_position();
    set_stdin(input);
    // run_loop checks the position after every pass; where it returns the
    // program ends, and a board abandoned by an EDIT cut short no longer matters.
    run_loop();
    return 0;
}
