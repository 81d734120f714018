// The computer's turn: book move while game_mode is 0, else the search.
#pragma once

// Plays the computer's turn; returns 1 when the turn is to be charged.
int computer_turn();
