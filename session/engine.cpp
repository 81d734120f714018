#include "session/engine.h"

#include <cstring>

#include "search/strong/root.h"
#include "search/tt.h"

int search_kind = SEARCH_CLASSIC;

namespace {

using search_fn = search_result (*)(int, const search_client &);
constexpr search_fn searches[2] = {root_search, strong_root_search};
constexpr const char *names[2] = {"classic", "strong"};

}  // namespace

void choose_search(int kind) {
    if (kind != SEARCH_CLASSIC && kind != SEARCH_STRONG) return;
    if (kind != search_kind) clear_table(game_table);
    search_kind = kind;
}

int search_by_name(const char *name) {
    for (int k = 0; k < 2; k++)
        if (!std::strcmp(name, names[k])) return k;
    return -1;
}

const char *search_name(int kind) { return names[kind == SEARCH_STRONG ? 1 : 0]; }

search_result think(int depth_limit, const search_client &client) { return searches[search_kind](depth_limit, client); }

void reset_thinking() {
    reset_search_memory();
    reset_strong_memory();
}
