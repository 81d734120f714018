// A front-end's side of a game against the real binary: this process keeps
// its own copy of the game with the engine's generator, so that every move
// the engine sends is checked, and plays the other side itself.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "tests/support/engine_process.h"

// The legal moves of the side to move in this process's game, as protocols
// write them (promotions with their letter).
inline std::vector<std::string> legal_moves() {
    std::vector<std::string> v;
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    for (int i = start; i < end; i++) {
        if (!move_list[i].make(game, &move_list[i])) continue;
        char text[MOVE_TEXT_SIZE];
        move_text(text, move_list[i]);
        v.push_back(text);
        undo_move(game);
    }
    list_end = start;
    return v;
}

// The rest of the line that starts with prefix at or after from, and from
// moved past it; empty when no such line arrives within timeout_ms.
inline std::string line_after(engine_process &e, const std::string &prefix, std::size_t &from, int timeout_ms = 20000) {
    for (;;) {
        if (!read_until(e, prefix, timeout_ms, from)) return "";
        const std::size_t at = e.output.find(prefix, from);
        if (!read_until(e, "\n", 5000, at)) return "";
        const std::size_t end = e.output.find('\n', at);
        from = end + 1;
        // Only a whole line counts, not the same text inside another line.
        if (at == 0 || e.output[at - 1] == '\n') return e.output.substr(at + prefix.size(), end - at - prefix.size());
    }
}

// Whether this process's game is over: no legal move, or a third occurrence.
inline bool game_over() { return legal_moves().empty() || repetition_count(game) > 2; }
