// Input lines from standard input, and whether one is waiting.
#pragma once

#include <csignal>

// Set by the interrupt signal, cleared by the interpreters and by poll. It
// stands at namespace scope, apart from the engine object: a signal handler
// may only set a flag of this type that it reaches without a pointer.
extern volatile std::sig_atomic_t interrupted;

// Nonzero when a line is waiting to be read.
int poll();
// The interrupt signal's handler: it only raises the flag.
void SIGINT_handler(int sig);

// Reads one line from standard input, keeping at most size - 1 characters of
// it (the rest of a longer line is read and dropped, so that it never arrives
// as a line of its own); false at end of input or on a read error
// (the engine's input_ended is then set).
bool read_input_line(char *buf, int size);
