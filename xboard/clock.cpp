#include "xboard/clock.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "position/board.h"
#include "position/game.h"
#include "search/timectl.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "xboard/xboard.h"

namespace {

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

// The engine's clock counts afresh from now: what its turns took before is
// no longer subtracted, and a running turn counts from here on.
void restart_own_clock() {
    eng.clock.reported.spent_us = 0;
    if (eng.clock.reported.turn_counted_us >= 0) eng.clock.reported.turn_counted_us = wall_clock();
}

}  // namespace

// LEVEL moves period increment: the period's whole number (minutes) is the
// search budget; the engine's clock starts the period with its full time
// until the game's first TIME. The moves and the increment plan each move
// within the clock, and a fixed time of ST ends.
void xb_level(const char *line) {
    int v[2];
    if (scan_numbers(line, v, 2) == 2) {
        eng.clock.my_secs = v[1];
        eng.clock.level_moves = v[0] > 0 ? v[0] : 0;
        const char *p = after_command_word(line);
        std::int64_t ignored, period_ms, increment_ms = 0;
        scan_seconds(p, &ignored);
        if (scan_period(p, &period_ms)) {
            eng.clock.base[eng.clock.engine_clock] = clamp_centiseconds(period_ms);
            eng.clock.level_period_ms = static_cast<std::int64_t>(eng.clock.base[eng.clock.engine_clock]) * 10;
            if (!eng.clock.reported.time_given) restart_own_clock();
        }
        if (!scan_seconds(p, &increment_ms)) increment_ms = 0;
        eng.clock.level_increment_ms = increment_ms;
        eng.clock.fixed_move_ms = -1;
    }
    eng.clock.clear_time(eng.clock.engine_clock);
}

// ST seconds: a fixed time per move (fractions too), which replaces the
// budget of LEVEL until the next LEVEL.
void xb_st(const char *line) {
    const char *p = after_command_word(line);
    std::int64_t ms;
    if (!scan_seconds(p, &ms)) {
        std::printf("Error (missing argument): %s\n", "ST");
        return;
    }
    eng.clock.fixed_move_ms = std::max<std::int64_t>(ms, 0);
}

// SD: the depth limit; without a number, none of its own.
void xb_sd(const char *line) {
    xboard_now().otim_depth_on = false;
    eng.search_depth = -1;
    int v;
    if (scan_numbers(line, &v, 1) == 1) eng.search_depth = v;
}

// TIME: the engine's clock in centiseconds, whichever colour it plays; it
// counts from its arrival.
void xb_time(const char *line) {
    int v;
    if (scan_numbers(line, &v, 1) == 1) {
        eng.clock.base[eng.clock.engine_clock] = v;
        eng.clock.reported.time_given = true;
        eng.clock.reported.own_cs = v;
        restart_own_clock();
    }
    eng.clock.clear_time(eng.clock.engine_clock);
}

// OTIM: the opponent's clock, whichever colour the engine plays; under ten
// seconds left, the depth drops to 4 for the rest of the game (or until SD).
// Under ST both clocks only show the time of one move, so there it means
// nothing. The strong search plays by its own clock alone.
void xb_otim(const char *line) {
    const int other = 1 - eng.clock.engine_clock;
    int v;
    if (scan_numbers(line, &v, 1) == 1) {
        eng.clock.base[other] = v;
        eng.clock.reported.otim_given = true;
        eng.clock.reported.other_cs = v;
    }
    eng.clock.clear_time(other);
    if (eng.clock.reported.otim_given && eng.clock.reported.other_cs <= 999 && eng.clock.fixed_move_ms < 0 &&
        search_takes_otim_depth()) {
        xboard_session &xb = xboard_now();
        if (!xb.otim_depth_on) xb.depth_before_otim = eng.search_depth;
        xb.otim_depth_on = true;
        eng.search_depth = 4;
    }
}

// The depth limit of a low OTIM belongs to its game, and so do the clocks
// that TIME and OTIM gave.
void end_game_clock_settings() {
    xboard_session &xb = xboard_now();
    if (xb.otim_depth_on) eng.search_depth = xb.depth_before_otim;
    xb.otim_depth_on = false;
    eng.clock.reported.time_given = eng.clock.reported.otim_given = false;
    restart_own_clock();
}

// PAUSE: charges the turn, swallows lines up to RESUME, restarts the turn clock.
// End of input while paused ends the program (input_ended is set). The pause
// is charged to nobody's clock.
void xb_pause(const char *) {
    eng.clock.charge_turn();
    const std::int64_t paused_us = wall_clock();
    char buf[200];
    for (;;) {
        if (!read_input_line(buf, sizeof buf)) return;
        buf[std::strcspn(buf, "\r\n")] = 0;
        for (char *p = buf; *p; p++) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (std::strcmp(buf, "RESUME") == 0) break;
    }
    eng.clock.game_clock = cpu_clock();
    if (eng.clock.reported.turn_counted_us >= 0) eng.clock.reported.turn_counted_us += wall_clock() - paused_us;
}
