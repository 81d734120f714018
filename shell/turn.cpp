#include "shell/turn.h"
// STUB: to be written.
int computer_turn() { return 0; }
