// The strong search's memory of quiet moves across the tree: two killers of
// each record index (quiet moves that cut there), and the history of each
// side's moves by from and to square, which grows with every cut and shrinks
// for the quiet moves tried before it.
#pragma once

#include "position/board.h"
#include "search/strong/params.h"

struct strong_history {
    move_entry killers[HIST_SIZE][2];
    int quiet[2][64][64];

    // The bonus of a move that cut at this depth (and the malus of those tried before it).
    static int bonus(int depth) { return depth * depth < HistoryBonusMax ? depth * depth : HistoryBonusMax; }
    // Adds bonus (a malus when negative) to m's history for colour c, the
    // more slowly the nearer it is to HistoryMax.
    void add(int c, const move_entry &m, int bonus) {
        int &h = quiet[c][m.from][m.to];
        h += bonus - h * (bonus < 0 ? -bonus : bonus) / HistoryMax;
    }
    // A quiet move of colour c that cut at record index index: a killer
    // there, and a bonus in the history.
    void reward(int c, int index, const move_entry &m, int depth) {
        if (!same_move(killers[index][0], m)) {
            killers[index][1] = killers[index][0];
            killers[index][0] = m;
        }
        add(c, m, bonus(depth));
    }
    // Shrinks every history (between searches).
    void age() {
        for (auto &side : quiet)
            for (auto &row : side)
                for (int &h : row) h /= HistoryAgeDivisor;
    }
    // Forgets the killers and the history (a new game).
    void clear() {
        for (auto &k : killers) k[0] = k[1] = {0, 0, nullptr};
        for (auto &side : quiet)
            for (auto &row : side)
                for (int &h : row) h = 0;
    }
};
