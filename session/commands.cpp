#include "session/commands.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "position/game.h"
#include "position/notation.h"
#include "position/numbers.h"
#include "session/engine.h"
#include "session/input.h"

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
const command_entry *find_command(const command_entry *table, const char *line, int level, char *word, int *refused) {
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
        if (engine_to_move || !do_move(game, typed)) std::printf("Illegal move: %s\n", word);
    } else {
        std::printf("Error (unknown command): %s\n", word);
    }
    return 0;
}

// The first character after the command word of line.
const char *after_command_word(const char *line) {
    while (*line && std::isspace(static_cast<unsigned char>(*line))) line++;
    while (*line && !std::isspace(static_cast<unsigned char>(*line))) line++;
    return line;
}

// Reads up to max integers after the command word, as "%*s %d%d" would, with
// numbers beyond the int range clamped; returns how many were read.
int scan_numbers(const char *line, int *out, int max) {
    const char *p = after_command_word(line);
    int n = 0;
    std::int64_t v = 0;
    while (n < max && read_int(p, INT_MIN, INT_MAX, &v, out_of_range::clamp, &p)) out[n++] = static_cast<int>(v);
    return n;
}

// Runs one line through the current mode's interpreter.
int parse_command(const char *line, int level) { return eng.line_interpreter ? eng.line_interpreter(line, level) : 0; }
