// Processor time, the clock commands, and input polling while thinking.
#pragma once

#include <csignal>
#include <cstdint>

// Processor time of the process in microseconds, as a 64-bit count (so it
// neither wraps nor differs between the builds).
std::int64_t cpu_clock();

extern int engine_clock;  // colour whose base TIME and LEVEL set
extern int my_secs;       // search budget base in seconds
extern volatile std::sig_atomic_t interrupted;
// Set once standard input has ended; polling then reports nothing.
extern bool input_ended;

// Nonzero when a line should be read now.
int poll();
void SIGINT_handler(int sig);
// Charges the turn's processor time to hist[move_num] and clears the next slot.
void charge_turn();
// Sets time_used of every entry produced by a move of colour c to 0.
void clear_time(int c);

void xb_level(const char *line);
void xb_sd(const char *line);
void xb_time(const char *line);
void xb_otim(const char *line);
void xb_pause(const char *line);

// Reads one line from standard input, keeping at most size - 1 characters of
// it (the rest of a longer line is read and dropped, so that it never arrives
// as a line of its own); false at end of input or on a read error
// (input_ended is then set).
bool read_input_line(char *buf, int size);
