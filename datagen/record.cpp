/*
 * Turns positions into text or packed bytes and back, both by way of a 64-byte board of piece
 * codes. Packing reads the live position's board and current history entry, while unpacking fills
 * plain fields without setting up a position. The two FEN writers share one formatter, so their
 * text differs only where a record has capped a clock. Readers validate input and return false
 * with a reason; their outputs count only when they return true.
 */
#include "datagen/record.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "position/fen.h"
#include "position/makemove.h"

namespace {

// Indexed by colour, then by the low three bits of a piece code. The blank at index 0 stands for
// an empty square, which the FEN writer skips before looking here.
constexpr char letters[2][8] = {" pnbrqk", " PNBRQK"};
constexpr const char *result_text[3] = {"0.0", "0.5", "1.0"};

// The placement, side, castling and en-passant fields and the two clocks as FEN text.
std::string fen_text(const std::uint8_t piece[64], int side, int castling, int ep_file, int halfmove, int fullmove) {
    // Ranks run from 7 down to 0 because FEN starts at the eighth. Empty squares collect in gap,
    // which is written before the next piece or at the rank's end: a lone white king on e1 gives
    // "4K3".
    std::string s;
    for (int r = 7; r >= 0; r--) {
        int gap = 0;
        for (int f = 0; f < 8; f++) {
            const int p = piece[r * 8 + f];
            if (!p) {
                gap++;
                continue;
            }
            if (gap) s += static_cast<char>('0' + gap);
            gap = 0;
            s += letters[p & 8 ? BLACK : WHITE][p & 7];
        }
        if (gap) s += static_cast<char>('0' + gap);
        if (r) s += '/';
    }
    s += side == WHITE ? " w " : " b ";
    const std::size_t rights = s.size();
    if (castling & 1) s += 'K';
    if (castling & 2) s += 'Q';
    if (castling & 4) s += 'k';
    if (castling & 8) s += 'q';
    // An unchanged length means that no right was added, and FEN needs a dash there.
    if (s.size() == rights) s += '-';
    if (ep_file >= 0) {
        s += ' ';
        s += static_cast<char>('a' + ep_file);
        // The target lies behind the pawn that just advanced two squares, so its rank follows from
        // the side to move: with White to move Black has just advanced, giving rank 6.
        s += side == WHITE ? '6' : '3';
    } else
        s += " -";
    s += ' ' + std::to_string(halfmove) + ' ' + std::to_string(fullmove);
    return s;
}

// The board of a position as record pieces.
void record_pieces(const position &pos, std::uint8_t piece[64]) {
    for (int sq = 0; sq < 64; sq++) {
        // A square with no white piece is read as Black's; if that is empty too, t is 0 and the
        // code stays 0, without the 8 for Black.
        const int c = pos.board[sq][WHITE] ? WHITE : BLACK;
        const int t = pos.board[sq][c];
        piece[sq] = static_cast<std::uint8_t>(t ? t + (c == BLACK ? 8 : 0) : 0);
    }
}

// The castling bits and en-passant file of the current entry.
void record_rights(const position &pos, int *castling, int *ep_file) {
    // Rights come from the entry at move_num, so they describe the position as it stands now, not
    // the start of the game.
    const hist_entry &e = pos.hist[pos.move_num];
    *castling = (e.flags & FLAG_WK ? 1 : 0) | (e.flags & FLAG_WQ ? 2 : 0) | (e.flags & FLAG_BK ? 4 : 0) |
                (e.flags & FLAG_BQ ? 8 : 0);
    *ep_file = e.flags & FLAG_JUMP ? e.jump_to & 7 : -1;
}

}  // namespace

const char *filter_name(training_filter f) {
    switch (f) {
    case training_filter::keep: return "kept";
    case training_filter::in_check: return "in check";
    case training_filter::noisy_move: return "best move a capture or promotion";
    case training_filter::score_bound: return "score beyond the bound";
    case training_filter::opening: return "in the opening plies";
    }
    return "?";
}

// The first test that matches names the reason, so a position in check with a huge score counts as
// in check. A null best skips the capture and promotion test. The bound is inclusive and
// symmetric: 1999 and -1999 pass, 2000 and -2000 do not, whichever side the score is for. Plies 0
// to 7 are dropped.
training_filter filter_position(const position &pos, const move_entry *best, int score, int ply) {
    if (pos.hist[pos.move_num].flags & FLAG_CHECK) return training_filter::in_check;
    if (best && (taken_type(pos, *best) != EMPTY || is_promotion(*best))) return training_filter::noisy_move;
    if (score >= TRAINING_SCORE_BOUND || score <= -TRAINING_SCORE_BOUND) return training_filter::score_bound;
    if (ply < TRAINING_SKIPPED_PLIES) return training_filter::opening;
    return training_filter::keep;
}

std::string position_fen(const position &pos) {
    std::uint8_t piece[64];
    record_pieces(pos, piece);
    int castling = 0, ep_file = -1;
    record_rights(pos, &castling, &ep_file);
    return fen_text(piece, side_to_move(pos), castling, ep_file, pos.hist[pos.move_num].halfmove, 1 + pos.move_num / 2);
}

// Range failures return before *out is touched, but a position with too many pieces leaves it
// partly filled.
bool pack_position(const position &pos, int score, int result, packed_position *out) {
    if (score < INT16_MIN || score > INT16_MAX || result < 0 || result > 2) return false;
    std::uint8_t piece[64];
    record_pieces(pos, piece);
    // The piece halves are ORed in below, so the bytes must start at zero; this also clears the
    // halves after the last piece, which unpacking insists on.
    std::memset(out->bytes, 0, sizeof out->bytes);
    std::uint64_t occupancy = 0;
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (!piece[sq]) continue;
        // A 33rd piece would go to byte 24, where the score is stored.
        if (n == 32) return false;
        occupancy |= std::uint64_t{1} << sq;
        // Even counts fill the low half and odd ones the high half: a white pawn (1) followed by a
        // black king (14) makes 0xE1.
        out->bytes[8 + n / 2] |= static_cast<std::uint8_t>(piece[sq] << (n % 2 ? 4 : 0));
        n++;
    }
    for (int i = 0; i < 8; i++) out->bytes[i] = static_cast<std::uint8_t>(occupancy >> (8 * i));
    const std::uint16_t s = static_cast<std::uint16_t>(static_cast<std::int16_t>(score));
    out->bytes[24] = static_cast<std::uint8_t>(s & 0xff);
    out->bytes[25] = static_cast<std::uint8_t>(s >> 8);
    out->bytes[26] = static_cast<std::uint8_t>(result);
    out->bytes[27] = static_cast<std::uint8_t>(side_to_move(pos));
    int castling = 0, ep_file = -1;
    record_rights(pos, &castling, &ep_file);
    // Adding 1 lets no file (-1) become 0; file e (4) is stored as 5 in the high half.
    out->bytes[28] = static_cast<std::uint8_t>(castling | ((ep_file + 1) << 4));
    const int halfmove = pos.hist[pos.move_num].halfmove;
    // Larger counts saturate instead of wrapping, so a count of 256 is stored as 255, not 0.
    out->bytes[29] = static_cast<std::uint8_t>(halfmove > 255 ? 255 : halfmove);
    out->bytes[30] = RECORD_VERSION;
    const int fullmove = 1 + pos.move_num / 2;
    out->bytes[31] = static_cast<std::uint8_t>(fullmove > 255 ? 255 : fullmove);
    return true;
}

bool unpack_position(const packed_position &rec, training_position *out, const char **reason) {
    auto refuse = [reason](const char *why) {
        if (reason) *reason = why;
        return false;
    };
    const std::uint8_t *b = rec.bytes;
    // The version is tested first, since the meaning of the other bytes depends on it.
    if (b[30] != RECORD_VERSION) return refuse("a record of another version");
    std::uint64_t occupancy = 0;
    for (int i = 0; i < 8; i++) occupancy |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    const int n = std::popcount(occupancy);
    // This must precede the piece loop, which would otherwise read score bytes as pieces.
    if (n > 32) return refuse("more than 32 pieces");
    std::memset(out->piece, 0, sizeof out->piece);
    int kings[2] = {0, 0};
    int k = 0;
    // Clearing the lowest set bit visits squares in rising order, the order in which packing
    // numbered the pieces, so k finds each square's half byte.
    for (std::uint64_t rest = occupancy; rest; rest &= rest - 1, k++) {
        const int sq = std::countr_zero(rest);
        const int p = (b[8 + k / 2] >> (k % 2 ? 4 : 0)) & 15;
        const int t = p & 7;
        if (t < PAWN || t > KING) return refuse("an unknown piece");
        if (t == PAWN && (sq < 8 || sq >= 56)) return refuse("a pawn on the first or last rank");
        if (t == KING) kings[p & 8 ? BLACK : WHITE]++;
        out->piece[sq] = static_cast<std::uint8_t>(p);
    }
    // k carries on from the piece count, so this checks just the unused halves.
    for (; k < 32; k++)
        if ((b[8 + k / 2] >> (k % 2 ? 4 : 0)) & 15) return refuse("pieces beyond the occupancy");
    if (kings[WHITE] != 1 || kings[BLACK] != 1) return refuse("not one king a side");
    if (b[26] > 2) return refuse("a result other than 0, 1 or 2");
    if (b[27] > 1) return refuse("a side to move other than 0 or 1");
    const int ep = b[28] >> 4;
    if (ep > 8) return refuse("an en-passant file beyond h");
    if (b[31] < 1) return refuse("a full-move number of 0");
    // Going through 16 unsigned bits restores the sign: bytes 0x9C and 0xFF form 0xFF9C, which is
    // -100.
    out->score = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[24] | (b[25] << 8)));
    out->result = b[26];
    out->side = b[27];
    out->castling = b[28] & 15;
    out->ep_file = ep - 1;
    out->halfmove = b[29];
    out->fullmove = b[31];
    return true;
}

std::string training_fen(const training_position &tp) {
    return fen_text(tp.piece, tp.side, tp.castling, tp.ep_file, tp.halfmove, tp.fullmove);
}

bool read_training_line(const std::string &line, position &pos, int *score, int *result, const char **reason) {
    auto refuse = [reason](const char *why) {
        if (reason) *reason = why;
        return false;
    };
    const std::size_t a = line.find('|');
    // When the first bar is missing, npos is passed on, so a single test covers either bar being
    // absent.
    const std::size_t b = a == std::string::npos ? a : line.find('|', a + 1);
    if (b == std::string::npos) return refuse("not FEN | score | result");
    const std::string fen = line.substr(0, a);
    const char *start = line.c_str() + a + 1;
    char *end = nullptr;
    const long s = std::strtol(start, &end, 10);
    if (end == start) return refuse("no score");
    while (*end == ' ' || *end == '\t') end++;
    // The number must run up to the second bar, so "12.5" is refused at its point.
    if (*end != '|') return refuse("not FEN | score | result");
    // strtol clamps on overflow, so an enormous number also fails here.
    if (s < INT16_MIN || s > INT16_MAX) return refuse("a score beyond 16 bits");
    std::size_t r = b + 1;
    while (r < line.size() && (line[r] == ' ' || line[r] == '\t')) r++;
    // The trailing trim takes a carriage return too, so lines with Windows endings parse.
    std::size_t e = line.size();
    while (e > r && (line[e - 1] == ' ' || line[e - 1] == '\t' || line[e - 1] == '\r')) e--;
    const std::string res = line.substr(r, e - r);
    if (res == "1.0" || res == "1")
        *result = 2;
    else if (res == "0.5" || res == "1/2")
        *result = 1;
    else if (res == "0.0" || res == "0")
        *result = 0;
    else
        return refuse("a result other than 1.0, 0.5 or 0.0");
    const char *why = nullptr;
    // The position is set up last, after the other fields have passed. If the FEN is refused,
    // *result has already been written but *score has not.
    if (!setup_fen(pos, fen.c_str(), &why)) return refuse(why ? why : "a FEN the engine refuses");
    *score = static_cast<int>(s);
    return true;
}

// The result indexes a three-entry table unchecked, so it must be 0, 1 or 2, as unpacking
// guarantees.
std::string training_line(const training_position &tp) {
    return training_fen(tp) + " | " + std::to_string(tp.score) + " | " + result_text[tp.result];
}
