// UCI sessions: the input is what a front-end sends after "uci" (lines
// --search=NAME at its start are the command line's and choose the search).
// Every go is held to depth 2 (the line gets "depth 2" at its end, which the
// reader takes over any depth before it), and a Hash option to 2 MB. Every
// position the session reaches came from a set-up or legal moves: at the end
// it must pass the soundness check of legal play, and survive a walk of its
// move tree.

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/engine.h"
#include "session/newgame.h"
#include "tests/fuzz/harness.h"
#include "uci/uci.h"

namespace {

// The blank-separated words of a line.
std::vector<std::string> words_of(const std::string &line) {
    std::vector<std::string> words;
    std::string w;
    for (char ch : line + " ") {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += ch;
        }
    }
    return words;
}

std::string lower(std::string s) {
    for (char &ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The line as the session may run it: a go held to depth 2, a Hash option
// of more than 2 MB held to 2. The reader ends a line at a NUL byte, so the
// bound goes before the first one.
std::string bounded(std::string line) {
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    const std::vector<std::string> w = words_of(line);
    if (w.empty()) return line;
    if (lower(w[0]) == "go") return line + " depth 2";
    const bool hash = lower(w[0]) == "setoption" && w.size() > 4 && lower(w[1]) == "name" && lower(w[2]) == "hash" &&
                      lower(w[3]) == "value";
    if (hash && std::strtoll(w[4].c_str(), nullptr, 10) > 2) return "setoption name Hash value 2";
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    std::string input = input_text(data, size, 16384);
    std::vector<std::string> args = leading_search_arguments(input);
    defuse_exits(input);
    std::string lines;
    for (std::size_t p = 0; p < input.size();) {
        std::size_t e = input.find('\n', p);
        if (e == std::string::npos) e = input.size();
        lines += bounded(input.substr(p, e - p)) + "\n";
        p = e + 1;
    }

    // What main does for "vexol uci": the search from the arguments, a new
    // game, then the session; the options a session may change start afresh.
    restore_start_state();
    set_stdin("");
    const std::size_t given = args.size();
    if (!take_search_arguments(args)) return 0;
    const bool search_given = args.size() != given;
    eng.chatter = 0;
    if (!new_game(false)) fuzz_fail("no new game");
    check_position(check_scope::legal);
    set_stdin(lines);
    const char *const first[] = {"setoption name OwnBook value true", "setoption name Move Overhead value 10"};
    uci_session(first, 2, search_given);
    check_position(check_scope::legal);
    set_stdin("");
    long budget = 4000;
    walk_moves(2, budget);
    check_position(check_scope::legal);
    return 0;
}
