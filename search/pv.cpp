#include "search/pv.h"
// STUB: to be written.
void print_pv() {}
