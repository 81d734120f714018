#include "session/gameclock.h"

#include "position/board.h"
#include "position/game.h"
#include "search/timectl.h"

int period_moves_to_go(const position &pos, int moves) {
    if (moves <= 0) return 0;
    const int start = record_base(pos);
    // A record that starts with Black to move starts in the second half of its first move.
    const int plies = pos.move_num - start + ((pos.hist[start].flags & FLAG_WHITE) ? 0 : 1);
    return moves - (plies / 2) % moves;
}

// Charges the processor time of the turn to the current entry and clears the next one.
void game_clock_state::charge_turn() const {
    if (move_num + 1 < HIST_SIZE) hist[move_num + 1].time_used = 0;
    hist[move_num].time_used += static_cast<int>((cpu_clock() - game_clock) / 10000);
}

// Sets time_used of every entry produced by a move of colour c to 0.
void game_clock_state::clear_time(int c) {
    for (int j = 1; j <= move_num; j++)
        if ((hist[j].flags & FLAG_WHITE) != c) hist[j].time_used = 0;
}

// base[c] minus the time in the entries that c's moves produced.
std::int64_t game_clock_state::remaining_time(int c) const {
    std::int64_t used = 0;
    for (int j = 1; j <= move_num; j++)
        if ((hist[j].flags & FLAG_WHITE) != c) used += hist[j].time_used;
    return base[c] - used;
}

std::int64_t game_clock_state::own_clock_ms() const {
    const std::int64_t given_ms = reported.time_given ? reported.own_cs * 10 : level_period_ms;
    return given_ms - reported.spent_us / 1000;
}

void game_clock_state::own_turn_started(std::int64_t now_us) { reported.turn_counted_us = now_us; }

void game_clock_state::own_turn_ended(std::int64_t now_us) {
    if (reported.turn_counted_us >= 0) reported.spent_us += now_us - reported.turn_counted_us;
    reported.turn_counted_us = -1;
}
