#include "shell/console.h"
// STUB: to be written.
const command_entry *find_command(const command_entry *table, const char *, int, char *word, int *refused) {
    word[0] = 0;
    *refused = 0;
    return table;
}
int parse_command(const char *, int) { return 0; }
void show_help(const char *) {}
void do_exit(const char *) {}
void do_go(const char *) {}
void do_off(const char *) {}
void do_undo(const char *) {}
void do_xboard(const char *) {}
void do_chatter(const char *) {}
