// The UCI protocol: a front-end sets up positions and asks for moves; the
// engine answers with info lines and one bestmove for every go.
#pragma once

// Runs UCI lines from standard input, after the given lines (the "uci" that
// switched the engine into this mode, or lines given as arguments), until
// quit or the end of input. Returns the exit status.
int uci_session(const char *const *first_lines, int count);
