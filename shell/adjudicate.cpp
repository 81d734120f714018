#include "shell/adjudicate.h"
// STUB: to be written.
int has_legal_move() { return 0; }
void adjudicate() {}
