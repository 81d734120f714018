// A copy of the position and its current record entry, to compare with the
// position after a make and its undo, or after a refused move or command.
// Shared by the GoogleTest suites and the fuzz targets (so no GoogleTest here);
// whether a position is sound in itself is position_fault's question.
#pragma once

#include <cstdint>
#include <cstring>

#include "position/board.h"
#include "position/game.h"
#include "position/rays.h"

struct position_snapshot {
    int board[64][2];
    std::uint64_t occupied[2];
    int king_pos[2];
    int move_num;
    hist_entry current;

    // A copy of the current position.
    static position_snapshot take() {
        position_snapshot s;
        std::memcpy(s.board, ::board, sizeof s.board);
        std::memcpy(s.occupied, ::occupied, sizeof s.occupied);
        std::memcpy(s.king_pos, ::king_pos, sizeof s.king_pos);
        s.move_num = ::move_num;
        s.current = hist[::move_num];
        return s;
    }

    // The first part of the current position that differs from the copy, or nullptr.
    const char *difference() const {
        if (std::memcmp(board, ::board, sizeof board) != 0) return "board";
        if (std::memcmp(occupied, ::occupied, sizeof occupied) != 0) return "the occupancy sets";
        if (move_num != ::move_num) return "move_num";
        if (std::memcmp(&current, &hist[::move_num], sizeof current) != 0) return "the current record entry";
        // With several kings of a colour, or once its king has been taken (a
        // set-up position may allow that), king_pos means little and taking a
        // king move back may leave it elsewhere: no difference then.
        for (int c = BLACK; c <= WHITE; c++) {
            int kings = 0;
            for (int sq = 0; sq < 64; sq++) kings += ::board[sq][c] == KING;
            if (kings == 1 && ::board[king_pos[c]][c] == KING && king_pos[c] != ::king_pos[c])
                return c == WHITE ? "White's king_pos" : "Black's king_pos";
        }
        return nullptr;
    }

    // True when the current position equals the copy.
    bool same() const { return difference() == nullptr; }
};
