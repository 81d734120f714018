/*
 * Gives the shell's shared settings their start-up values.
 */
#include "session/state.h"

int chatter = 1;
int post_thinking = 1;
int comp_moves[2] = {1, 0};
int xboard_mode = 0;
int search_depth = 32;
int game_mode = 0;
int book_on = 1;
int analyse_mode = 0;
int analysis_lines = 1;
int ponder_on = 0;
// Not 0, which would already count as a request to end.
int exit_status = -1;
