#include "search/timectl.h"

#include <sys/select.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "position/board.h"
#include "shell/state.h"

int engine_clock = 0;
int my_secs = 0;
int level_moves = 0;
std::int64_t level_increment_ms = 0;
std::int64_t fixed_move_ms = -1;
bool otim_depth_on = false;
int depth_before_otim = 32;
move_limits limits = no_limits;
bool search_stopped = false;
bool hard_limit_armed = false;
int tick_countdown = 0;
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

// Nodes between two looks at the clock: well under a millisecond of search.
constexpr int TICK_NODES = 2048;

// Reads a time in seconds with an optional fraction ("0.5", "-3", "12") at
// *p, as milliseconds; false when no number stands there.
bool scan_seconds(const char *&p, std::int64_t *ms) {
    while (*p == ' ' || *p == '\t') p++;
    const char *q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') q++;
    if ((*q < '0' || *q > '9') && !(*q == '.' && q[1] >= '0' && q[1] <= '9')) return false;
    std::int64_t whole = 0, thousandths = 0;
    for (; *q >= '0' && *q <= '9'; q++)
        if (whole < 1000000000) whole = whole * 10 + (*q - '0');
    if (*q == '.') {
        q++;
        for (std::int64_t scale = 100; *q >= '0' && *q <= '9'; q++, scale /= 10) thousandths += (*q - '0') * scale;
    }
    p = q;
    *ms = (negative ? -1 : 1) * (whole * 1000 + thousandths);
    return true;
}

// The period of a LEVEL line in milliseconds: minutes, or minutes:seconds.
bool scan_period(const char *&p, std::int64_t *ms) {
    std::int64_t minutes_ms;  // the minutes, scanned as a count of seconds
    if (!scan_seconds(p, &minutes_ms)) return false;
    std::int64_t seconds_ms = 0;
    if (*p == ':') {
        p++;
        if (!scan_seconds(p, &seconds_ms)) seconds_ms = 0;
    }
    *ms = minutes_ms * 60 + (minutes_ms < 0 ? -seconds_ms : seconds_ms);
    return true;
}

// Centiseconds of a millisecond count, held within the clock's 32 bits.
int clamp_centiseconds(std::int64_t ms) {
    const std::int64_t cs = ms / 10;
    return cs > INT_MAX ? INT_MAX : cs < INT_MIN ? INT_MIN : static_cast<int>(cs);
}

}  // namespace

// Processor time of the process in microseconds.
std::int64_t cpu_clock() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Wall-clock time in microseconds.
std::int64_t wall_clock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Nonzero when a line is waiting on descriptor 0 (a select error other than
// an interrupted call counts too: the read then reports it at once). An
// interrupt signal only asks for a look: the line is read when one is
// there, so a signal without a line never blocks the search. Nothing once
// input has ended.
int poll() {
    if (input_ended) return 0;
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

// The limits of one move. Sudden death spreads the clock over some thirty
// moves to come, a period over its moves left and one more; three quarters of
// the increment come on top. The hard limit never reaches past a third of the
// clock, and a margin of 30 ms and a sixteenth of the clock (at most a
// second) is never planned for: it covers the moves' way to the front-end and
// a machine too busy to run the engine at once. A fixed time per move is
// kept to within the same margin.
move_limits plan_move_time(std::int64_t start_us, std::int64_t left_ms, int moves_to_go, std::int64_t increment_ms,
                           std::int64_t fixed_ms) {
    const auto margin = [](std::int64_t ms) { return 30 + std::min<std::int64_t>(std::max<std::int64_t>(ms, 0) / 16, 1000); };
    const std::int64_t usable = std::max<std::int64_t>(left_ms - margin(left_ms), 0);
    std::int64_t soft, hard;
    if (fixed_ms >= 0) {
        hard = std::min(std::max<std::int64_t>(fixed_ms - margin(fixed_ms), 0), usable);
        soft = hard;
    } else {
        const std::int64_t horizon = moves_to_go > 0 ? moves_to_go + 1 : 30;
        soft = usable / horizon + std::max<std::int64_t>(increment_ms, 0) * 3 / 4;
        hard = std::min(soft * 4, usable / 3);
        soft = std::min(soft, hard);
    }
    return {start_us, soft * 1000, hard * 1000, fixed_ms < 0};
}

// Looks at the clock: past the hard limit the search unwinds.
void check_limits() {
    tick_countdown = TICK_NODES;
    if (hard_limit_armed && limits.hard_us >= 0 && wall_clock() - limits.start_us >= limits.hard_us)
        search_stopped = true;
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

// LEVEL moves period increment: the period's whole number (minutes) is the
// search budget; the engine's clock starts the period with its full time.
// The moves and the increment plan each move within the clock, and a fixed
// time of ST ends.
void xb_level(const char *line) {
    int v[2];
    if (scan_numbers(line, v, 2) == 2) {
        my_secs = v[1];
        level_moves = v[0] > 0 ? v[0] : 0;
        const char *p = line;
        while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
        std::int64_t ignored, period_ms, increment_ms = 0;
        scan_seconds(p, &ignored);
        if (scan_period(p, &period_ms)) base[engine_clock] = clamp_centiseconds(period_ms);
        if (!scan_seconds(p, &increment_ms)) increment_ms = 0;
        level_increment_ms = increment_ms;
        fixed_move_ms = -1;
    }
    clear_time(engine_clock);
}

// ST seconds: a fixed time per move (fractions too), which replaces the
// budget of LEVEL until the next LEVEL.
void xb_st(const char *line) {
    const char *p = line;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
    std::int64_t ms;
    if (!scan_seconds(p, &ms)) {
        std::printf("Error (missing argument): %s\n", "ST");
        return;
    }
    fixed_move_ms = std::max<std::int64_t>(ms, 0);
}

// SD: the depth limit; without a number, none of its own.
void xb_sd(const char *line) {
    otim_depth_on = false;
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

// OTIM: the opponent's clock; under ten seconds left, the depth drops to 4
// for the rest of the game (or until SD). Under ST both clocks only show the
// time of one move, so there it means nothing.
void xb_otim(const char *line) {
    const int other = 1 - engine_clock;
    int v;
    if (scan_numbers(line, &v, 1) == 1) base[other] = v;
    clear_time(other);
    if (base[other] <= 999 && fixed_move_ms < 0) {
        if (!otim_depth_on) depth_before_otim = search_depth;
        otim_depth_on = true;
        search_depth = 4;
    }
}

// The depth limit of a low OTIM belongs to its game.
void end_game_clock_settings() {
    if (otim_depth_on) search_depth = depth_before_otim;
    otim_depth_on = false;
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
