// The strong search: an opt-in second search beside the classic one, with
// the same report (search/report.h) and the same control (search/control.h).
// It searches a copy of the position it is given, in its own worker, so that
// several can run at once, each with its own table and control.
#pragma once

#include "position/board.h"
#include "search/control.h"
#include "search/report.h"
#include "search/strong/table.h"
#include "search/strong/worker.h"

// Deepens from depth 0 to depth_limit within the control's limits on the
// worker's copy of `from`, with `table`, and chooses a move, reporting
// through the client; `from` is not touched. The result's score is that of
// the last completed iteration (when scored). The caller marks the table's
// entries stale first (mark_all_stale), once for all the workers that share it.
search_result strong_root_search(strong_worker &w, const position &from, shared_table &table, int depth_limit,
                                 search_control &ctl, const search_client &client);
