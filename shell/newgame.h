// The new-game sequence shared by the console and the xboard NEW.
#pragma once

// Steps 1 to 13 of NEW: tables, position, record, keys and table, book, killers.
void new_game();
void do_new(const char *line);
