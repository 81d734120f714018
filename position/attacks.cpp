#include "position/attacks.h"
// STUB: to be written.
int threatened(int, int) { return 0; }
int put_in_check(int, int, int) { return 0; }
int into_check(int, int, int) { return 0; }
int out_of_check(int, int, int) { return 0; }
