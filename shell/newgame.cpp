#include "shell/newgame.h"

#include <cstdio>

#include "book/book.h"
#include "position/board.h"
#include "search/alphabeta.h"
#include "search/root.h"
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
    fill_history_score();
    reset_killers();
    comp_moves[BLACK] = 1;
    comp_moves[WHITE] = 0;
    // A resignation belongs to the game it happened in.
    have_resigned = 0;
    resigncounter = 0;
}

// The console NEW.
void do_new(const char *) { new_game(); }
