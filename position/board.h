// The position, the game record and the move stack: the state every subsystem reads.
#pragma once

#include <array>
#include <cstdint>

// Colours; the other colour of c is 1 - c.
constexpr int BLACK = 0;
constexpr int WHITE = 1;

// Piece types, whose letters are the characters of " PNBRQK".
constexpr int EMPTY = 0;
constexpr int PAWN = 1;
constexpr int KNIGHT = 2;
constexpr int BISHOP = 3;
constexpr int ROOK = 4;
constexpr int QUEEN = 5;
constexpr int KING = 6;

// Bits of hist_entry::flags.
constexpr int FLAG_WHITE = 0x01;  // White to move
constexpr int FLAG_WK = 0x02;
constexpr int FLAG_WQ = 0x04;
constexpr int FLAG_BK = 0x08;
constexpr int FLAG_BQ = 0x10;
constexpr int FLAG_CHECK = 0x20;  // the side to move is in check
constexpr int FLAG_JUMP = 0x40;   // produced by a two-square pawn advance

// Capacities and the guards that keep every writer inside them.
// hist (and the killer records, indexed the same way) has HIST_SIZE entries.
// A make function writes hist[move_num + 1] and the turn charging writes
// hist[move_num + 1] too, so nothing may make a move once move_num has
// reached PLY_LIMIT: the searches stop deepening there.
constexpr int HIST_SIZE = 4096;
constexpr int PLY_LIMIT = HIST_SIZE - 2;
// The make functions themselves check nothing (they are the innermost step of
// every search). Game moves (typed, protocol, book: do_move) are refused from
// this ply on, so that a search from the last game position still has room
// for its look-ahead; SETBOARD stores a set-up position within the first half.
constexpr int MAX_GAME_PLY = HIST_SIZE - 128;
// The half-moves without a capture or pawn move that draw (the fifty-move rule).
constexpr int FIFTY_MOVE_PLIES = 100;
// move_list is larger than any nest of generations a real search makes.
// MAX_GEN bounds what one gen_moves can append for any board (64 pieces, at
// most 27 entries each); a node generates only while list_end + MAX_GEN fits.
constexpr int MOVE_LIST_SIZE = 8192;
constexpr int MAX_GEN = 64 * 27;

// The four castlings by index, in the order of their rights' bits.
constexpr int CASTLE_WK = 0, CASTLE_WQ = 1, CASTLE_BK = 2, CASTLE_BQ = 3;
constexpr int castle_flag[4] = {FLAG_WK, FLAG_WQ, FLAG_BK, FLAG_BQ};

// One castling of a game: where its king and rook stand and land (g and f,
// or c and d), the squares that must hold neither piece but those two, the
// squares the king crosses and lands on, and the destination its move entry
// names: the king's landing square, or in a Chess960 game the rook's own
// square, as the king taking its rook.
struct castling_rule {
    std::int32_t king_from;
    std::int32_t rook_from;
    std::int32_t king_to;
    std::int32_t rook_to;
    std::int32_t move_to;
    std::uint64_t clear;
    std::uint64_t path;
};

struct move_entry;
struct position;
using make_fn = int (*)(position &, const move_entry *);
using undo_fn = void (*)(position &);

// A candidate move; its kind is carried only by its make function.
struct move_entry {
    std::int32_t from;
    std::int32_t to;
    make_fn make;
};

// One position of the game record and how it was reached.
struct hist_entry {
    std::int32_t from;
    std::int32_t to;
    std::int32_t captured;
    std::int32_t flags;
    // Halves of one word, so that the count makes the entry no longer: the
    // make functions write an entry for every move of every search.
    std::int16_t jump_to;
    std::int16_t halfmove;   // half-moves since the last capture or pawn move
    std::int32_t time_used;  // hundredths of a second
    std::uint64_t key;
    undo_fn undo;
};

// A position with its game record and move stack: everything that making and
// taking back moves, generation, the attack tests, the keys and the
// evaluations read and write. The game has one (position/game.h); a search
// that must not touch it works on a copy of its own.
struct position {
    int board[64][2];           // [square][colour] -> piece type
    std::uint64_t occupied[2];  // [colour] -> the squares holding a piece of that colour
    int king_pos[2];
    castling_rule castling[4];      // by CASTLE_WK .. CASTLE_BQ
    std::uint8_t castle_right[64];  // the right a rook leaving or taken on a square ends (0 elsewhere)
    bool chess960;                  // castling is written as the king taking its rook
    int move_num;                   // the record's current entry
    int list_end;                   // the first free entry of move_list
    hist_entry hist[HIST_SIZE];     // the record: hist[move_num] is the position now
    move_entry move_list[MOVE_LIST_SIZE];
};

// Copies the live part of a position (the record up to move_num, the move
// stack up to list_end) into another.
void copy_position(position &to, const position &from);

// The back rank from file a to file h.
constexpr std::array<int, 8> starting_order = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

// Sets the castling of right k (CASTLE_WK ..) for a king and rook on these
// back-rank squares; chess960 chooses how its move entry is named.
void set_castling(position &pos, int k, int king_sq, int rook_sq, bool chess960);
// The four castlings of the standard game's squares (e1/e8 with a1, h1, a8, h8).
void standard_castling(position &pos, bool chess960 = false);

// Sets up the initial position in board, the occupancy and king_pos, and
// the standard game's castling (the occupancy must be empty, as init_tables
// leaves it).
void init_board(position &pos);

// The undo of entry 0: taking back the first position of the record does nothing.
void do_nothing(position &pos);

// NEW's steps for the position: geometry, initial position, an empty record
// (entry 0 with flags 31 and do_nothing) and an empty move stack. Keys are not touched.
void reset_game(position &pos);

// The colour to move in the current position.
inline int side_to_move(const position &pos) { return pos.hist[pos.move_num].flags & FLAG_WHITE; }

// The index of the entry the record starts from (NEW's, SETBOARD's or
// EDIT's): nothing below it can be taken back.
inline int record_base(const position &pos) {
    int j = pos.move_num;
    while (j > 0 && pos.hist[j].undo != do_nothing) j--;
    return j;
}

// Two moves are the same when origin, destination and kind agree.
inline bool same_move(const move_entry &a, const move_entry &b) {
    return a.from == b.from && a.to == b.to && a.make == b.make;
}

// True when the move stack has room for one more full generation.
inline bool move_list_has_room(const position &pos) { return pos.list_end + MAX_GEN <= MOVE_LIST_SIZE; }
