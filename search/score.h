// The scores that mean something beyond centipawns: infinity, mates, draws,
// and the hopeless score that leads to resigning.
#pragma once

// Scores are centipawns for the side to move; a pawn is 100.
// Minus infinity: below every score a search can return.
constexpr int SCORE_INFINITE = 1000000;
// A node whose beta lies below this searches no move (its window is empty).
constexpr int SCORE_BETA_GUARD = -999999;
// A draw for the side to move, as each search scores it: the classic search's
// stalemate and third occurrence (a draw counts as a small loss there), and
// every draw of the strong search.
constexpr int SCORE_DRAW_CLASSIC = -250;
constexpr int SCORE_DRAW_STRONG = 0;
// A root score below this is hopeless: a run of them resigns.
constexpr int SCORE_HOPELESS = -1800;

// The score of the side to move, checkmated at record index ply: the later
// the mate, the less bad.
constexpr int mated_score(int ply) { return ply - SCORE_INFINITE; }

// Mate scores lie within a record's length of infinity.
constexpr int SCORE_MATE_BOUND = SCORE_INFINITE - 4096;
constexpr bool is_mate_score(int score) {
    return score > -SCORE_INFINITE && (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND);
}

// The moves to a mate that a root score at record index root_ply foretells:
// N for a mate in N moves, -N for being mated in N; 0 for no mate.
constexpr int mate_moves(int score, int root_ply) {
    if (!is_mate_score(score)) return 0;
    if (score > 0) {
        const int plies = SCORE_INFINITE - score - root_ply;
        return plies + 1 > 2 ? (plies + 1) / 2 : 1;
    }
    const int plies = score + SCORE_INFINITE - root_ply;
    return plies > 0 ? -(plies / 2) : 0;
}
