// In-process set-up for the evaluation and search tests: the state NEW leaves
// (without the book), a small table, fixed keys, and no input polling.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "main/turn.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/rays.h"
#include "position/unmake.h"
#include "search/classic/alphabeta.h"
#include "search/classic/root.h"
#include "search/strong/worker.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "session/engine.h"
#include "session/input.h"

// The initial position with a fresh record, table, killers and history.
inline void fresh_engine(std::uint64_t table_entries = 1u << 16) {
    eng.chatter = 0;
    eng.post_thinking = 0;
    reset_game(game);
    hist[0] = {0, 0, EMPTY, 31, 0, 0, 0, 0, do_nothing};
    key_seed = 12345;
    tt_count = table_entries;
    init_hash(false);
    // NEW leaves the sweep to the next search; tests read the table before one.
    ready_table(game_table);
    reset_search_memory();
    show_score = 1;
    move_count = 0;
    classic_control->nodes = 0;
    eng.total_nodes = 0;
    eng.line_interpreter = parse_console_command;
    eng.exit_status = -1;
    eng.input_ended = true;
    interrupted = 0;
}

// The search's part of a computer's turn, with a turn state of its own.
inline int search_turn(int depth_limit, const move_limits &limits = no_limits) {
    turn_state turn;
    return search_turn(turn, depth_limit, limits);
}

// Sets up a position from FEN text through the SETBOARD reader.
inline bool set_fen(const std::string &fen) { return setup_fen(game, fen.c_str()) == 1; }

// Puts the pieces of a FEN placement field on an empty board, for tests that
// need only the placement and the side to move (no castling rights).
inline void place_pieces(const char *placement, int side) {
    init_tables(game);
    for (auto &sq : board) sq[BLACK] = sq[WHITE] = EMPTY;
    int rank = 7, file = 0;
    for (const char *p = placement; *p; p++) {
        if (*p == '/') {
            rank--;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            file += *p - '0';
        } else {
            const int c = std::isupper(static_cast<unsigned char>(*p)) ? WHITE : BLACK;
            const int type =
                static_cast<int>(std::strchr(" PNBRQK", std::toupper(static_cast<unsigned char>(*p))) - " PNBRQK");
            const int sq = rank * 8 + file++;
            board[sq][c] = type;
            drop_piece(game, sq, c);
            if (type == KING) king_pos[c] = sq;
        }
    }
    hist[move_num].flags = side == WHITE ? FLAG_WHITE : 0;
}

// The game searched as the engine thinks, without limits.
inline search_result think(int depth_limit, const search_client &client) {
    search_control ctl;
    return think(depth_limit, ctl, client);
}

// The strong tree's score of the game's position at depth within alpha ..
// beta, searched by a worker of its own with the game's strong table, as a node
// root_ply plies into the record sees it.
inline int strong_tree_score(int alpha, int beta, int depth, int root_ply) {
    static std::unique_ptr<strong_worker> w;
    if (!w) w = std::make_unique<strong_worker>();
    w->reset();
    copy_position(w->pos, game);
    search_control ctl;
    w->table = &game_strong_table();
    w->ctl = &ctl;
    w->root_ply = root_ply;
    return w->search(alpha, beta, depth, false);
}

// Tests that think with the strong search, from a fresh engine; the rest of
// the program's tests think with the classic search.
class strong_search_test : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_engine();
        choose_search(SEARCH_STRONG);
        reset_thinking();
    }
    void TearDown() override { choose_search(SEARCH_CLASSIC); }
};
