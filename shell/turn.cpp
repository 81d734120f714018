#include "shell/turn.h"

#include <cstdio>

#include "book/book.h"
#include "search/root.h"
#include "search/timectl.h"
#include "shell/display.h"
#include "shell/state.h"

namespace {

// The limits of this move from the engine's own clock: what TIME last
// reported in protocol mode, the game's clock at the console.
void plan_turn() {
    const int own = xboard_mode ? engine_clock : side_to_move();
    const int moves_to_go = level_moves > 0 ? level_moves - (move_num / 2) % level_moves : 0;
    limits = plan_move_time(wall_clock(), remaining_time(own) * 10, moves_to_go, level_increment_ms, fixed_move_ms);
}

// The book while it knows the position, then the search.
int book_or_search() {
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
        // A resignation ends the thinking; only a search that found no move
        // is tried again.
        if (have_resigned) return 0;
    }
    return root_search(depth) ? 1 : 0;
}

}  // namespace

// The computer's move within the clock; 0 when no move was played.
int computer_turn() {
    plan_turn();
    const int played = book_or_search();
    limits = no_limits;
    return played;
}
