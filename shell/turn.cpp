#include "shell/turn.h"

#include <cstdio>

#include "book/book.h"
#include "search/root.h"
#include "shell/state.h"

// The book while it knows the position, then the search; 0 when no move was played.
int computer_turn() {
    const int depth = search_depth >= 0 ? search_depth : 32;
    if (game_mode == 0) {
        char text[16];
        if (book_probe(text)) {
            std::printf("move %s\n", text);
            return 1;
        }
        game_mode = 1;
    }
    if (game_mode == 1) {
        if (root_search(depth)) return 1;
        game_mode = 2;
    }
    return root_search(depth) ? 1 : 0;
}
