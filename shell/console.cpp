#include "shell/console.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/board.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/timectl.h"
#include "shell/display.h"
#include "shell/newgame.h"
#include "shell/state.h"
#include "xboard/xboard.h"

const command_entry console_commands[] = {
    {"SHOW", 1, show_info},    {"EXIT", 1, do_exit},     {"NEW", 0, do_new},        {"GO", 1, do_go},
    {"OFF", 1, do_off},        {"MOVE", -1, nullptr},    {"UNDO", 0, do_undo},      {"XBOARD", 1, do_xboard},
    {"QUIT", 1, do_exit},      {"CHATTER", 1, do_chatter}, {"HELP", 1, show_help},  {nullptr, 0, nullptr},
};

namespace {
struct help_row {
    const char *word;
    const char *text;
};

constexpr help_row help_rows[] = {
    {"NEW", "start a new game"},
    {"UNDO", "undo the last move(s)"},
    {"GO", "make the computer play the next move"},
    {"OFF", "turn off the computer opponent"},
    {"MOVE", "force the computer to move immeditately"},
    {"SHOW", "show information about the current game"},
    {"CHATTER", "toggles between verbose and quiet modes"},
    {"EXIT", "exit the program"},
    {"QUIT", "exit the program"},
    {"XBOARD", "enter xboard mode"},
    {"HELP", "show this help message"},
};
}  // namespace

// Upper-cases in place up to the first line end, which becomes the end.
void upper_case(char *text) {
    for (char *p = text; *p; p++) {
        if (*p == '\r' || *p == '\n') {
            *p = 0;
            break;
        }
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
}

// The part both interpreters share: word scan, lookup and level rule.
const command_entry *find_command(const command_entry *table, const char *line, int level, char *word,
                                  int *refused) {
    interrupted = 0;
    *refused = 0;
    word[0] = 0;
    if (std::sscanf(line, "%1000s", word) != 1) word[0] = 0;
    upper_case(word);
    if (!word[0]) return nullptr;
    const command_entry *e = table;
    while (e->name && std::strcmp(e->name, word) != 0) e++;
    if (level > e->level) *refused = e->level - level;
    return e;
}

// Runs one line against a command table: the command's handler, or a word
// that passes the screen as a move (refused with "Illegal move" while the
// engine is to move).
int interpret(const command_entry *table, const char *line, int level, int engine_to_move, screen_fn screen) {
    char word[WORD_SIZE];
    int refused;
    const command_entry *e = find_command(table, line, level, word, &refused);
    if (!e) return 0;  // a line without a word is ignored
    if (refused) return refused;
    if (e->handler) {
        e->handler(line);
        return 0;
    }
    if (screen(word)) {
        // do_move gets the word as it was typed: its case tells bxc3 from Bxc3.
        char typed[WORD_SIZE];
        if (std::sscanf(line, "%1000s", typed) != 1) typed[0] = 0;
        if (engine_to_move || !do_move(typed)) std::printf("Illegal move: %s\n", word);
    } else {
        std::printf("Error (unknown command): %s\n", word);
    }
    return 0;
}

// Runs one line: a console command, a move, or (in xboard mode) a protocol line.
int parse_command(const char *line, int level) {
    if (xboard_mode) return parse_xboard_command(line, level);
    return interpret(console_commands, line, level, 0, looks_good_typed);
}

// Prints one row per console command.
void show_help(const char *) {
    for (const auto &row : help_rows) std::printf("%s - %s\n", row.word, row.text);
}

// EXIT and QUIT.
void do_exit(const char *) { std::exit(0); }

// The computer takes over the side to move and leaves the other one.
void do_go(const char *) {
    const int stm = side_to_move();
    comp_moves[stm] = 1;
    comp_moves[1 - stm] = 0;
}

// The user plays both sides.
void do_off(const char *) { comp_moves[BLACK] = comp_moves[WHITE] = 0; }

// Takes back the last move, and the one before it when that gives the move back to the user.
void do_undo(const char *) {
    undo_move();
    if (comp_moves[side_to_move()]) undo_move();
}

// Enters xboard mode through the protocol's own XBOARD.
void do_xboard(const char *) { parse_xboard_command("XBOARD", 0); }

// Toggles the verbose console; the thinking lines follow it.
void do_chatter(const char *) {
    chatter = chatter ? 0 : 1;
    post_thinking = chatter;
}
