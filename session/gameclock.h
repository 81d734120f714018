// The game's clocks: each side's allowance and the processor time charged to
// the moves of the record.
#pragma once

#include <cstdint>

extern int base[2];              // clock allowances by colour, hundredths of a second
extern std::int64_t game_clock;  // cpu_clock() at the start of the current turn

// Charges the turn's processor time to hist[move_num] and clears the next slot.
void charge_turn();
// Sets time_used of every entry produced by a move of colour c to 0.
void clear_time(int c);
// Remaining hundredths of colour c: base minus the time charged to it.
std::int64_t remaining_time(int c);
