// The xboard protocol interpreter and its handlers.
#pragma once

#include "session/commands.h"

// The protocol's commands in lookup order, closed by the end marker.
extern const command_entry xboard_commands[];

int parse_xboard_command(const char *line, int level);
// A root score as the protocol writes it (mates as 100000 + N and -100000 - N).
int xboard_score(int score);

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
void xb_post(const char *line);
void xb_nopost(const char *line);
void xb_analyze(const char *line);
void xb_exit(const char *line);
