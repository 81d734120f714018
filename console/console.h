// The console's commands and their handlers.
#pragma once

#include "session/commands.h"

// The console commands in lookup order, closed by the end marker.
extern const command_entry console_commands[];

// Runs one console line at the given level (0 between turns, 1 while thinking).
int parse_console_command(const char *line, int level);

void show_help(const char *line);
void do_chess960(const char *line);
void do_new(const char *line);
void do_exit(const char *line);
void do_go(const char *line);
void do_off(const char *line);
void do_undo(const char *line);
void do_xboard(const char *line);
void do_chatter(const char *line);
