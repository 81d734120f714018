#include "shell/newgame.h"

#include <cstdio>

#include "book/book.h"
#include "position/board.h"
#include "search/root.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "shell/state.h"

// Puts the engine into the state of a fresh game, in the order each step relies on.
void new_game() {
    std::setbuf(stdin, nullptr);
    std::setbuf(stdout, nullptr);
    reset_game();
    init_hash();
    std::printf("[vexol] loading opening book\n");
    load_book();
    game_mode = 0;
    // Killers, history and the root's counters: nothing of the last game
    // carries over into this one.
    reset_search_memory();
    comp_moves[BLACK] = 1;
    comp_moves[WHITE] = 0;
    end_game_clock_settings();
}

// The console NEW.
void do_new(const char *) { new_game(); }
