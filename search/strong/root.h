// The strong search: an opt-in second search beside the classic one, with
// the same interface (search/report.h) and the same clock.
#pragma once

#include "search/report.h"

// Deepens from depth 0 to depth_limit within `limits` and chooses a move,
// reporting through the client as root_search does; the position is as before.
search_result strong_root_search(int depth_limit, const search_client &client);

// Puts the strong search's memory (killers, history) in its start state.
void reset_strong_memory();
