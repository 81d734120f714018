// The root search: iterative deepening, resignation, the clock and the
// protocol's input while thinking; it chooses the move and reports through
// the protocol that runs it.
#pragma once

#include "eval/eval.h"
#include "position/board.h"
#include "position/game.h"
#include "search/control.h"
#include "search/report.h"

// Deepens from depth 0 to depth_limit within the control's limits and
// chooses a move in the game; the position is as before.
search_result root_search(int depth_limit, search_control &ctl, const search_client &client);

// Puts the search's memory in the state it has at program start (killers,
// history, the root's counters), so that every game, and every position the
// tools and tests search, starts alike.
void reset_search_memory();
