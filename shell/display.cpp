#include "shell/display.h"
// STUB: to be written.
void show_board() {}
int remaining_time(int) { return 0; }
void show_info(const char *) {}
