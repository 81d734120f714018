#include "eval/strong_eval.h"

#include <array>
#include <bit>
#include <cstdint>

#include "eval/strong_weights.h"
#include "position/attack_sets.h"
#include "position/board.h"
#include "position/rays.h"

namespace {

using std::uint64_t;

const strong_weight_set &W = strong_weights;

// Middle-game and endgame values, kept apart until the phase blends them.
// The evaluation adds each weight n times through add, and what is not
// linear in the weights (the king's danger) through add_frozen.
struct tapered {
    int mg = 0, eg = 0;
    void add(const weight &w, int n = 1) {
        mg += w.mg * n;
        eg += w.eg * n;
    }
    void add_frozen(int m, int e) {
        mg += m;
        eg += e;
    }
};

// The same values, and the coefficient of each weight in a trace: colour's
// sign times the times it counted, and the frozen part apart.
struct traced : tapered {
    strong_trace *trace;
    int sign;
    traced(strong_trace *t, int s) : trace(t), sign(s) {}
    void add(const weight &w, int n = 1) {
        tapered::add(w, n);
        const auto at = reinterpret_cast<const char *>(&w) - reinterpret_cast<const char *>(&W);
        trace->coefficient[static_cast<std::size_t>(at) / sizeof(weight)] += sign * n;
    }
    void add_frozen(int m, int e) {
        tapered::add_frozen(m, e);
        trace->frozen_mg += sign * m;
        trace->frozen_eg += sign * e;
    }
};

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr int abs_of(int x) { return x < 0 ? -x : x; }
constexpr int max_of(int a, int b) { return a > b ? a : b; }
constexpr int distance(int a, int b) {
    return max_of(abs_of(file_of(a) - file_of(b)), abs_of(rank_of(a) - rank_of(b)));
}
constexpr auto file_masks = [] {
    std::array<uint64_t, 8> t{};
    for (int sq = 0; sq < 64; sq++) t[file_of(sq)] |= uint64_t{1} << sq;
    return t;
}();
// A set spread over the squares ahead of it towards the eighth rank, towards
// the first, and over the whole of its files.
constexpr uint64_t north_fill(uint64_t m) {
    m |= m << 8;
    m |= m << 16;
    return m | (m << 32);
}
constexpr uint64_t south_fill(uint64_t m) {
    m |= m >> 8;
    m |= m >> 16;
    return m | (m >> 32);
}
constexpr uint64_t file_fill(uint64_t m) { return north_fill(m) | south_fill(m); }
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

// The squares one side's pieces attack, by the attacking piece type and all together.
// With them, the side's passed pawns, which the terms that need both sides'
// attacks read again.
struct attack_map {
    std::array<uint64_t, 7> by{};
    uint64_t all = 0;
    uint64_t passed = 0;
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

// Whether colour c's pawn on sq is passed: no enemy pawn ahead of it on its
// file or the files beside, and none of its own ahead on its file.
inline bool passed(int c, int sq, const side_info &own, const side_info &enemy) {
    return !(ahead.span[c][sq] & enemy.pawns) && !(ahead.file[c][sq] & own.pawns);
}

// Colour c's pieces into t: material, squares, mobility, the rooks' files,
// the attacks on the enemy king, and the pawns' structure.
template <int c, class Acc>
void side_terms(Acc &t, const position &pos, const side_info &own, const side_info &enemy, uint64_t all,
                attack_map &attacks) {
    attacks.by[PAWN] = own.pawn_attacks;
    attacks.by[KING] = king_attacks(own.king);
    const uint64_t enemy_king_zone = king_attacks(enemy.king) | square_bit(enemy.king);
    const uint64_t reachable = ~pos.occupied[c] & ~enemy.pawn_attacks;
    int attackers = 0, attack_units = 0;
    for (uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int sq = lowest_square(w);
        const int p = pos.board[sq][c];
        t.add(W.piece_value[p]);
        t.add(W.piece_square[p][relative_sq(c, sq)]);
        if (p == PAWN || p == KING) continue;
        const uint64_t att = piece_attacks(p, c, sq, all);
        attacks.by[p] |= att;
        t.add(W.mobility[p], count_squares(att & reachable) - strong_mobility_base[p]);
        if (const uint64_t hits = att & enemy_king_zone) {
            attackers++;
            attack_units += strong_king_attack_weight[p] * count_squares(hits);
        }
        if ((p == KNIGHT || p == BISHOP) && (own.pawn_attacks & square_bit(sq))) {
            const int r = relative_rank(c, sq);
            if (r >= 3 && r <= 5 && !(ahead.span[c][sq] & adjacent_files[file_of(sq)] & enemy.pawns))
                t.add(W.outpost[p == KNIGHT ? 0 : 1]);
        }
        if (p == ROOK) {
            const uint64_t file = file_masks[file_of(sq)];
            if (!(file & own.pawns)) t.add(file & enemy.pawns ? W.rook_half_open_file : W.rook_open_file);
        }
    }
    for (int p = PAWN; p <= KING; p++) attacks.all |= attacks.by[p];
    if (own.bishops >= 2) t.add(W.bishop_pair);
    // Attacks on the enemy king count once two pieces join them, and grow
    // faster than the pieces do; they matter while queens and rooks remain.
    if (attackers >= 2) {
        const int danger = attack_units * attack_units / STRONG_KING_DANGER_DIVISOR;
        t.add_frozen(danger < STRONG_KING_DANGER_CAP ? danger : STRONG_KING_DANGER_CAP, 0);
    }

    // Pawns: isolated, backward and connected as sets, doubled and passed one by one.
    const uint64_t sideways = ((own.pawns << 1) & ~file_masks[0]) | ((own.pawns >> 1) & ~file_masks[7]);
    const uint64_t isolated = own.pawns & ~file_fill(sideways);
    // A pawn with one of its own beside it or behind it on the files beside can be
    // defended; one that cannot, whose stop square an enemy pawn attacks, is backward.
    const uint64_t supportable = c == WHITE ? north_fill(sideways) : south_fill(sideways);
    const uint64_t stop_attacked = c == WHITE ? enemy.pawn_attacks >> 8 : enemy.pawn_attacks << 8;
    t.add(W.isolated_pawn, count_squares(isolated));
    t.add(W.backward_pawn, count_squares(own.pawns & ~isolated & ~supportable & stop_attacked));
    for (uint64_t w = own.pawns & (own.pawn_attacks | sideways); w; w &= w - 1)
        t.add(W.connected_pawn[relative_rank(c, lowest_square(w))]);
    for (uint64_t w = own.pawns; w; w &= w - 1) {
        const int sq = lowest_square(w);
        if (ahead.file[c][sq] & own.pawns) t.add(W.doubled_pawn);
        if (passed(c, sq, own, enemy)) {
            const int r = relative_rank(c, sq);
            attacks.passed |= square_bit(sq);
            t.add(W.passed_pawn[r]);
            // (A set-up position may hold a pawn on its last rank, with no square ahead.)
            if (r >= 3 && r < 7) {
                const int stop = c == WHITE ? sq + 8 : sq - 8;
                t.add(W.passed_enemy_king, distance(enemy.king, stop) * (r - 2));
                t.add(W.passed_own_king, distance(own.king, stop) * (r - 2));
                if (all & square_bit(stop)) t.add(W.passed_blocked[r]);
            }
        }
    }

    // The king's pawn shield, and the enemy pawns that storm it, while the
    // king stays on its first two ranks.
    if (relative_rank(c, own.king) <= 1) {
        const int kf = file_of(own.king);
        for (int f = kf - 1; f <= kf + 1; f++) {
            if (f < 0 || f > 7) continue;
            const uint64_t file_ahead = ahead.file[c][own.king - kf + f];
            if (const uint64_t storm = file_ahead & enemy.pawns) {
                const int nearest = c == WHITE ? lowest_square(storm) : highest_square(storm);
                const int steps = abs_of(rank_of(nearest) - rank_of(own.king));
                if (steps <= 4) t.add(W.pawn_storm[steps <= 2 ? 0 : steps - 2]);
            }
            const uint64_t shield = file_ahead & own.pawns;
            if (!shield)
                t.add(W.shield_missing);
            else {
                const int nearest = c == WHITE ? lowest_square(shield) : highest_square(shield);
                const int steps = abs_of(rank_of(nearest) - rank_of(own.king));
                t.add(W.shield_pawn[steps == 1 ? 0 : steps == 2 ? 1 : 2]);
            }
        }
    }

    // Space: the squares of the centre files on the side's ranks 2 to 4 that
    // no enemy pawn attacks and no own pawn stands on, twice where an own
    // pawn stands ahead of them on the file.
    constexpr uint64_t centre_files = 0x3C3C3C3C3C3C3C3Cull;
    const uint64_t home = centre_files & (c == WHITE ? 0x00000000FFFFFF00ull : 0x00FFFFFF00000000ull);
    const uint64_t safe = home & ~own.pawns & ~enemy.pawn_attacks;
    uint64_t behind = c == WHITE ? own.pawns >> 8 : own.pawns << 8;
    behind |= c == WHITE ? (behind >> 8) | (behind >> 16) : (behind << 8) | (behind << 16);
    t.add(W.space, count_squares(safe) + count_squares(safe & behind));
}

// Colour c's passed pawns (us.passed) whose stop square is empty and that
// the enemy (them: its attacks) does not attack, into t.
template <int c, class Acc>
void passed_freedom(Acc &t, const attack_map &us, const attack_map &them, uint64_t all) {
    const uint64_t stops = c == WHITE ? us.passed << 8 : us.passed >> 8;
    for (uint64_t w = stops & ~all & ~them.all; w; w &= w - 1) {
        const int r = relative_rank(c, lowest_square(w)) - 1;
        if (r >= 3) t.add(W.passed_free[r]);
    }
}

// What one side's attacks (us) threaten among the other side's pieces
// (enemy, whose own attacks are them), into that side's t.
template <class Acc>
void threat_terms(Acc &t, const side_info &enemy, const attack_map &us, const attack_map &them) {
    const uint64_t majors = enemy.pieces[ROOK] | enemy.pieces[QUEEN];
    const uint64_t targets = enemy.pieces[KNIGHT] | enemy.pieces[BISHOP] | majors;
    t.add(W.pawn_threat, count_squares(us.by[PAWN] & targets));
    t.add(W.minor_threat, count_squares((us.by[KNIGHT] | us.by[BISHOP]) & majors));
    t.add(W.rook_threat, count_squares(us.by[ROOK] & enemy.pieces[QUEEN]));
    t.add(W.hanging, count_squares(targets & us.all & ~them.all));
}

// Colour c's safe checks on the enemy king into t (us: its attacks, them: the enemy's).
template <int c, class Acc>
void safe_checks(Acc &t, const position &pos, const side_info &enemy, const attack_map &us, const attack_map &them,
                 uint64_t all) {
    const uint64_t safe = ~them.all & ~pos.occupied[c];
    const uint64_t diagonal = bishop_attacks(enemy.king, all) & safe, straight = rook_attacks(enemy.king, all) & safe;
    t.add(W.safe_check[KNIGHT], count_squares(knight_attacks(enemy.king) & safe & us.by[KNIGHT]));
    t.add(W.safe_check[BISHOP], count_squares(diagonal & us.by[BISHOP]));
    t.add(W.safe_check[ROOK], count_squares(straight & us.by[ROOK]));
    t.add(W.safe_check[QUEEN], count_squares((diagonal | straight) & us.by[QUEEN]));
}

template <int c>
side_info gather(const position &pos) {
    side_info s;
    s.king = pos.king_pos[c];
    for (uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int sq = lowest_square(w);
        const int p = pos.board[sq][c];
        s.phase += strong_phase_weight[p];
        s.pieces[p] |= square_bit(sq);
        if (p == PAWN) {
            s.pawns |= square_bit(sq);
            s.pawn_attacks |= pawn_attacks(c, sq);
        } else if (p != KING) {
            s.non_pawn += W.piece_value[p].mg;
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

// Whether each side has one bishop and nothing else but pawns, the two
// bishops on squares of opposite colours.
inline bool opposite_bishops(const side_info &a, const side_info &b) {
    constexpr uint64_t light = 0x55AA55AA55AA55AAull;
    if (a.non_pawn != W.piece_value[BISHOP].mg || b.non_pawn != W.piece_value[BISHOP].mg) return false;
    if (a.bishops != 1 || b.bishops != 1) return false;
    return !(a.pieces[BISHOP] & light) != !(b.pieces[BISHOP] & light);
}

// Whether colour s has its king alone.
inline bool bare(const side_info &s) { return cannot_win(s) && s.minors == 0; }

// The evaluation, White's terms into t and Black's into b (each a tapered,
// or a traced writing the trace); the trace, when given, also gets the
// phase, the scale and the tempo's sign.
template <class Acc>
int evaluate(const position &pos, Acc t, Acc b, strong_trace *trace) {
    const side_info white = gather<WHITE>(pos), black = gather<BLACK>(pos);
    const uint64_t all = pos.occupied[WHITE] | pos.occupied[BLACK];
    attack_map white_attacks, black_attacks;
    side_terms<WHITE>(t, pos, white, black, all, white_attacks);
    side_terms<BLACK>(b, pos, black, white, all, black_attacks);
    threat_terms(t, black, white_attacks, black_attacks);
    threat_terms(b, white, black_attacks, white_attacks);
    safe_checks<WHITE>(t, pos, black, white_attacks, black_attacks, all);
    safe_checks<BLACK>(b, pos, white, black_attacks, white_attacks, all);
    passed_freedom<WHITE>(t, white_attacks, black_attacks, all);
    passed_freedom<BLACK>(b, black_attacks, white_attacks, all);
    const int mg = t.mg - b.mg, eg = t.eg - b.eg;
    int phase = white.phase + black.phase;
    if (phase > 24) phase = 24;
    int score = (mg * phase + eg * (24 - phase)) / 24;

    // Endings the stronger side cannot win, or hardly: no pawns and at most
    // a minor piece more.
    const side_info &strong = score > 0 ? white : black;
    const side_info &weak = score > 0 ? black : white;
    int scale = 1;
    if (cannot_win(strong))
        scale = 0;
    else if (!strong.pawns && strong.non_pawn - weak.non_pawn <= W.piece_value[BISHOP].mg)
        scale = STRONG_DRAWISH_DIVISOR;
    else if (opposite_bishops(white, black))
        scale = STRONG_OPPOSITE_BISHOPS_DIVISOR;
    score = scale == 0 ? 0 : score / scale;
    const int sign = side_to_move(pos) == WHITE ? 1 : -1;
    if (trace) {
        trace->phase = phase;
        trace->scale = scale;
        trace->side_to_move = sign;
    }
    return sign * score + STRONG_TEMPO;
}

}  // namespace

bool strong_material_draw(const position &pos) {
    if (count_squares(pos.occupied[WHITE] | pos.occupied[BLACK]) > 4) return false;
    const side_info white = gather<WHITE>(pos), black = gather<BLACK>(pos);
    return (bare(black) && cannot_force_mate(white)) || (bare(white) && cannot_force_mate(black));
}

int strong_eval(const position &pos) { return evaluate(pos, tapered{}, tapered{}, nullptr); }

int strong_eval_trace(const position &pos, strong_trace &trace) {
    trace = strong_trace{};
    return evaluate(pos, traced(&trace, 1), traced(&trace, -1), &trace);
}
