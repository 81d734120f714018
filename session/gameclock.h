// The game's clocks: each side's allowance, the processor time charged to
// the moves of the record, and the time control that the protocol's clock
// commands set and the computer's turn plans its move by.
#pragma once

#include <cstdint>

extern int base[2];              // clock allowances by colour, hundredths of a second
extern std::int64_t game_clock;  // cpu_clock() at the start of the current turn

extern int engine_clock;  // colour whose base TIME and LEVEL set
extern int my_secs;       // processor-time budget base in seconds (LEVEL)
// The rest of the time control: the moves of a LEVEL period (0: the whole
// game), its increment, and ST's fixed time per move (negative: none).
extern int level_moves;
extern std::int64_t level_increment_ms;
extern std::int64_t fixed_move_ms;

// Charges the turn's processor time to hist[move_num] and clears the next slot.
void charge_turn();
// Sets time_used of every entry produced by a move of colour c to 0.
void clear_time(int c);
// Remaining hundredths of colour c: base minus the time charged to it.
std::int64_t remaining_time(int c);
