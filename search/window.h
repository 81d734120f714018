// The principal-variation window that both searches search their moves in.
#pragma once

// The score of the move just made, searched by child(alpha, beta) under a
// principal-variation window: the first move with the whole window, every
// later one with a null window first, and again with the whole one when its
// score falls inside.
template <class Child>
inline int window_search(bool first, int alpha, int beta, Child child) {
    if (first) return -child(-beta, -alpha);
    const int score = -child(-alpha - 1, -alpha);
    return score > alpha && score < beta ? -child(-beta, -alpha) : score;
}
