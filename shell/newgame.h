// The new-game sequence shared by the console and the xboard NEW.
#pragma once

// A fresh game: tables, position, record, keys and table, book, the search's
// memory, the computer on Black.
void new_game();
void do_new(const char *line);
