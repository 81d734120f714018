// Game-end adjudication: checkmate, stalemate, repetition.
#pragma once

#include <cstdint>

// The finished position last announced: its record index (-1: none) and key.
struct game_end_notice {
    int ply = -1;
    std::uint64_t key = 0;
};

// Announces a finished game once and switches the computer off; notice is
// the loop's own, passed on every pass.
void adjudicate(game_end_notice &notice);
