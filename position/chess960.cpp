#include "position/chess960.h"

namespace {

// The two knights' places among the five squares left after the bishops and the queen.
constexpr const char *knight_places[10] = {"NN---", "N-N--", "N--N-", "N---N", "-NN--",
                                           "-N-N-", "-N--N", "--NN-", "--N-N", "---NN"};

// Puts the letter on the k-th empty square of the rank (counted from 0).
void put_on_empty(std::string &rank, int k, char letter) {
    for (char &square : rank)
        if (square == ' ' && k-- == 0) {
            square = letter;
            return;
        }
}

}  // namespace

std::string chess960_rank(int n) {
    std::string rank(8, ' ');
    rank[static_cast<std::size_t>(2 * (n % 4) + 1)] = 'B';
    n /= 4;
    rank[static_cast<std::size_t>(2 * (n % 4))] = 'B';
    n /= 4;
    put_on_empty(rank, n % 6, 'Q');
    n /= 6;
    // Knights into the five empty squares as the pattern places them, the
    // last first so that the earlier empty squares keep their count; the
    // three left take rook, king and rook.
    for (int i = 4; i >= 0; i--)
        if (knight_places[n][i] == 'N') put_on_empty(rank, i, 'N');
    for (char piece : {'R', 'K', 'R'}) put_on_empty(rank, 0, piece);
    return rank;
}

std::string chess960_fen(int white, int black) {
    if (white < 0 || white >= CHESS960_POSITIONS || black < 0 || black >= CHESS960_POSITIONS) return "";
    const std::string w = chess960_rank(white), b = chess960_rank(black);
    std::string black_rank, rights_white, rights_black;
    for (char piece : b) black_rank += static_cast<char>(piece - 'A' + 'a');
    // The rooks' files, king side first.
    for (int f = 7; f >= 0; f--) {
        if (w[static_cast<std::size_t>(f)] == 'R') rights_white += static_cast<char>('A' + f);
        if (b[static_cast<std::size_t>(f)] == 'R') rights_black += static_cast<char>('a' + f);
    }
    return black_rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + w + " w " + rights_white + rights_black + " - 0 1";
}

void set_chess960(position &pos, bool on) {
    pos.chess960 = on;
    for (castling_rule &r : pos.castling) r.move_to = on ? r.rook_from : r.king_to;
}
