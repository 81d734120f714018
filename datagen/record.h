// Training positions in two forms: the text line "FEN | score | result" and
// a fixed-size binary record of 32 bytes, with the filters that every
// position kept for training passes, and the conversions between them.
#pragma once

#include <cstdint>
#include <string>

#include "position/board.h"

// The binary record, little-endian, 32 bytes, no padding (tools/nnue/README.md):
//   0  u64     occupancy: bit s set when square s (a1 = 0 .. h8 = 63) holds a piece
//   8  u8[16]  the pieces of the occupied squares in rising square order, two to a
//              byte, the first in the low half: piece type (PAWN 1 .. KING 6), plus
//              8 for a black piece; the halves after the last piece are 0
//   24 i16     the search's score in centipawns, from White's side
//   26 u8      the game's result from White's side: 0 lost, 1 drawn, 2 won
//   27 u8      the side to move: 0 Black, 1 White
//   28 u8      castling rights in bits 0-3 (White short, White long, Black short,
//              Black long); in bits 4-7 the file of the en-passant target plus 1, or 0
//   29 u8      the half-move count, at most 255
//   30 u8      the record's version, RECORD_VERSION
//   31 u8      the full-move number, at most 255
constexpr int RECORD_SIZE = 32;
constexpr std::uint8_t RECORD_VERSION = 1;

struct packed_position {
    std::uint8_t bytes[RECORD_SIZE];
};
static_assert(sizeof(packed_position) == RECORD_SIZE);

// A record's fields, unpacked.
struct training_position {
    std::uint8_t piece[64];  // [square] -> piece type, plus 8 for Black; 0 empty
    int score = 0;           // White's side
    int result = 1;          // White's side: 0, 1, 2
    int side = WHITE;
    int castling = 0;  // bits as in the record
    int ep_file = -1;  // the en-passant target's file, -1 for none
    int halfmove = 0;  // 0 .. 255
    int fullmove = 1;  // 1 .. 255
};

// The score bound of a training position: positions scored at or beyond it are
// left out (mates, and wins so clear that the score says nothing more).
constexpr int TRAINING_SCORE_BOUND = 2000;
// The plies from the start of the record that no training position comes from.
constexpr int TRAINING_SKIPPED_PLIES = 8;

// Why a position is left out of the training data; keep when none.
enum class training_filter { keep, in_check, noisy_move, score_bound, opening };
const char *filter_name(training_filter f);

// The filter of a position with the search's best move and its score (either
// side's), ply plies into the game.
training_filter filter_position(const position &pos, const move_entry *best, int score, int ply);

// The FEN text of a position (the full-move number counts from the record's start).
std::string position_fen(const position &pos);

// The record of a set-up position with its score and result (both White's side,
// result 0, 1 or 2). False when the position does not fit a record (more than
// 32 pieces, a score beyond 16 bits).
bool pack_position(const position &pos, int score, int result, packed_position *out);
// Unpacks a record; false, with *reason when given, for a record that no
// position packs to (another version, an unknown piece, a field out of range,
// pieces beyond the occupancy, not one king a side, a pawn on the first or last
// rank).
bool unpack_position(const packed_position &rec, training_position *out, const char **reason = nullptr);
// The FEN text of an unpacked record.
std::string training_fen(const training_position &tp);

// Reads the text line "FEN | score | result" into a set-up position and its score
// and result (White's side, 0, 1, 2); false, with *reason, for any other line.
bool read_training_line(const std::string &line, position &pos, int *score, int *result, const char **reason);
// The text line of a record's fields.
std::string training_line(const training_position &tp);
