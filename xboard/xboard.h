// The xboard protocol interpreter and its handlers.
#pragma once

#include "session/commands.h"

// The protocol's commands in lookup order, closed by the end marker.
extern const command_entry xboard_commands[];

int parse_xboard_command(const char *line, int level);
// A root score as the protocol writes it (mates as 100000 + N and -100000 - N).
int xboard_score(int score);

// The move text that a line from the front-end sends (USERMOVE's argument,
// or a word that is no command and has a move's shape), as it was typed, cut
// to size - 1 characters; false for any other line.
bool xboard_move_text(const char *line, char *text, int size);
// Whether a line leaves a ponder search running: an empty line, or a command
// that changes neither the game nor what the engine plays (PING, TIME, OTIM,
// POST, NAME ...), which is run at once.
bool xboard_line_keeps_ponder(const char *line);

void xb_xboard(const char *line);
void xb_protover(const char *line);
void xb_new(const char *line);
void xb_quit(const char *line);
void xb_no_op(const char *line);
void xb_force(const char *line);
void xb_go(const char *line);
void xb_playother(const char *line);
void xb_white(const char *line);
void xb_black(const char *line);
void xb_usermove(const char *line);
void xb_ping(const char *line);
void xb_undo(const char *line);
void xb_remove(const char *line);
void xb_hard(const char *line);
void xb_easy(const char *line);
void xb_post(const char *line);
void xb_nopost(const char *line);
void xb_analyze(const char *line);
void xb_exit(const char *line);
void xb_variant(const char *line);
