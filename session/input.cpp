#include "session/input.h"

#include <sys/select.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "session/engine.h"

volatile std::sig_atomic_t interrupted = 0;

// Nonzero when a line is waiting on descriptor 0 (a select error other than
// an interrupted call counts too: the read then reports it at once). An
// interrupt signal only asks for a look: the line is read when one is
// there, so a signal without a line never blocks the search. Nothing once
// input has ended.
int poll() {
    if (eng.input_ended) return 0;
    interrupted = 0;
    for (;;) {
        fd_set read_set;
        FD_ZERO(&read_set);
        FD_SET(0, &read_set);
        timeval zero = {0, 0};
        const int r = select(1, &read_set, nullptr, nullptr, &zero);
        if (r >= 0 || errno != EINTR) return r;
    }
}

// The interrupt signal only raises the flag.
void SIGINT_handler(int) { interrupted = 1; }

// Reads one line, keeping at most size - 1 characters of it (the rest of a
// longer line is read and dropped); false at end of input or on a read error.
bool read_input_line(char *buf, int size) {
    // Cleared first so that the search for the line feed below also sees
    // past a NUL byte inside the line.
    std::memset(buf, 0, static_cast<std::size_t>(size));
    if (!std::fgets(buf, size, stdin)) {
        eng.input_ended = true;
        return false;
    }
    if (!std::memchr(buf, '\n', static_cast<std::size_t>(size))) {
        int ch;
        while ((ch = std::getchar()) != EOF && ch != '\n') {
        }
    }
    return true;
}
