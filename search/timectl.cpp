#include "search/timectl.h"

#include <sys/select.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "position/board.h"
#include "shell/state.h"

int engine_clock = 0;
int my_secs = 0;
volatile std::sig_atomic_t interrupted = 0;
bool input_ended = false;

namespace {

// Reads up to max integers after the command word, as "%*s %d%d" would, with
// numbers beyond the int range clamped; returns how many were read.
int scan_numbers(const char *line, int *out, int max) {
    const char *p = line;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
    int n = 0;
    while (n < max) {
        char *end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p) break;
        out[n++] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        p = end;
    }
    return n;
}

}  // namespace

// Processor time of the process in microseconds.
std::int64_t cpu_clock() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Nonzero when a line should be read now: the interrupt flag, or input
// waiting on descriptor 0 (a select error counts too). Nothing once input has ended.
int poll() {
    if (input_ended) return 0;
    if (interrupted) return 1;
    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(0, &read_set);
    timeval zero = {0, 0};
    return select(1, &read_set, nullptr, nullptr, &zero);
}

// The interrupt signal only raises the flag; the search reads input at its next root move.
void SIGINT_handler(int) { interrupted = 1; }

// Charges the processor time of the turn to the current entry and clears the next one.
void charge_turn() {
    if (move_num + 1 < HIST_SIZE) hist[move_num + 1].time_used = 0;
    hist[move_num].time_used += static_cast<int>((cpu_clock() - game_clock) / 10000);
}

// Sets time_used of every entry produced by a move of colour c to 0.
void clear_time(int c) {
    for (int j = 1; j <= move_num; j++)
        if ((hist[j].flags & FLAG_WHITE) != c) hist[j].time_used = 0;
}

// LEVEL: the second number is the search budget and the engine's clock base.
void xb_level(const char *line) {
    int v[2];
    if (scan_numbers(line, v, 2) == 2) {
        my_secs = v[1];
        base[engine_clock] = v[1];
    }
    clear_time(engine_clock);
}

// SD: the depth limit; without a number, none of its own.
void xb_sd(const char *line) {
    search_depth = -1;
    int v;
    if (scan_numbers(line, &v, 1) == 1) search_depth = v;
}

// TIME: the engine's clock in centiseconds.
void xb_time(const char *line) {
    int v;
    if (scan_numbers(line, &v, 1) == 1) base[engine_clock] = v;
    clear_time(engine_clock);
}

// OTIM: the opponent's clock; under ten seconds left, the depth drops to 4.
void xb_otim(const char *line) {
    const int other = 1 - engine_clock;
    int v;
    if (scan_numbers(line, &v, 1) == 1) base[other] = v;
    clear_time(other);
    if (base[other] <= 999) search_depth = 4;
}

// PAUSE: charges the turn, swallows lines up to RESUME, restarts the turn clock.
// End of input while paused ends the program.
void xb_pause(const char *) {
    charge_turn();
    char buf[200];
    for (;;) {
        if (!read_input_line(buf, sizeof buf)) std::exit(0);
        buf[std::strcspn(buf, "\r\n")] = 0;
        for (char *p = buf; *p; p++) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (std::strcmp(buf, "RESUME") == 0) break;
    }
    game_clock = cpu_clock();
}

// Reads one line, keeping at most size - 1 characters of it (the rest of a
// longer line is read and dropped); false at end of input or on a read error.
bool read_input_line(char *buf, int size) {
    // Cleared first so that the search for the line feed below also sees
    // past a NUL byte inside the line.
    std::memset(buf, 0, static_cast<std::size_t>(size));
    if (!std::fgets(buf, size, stdin)) {
        input_ended = true;
        return false;
    }
    if (!std::memchr(buf, '\n', static_cast<std::size_t>(size))) {
        int ch;
        while ((ch = std::getchar()) != EOF && ch != '\n') {
        }
    }
    return true;
}
