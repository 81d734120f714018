// The game: the one position that the console, xboard, UCI and the classic
// search play on, under the names that they know it by.
#pragma once

#include "position/board.h"

extern position game;

inline constexpr auto &board = game.board;
inline constexpr auto &occupied = game.occupied;
inline constexpr auto &king_pos = game.king_pos;
inline constexpr auto &hist = game.hist;
inline constexpr auto &move_num = game.move_num;
inline constexpr auto &move_list = game.move_list;
inline constexpr auto &list_end = game.list_end;
