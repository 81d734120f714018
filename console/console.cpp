#include "console/console.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "console/display.h"
#include "position/board.h"
#include "position/chess960.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/newgame.h"

// clang-format off
const command_entry console_commands[] = {
    {"SHOW", 1, show_info},    {"EXIT", 1, do_exit},     {"NEW", 0, do_new},        {"GO", 1, do_go},
    {"OFF", 1, do_off},        {"MOVE", -1, nullptr},    {"UNDO", 0, do_undo},      {"XBOARD", 1, do_xboard},
    {"QUIT", 1, do_exit},      {"CHATTER", 1, do_chatter}, {"HELP", 1, show_help},  {"CHESS960", 0, do_chess960},
    {nullptr, 0, nullptr},
};
// clang-format on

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

// The strong search's own command, shown after the others.
constexpr help_row chess960_row = {"CHESS960 N [M]",
                                   "start a Chess960 game from position N (0-959; 518 is the standard one), "
                                   "or a Double Fischer Random one with Black's back rank from M"};

// The reply the interpreter gives a word that is no command.
void unknown_command(const char *line) {
    char word[WORD_SIZE];
    if (std::sscanf(line, "%1000s", word) != 1) word[0] = 0;
    upper_case(word);
    std::printf("Error (unknown command): %s\n", word);
}
}  // namespace

// Runs one console line: a command or a move.
int parse_console_command(const char *line, int level) {
    return interpret(console_commands, line, level, 0, looks_good_typed);
}

// Prints one row per console command.
void show_help(const char *) {
    for (const auto &row : help_rows) std::printf("%s - %s\n", row.word, row.text);
    if (search_can().chess960) std::printf("%s - %s\n", chess960_row.word, chess960_row.text);
}

// EXIT and QUIT: the program ends with status 0.
void do_exit(const char *) { eng.exit_status = 0; }

// NEW: a fresh game; the program ends with status 1 when it cannot have one.
void do_new(const char *) {
    if (!new_game(true)) eng.exit_status = 1;
}

// CHESS960 N [M]: with the strong search, a new game from Chess960 start N
// (Black's back rank from M, for Double Fischer Random), castling played and
// shown as O-O and O-O-O. With the classic search, an unknown word as before.
void do_chess960(const char *line) {
    if (!search_can().chess960) {
        unknown_command(line);
        return;
    }
    int numbers[3];
    const int given = scan_numbers(line, numbers, 3);
    const int white = numbers[0], black = given == 2 ? numbers[1] : numbers[0];
    const std::string fen = given == 1 || given == 2 ? chess960_fen(white, black) : "";
    if (fen.empty()) {
        std::string given_text = after_command_word(line);
        while (!given_text.empty() && std::isspace(static_cast<unsigned char>(given_text.back())))
            given_text.pop_back();
        const std::size_t first = given_text.find_first_not_of(" \t");
        std::printf("Error (a start number from 0 to 959, or two of them, expected): %s\n",
                    first == std::string::npos ? "" : given_text.c_str() + first);
        return;
    }
    if (!new_game(true)) {
        eng.exit_status = 1;
        return;
    }
    setup_fen(game, fen.c_str(), nullptr, true);
    if (eng.chatter) std::printf("Chess960 %d/%d: %s\n", white, black, fen.c_str());
}

// The computer takes over the side to move and leaves the other one.
void do_go(const char *) {
    const int stm = side_to_move(game);
    eng.comp_moves[stm] = 1;
    eng.comp_moves[1 - stm] = 0;
}

// The user plays both sides.
void do_off(const char *) { eng.comp_moves[BLACK] = eng.comp_moves[WHITE] = 0; }

// Takes back the last move, and the one before it when that gives the move back to the user.
void do_undo(const char *) {
    undo_move(game);
    if (eng.comp_moves[side_to_move(game)]) undo_move(game);
    forget_resignation();
}

// Enters xboard mode through the protocol's own XBOARD.
void do_xboard(const char *) {
    if (eng.xboard_interpreter) eng.xboard_interpreter("XBOARD", 0);
}

// Toggles the verbose console; the thinking lines follow it.
void do_chatter(const char *) {
    eng.chatter = eng.chatter ? 0 : 1;
    eng.post_thinking = eng.chatter;
}
