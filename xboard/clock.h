// The protocol's clock commands, which set the time control of the game
// clock (session/gameclock.h).
#pragma once

void xb_level(const char *line);
void xb_st(const char *line);
void xb_sd(const char *line);
void xb_time(const char *line);
void xb_otim(const char *line);
void xb_pause(const char *line);
// The protocol's NEW: a depth limit that OTIM switched on ends with its game,
// and the clocks of its TIME and OTIM go with it.
void end_game_clock_settings();
