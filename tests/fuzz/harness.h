// What every fuzz target shares: a pristine engine for each input, standard
// input fed from the input itself, the main loop, and consistency checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "position/soundness.h"

// Once per process: engine output to /dev/null (unless VEXOL_FUZZ_OUTPUT is
// set), a private working folder, and a snapshot of the state the program
// has before its first command.
void fuzz_init();

// Held for the length of one input: fuzz_init, then the private working
// folder (where the engine finds book.txt) as the current folder, and the
// folder libFuzzer started in again afterwards.
struct fuzz_run {
    fuzz_run();
    ~fuzz_run();
};

// Puts back the state the program has when main runs its first argument
// (empty board, geometry tables, start-up settings), with a fixed key seed and
// a small transposition table so that every input runs the same way, quickly.
void restore_start_state();

// Makes text the whole of standard input, followed by end of input.
void set_stdin(const std::string &text);

// The program's start state, then XBOARD and NEW with nothing on standard input.
void start_in_xboard_mode();

// Disarms the words that end the process (QUIT, EXIT) in any letter case,
// and ends the text with a RESUME line so that a PAUSE never meets end of input.
void defuse_exits(std::string &text);

// The program's main loop until standard input ends (where main exits), with
// every search held to depth 1 or 2.
void run_loop();

// Aborts unless list_end lies inside the move stack and the position passes
// the soundness check (position_fault) over the given scope.
void check_position(check_scope scope = check_scope::full);

// Walks the move tree to depth, checking that every make restores everything
// on undo and that a refused make changes nothing; budget bounds the makes.
void walk_moves(int depth, long &budget);

// Aborts the run with a message on standard error (a finding).
[[noreturn]] void fuzz_fail(const char *what);

// The input as a string, cut at max bytes.
std::string input_text(const std::uint8_t *data, std::size_t size, std::size_t max);
