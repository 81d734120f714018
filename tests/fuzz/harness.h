// What every fuzz target shares: a pristine engine for each input, standard
// input fed from the input itself, the main loop, and consistency checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "position/game.h"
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
// (empty board, geometry tables, start-up settings, the classic search), with
// a fixed key seed and a small transposition table so that every input runs
// the same way, quickly.
void restore_start_state();

// What main does with the arguments --search=NAME: each is taken out of args
// and chooses its search. False when one names no search (the program then
// exits with status 2).
bool take_search_arguments(std::vector<std::string> &args);
// The lines at the start of text that begin with --search=, taken out of it
// as the arguments they stand for: the input's way of choosing the search.
std::vector<std::string> leading_search_arguments(std::string &text);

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
// At every position it also checks the capture generator against the full
// one, and that a passed turn (where the side to move is not in check) is
// sound and taken back exactly.
void walk_moves(int depth, long &budget);

// Aborts unless gen_captures lists exactly the entries of gen_moves that take
// a piece (en passant too) or promote to a queen (a capture that promotes
// comes as the queen's alone), each once.
void check_captures();

// Aborts the run with a message on standard error (a finding).
[[noreturn]] void fuzz_fail(const char *what);

// The input as a string, cut at max bytes.
std::string input_text(const std::uint8_t *data, std::size_t size, std::size_t max);
