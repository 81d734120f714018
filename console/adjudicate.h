// Game-end adjudication: checkmate, stalemate, repetition.
#pragma once

// Announces a finished game once and switches the computer off.
void adjudicate();
