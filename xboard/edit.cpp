#include "xboard/edit.h"
// STUB: to be written.
void xb_edit(const char *) {}
