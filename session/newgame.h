// The new-game sequence that the console's, the protocols' and UCI's new
// games share.
#pragma once

#include <cstdint>

// A fresh game: tables, position, record, keys and table, book, the search's
// memory, the computer on Black. The line "[vexol] loading opening book" is
// printed when announce is set. False when no transposition table could be
// allocated.
bool new_game(bool announce);

// Gives the table of the search in use the largest power of two of the game
// table's entries that fits in mb MB (at least one entry), all fresh. The MB
// it was given: mb, halved as often as the table was where memory ran short;
// 0 when not even one entry could be allocated.
std::int64_t resize_table_mb(std::int64_t mb);
