#include "eval/eval.h"
// STUB: to be written.
int mid_game_eval() { return 0; }
