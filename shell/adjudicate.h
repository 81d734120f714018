// Game-end adjudication: checkmate, stalemate, repetition.
#pragma once

// 1 if the side to move has a legal move.
int has_legal_move();
// Announces a finished game once and switches the computer off.
void adjudicate();
