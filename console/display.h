// The board view with the clocks, and the SHOW command.
#pragma once

// Prints the board, the file labels and the clock line.
void show_board();
void show_info(const char *line);
