// The options the xboard protocol offers when the engine thinks with the
// strong search: announced at protover, set by option NAME=VALUE, memory and
// cores. With the classic search these commands stay unknown, as before.
#pragma once

// Whether the options are offered: the engine was started on the strong
// search (and keeps offering them once it has announced them).
bool xboard_options_on();
// The feature lines of the options, before done=1.
void announce_xboard_options();

void xb_option(const char *line);
void xb_memory(const char *line);
void xb_cores(const char *line);
