#include "search/root.h"
// STUB: to be written.
int best_score = 0;
int resigncounter = 0;
int have_resigned = 0;
int show_score = 1;
int move_count = 0;
std::uint32_t nodes = 0;
int root_search(int) { return 0; }
