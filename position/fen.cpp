#include "position/fen.h"

#include <cstdint>
#include <cstring>

#include "position/attacks.h"
#include "position/board.h"
#include "position/keys.h"
#include "position/notation.h"
#include "position/numbers.h"
#include "position/rays.h"
#include "position/record.h"
#include "position/soundness.h"
#include "position/unmake.h"

namespace {

// The white space that separates the fields.
inline bool is_blank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// A cursor over FEN text that reads its fields the way "%1000s %c %4s %2s %d
// %d" would, without the scanner's overflow on absurd numbers.
struct field_reader {
    const char *p;

    void skip_blanks() {
        while (is_blank(*p)) p++;
    }
    // Up to max non-blank characters into out (terminated); false at the end of the line.
    bool word(char *out, int max) {
        skip_blanks();
        if (!*p) return false;
        int n = 0;
        while (*p && !is_blank(*p) && n < max) out[n++] = *p++;
        out[n] = 0;
        return true;
    }
    bool letter(char &out) {
        skip_blanks();
        if (!*p) return false;
        out = *p++;
        return true;
    }
    // A decimal number with an optional sign; its size is held at a billion.
    bool number(long long &out) {
        std::int64_t v = 0;
        if (!read_int(p, -1000000000, 1000000000, &v, out_of_range::clamp, &p)) return false;
        out = v;
        return true;
    }
};

// Piece type of a placement letter (either case), or EMPTY.
int piece_of(char ch) {
    const char *letters = " PNBRQK";
    const char upper = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    if (upper == ' ' || !upper) return EMPTY;
    const char *at = std::strchr(letters, upper);
    return at ? static_cast<int>(at - letters) : EMPTY;
}

// The rook of each castling right a FEN names (-1 for none), and each colour's
// king on its back rank (-1 for none).
struct castling_found {
    int rook[4] = {-1, -1, -1, -1};
    int king[2] = {-1, -1};
};

// Reads the castling field. K and Q name the outermost rook on their side of
// the king, a file letter (A-H for White, a-h for Black) the rook on that
// file; the side of a lettered rook is the side of the king it stands on. A
// right without its king and rook on the back rank is dropped, and so, in the
// standard game, is one whose king and rook are not at home.
castling_found read_castling(const int placed[64][2], const char *field, bool chess960) {
    castling_found found;
    for (int c : {WHITE, BLACK}) {
        const int rank = c == WHITE ? 0 : 56;
        for (int f = 0; f < 8; f++)
            if (placed[rank + f][c] == KING) found.king[c] = rank + f;
    }
    for (const char *ch = field; *ch; ch++) {
        const bool upper = *ch >= 'A' && *ch <= 'Z';
        const int c = upper ? WHITE : BLACK;
        const char letter = upper ? static_cast<char>(*ch - 'A' + 'a') : *ch;
        const int king = found.king[c];
        if (king < 0) continue;
        const int rank = king & 56, king_file = king & 7;
        int file = -1;
        if (letter == 'k' || letter == 'q') {
            const int step = letter == 'k' ? 1 : -1;
            for (int f = king_file + step; f >= 0 && f < 8; f += step)
                if (placed[rank + f][c] == ROOK) file = f;
        } else if (letter >= 'a' && letter <= 'h' && placed[rank + letter - 'a'][c] == ROOK) {
            file = letter - 'a';
        }
        if (file < 0 || file == king_file) continue;
        const int k = (c == WHITE ? CASTLE_WK : CASTLE_BK) + (file < king_file ? 1 : 0);
        if (!chess960 && (king_file != 4 || file != (k & 1 ? 0 : 7))) continue;
        found.rook[k] = rank + file;
    }
    return found;
}

}  // namespace

// Takes every piece off the board, Black's then White's on each square.
void clear_board(position &pos) {
    for (int s = 0; s < 64; s++)
        for (int c = BLACK; c <= WHITE; c++)
            if (pos.board[s][c] != EMPTY) {
                lift_piece(pos, s, c);
                pos.board[s][c] = EMPTY;
            }
}

// Empties the board and puts up the pieces of placed ([square][colour]).
void put_pieces(position &pos, const int placed[64][2]) {
    clear_board(pos);
    for (int s = 0; s < 64; s++)
        for (int c = BLACK; c <= WHITE; c++)
            if (placed[s][c] != EMPTY) {
                pos.board[s][c] = placed[s][c];
                drop_piece(pos, s, c);
            }
}

// A copy of the pieces and the kings' squares.
saved_placement save_placement(const position &pos) {
    saved_placement s;
    std::memcpy(s.board, pos.board, sizeof s.board);
    std::memcpy(s.king_pos, pos.king_pos, sizeof s.king_pos);
    return s;
}

// The copied pieces back on the board, the occupancy with them, and the kings' squares.
void restore_placement(position &pos, const saved_placement &s) {
    put_pieces(pos, s.board);
    std::memcpy(pos.king_pos, s.king_pos, sizeof pos.king_pos);
}

// Each colour's king on the board.
void find_kings(position &pos) {
    for (int c : {BLACK, WHITE})
        for (int sq = 0; sq < 64; sq++)
            if (pos.board[sq][c] == KING) pos.king_pos[c] = sq;
}

// Makes the current entry the base of a new record with these flags and
// half-move count: the check flag follows the board, nothing before it can
// be taken back or counts as a repetition, and its key is the position's.
void begin_record(position &pos, int flags, int halfmove) {
    find_kings(pos);
    hist_entry &e = pos.hist[pos.move_num];
    const int mover = flags & FLAG_WHITE;
    flags &= ~FLAG_CHECK;
    if (threatened(pos, pos.king_pos[mover], mover)) flags |= FLAG_CHECK;
    e.flags = flags;
    e.undo = do_nothing;
    for (int i = 0; i < pos.move_num; i++) pos.hist[i].key = 0;
    e.captured = EMPTY;
    e.halfmove = static_cast<std::int16_t>(halfmove);
    e.key = hash_position(pos);
}

// Reads the FEN fields into locals, checks them, and only then replaces the
// position; 0 (nothing changed) when the text is refused, with the reason.
int setup_fen(position &pos, const char *fen, const char **reason, bool chess960) {
    const char *ignored;
    if (!reason) reason = &ignored;
    *reason = nullptr;
    // 1. The fields: placement, side, castling and en passant are required,
    // the two clocks optional (0 and 1 when absent).
    field_reader in{fen};
    char placement[1001], castling[5], passant[3];
    char side;
    long long halfmove = 0, fullmove = 1;
    if (!in.word(placement, 1000) || !in.letter(side) || !in.word(castling, 4) || !in.word(passant, 2)) {
        *reason = "placement, side, castling and en passant needed";
        return 0;
    }
    if (in.number(halfmove)) in.number(fullmove);

    // 2. The record index of the position and the half-move count. Any
    // full-move number is taken; the index stored is held within the first
    // half of the record, so that the game always has room to go on.
    const long long last_move = (MAX_GAME_PLY / 2 - 2) / 2 + 1;
    const long long move_number = fullmove < 1 ? 1 : fullmove > last_move ? last_move : fullmove;
    const long long ply = 2 * (move_number - 1) + (side == 'b' ? 1 : 0);
    const int clock = static_cast<int>(halfmove < 0 ? 0 : halfmove > FEN_HALFMOVE_MAX ? FEN_HALFMOVE_MAX : halfmove);

    // 3. The placement, rank 8 first: eight ranks of eight squares each
    // (other characters are skipped and count as no square).
    int placed[64][2] = {};
    int rank = 7, file = 0;
    bool shaped = true;
    for (const char *c = placement; *c && shaped; c++) {
        if (*c == '/') {
            shaped = file == 8 && rank > 0;
            rank--;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
            shaped = file <= 8;
        } else if (const int piece = piece_of(*c); piece != EMPTY) {
            shaped = file < 8;
            if (shaped) placed[8 * rank + file++][*c >= 'a' ? BLACK : WHITE] = piece;
        }
    }
    if (!shaped || rank != 0 || file != 8) {
        *reason = "not eight ranks of eight squares";
        return 0;
    }

    // 4. Flags. A castling right needs its king and rook on their back rank
    // (in the standard game at home) and an en-passant target a double step
    // just made (the pawn past it, the squares it crossed empty), or the
    // moves they allow would lift pieces that are not there; other rights and
    // targets are dropped.
    int flags = side == 'w' ? FLAG_WHITE : 0;
    const int mover = flags & FLAG_WHITE;
    const castling_found rooks = read_castling(placed, castling, chess960);
    for (int k = 0; k < 4; k++)
        if (rooks.rook[k] >= 0) flags |= castle_flag[k];
    int jump_to = 0;
    if (passant[0] >= 'a' && passant[0] <= 'h' && (passant[1] == '3' || passant[1] == '6')) {
        const int f = passant[0] - 'a';
        const bool white_jumped = passant[1] == '3';
        const int pawn = white_jumped ? 24 + f : 32 + f, passed = white_jumped ? 16 + f : 40 + f;
        const int origin = white_jumped ? 8 + f : 48 + f;
        const int jumper = white_jumped ? WHITE : BLACK;
        const auto vacant = [&](int sq) { return !placed[sq][BLACK] && !placed[sq][WHITE]; };
        if (mover != jumper && placed[pawn][jumper] == PAWN && vacant(passed) && vacant(origin)) {
            flags |= FLAG_JUMP;
            jump_to = pawn;
        }
    }

    // 5. Put up the pieces; a position that cannot be played takes the old
    // pieces back. Otherwise the entry becomes the base of a new record.
    const saved_placement before = save_placement(pos);
    put_pieces(pos, placed);
    if ((*reason = setup_fault(pos, mover))) {
        restore_placement(pos, before);
        return 0;
    }
    standard_castling(pos, chess960);
    for (int k = 0; k < 4; k++)
        if (rooks.rook[k] >= 0)
            set_castling(pos, k, rooks.king[k < CASTLE_BK ? WHITE : BLACK], rooks.rook[k], chess960);
    pos.move_num = static_cast<int>(ply);
    if (flags & FLAG_JUMP) pos.hist[pos.move_num].jump_to = jump_to;
    begin_record(pos, flags, clock);
    return 1;
}

// The position, then its moves, each played only when legal.
game_setup_result setup_game(position &pos, const char *fen, const char *const *moves, int count, bool chess960) {
    game_setup_result r;
    if (!fen) {
        reset_game(pos);
        standard_castling(pos, chess960);
        pos.hist[0].key = hash_position(pos);
    } else if (!setup_fen(pos, fen, &r.reason, chess960)) {
        r.stop = setup_stop::refused;
        return r;
    }
    for (; r.played < count; r.played++) {
        // A full record begins again, so that the game goes on whatever its length.
        if (pos.move_num >= MAX_GAME_PLY - 1) rebase_record(pos, plies_to_keep(pos));
        move_entry m;
        if (!find_move(pos, moves[r.played], move_forms::coordinate, &m)) {
            r.stop = setup_stop::illegal_move;
            return r;
        }
        m.make(pos, &m);
    }
    return r;
}
