#include "eval/strong_eval.h"

#include <array>
#include <bit>
#include <cstdint>

#include "position/attack_sets.h"
#include "position/board.h"
#include "position/rays.h"

namespace {

using std::uint64_t;

// Middle-game and endgame values, kept apart until the phase blends them.
struct tapered {
    int mg = 0, eg = 0;
    void add(int m, int e) {
        mg += m;
        eg += e;
    }
};

constexpr int mg_value[7] = {0, 85, 320, 335, 470, 960, 0};
constexpr int eg_value[7] = {0, 110, 290, 310, 520, 950, 0};
// A piece's share of the middle game: 24 with all of them on the board.
constexpr int phase_weight[7] = {0, 0, 1, 1, 2, 4, 0};

// The portable builds have no population-count instruction, and the
// library's call is slower than counting in halves of 32 bits.
inline int popcount32(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return static_cast<int>((((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}
inline int popcount(uint64_t m) {
    return popcount32(static_cast<std::uint32_t>(m)) + popcount32(static_cast<std::uint32_t>(m >> 32));
}
constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr int abs_of(int x) { return x < 0 ? -x : x; }
constexpr int max_of(int a, int b) { return a > b ? a : b; }
constexpr int distance(int a, int b) {
    return max_of(abs_of(file_of(a) - file_of(b)), abs_of(rank_of(a) - rank_of(b)));
}
// 3 on the four centre squares down to 0 on the edge.
constexpr int centrality(int sq) {
    const int f = file_of(sq), r = rank_of(sq);
    const int df = f < 4 ? 3 - f : f - 4, dr = r < 4 ? 3 - r : r - 4;
    return 3 - max_of(df, dr);
}

// Piece squares from White's side (a1 = 0); Black reads them mirrored.
struct square_table {
    std::array<std::array<int, 64>, 7> mg{}, eg{};
};
constexpr square_table piece_squares = [] {
    square_table t{};
    constexpr int king_home[8] = {20, 30, 10, 0, 0, 10, 30, 20};
    constexpr int king_second[8] = {5, 5, -10, -20, -20, -10, 5, 5};
    for (int sq = 0; sq < 64; sq++) {
        const int f = file_of(sq), r = rank_of(sq), k = centrality(sq);
        const bool centre_file = f == 3 || f == 4, near_centre = f == 2 || f == 5;
        if (r > 0 && r < 7) {
            t.mg[PAWN][sq] = (r - 1) * 3 + (centre_file && (r == 3 || r == 4) ? 15 : 0) +
                             (near_centre && (r == 3 || r == 4) ? 5 : 0) - (centre_file && r == 1 ? 8 : 0);
            t.eg[PAWN][sq] = (r - 1) * 5;
        }
        t.mg[KNIGHT][sq] = k * 10 - 15 - (r == 0 ? 10 : 0);
        t.eg[KNIGHT][sq] = k * 8 - 12;
        t.mg[BISHOP][sq] = k * 4 - (r == 0 ? 8 : 0);
        t.eg[BISHOP][sq] = k * 5 - 6;
        t.mg[ROOK][sq] = (r == 6 ? 15 : 0) + (centre_file ? 5 : 0);
        t.eg[ROOK][sq] = r == 6 ? 10 : 0;
        t.mg[QUEEN][sq] = k * 2 - (r == 0 ? 0 : 2);
        t.eg[QUEEN][sq] = k * 5 - 6;
        t.mg[KING][sq] = r == 0 ? king_home[f] : r == 1 ? king_second[f] : -30 - 10 * (r - 2);
        t.eg[KING][sq] = k * 12 - 20;
    }
    return t;
}();

constexpr auto file_masks = [] {
    std::array<uint64_t, 8> t{};
    for (int sq = 0; sq < 64; sq++) t[file_of(sq)] |= uint64_t{1} << sq;
    return t;
}();
constexpr auto adjacent_files = [] {
    std::array<uint64_t, 8> t{};
    for (int f = 0; f < 8; f++) t[f] = (f > 0 ? file_masks[f - 1] : 0) | (f < 7 ? file_masks[f + 1] : 0);
    return t;
}();
// The squares ahead of sq for colour c: on its own file, and on its file and the two beside it.
struct ahead_sets {
    std::array<std::array<uint64_t, 64>, 2> file{}, span{};
};
constexpr ahead_sets ahead = [] {
    ahead_sets t{};
    for (int sq = 0; sq < 64; sq++)
        for (int s = 0; s < 64; s++) {
            const int df = file_of(s) - file_of(sq);
            if (df < -1 || df > 1) continue;
            const uint64_t bit = uint64_t{1} << s;
            for (int c = BLACK; c <= WHITE; c++) {
                const bool in_front = c == WHITE ? rank_of(s) > rank_of(sq) : rank_of(s) < rank_of(sq);
                if (!in_front) continue;
                t.span[c][sq] |= bit;
                if (df == 0) t.file[c][sq] |= bit;
            }
        }
    return t;
}();

constexpr int passed_mg[8] = {0, 5, 10, 15, 25, 45, 70, 0};
constexpr int passed_eg[8] = {0, 10, 15, 25, 45, 75, 120, 0};
// Mobility per reachable square, and the count that scores nothing.
constexpr int mobility_mg[7] = {0, 0, 4, 5, 2, 1, 0};
constexpr int mobility_eg[7] = {0, 0, 4, 5, 4, 2, 0};
constexpr int mobility_base[7] = {0, 0, 4, 6, 7, 14, 0};
// The weight of an attack on a square next to the enemy king, by piece type.
constexpr int king_attack_weight[7] = {0, 0, 2, 2, 3, 5, 0};
// Threats, per enemy piece: a knight, bishop, rook or queen attacked by a
// pawn; a rook or queen attacked by a knight or bishop; a queen attacked by a
// rook; and a piece other than a pawn attacked and not defended at all.
constexpr int pawn_threat_mg = 60, pawn_threat_eg = 40;
constexpr int minor_threat_mg = 40, minor_threat_eg = 30;
constexpr int rook_threat_mg = 35, rook_threat_eg = 20;
constexpr int hanging_mg = 25, hanging_eg = 20;
// A square from which a piece could check the enemy king, not attacked by
// the enemy and not held by a piece of its own, by the checking piece type.
constexpr int safe_check_mg[7] = {0, 0, 30, 20, 35, 30, 0};

// The squares one side's pieces attack, by the attacking piece type and all together.
struct attack_map {
    std::array<uint64_t, 7> by{};
    uint64_t all = 0;
};

struct side_info {
    std::array<uint64_t, 7> pieces{};  // by piece type
    uint64_t pawns = 0;
    uint64_t pawn_attacks = 0;
    int king = 0;
    int phase = 0;
    int minors = 0, bishops = 0, majors = 0;
    int non_pawn = 0;  // middle-game material without pawns
};

inline int relative_sq(int c, int sq) { return c == WHITE ? sq : sq ^ 56; }
inline int relative_rank(int c, int sq) { return c == WHITE ? rank_of(sq) : 7 - rank_of(sq); }

// Colour c's pieces: material, squares, mobility, the rooks' files, the
// attacks on the enemy king, and the pawns' structure.
template <int c>
tapered side_terms(const position &pos, const side_info &own, const side_info &enemy, uint64_t all,
                   attack_map &attacks) {
    tapered t;
    attacks.by[PAWN] = own.pawn_attacks;
    attacks.by[KING] = king_attacks(own.king);
    const uint64_t enemy_king_zone = king_attacks(enemy.king) | square_bit(enemy.king);
    const uint64_t reachable = ~pos.occupied[c] & ~enemy.pawn_attacks;
    int attackers = 0, attack_units = 0;
    for (uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int sq = lowest_square(w);
        const int p = pos.board[sq][c];
        const int rs = relative_sq(c, sq);
        t.add(mg_value[p] + piece_squares.mg[p][rs], eg_value[p] + piece_squares.eg[p][rs]);
        if (p == PAWN || p == KING) continue;
        const uint64_t att = piece_attacks(p, c, sq, all);
        attacks.by[p] |= att;
        const int n = popcount(att & reachable) - mobility_base[p];
        t.add(n * mobility_mg[p], n * mobility_eg[p]);
        if (const uint64_t hits = att & enemy_king_zone) {
            attackers++;
            attack_units += king_attack_weight[p] * popcount(hits);
        }
        if (p == ROOK) {
            const uint64_t file = file_masks[file_of(sq)];
            if (!(file & own.pawns)) t.add(file & enemy.pawns ? 12 : 25, file & enemy.pawns ? 6 : 10);
        }
    }
    for (int p = PAWN; p <= KING; p++) attacks.all |= attacks.by[p];
    if (own.bishops >= 2) t.add(30, 50);
    // Attacks on the enemy king count once two pieces join them, and grow
    // faster than the pieces do; they matter while queens and rooks remain.
    if (attackers >= 2) {
        const int danger = attack_units * attack_units / 4;
        t.add(danger < 500 ? danger : 500, 0);
    }

    // Pawns: doubled, isolated, passed.
    for (uint64_t w = own.pawns; w; w &= w - 1) {
        const int sq = lowest_square(w);
        const int f = file_of(sq);
        if (ahead.file[c][sq] & own.pawns) t.add(-10, -20);
        if (!(adjacent_files[f] & own.pawns)) t.add(-10, -15);
        if (!(ahead.span[c][sq] & enemy.pawns) && !(ahead.file[c][sq] & own.pawns)) {
            const int r = relative_rank(c, sq);
            t.add(passed_mg[r], passed_eg[r]);
            // (A set-up position may hold a pawn on its last rank, with no square ahead.)
            if (r >= 3 && r < 7) {
                const int stop = c == WHITE ? sq + 8 : sq - 8;
                t.add(0, (distance(enemy.king, stop) * 5 - distance(own.king, stop) * 2) * (r - 2));
                if (all & square_bit(stop)) t.add(-passed_mg[r] / 3, -passed_eg[r] / 3);
            }
        }
    }

    // The king's pawn shield while the king stays on its first two ranks.
    if (relative_rank(c, own.king) <= 1) {
        const int kf = file_of(own.king);
        for (int f = kf - 1; f <= kf + 1; f++) {
            if (f < 0 || f > 7) continue;
            const uint64_t shield = file_masks[f] & ahead.file[c][own.king - kf + f] & own.pawns;
            if (!shield)
                t.add(-15, 0);
            else {
                const int nearest = c == WHITE ? lowest_square(shield) : highest_square(shield);
                const int steps = abs_of(rank_of(nearest) - rank_of(own.king));
                t.add(steps == 1 ? 10 : steps == 2 ? 4 : -8, 0);
            }
        }
    }
    return t;
}

// What one side's attacks (us) threaten among the other side's pieces (enemy, whose own attacks are them).
tapered threat_terms(const side_info &enemy, const attack_map &us, const attack_map &them) {
    tapered t;
    const uint64_t majors = enemy.pieces[ROOK] | enemy.pieces[QUEEN];
    const uint64_t targets = enemy.pieces[KNIGHT] | enemy.pieces[BISHOP] | majors;
    const int by_pawn = popcount(us.by[PAWN] & targets);
    const int by_minor = popcount((us.by[KNIGHT] | us.by[BISHOP]) & majors);
    const int by_rook = popcount(us.by[ROOK] & enemy.pieces[QUEEN]);
    const int hanging = popcount(targets & us.all & ~them.all);
    t.add(by_pawn * pawn_threat_mg + by_minor * minor_threat_mg + by_rook * rook_threat_mg + hanging * hanging_mg,
          by_pawn * pawn_threat_eg + by_minor * minor_threat_eg + by_rook * rook_threat_eg + hanging * hanging_eg);
    return t;
}

// What colour c's safe checks on the enemy king weigh (us: its attacks, them: the enemy's).
template <int c>
int safe_checks(const position &pos, const side_info &enemy, const attack_map &us, const attack_map &them,
                uint64_t all) {
    const uint64_t safe = ~them.all & ~pos.occupied[c];
    const uint64_t diagonal = bishop_attacks(enemy.king, all) & safe, straight = rook_attacks(enemy.king, all) & safe;
    return safe_check_mg[KNIGHT] * popcount(knight_attacks(enemy.king) & safe & us.by[KNIGHT]) +
           safe_check_mg[BISHOP] * popcount(diagonal & us.by[BISHOP]) +
           safe_check_mg[ROOK] * popcount(straight & us.by[ROOK]) +
           safe_check_mg[QUEEN] * popcount((diagonal | straight) & us.by[QUEEN]);
}

template <int c>
side_info gather(const position &pos) {
    side_info s;
    s.king = pos.king_pos[c];
    for (uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int sq = lowest_square(w);
        const int p = pos.board[sq][c];
        s.phase += phase_weight[p];
        s.pieces[p] |= square_bit(sq);
        if (p == PAWN) {
            s.pawns |= square_bit(sq);
            s.pawn_attacks |= pawn_attacks(c, sq);
        } else if (p != KING) {
            s.non_pawn += mg_value[p];
            if (p == BISHOP) s.bishops++;
            if (p == KNIGHT || p == BISHOP) s.minors++;
            if (p == ROOK || p == QUEEN) s.majors++;
        }
    }
    return s;
}

// Whether colour s cannot mate with what it has: a bare king, or a single minor piece.
inline bool cannot_win(const side_info &s) { return !s.pawns && s.majors == 0 && s.minors <= 1; }

// Whether colour s cannot force a mate against a bare king: it cannot mate
// at all, or it has just two knights.
inline bool cannot_force_mate(const side_info &s) {
    return cannot_win(s) || (!s.pawns && s.majors == 0 && s.minors == 2 && s.bishops == 0);
}

// Whether colour s has its king alone.
inline bool bare(const side_info &s) { return cannot_win(s) && s.minors == 0; }

}  // namespace

bool strong_material_draw(const position &pos) {
    if (popcount(pos.occupied[WHITE] | pos.occupied[BLACK]) > 4) return false;
    const side_info white = gather<WHITE>(pos), black = gather<BLACK>(pos);
    return (bare(black) && cannot_force_mate(white)) || (bare(white) && cannot_force_mate(black));
}

int strong_eval(const position &pos) {
    const side_info white = gather<WHITE>(pos), black = gather<BLACK>(pos);
    const uint64_t all = pos.occupied[WHITE] | pos.occupied[BLACK];
    attack_map white_attacks, black_attacks;
    tapered t = side_terms<WHITE>(pos, white, black, all, white_attacks);
    tapered b = side_terms<BLACK>(pos, black, white, all, black_attacks);
    const tapered wt = threat_terms(black, white_attacks, black_attacks);
    const tapered bt = threat_terms(white, black_attacks, white_attacks);
    t.add(wt.mg + safe_checks<WHITE>(pos, black, white_attacks, black_attacks, all), wt.eg);
    b.add(bt.mg + safe_checks<BLACK>(pos, white, black_attacks, white_attacks, all), bt.eg);
    t.add(-b.mg, -b.eg);
    int phase = white.phase + black.phase;
    if (phase > 24) phase = 24;
    int score = (t.mg * phase + t.eg * (24 - phase)) / 24;

    // Endings the stronger side cannot win, or hardly: no pawns and at most
    // a minor piece more.
    const side_info &strong = score > 0 ? white : black;
    const side_info &weak = score > 0 ? black : white;
    if (cannot_win(strong))
        score = 0;
    else if (!strong.pawns && strong.non_pawn - weak.non_pawn <= mg_value[BISHOP])
        score /= 8;

    const int tempo = 10;
    return (side_to_move(pos) == WHITE ? score : -score) + tempo;
}
