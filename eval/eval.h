// The static evaluation: centipawns for the side to move.
#pragma once

int mid_game_eval();

// Searches of this game cut short by the clock, as the root search counts
// them: the evaluation's measure of how far the game has gone (the queens
// join the attack only early on).
extern int move_count;
