#include "search/quiesce.h"
// STUB: to be written.
int quiesent(int, int) { return 0; }
