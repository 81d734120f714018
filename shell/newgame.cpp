#include "shell/newgame.h"
// STUB: to be written.
void new_game() {}
void do_new(const char *) {}
