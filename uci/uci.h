// The UCI protocol: a front-end sets up positions and asks for moves; the
// engine answers with info lines and one bestmove for every go.
#pragma once

#include "search/classic/root.h"

// Runs UCI lines from standard input, after the given lines (the "uci" that
// switched the engine into this mode, or lines given as arguments), until
// quit or the end of input. Returns the exit status.
int uci_session(const char *const *first_lines, int count);

// Prints the info line of an iteration that proved its move.
void uci_report_iteration(const iteration_report &r);

// Describes the options that UCI mode offers, a line each (for --help).
void describe_uci_options();
