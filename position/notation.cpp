#include "position/notation.h"
// STUB: to be written.
void move_to_str(char *buf, const move_entry *) { buf[0] = 0; }
int looks_good(const char *) { return 0; }
int do_move(const char *) { return 0; }
