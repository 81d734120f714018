#include "position/notation.h"

#include <cctype>
#include <cstring>

#include "position/makemove.h"
#include "position/movegen.h"

namespace {

// Upper-case file letter, rank digit, piece letter.
inline bool is_file(char ch) { return ch >= 'A' && ch <= 'H'; }
inline bool is_rank(char ch) { return ch >= '1' && ch <= '8'; }
inline bool is_piece(char ch) { return ch != 0 && std::strchr("PNBRQK", ch) != nullptr; }

constexpr const char *piece_letters = " PNBRQK";

}  // namespace

// The four-character coordinate text of m.
void move_to_str(char *buf, const move_entry *m) {
    buf[0] = static_cast<char>('a' + (m->from & 7));
    buf[1] = static_cast<char>('1' + (m->from >> 3));
    buf[2] = static_cast<char>('a' + (m->to & 7));
    buf[3] = static_cast<char>('1' + (m->to >> 3));
    buf[4] = 0;
}

// The text of m with its promotion letter, if it is a promotion.
void move_text(char *buf, const move_entry &m) {
    move_to_str(buf, &m);
    const char letter = m.make == pawn_to_queen    ? 'q'
                        : m.make == pawn_to_rook   ? 'r'
                        : m.make == pawn_to_bishop ? 'b'
                        : m.make == pawn_to_knight ? 'n'
                                                   : 0;
    buf[4] = letter;
    buf[5] = 0;
}

// Does the upper-cased word have the shape of a move (coordinates, algebraic or castling)?
int looks_good(const char *text) {
    if (!std::strcmp(text, "OO") || !std::strcmp(text, "O-O") || !std::strcmp(text, "OOO") ||
        !std::strcmp(text, "O-O-O"))
        return 1;
    // Every step reads at most two characters and stops at the terminator, so
    // no read passes the end of the text.
    int i = 0;
    if (is_piece(text[0]) && !(text[0] == 'B' && is_rank(text[1]))) i = 1;
    if ((is_file(text[i]) && (is_file(text[i + 1]) || text[i + 1] == 'X')) ||
        (is_rank(text[i]) && is_file(text[i + 1])))
        i++;
    if (text[i] == 'X' || text[i] == '-') i++;
    if (is_file(text[i]) && is_rank(text[i + 1])) i += 2;
    if (text[i] == 'X' || text[i] == '-') i++;
    if (is_file(text[i]) && is_rank(text[i + 1])) i += 2;
    if (text[i] == 'B' || text[i] == 'N' || text[i] == 'R' || text[i] == 'Q') i++;
    if (text[i] == '#' || text[i] == '+') i++;
    return i >= 2 && i <= 7 && text[i] == 0 ? 1 : 0;
}

// Finds the first generated move the text names and plays it: 1 if it was legal.
int do_move(const char *text) {
    // The record must keep room for a search from the position this move reaches.
    if (move_num >= MAX_GAME_PLY || !move_list_has_room()) return 0;

    // Upper-cased copy of at most ten characters, ended at CR or LF; the zeroed
    // tail lets the parse read a few places past the end safely.
    char copy[16] = {};
    for (int i = 0; i < 10 && text[i] && text[i] != '\r' && text[i] != '\n'; i++)
        copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));

    const int s = side_to_move();
    int target, piece, from_file = -1, from_rank = -1;
    make_fn required = nullptr;
    if (!std::strcmp(copy, "OO") || !std::strcmp(copy, "O-O")) {
        target = s == WHITE ? 6 : 62;
        piece = KING;
        from_file = 4;
        from_rank = s == WHITE ? 0 : 7;
    } else if (!std::strcmp(copy, "OOO") || !std::strcmp(copy, "O-O-O")) {
        target = s == WHITE ? 2 : 58;
        piece = KING;
        from_file = 4;
        from_rank = s == WHITE ? 0 : 7;
    } else {
        int k = 0;
        piece = PAWN;
        if (is_piece(copy[0]) && !(copy[0] == 'B' && is_rank(copy[1]))) {
            piece = static_cast<int>(std::strchr(piece_letters, copy[0]) - piece_letters);
            k = 1;
        }
        if (is_file(copy[k]) && (is_file(copy[k + 1]) || copy[k + 1] == 'X')) {
            from_file = copy[k] - 'A';
            k++;
        } else if (is_rank(copy[k]) && (is_file(copy[k + 1]) || copy[k + 1] == 'X')) {
            from_rank = copy[k] - '1';
            k++;
        }
        if (copy[k] == 'X' || copy[k] == '-') k++;
        const bool first_valid = is_file(copy[k]) && is_rank(copy[k + 1]);
        const int first = (copy[k] - 'A') + 8 * (copy[k + 1] - '1');
        k += 2;
        if (copy[k] == 'X' || copy[k] == '-') k++;
        if (is_file(copy[k]) && is_rank(copy[k + 1])) {
            // Coordinate form: the first square is the origin. One that is no
            // square names no piece, so nothing matches.
            from_file = first & 7;
            from_rank = first >> 3;
            piece = first_valid ? board[first][s] : EMPTY;
            target = (copy[k] - 'A') + 8 * (copy[k + 1] - '1');
            k += 2;
        } else {
            // Characters that are no square must match nothing ("i1" is not a2).
            target = first_valid ? first : -1;
        }
        // People write an '=' before the promotion letter: skip one.
        if (copy[k] == '=') k++;
        switch (copy[k]) {
            case 'Q': required = pawn_to_queen; break;
            case 'R': required = pawn_to_rook; break;
            case 'B': required = pawn_to_bishop; break;
            case 'N': required = pawn_to_knight; break;
            default: break;
        }
    }

    const int start = list_end;
    gen_moves();
    const int end = list_end;
    list_end = start;
    for (int i = start; i < end; i++) {
        const move_entry &m = move_list[i];
        if (m.to != target || board[m.from][s] != piece) continue;
        if (required && m.make != required) continue;
        if (from_file >= 0 && (m.from & 7) != from_file) continue;
        if (from_rank >= 0 && (m.from >> 3) != from_rank) continue;
        return m.make(&m) ? 1 : 0;
    }
    return 0;
}
