// The command-table interpreter that the console and the protocols share:
// tables of words and handlers, the level rule, and the one entry point
// every command line goes through.
#pragma once

using handler_fn = void (*)(const char *line);

struct command_entry {
    const char *name;  // upper case; nullptr closes a table
    int level;         // highest context level at which the command runs
    handler_fn handler;
};

// Size of the command-word buffer (the scan reads at most 1000 characters).
constexpr int WORD_SIZE = 1001;

// Scans the first word of line into word (upper-cased), finds it in table
// (closed by an entry with a null name, which matches every other word) and
// applies the level rule. Returns the matching entry, and in *refused the
// negative level result (0 when the command may run); returns nullptr when
// the line holds no word at all.
const command_entry *find_command(const command_entry *table, const char *line, int level, char *word, int *refused);

// Decides from the upper-cased word whether it is tried as a move.
using screen_fn = int (*)(const char *word);

// Runs one line against a command table at the given level: the matching
// command's handler, or the word as a move when screen accepts it, or the
// unknown-command reply.
int interpret(const command_entry *table, const char *line, int level, int engine_to_move, screen_fn screen);

// The first character after the command word of line.
const char *after_command_word(const char *line);
// Reads up to max integers after the command word, as "%*s %d%d" would, with
// numbers beyond the int range clamped; returns how many were read.
int scan_numbers(const char *line, int *out, int max);

// Upper-cases text in place; a carriage return or line feed ends it.
void upper_case(char *text);

// Runs one command line at the given level (0 between turns, 1 while
// thinking) through the interpreter of the current mode.
int parse_command(const char *line, int level);
