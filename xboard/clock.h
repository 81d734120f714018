// The protocol's clock commands and the time control they set.
#pragma once

#include <cstdint>

extern int engine_clock;  // colour whose base TIME and LEVEL set
extern int my_secs;       // processor-time budget base in seconds (LEVEL)
// The rest of the time control: the moves of a LEVEL period (0: the whole
// game), its increment, and ST's fixed time per move (negative: none).
extern int level_moves;
extern std::int64_t level_increment_ms;
extern std::int64_t fixed_move_ms;
// The depth limit that a low OTIM switched on (until the next NEW or SD), and
// the limit it replaced.
extern bool otim_depth_on;
extern int depth_before_otim;

void xb_level(const char *line);
void xb_st(const char *line);
void xb_sd(const char *line);
void xb_time(const char *line);
void xb_otim(const char *line);
void xb_pause(const char *line);
// The protocol's NEW: a depth limit that OTIM switched on ends with its game.
void end_game_clock_settings();
