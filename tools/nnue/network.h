// The network of the learned evaluation, (768 -> H) x 2 -> 1 with a squared
// clipped ReLU: its float form that training changes, its quantised form
// that the engine reads, and the file between them (tools/nnue/README.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datagen/record.h"

namespace nnue {

constexpr int INPUTS = 768;
constexpr int DEFAULT_HIDDEN = 256;
constexpr int QA = 255, QB = 64, SCALE = 400;
constexpr std::uint32_t FORMAT_VERSION = 1, ARCHITECTURE = 1;
// The clips that keep the quantised sums within 16 bits.
constexpr float FT_CLIP = 1.98f, OUT_CLIP = 127.0f / 64.0f;
constexpr int MAX_PIECES = 32;

// The first layer's inputs of a position for both sides' views, and whose view is the mover's.
struct features {
    std::uint16_t white[MAX_PIECES], black[MAX_PIECES];
    int count = 0;
    int side = 1;  // the side to move, WHITE 1 or BLACK 0
};

// The input of a piece of colour c and type t on square s, seen from perspective p.
inline int feature_index(int p, int c, int t, int s) {
    return (c == p ? 0 : 384) + (t - 1) * 64 + (p == 1 ? s : s ^ 56);
}
features features_of(const training_position &tp);

// The float network: eval = SCALE * output, in centipawns for the side to
// move. Its parameters lie in one vector: the first layer's weights
// [INPUTS][hidden], its biases [hidden], the output weights [2 * hidden] (the
// mover's half first) and the output bias.
struct float_net {
    int hidden = DEFAULT_HIDDEN;
    std::vector<float> p;
    explicit float_net(int h = DEFAULT_HIDDEN) : hidden(h), p(param_count(h)) {}
    static std::size_t param_count(int h) { return static_cast<std::size_t>(INPUTS + 3) * h + 1; }
    static std::size_t ft_b_at(int h) { return static_cast<std::size_t>(INPUTS) * h; }
    static std::size_t out_w_at(int h) { return static_cast<std::size_t>(INPUTS + 1) * h; }
    static std::size_t out_b_at(int h) { return static_cast<std::size_t>(INPUTS + 3) * h; }
    float *ft_w() { return p.data(); }
    float *ft_b() { return p.data() + ft_b_at(hidden); }
    float *out_w() { return p.data() + out_w_at(hidden); }
    float &out_b() { return p[out_b_at(hidden)]; }
    const float *ft_w() const { return p.data(); }
    const float *ft_b() const { return p.data() + ft_b_at(hidden); }
    const float *out_w() const { return p.data() + out_w_at(hidden); }
    float out_b() const { return p[out_b_at(hidden)]; }
};

// Keeps the weights of a parameter vector of hidden size h within the clips
// of the quantisation, from index from to index to.
void clip_params(float *p, int h, std::size_t from, std::size_t to);
// A fresh network whose weights come from the seed.
float_net random_net(int hidden, std::uint64_t seed);
// The float evaluation of a position, in centipawns for the side to move.
double float_eval(const float_net &net, const features &f);

// The quantised network, as the file holds it.
struct quant_net {
    int hidden = DEFAULT_HIDDEN;
    std::vector<std::int16_t> ft_w, ft_b, out_w;
    std::int32_t out_b = 0;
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
