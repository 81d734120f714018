#include "console/display.h"

#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "position/board.h"
#include "position/game.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"

namespace {
constexpr char white_letters[] = ".PNBRQK";
constexpr char black_letters[] = ".pnbrqk";

// The character of one square of the board view.
char square_char(int sq) {
    if (board[sq][WHITE] != EMPTY) return white_letters[board[sq][WHITE]];
    if (board[sq][BLACK] != EMPTY) return black_letters[board[sq][BLACK]];
    return ((sq >> 3) + (sq & 7)) % 2 ? '.' : ' ';
}

// "K"/"Q" style letter for one castling right.
char right_char(int flags, int bit, char letter) { return flags & bit ? letter : '-'; }

// The four status lines: side and ply, castling rights, check and jump, evaluation.
void show_status() {
    const hist_entry &e = hist[move_num];
    std::printf("%s is to play move number %d\n", e.flags & FLAG_WHITE ? "White" : "Black", move_num + 1);
    std::printf("White Castling: %c%c\tBlack Castling %c%c\n", right_char(e.flags, FLAG_WK, 'K'),
                right_char(e.flags, FLAG_WQ, 'Q'), right_char(e.flags, FLAG_BK, 'K'),
                right_char(e.flags, FLAG_BQ, 'Q'));
    std::printf("In check: %s\tPawn jumped: %s(%c%c)\n", e.flags & FLAG_CHECK ? "Yes" : "No",
                e.flags & FLAG_JUMP ? "Yes" : "No", 'A' + (e.jump_to & 7), '1' + ((e.jump_to >> 3) & 7));
    std::printf("Advantage: %d\n", mid_game_eval());
}

// The moves of the record by full-move number, each with its check mark and time.
void show_history() {
    for (int i = 1; i <= move_num; i++) {
        if (i % 2) std::printf("\n%d:", i / 2 + 1);
        const move_entry m = {hist[i].from, hist[i].to, nullptr};
        char text[8];
        move_to_str(text, &m);
        std::printf("\t%s%s(%d)", text, hist[i].flags & FLAG_CHECK ? "+" : "", hist[i].time_used);
    }
    std::printf("\n");
}

// The legal moves of the side to move, in generation order.
void show_moves() {
    const int start = list_end;
    if (move_num >= PLY_LIMIT || !move_list_has_room(game)) {
        std::printf("\n");
        return;
    }
    gen_moves(game);
    const int end = list_end;
    for (int i = start; i < end; i++) {
        if (!move_list[i].make(game, &move_list[i])) continue;
        char text[8];
        move_to_str(text, &move_list[i]);
        std::printf("%s\t", text);
        undo_move(game);
    }
    list_end = start;
    std::printf("\n");
}
}  // namespace

// White at the bottom, the file labels, then both clocks.
void show_board() {
    for (int r = 7; r >= 0; r--) {
        for (int f = 0; f < 8; f++) std::printf("%c ", square_char(8 * r + f));
        std::printf("%d\n", r + 1);
    }
    for (char c = 'A'; c <= 'H'; c++) std::printf("%c ", c);
    std::printf("\n");
    const std::int64_t w = eng.clock.remaining_time(WHITE), b = eng.clock.remaining_time(BLACK);
    std::printf("W: %d:%02d\tB: %d:%02d\n", static_cast<int>(w / 6000), static_cast<int>(w / 100 % 60),
                static_cast<int>(b / 6000), static_cast<int>(b / 100 % 60));
    std::fflush(stdout);
}

// SHOW: the second word picks HISTORY, MOVES or the status display.
void show_info(const char *line) {
    char word[WORD_SIZE];
    if (std::sscanf(line, "%*s %1000s", word) != 1) word[0] = 0;
    upper_case(word);
    if (std::strcmp(word, "HISTORY") == 0)
        show_history();
    else if (std::strcmp(word, "MOVES") == 0)
        show_moves();
    else
        show_status();
}
