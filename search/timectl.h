// Processor time, the clock commands, and input polling while thinking.
#pragma once

#include <csignal>
#include <cstdint>

// Processor time of the process in microseconds, as a 64-bit count (so it
// neither wraps nor differs between the builds).
std::int64_t cpu_clock();
// Wall-clock time in microseconds from a fixed point (monotonic): the time a
// front-end's clock counts.
std::int64_t wall_clock();

extern int engine_clock;  // colour whose base TIME and LEVEL set
extern int my_secs;       // search budget base in seconds
// The rest of the time control: the moves of a LEVEL period (0: the whole
// game), its increment, and ST's fixed time per move (negative: none).
extern int level_moves;
extern std::int64_t level_increment_ms;
extern std::int64_t fixed_move_ms;
// The depth limit that a low OTIM switched on (until the next NEW or SD), and
// the limit it replaced.
extern bool otim_depth_on;
extern int depth_before_otim;

// The wall-time limits of the current move, counted from start_us: at a root
// move the search stops once soft_us have passed, and inside the tree it
// unwinds at once after hard_us (negative: no such limit). cpu_budget says
// whether the processor-time budget of my_secs applies too (not under ST).
struct move_limits {
    std::int64_t start_us;
    std::int64_t soft_us;
    std::int64_t hard_us;
    bool cpu_budget;
};
extern move_limits limits;
// No limits but the processor-time budget (the tools and tests search so).
constexpr move_limits no_limits = {0, -1, -1, true};

// The limits of one move from the engine's own clock: left_ms on it (what the
// front-end last reported, or the game's own clock), moves_to_go in the
// period (0: sudden death), the increment, and a fixed time per move
// (negative: none). A margin stays unspent for a busy machine.
move_limits plan_move_time(std::int64_t start_us, std::int64_t left_ms, int moves_to_go, std::int64_t increment_ms,
                           std::int64_t fixed_ms);

// Set when the hard limit has been reached: every node of the tree returns at
// once, and the root plays the move of its last completed iteration.
extern bool search_stopped;
// Whether the hard limit is watched yet (from the second iteration on).
extern bool hard_limit_armed;
// Nodes until the tree next looks at the clock.
extern int tick_countdown;
// Looks at the clock (every few thousand nodes); sets search_stopped.
void check_limits();
// Counts a node of the tree; true when the search is to unwind.
inline bool search_tick() {
    if (--tick_countdown <= 0) check_limits();
    return search_stopped;
}
extern volatile std::sig_atomic_t interrupted;
// Set once standard input has ended; polling then reports nothing.
extern bool input_ended;

// Nonzero when a line should be read now.
int poll();
void SIGINT_handler(int sig);
// Charges the turn's processor time to hist[move_num] and clears the next slot.
void charge_turn();
// Sets time_used of every entry produced by a move of colour c to 0.
void clear_time(int c);

void xb_level(const char *line);
void xb_sd(const char *line);
void xb_time(const char *line);
void xb_otim(const char *line);
void xb_pause(const char *line);
void xb_st(const char *line);
// NEW's part of the time control: a depth limit that OTIM switched on ends.
void end_game_clock_settings();

// Reads one line from standard input, keeping at most size - 1 characters of
// it (the rest of a longer line is read and dropped, so that it never arrives
// as a line of its own); false at end of input or on a read error
// (input_ended is then set).
bool read_input_line(char *buf, int size);
