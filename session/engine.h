// The search the engine thinks with: the classic search, or the strong one
// that a setting chooses instead.
#pragma once

#include "search/classic/root.h"

constexpr int SEARCH_CLASSIC = 0;
constexpr int SEARCH_STRONG = 1;

// The chosen search.
extern int search_kind;
// Chooses a search. A change empties the table: the two searches keep their
// mate scores in it differently.
void choose_search(int kind);
// The setting's names, "classic" and "strong"; -1 for any other name.
int search_by_name(const char *name);
const char *search_name(int kind);

// Thinks with the chosen search, as root_search does.
search_result think(int depth_limit, const search_client &client);
// A new game's search memory, for both searches.
void reset_thinking();
