#include "xboard/setboard.h"
// STUB: to be written.
int setboard_line(const char *) { return 0; }
void xb_setboard(const char *) {}
