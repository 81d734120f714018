// The network of the learned evaluation, (768 -> H) x 2 -> 1 with a squared
// clipped ReLU: its float form that training changes, its quantised form
// that the engine reads, and the file between them (tools/nnue/README.md).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/record.h"

namespace nnue {

constexpr int INPUTS = 768;
constexpr int DEFAULT_HIDDEN = 256;
constexpr int QA = 255, QB = 64, SCALE = 400;
constexpr std::uint32_t FORMAT_VERSION = 1, ARCHITECTURE = 1, ARCHITECTURE_KINGS = 2;
// The clips that keep the quantised sums within 16 bits.
constexpr float FT_CLIP = 1.98f, OUT_CLIP = 127.0f / 64.0f;
constexpr int MAX_PIECES = 32;
constexpr int MAX_BUCKETS = 16;

// King buckets (architecture 2): each side's inputs are those of the board
// from its own view, mirrored left-right when its king stands on files e-h,
// in the set of 768 that the king's square (so mirrored) picks through the
// table, indexed rank * 4 + file. One bucket unmirrored is architecture 1.
constexpr int MAX_KING_BUCKETS = 32;
struct king_layout {
    int count = 1;
    bool mirrored = false;  // architecture 2
    std::uint8_t table[32] = {};
};
// The layout of a name: "1" (architecture 1), "4" (the first rank's files
// a-b and c-d, the second rank, the rest), "8" (the first rank's files one
// by one, the second rank's a-b and c-d, the third and fourth, the rest).
// False for another name.
bool king_layout_named(const std::string &name, king_layout *out);

// The first layer's inputs of a position for both sides' views, and whose view is the mover's.
struct features {
    std::uint16_t white[MAX_PIECES], black[MAX_PIECES];
    int count = 0;
    int side = 1;  // the side to move, WHITE 1 or BLACK 0
};

// The input of a piece of colour c and type t on square s, seen from
// perspective p whose king stands on king_sq.
inline int feature_index(int p, int c, int t, int s, const king_layout &kings = {}, int king_sq = 0) {
    const int turn = p == 1 ? 0 : 56;
    int base = 0, flip = turn;
    if (kings.mirrored) {
        const int k = king_sq ^ turn, mirror = (k & 7) >= 4 ? 7 : 0, m = k ^ mirror;
        base = kings.table[(m >> 3) * 4 + (m & 7)] * INPUTS;
        flip ^= mirror;
    }
    return base + (c == p ? 0 : 384) + (t - 1) * 64 + (s ^ flip);
}
features features_of(const training_position &tp, const king_layout &kings = {});

// The output bucket of a position of the given number of pieces (kings and
// pawns counted) in a network of the given number of buckets: the counts 2
// to 32 in runs of ceil(32 / buckets), clamped to the buckets there are.
inline int output_bucket(int buckets, int pieces) {
    const int b = (pieces - 2) / ((32 + buckets - 1) / buckets);
    return std::clamp(b, 0, buckets - 1);
}

// The float network: eval = SCALE * output, in centipawns for the side to
// move. Its parameters lie in one vector: the first layer's weights
// [k * INPUTS][hidden] (k king buckets), its biases [hidden], the output
// weights [buckets][2 * hidden] (each bucket's the mover's half first) and
// the output biases [buckets].
struct float_net {
    int hidden = DEFAULT_HIDDEN;
    int buckets = 1;
    king_layout kings;
    std::vector<float> p;
    explicit float_net(int h = DEFAULT_HIDDEN, int b = 1, const king_layout &k = {})
        : hidden(h), buckets(b), kings(k), p(param_count(h, b, k.count)) {}
    static std::size_t param_count(int h, int b, int k = 1) { return out_b_at(h, b, k) + static_cast<std::size_t>(b); }
    static std::size_t ft_b_at(int h, int k = 1) { return static_cast<std::size_t>(INPUTS) * k * h; }
    static std::size_t out_w_at(int h, int k = 1) { return ft_b_at(h, k) + static_cast<std::size_t>(h); }
    static std::size_t out_b_at(int h, int b, int k = 1) {
        return out_w_at(h, k) + static_cast<std::size_t>(2 * h) * b;
    }
    float *ft_w() { return p.data(); }
    float *ft_b() { return p.data() + ft_b_at(hidden, kings.count); }
    float *out_w(int bucket = 0) {
        return p.data() + out_w_at(hidden, kings.count) + static_cast<std::size_t>(2 * hidden) * bucket;
    }
    float *out_b() { return p.data() + out_b_at(hidden, buckets, kings.count); }
    const float *ft_w() const { return p.data(); }
    const float *ft_b() const { return p.data() + ft_b_at(hidden, kings.count); }
    const float *out_w(int bucket = 0) const {
        return p.data() + out_w_at(hidden, kings.count) + static_cast<std::size_t>(2 * hidden) * bucket;
    }
    const float *out_b() const { return p.data() + out_b_at(hidden, buckets, kings.count); }
};

// Keeps the weights of a parameter vector of hidden size h, b buckets and
// k king buckets within the clips of the quantisation, from index from to
// index to.
void clip_params(float *p, int h, int b, std::size_t from, std::size_t to, int k = 1);
// A fresh network whose weights come from the seed (every bucket's output
// weights alike, so that they start from one network).
float_net random_net(int hidden, std::uint64_t seed, int buckets = 1, const king_layout &kings = {});
// The float evaluation of a position, in centipawns for the side to move.
double float_eval(const float_net &net, const features &f);

// The quantised network, as the file holds it.
struct quant_net {
    int hidden = DEFAULT_HIDDEN;
    int buckets = 1;
    king_layout kings;
    std::vector<std::int16_t> ft_w, ft_b, out_w;  // ft_w [kings.count * INPUTS][hidden], out_w [buckets][2 * hidden]
    std::vector<std::int32_t> out_b;              // [buckets]
};
quant_net quantise(const float_net &net);
// The quantised evaluation, in centipawns for the side to move, as the engine computes it.
int quant_eval(const quant_net &net, const features &f);

// FNV-1a, 32 bits.
std::uint32_t fnv1a(const std::uint8_t *data, std::size_t n);
// The file's bytes, checksum last.
std::vector<std::uint8_t> net_file_bytes(const quant_net &net);
// Reads a file's bytes; false, with *reason, for a file of another shape or a wrong checksum.
bool read_net_file(const std::vector<std::uint8_t> &bytes, quant_net *out, std::string *reason);
// The first 12 hex digits of the sha256 of the bytes, as network files are named.
std::string short_sha256(const std::vector<std::uint8_t> &bytes);

}  // namespace nnue
