// The xboard protocol interpreter and its handlers.
#pragma once

#include <cstdint>

#include "session/commands.h"

// One xboard session's state: the table's size as its options last asked
// for it, in MB (the table holds the largest power of two of entries that
// fits); whether the options have been announced (a later choice of the
// classic search through them keeps them on); the depth limit that a low
// OTIM switched on (until the next NEW or SD), and the limit it replaced.
struct xboard_session {
    std::int64_t hash_mb = 128;
    bool announced = false;
    bool otim_depth_on = false;
    int depth_before_otim = 32;
};

// The session the protocol's commands work on, which whoever runs the
// protocol owns and names as the engine's (eng.xboard) before its first line.
xboard_session &xboard_now();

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
