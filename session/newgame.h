// The new-game sequence that the console's, the protocols' and UCI's new
// games share.
#pragma once

// A fresh game: tables, position, record, keys and table, book, the search's
// memory, the computer on Black. The line "[vexol] loading opening book" is
// printed when announce is set. False when no transposition table could be
// allocated.
bool new_game(bool announce);
