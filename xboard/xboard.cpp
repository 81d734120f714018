#include "xboard/xboard.h"
// STUB: to be written.
int parse_xboard_command(const char *, int) { return 0; }
void xb_xboard(const char *) {}
void xb_protover(const char *) {}
void xb_new(const char *) {}
void xb_quit(const char *) {}
void xb_no_op(const char *) {}
void xb_force(const char *) {}
void xb_go(const char *) {}
void xb_playother(const char *) {}
void xb_white(const char *) {}
void xb_black(const char *) {}
void xb_usermove(const char *) {}
void xb_ping(const char *) {}
void xb_undo(const char *) {}
void xb_remove(const char *) {}
void xb_post(const char *) {}
void xb_nopost(const char *) {}
