// Helpers for the position tests: set up a game from FEN text, find generated
// moves, the soundness check as an assertion, and to_piece and the key
// recomputed by brute force.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/rays.h"
#include "position/soundness.h"
#include "position/unmake.h"
#include "tests/support/position_snapshot.h"

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A fresh game (fixed keys) at the initial position.
inline void new_start(std::int64_t seed = 7) {
    reset_game(game);
    hist[0] = {0, 0, EMPTY, 31, 0, 0, 0, 0, do_nothing};
    key_seed = seed;
    fill_hash_lookup();
    hist[0].key = hash_position(game);
}

// A fresh game set up from FEN text; fails the test when the text is refused.
inline void new_fen(const std::string &fen, bool chess960 = false) {
    new_start();
    ASSERT_EQ(setup_fen(game, fen.c_str(), nullptr, chess960), 1) << fen;
}

// A fresh game at the pieces, side and castling letters of FEN text placed
// as they stand, without the set-up checks: boards that no set-up path takes
// (no king, a pawn on its last rank, the side not to move in check), which
// the move generator, the attack tests and the evaluation must still survive.
inline void new_board(const std::string &fen) {
    new_start();
    int placed[64][2] = {};
    const char *letters = " PNBRQK";
    std::size_t i = 0;
    for (int sq = 56; i < fen.size() && fen[i] != ' '; i++) {
        const char ch = fen[i];
        if (ch == '/') {
            sq -= 16;
        } else if (ch >= '1' && ch <= '8') {
            sq += ch - '0';
        } else if (const char *at = std::strchr(letters, std::toupper(static_cast<unsigned char>(ch)));
                   at && ch != ' ') {
            ASSERT_TRUE(sq >= 0 && sq < 64) << fen;
            placed[sq++][std::islower(static_cast<unsigned char>(ch)) ? BLACK : WHITE] = static_cast<int>(at - letters);
        }
    }
    std::istringstream rest(fen.substr(i));
    std::string side, castling;
    rest >> side >> castling;
    int flags = side == "w" ? FLAG_WHITE : 0;
    for (char ch : castling)
        flags |= ch == 'K' ? FLAG_WK : ch == 'Q' ? FLAG_WQ : ch == 'k' ? FLAG_BK : ch == 'q' ? FLAG_BQ : 0;
    put_pieces(game, placed);
    move_num = side == "w" ? 0 : 1;
    begin_record(game, flags);
}

// The square of a name such as "e4".
inline int sq_of(const char *name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// The moves gen_moves lists for the side to move (list_end is left as it was).
inline std::vector<move_entry> generated() {
    const int start = list_end;
    gen_moves(game);
    std::vector<move_entry> moves(move_list + start, move_list + list_end);
    list_end = start;
    return moves;
}

// The first generated move from -> to with the given make function (any when null).
inline bool find_move(int from, int to, make_fn make, move_entry &out) {
    for (const move_entry &m : generated())
        if (m.from == from && m.to == to && (!make || m.make == make)) {
            out = m;
            return true;
        }
    return false;
}

// The soundness check of the current position, failing with the fault it names.
inline ::testing::AssertionResult sound_position(check_scope scope = check_scope::full) {
    if (const char *fault = position_fault(game, scope)) return ::testing::AssertionFailure() << fault;
    return ::testing::AssertionSuccess();
}

// to_piece as its definition gives it, from board alone.
inline int brute_to_piece(int sq, int d, int c) {
    for (int k = 1; k <= to_edge[sq][d]; k++)
        if (board[sq + dir_offset[d][k]][c] != EMPTY) return k;
    return to_edge[sq][d] + 1;
}

// Number of to_piece entries that differ from the brute-force value.
inline int to_piece_errors() {
    int errors = 0;
    for (int sq = 0; sq < 64; sq++)
        for (int d = 0; d < 8; d++)
            for (int c = 0; c < 2; c++) errors += to_piece(game, sq, d, c) != brute_to_piece(sq, d, c);
    return errors;
}

// The key by its plain definition: every occupied square and every empty
// a-file square of each colour, the state term, complemented for Black.
inline std::uint64_t brute_key() {
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++)
        for (int c = 0; c < 2; c++)
            if (board[sq][c] != EMPTY || (sq & 7) == 0) key ^= hash_lookup[c][board[sq][c]][sq];
    const hist_entry &e = hist[move_num];
    key ^= hash_lookup[e.flags & FLAG_WHITE][e.captured][e.flags & 0x3F];
    return (e.flags & FLAG_WHITE) ? key : ~key;
}

// The leaves below the current position at the given depth (at least 1),
// calling check() after every move made.
template <class Check>
std::uint64_t count_leaves(int depth, Check check) {
    const int start = list_end;
    gen_moves(game);
    const int end = list_end;
    std::uint64_t leaves = 0;
    for (int i = start; i < end; i++) {
        if (!move_list[i].make(game, &move_list[i])) continue;
        leaves += depth > 1 ? count_leaves(depth - 1, check) : 1;
        check();
        undo_move(game);
    }
    list_end = start;
    return leaves;
}

inline std::uint64_t count_leaves(int depth) {
    return count_leaves(depth, [] {});
}

// The perft suite's positions: the FEN text of every line that is no comment.
inline std::vector<std::string> perft_fens() {
    std::vector<std::string> fens;
    std::ifstream in(VEXOL_SOURCE_DIR "/tests/data/perft.epd");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::string fen = line.substr(0, line.find(';'));
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        fens.push_back(fen);
    }
    return fens;
}

// The same position with the colours exchanged: ranks reversed, the case of
// every letter swapped, the other side to move, castling and en passant
// mirrored.
inline std::string colour_mirror(const std::string &fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, passant, rest;
    in >> placement >> side >> castling >> passant;
    std::getline(in, rest);
    std::vector<std::string> ranks(1);
    for (const char ch : placement)
        if (ch == '/')
            ranks.emplace_back();
        else
            ranks.back().push_back(ch);
    const auto swap_case = [](std::string text) {
        for (char &ch : text)
            ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                              : static_cast<char>(std::toupper(ch));
        return text;
    };
    std::string out;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) out += (out.empty() ? "" : "/") + swap_case(*r);
    if (passant != "-") passant[1] = passant[1] == '3' ? '6' : '3';
    return out + (side == "w" ? " b " : " w ") + (castling == "-" ? "-" : swap_case(castling)) + " " + passant + rest;
}

// The same position mirrored left-right (files a and h exchanged), without
// castling rights, which the mirror would not keep.
inline std::string file_mirror(const std::string &fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, passant, rest;
    in >> placement >> side >> castling >> passant;
    std::getline(in, rest);
    std::string out, rank;
    for (const char ch : placement + "/") {
        if (ch != '/') {
            rank.push_back(ch);
            continue;
        }
        out += (out.empty() ? "" : "/") + std::string(rank.rbegin(), rank.rend());
        rank.clear();
    }
    if (passant != "-") passant[0] = static_cast<char>('a' + 'h' - passant[0]);
    return out + " " + side + " - " + passant + rest;
}
