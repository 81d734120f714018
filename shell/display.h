// The board view with the clocks, and the SHOW command.
#pragma once

#include <cstdint>

// Prints the board, the file labels and the clock line.
void show_board();
// Remaining hundredths of colour c: base minus the time charged to it.
std::int64_t remaining_time(int c);
void show_info(const char *line);
