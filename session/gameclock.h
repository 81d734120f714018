// The game's clocks: each side's allowance, the processor time charged to
// the moves of the record, and the time control that the protocol's clock
// commands set and the computer's turn plans its move by.
#pragma once

#include <cstdint>

struct position;
// The moves left in the period of `moves` (LEVEL's) for the side to move in
// pos, as the front-end counts them: by the full moves since the record's
// start, so that after a set-up position with Black to move White's first
// move is already the second of its period. 0 when the period is the game.
int period_moves_to_go(const position &pos, int moves);

// The clocks as the front-end reports them, whatever colour the engine plays
// now: TIME always gives the engine's own and OTIM its opponent's. The engine
// subtracts what its own turns have taken since the last TIME when it moves
// again before the next one.
struct reported_clocks {
    bool time_given;               // a TIME came in this game
    std::int64_t own_cs;           // what the last TIME gave
    bool otim_given;               // an OTIM came in this game
    std::int64_t other_cs;         // what the last OTIM gave
    std::int64_t spent_us;         // wall time of the engine's turns since the last TIME (or NEW)
    std::int64_t turn_counted_us;  // wall clock from which the running turn counts (negative: none runs)
};

// The game clock: the allowances, the time control and the clocks reported.
struct game_clock_state {
    int base[2] = {90000, 90000};  // clock allowances by colour, hundredths of a second
    std::int64_t game_clock = 0;   // cpu_clock() at the start of the current turn

    int engine_clock = 0;  // colour whose base TIME and LEVEL set (the clocks shown)
    int my_secs = 0;       // processor-time budget base in seconds (LEVEL)
    // The rest of the time control: the period of LEVEL, its moves (0: the
    // whole game), its increment, and ST's fixed time per move (negative: none).
    std::int64_t level_period_ms = 900000;
    int level_moves = 0;
    std::int64_t level_increment_ms = 0;
    std::int64_t fixed_move_ms = -1;
    reported_clocks reported = {false, 0, false, 0, 0, -1};

    // Charges the turn's processor time to hist[move_num] and clears the next slot.
    void charge_turn() const;
    // Sets time_used of every entry produced by a move of colour c to 0.
    static void clear_time(int c);
    // Remaining hundredths of colour c: base minus the time charged to it.
    std::int64_t remaining_time(int c) const;
    // Milliseconds left on the engine's own clock: the last TIME of the game
    // (before it, LEVEL's period) less what the engine's turns have taken since.
    std::int64_t own_clock_ms() const;
    // The engine's turn starts and ends at these wall-clock times (microseconds).
    void own_turn_started(std::int64_t now_us);
    void own_turn_ended(std::int64_t now_us);
};
