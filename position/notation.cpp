#include "position/notation.h"

#include <cctype>
#include <cstring>

#include "position/makemove.h"
#include "position/movegen.h"
#include "position/unmake.h"

namespace {

// Upper-case file letter, rank digit, piece letter, promotion letter.
inline bool is_file(char ch) { return ch >= 'A' && ch <= 'H'; }
inline bool is_rank(char ch) { return ch >= '1' && ch <= '8'; }
inline bool is_piece(char ch) { return ch != 0 && std::strchr("PNBRQK", ch) != nullptr; }
inline bool is_promotion(char ch) { return ch == 'B' || ch == 'N' || ch == 'R' || ch == 'Q'; }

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

// O-O or O-O-O for a castling, else the coordinate text.
void castling_or_move_text(char *buf, const move_entry &m) {
    if (m.make == wk_castle || m.make == bk_castle)
        std::strcpy(buf, "O-O");
    else if (m.make == wq_castle || m.make == bq_castle)
        std::strcpy(buf, "O-O-O");
    else
        move_text(buf, m);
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
    if (is_promotion(text[i])) i++;
    if (text[i] == '#' || text[i] == '+') i++;
    return i >= 2 && i <= 7 && text[i] == 0 ? 1 : 0;
}

// looks_good's shapes, and also castling written with zeros and an '=' between
// the target square and the promotion letter, as people type them.
int looks_good_typed(const char *text) {
    if (!std::strcmp(text, "0-0") || !std::strcmp(text, "0-0-0")) return 1;
    const char *eq = std::strchr(text, '=');
    if (!eq) return looks_good(text);
    // With its '=', the longest shape is the eight characters of E7XD8=Q+.
    const std::size_t at = static_cast<std::size_t>(eq - text);
    if (std::strlen(text) > 8 || at == 0 || !is_rank(eq[-1]) || !is_promotion(eq[1])) return 0;
    char rest[9];
    std::memcpy(rest, text, at);
    std::strcpy(rest + at, eq + 1);
    return looks_good(rest);
}

namespace {

// What a move text names: the piece that moves, its target, the origin's file
// and rank when the text gives them, and the make function of a promotion.
struct named_move {
    int target = -1;
    int piece = EMPTY;
    int from_file = -1;
    int from_rank = -1;
    make_fn required = nullptr;
    bool castling = false;  // the target is the castling's own, whatever its square
};

// Reads the upper-cased copy for side s. A B in first place before anything
// but a rank digit is the bishop, or with b_file the b-file of a pawn move.
named_move read_move_text(position &pos, const char *copy, int s, bool b_file) {
    named_move n;
    // Castling: the king's castling on that side, wherever the game's rules put its king and rook.
    const bool king_side = !std::strcmp(copy, "OO") || !std::strcmp(copy, "O-O") || !std::strcmp(copy, "0-0");
    const bool queen_side = !std::strcmp(copy, "OOO") || !std::strcmp(copy, "O-O-O") || !std::strcmp(copy, "0-0-0");
    if (king_side || queen_side) {
        n.castling = true;
        n.required = s == WHITE ? (king_side ? wk_castle : wq_castle) : (king_side ? bk_castle : bq_castle);
        n.piece = KING;
        return n;
    }
    int k = 0;
    n.piece = PAWN;
    if (is_piece(copy[0]) && !(copy[0] == 'B' && (b_file || is_rank(copy[1])))) {
        n.piece = static_cast<int>(std::strchr(piece_letters, copy[0]) - piece_letters);
        k = 1;
    }
    if (is_file(copy[k]) && (is_file(copy[k + 1]) || copy[k + 1] == 'X')) {
        n.from_file = copy[k] - 'A';
        k++;
    } else if (is_rank(copy[k]) && (is_file(copy[k + 1]) || copy[k + 1] == 'X')) {
        n.from_rank = copy[k] - '1';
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
        n.from_file = first & 7;
        n.from_rank = first >> 3;
        n.piece = first_valid ? pos.board[first][s] : EMPTY;
        n.target = (copy[k] - 'A') + 8 * (copy[k + 1] - '1');
        k += 2;
    } else {
        // Characters that are no square must match nothing ("i1" is not a2).
        n.target = first_valid ? first : -1;
    }
    // People write an '=' before the promotion letter: skip one.
    if (copy[k] == '=') k++;
    switch (copy[k]) {
    case 'Q': n.required = pawn_to_queen; break;
    case 'R': n.required = pawn_to_rook; break;
    case 'B': n.required = pawn_to_bishop; break;
    case 'N': n.required = pawn_to_knight; break;
    default: break;
    }
    return n;
}

// The first generated move of side s that matches n, in *out, if it is legal.
bool legal_named_move(position &pos, const named_move &n, int s, move_entry *out) {
    const int start = pos.list_end;
    gen_moves(pos);
    const int end = pos.list_end;
    pos.list_end = start;
    for (int i = start; i < end; i++) {
        const move_entry &m = pos.move_list[i];
        if ((!n.castling && m.to != n.target) || pos.board[m.from][s] != n.piece) continue;
        if (n.required && m.make != n.required) continue;
        if (n.from_file >= 0 && (m.from & 7) != n.from_file) continue;
        if (n.from_rank >= 0 && (m.from >> 3) != n.from_rank) continue;
        if (!m.make(pos, &m)) return false;
        undo_move(pos);
        *out = m;
        return true;
    }
    return false;
}

// The protocols' coordinate text: four characters, or five with a promotion letter.
bool coordinate_shaped(const char *text) {
    const std::size_t n = std::strlen(text);
    return n >= 4 && n <= 5 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' && text[2] >= 'a' &&
           text[2] <= 'h' && text[3] >= '1' && text[3] <= '8' && (n == 4 || std::strchr("qrbn", text[4]) != nullptr);
}

}  // namespace

// Reads the text in its forms and looks for the legal move it names.
bool find_move(position &pos, const char *text, move_forms forms, move_entry *out) {
    // The record must keep room for a search from the position this move reaches.
    if (pos.move_num >= MAX_GAME_PLY || !move_list_has_room(pos)) return false;
    if (forms == move_forms::coordinate && !coordinate_shaped(text)) return false;

    // Upper-cased copy of at most ten characters, ended at CR or LF; the zeroed
    // tail lets the parse read a few places past the end safely.
    char copy[16] = {};
    for (int i = 0; i < 10 && text[i] && text[i] != '\r' && text[i] != '\n'; i++)
        copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));

    const int s = side_to_move(pos);
    if (legal_named_move(pos, read_move_text(pos, copy, s, false), s, out)) return true;
    // Upper-cased, the b-pawn's capture bxc3 reads as the bishop's Bxc3. When
    // the bishop reading finds nothing, a lower-case b is the b-pawn's file.
    if (forms == move_forms::typed && text[0] == 'b' && copy[0] == 'B' && !is_rank(copy[1]))
        return legal_named_move(pos, read_move_text(pos, copy, s, true), s, out);
    return false;
}

// Finds the move the typed text names and plays it: 1 if it was legal.
int do_move(position &pos, const char *text) {
    move_entry m;
    if (!find_move(pos, text, move_forms::typed, &m)) return 0;
    m.make(pos, &m);
    return 1;
}
