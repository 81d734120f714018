#include "search/timectl.h"
#include <cstdio>
#include <cstring>
// STUB: to be written.
int engine_clock = 0;
int my_secs = 0;
volatile std::sig_atomic_t interrupted = 0;
bool input_ended = false;
std::int64_t cpu_clock() { return 0; }
int poll() { return 0; }
void SIGINT_handler(int) { interrupted = 1; }
void charge_turn() {}
void clear_time(int) {}
void xb_level(const char *) {}
void xb_sd(const char *) {}
void xb_time(const char *) {}
void xb_otim(const char *) {}
void xb_pause(const char *) {}
bool read_input_line(char *buf, int size) {
    if (!std::fgets(buf, size, stdin)) { input_ended = true; return false; }
    return true;
}
