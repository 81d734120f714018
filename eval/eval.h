// The static evaluation: centipawns for the side to move.
#pragma once

int mid_game_eval();
