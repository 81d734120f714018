/*
 * Holds a network in three forms, float weights, integer weights and file bytes, and converts
 * between them. The path runs from random_net, whose weights clip_params keeps within limits,
 * through quantise to net_file_bytes, and read_net_file brings the bytes back as integer weights.
 * features_of turns a position into the input indices that both float_eval and quant_eval add up,
 * and the two evaluators follow the same steps, so a change to one needs the same change in the
 * other. The functions share no mutable state.
 */
#include "tools/nnue/network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace nnue {

namespace {

// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<std::uint8_t> &b, std::uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The value goes through unsigned so that a negative one splits into its two's complement bytes:
// -2 becomes 0xfffe, stored as fe ff.
void put16(std::vector<std::uint8_t> &b, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    b.push_back(static_cast<std::uint8_t>(u & 0xff));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
}
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t get32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int16_t get16(const std::uint8_t *p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Rounds to the nearest step of 1/q and saturates instead of wrapping: with q = 64, -0.3 gives -19
// and 1000 gives 32767.
std::int16_t round16(float v, int q) {
    const long r = std::lround(static_cast<double>(v) * q);
    return static_cast<std::int16_t>(std::clamp<long>(r, INT16_MIN, INT16_MAX));
}

// The four magic bytes and eight 32-bit fields: 4 + 8 * 4.
constexpr std::size_t HEADER_BYTES = 36;

// Architecture 2's king bucket count and table, after the header.
constexpr std::size_t KING_TABLE_BYTES = 4 + 32;

// The exact length of a file of this shape: two bytes for each feature weight, feature bias and
// output weight, four for each output bias, and four for the checksum. It must stay in step with
// what net_file_bytes writes, since read_net_file refuses any other length. The factors are
// widened first so that the products are not computed in int.
std::size_t file_size(int hidden, int buckets, const king_layout &kings) {
    const auto h = static_cast<std::size_t>(hidden), b = static_cast<std::size_t>(buckets),
               k = static_cast<std::size_t>(kings.count);
    return HEADER_BYTES + (kings.mirrored ? KING_TABLE_BYTES : 0) + 2 * (k * INPUTS * h + h + b * 2 * h) + 4 * b + 4;
}

// SHA-256 (FIPS 180-4).
struct sha256 {
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // n must be 1 to 31, as a shift by 32 is undefined; the calls below use 2 to 25.
    static std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    // Mixes exactly 64 bytes at p into h. The state carries over from call to call, so blocks must
    // be fed in message order.
    void block(const std::uint8_t *p) {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        std::uint32_t w[64];
        // Words are read highest byte first here, the opposite of the network file's order, so
        // get32 cannot be used.
        for (int i = 0; i < 16; i++)
            w[i] = static_cast<std::uint32_t>(p[4 * i]) << 24 | static_cast<std::uint32_t>(p[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(p[4 * i + 2]) << 8 | p[4 * i + 3];
        for (int i = 16; i < 64; i++) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; i++) {
            const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
};

}  // namespace

// Name "1" keeps the default layout. An unknown name returns false and leaves *out as it was.
bool king_layout_named(const std::string &name, king_layout *out) {
    king_layout k;
    static constexpr std::uint8_t four[8] = {0, 0, 1, 1, 2, 2, 2, 2},
                                  eight[16] = {0, 1, 2, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6};
    if (name == "4" || name == "8") {
        k.mirrored = true;
        k.count = name == "4" ? 4 : 8;
        // The short arrays give only the entries that differ; the rest of the 32 take the last
        // bucket. For "4", entry 5 is 2 and entry 20 is 3; for "8" they are 4 and 7. Every entry
        // must stay below count, or read_net_file refuses the file.
        for (int i = 0; i < 32; i++) k.table[i] = name == "4" ? (i < 8 ? four[i] : 3) : (i < 16 ? eight[i] : 7);
    } else if (name != "1") {
        return false;
    }
    *out = k;
    return true;
}

// Lists each piece twice, once as seen from each side. In a piece code the low three bits are the
// type, 6 being the king, and bit 8 marks colour 0: code 6 is colour 1's king and 14 is colour
// 0's.
features features_of(const training_position &tp, const king_layout &kings) {
    features f;
    f.side = tp.side;
    int king[2] = {0, 0};
    // Both kings are found before any piece is indexed, because every index depends on the king of
    // the side that views it. A side without a king counts as having it on square 0.
    for (int sq = 0; sq < 64; sq++)
        if ((tp.piece[sq] & 7) == 6) king[tp.piece[sq] & 8 ? 0 : 1] = sq;
    for (int sq = 0; sq < 64; sq++) {
        const int p = tp.piece[sq];
        if (!p || f.count == MAX_PIECES) continue;
        const int c = p & 8 ? 0 : 1, t = p & 7;
        f.white[f.count] = static_cast<std::uint16_t>(feature_index(1, c, t, sq, kings, king[1]));
        f.black[f.count] = static_cast<std::uint16_t>(feature_index(0, c, t, sq, kings, king[0]));
        f.count++;
    }
    return f;
}

// Limits the parameters in [from, to) only, so separate ranges can be clipped independently. h, b
// and k must be the shape p was laid out with, as they decide which limit applies at an index.
void clip_params(float *p, int h, int b, std::size_t from, std::size_t to, int k) {
    const std::size_t out_at = float_net::out_w_at(h, k), bias_at = float_net::out_b_at(h, b, k);
    for (std::size_t i = from; i < to; i++) {
        // The last limit leaves output biases practically free: quantise stores them in 32 bits,
        // while the weights must fit 16.
        const float c = i < out_at ? FT_CLIP : i < bias_at ? OUT_CLIP : 1e30f;
        p[i] = std::clamp(p[i], -c, c);
    }
}

// The draws come from one generator in a fixed order, so reordering these loops changes the
// network that a seed gives.
float_net random_net(int hidden, std::uint64_t seed, int buckets, const king_layout &kings) {
    float_net net(hidden, buckets, kings);
    std::mt19937_64 rng(seed);
    // Each accumulator sums about 30 inputs: its spread starts near 0.3, about the middle of the clip.
    std::uniform_real_distribution<float> ft(-0.1f, 0.1f);
    // The limit shrinks with the layer's width, so the spread of the summed output weights does
    // not depend on it: hidden = 128 gives 1 / sqrt(256) = 0.0625.
    const float o = 1.0f / std::sqrt(static_cast<float>(2 * hidden));
    std::uniform_real_distribution<float> out(-o, o);
    const int h = hidden;
    for (std::size_t i = 0; i < float_net::ft_b_at(h, kings.count); i++) net.p[i] = ft(rng);
    // Biases fall between 0.1 and 0.3, above the lower clip at 0, where a unit would give no
    // output.
    for (int i = 0; i < h; i++) net.ft_b()[i] = 0.2f + ft(rng);
    for (int i = 0; i < 2 * h; i++) net.out_w()[i] = out(rng);
    // Every bucket starts as a copy of the first, with a zero bias, so the piece count does not at
    // first choose between different output weights.
    for (int k = 1; k < buckets; k++) std::copy(net.out_w(), net.out_w() + 2 * h, net.out_w(k));
    for (int k = 0; k < buckets; k++) net.out_b()[k] = 0;
    return net;
}

double float_eval(const float_net &net, const features &f) {
    const int h = net.hidden;
    std::vector<double> acc[2] = {std::vector<double>(net.ft_b(), net.ft_b() + h),
                                  std::vector<double>(net.ft_b(), net.ft_b() + h)};
    for (int k = 0; k < f.count; k++) {
        const float *w0 = net.ft_w() + static_cast<std::size_t>(f.black[k]) * h;
        const float *w1 = net.ft_w() + static_cast<std::size_t>(f.white[k]) * h;
        for (int i = 0; i < h; i++) acc[0][i] += w0[i], acc[1][i] += w1[i];
    }
    // The side to move comes first, so one set of output weights serves both colours: the first h
    // weights belong to us, the next h to them.
    const std::vector<double> &us = acc[f.side], &them = acc[1 - f.side];
    const int bucket = output_bucket(net.buckets, f.count);
    const float *w = net.out_w(bucket);
    double out = net.out_b()[bucket];
    for (int i = 0; i < h; i++) {
        // Clipping comes before squaring, otherwise a negative sum would count as a positive one:
        // -0.2 gives 0, 0.5 gives 0.25 and 1.7 gives 1.
        const double a = std::clamp(us[i], 0.0, 1.0), b = std::clamp(them[i], 0.0, 1.0);
        out += a * a * w[i] + b * b * w[h + i];
    }
    return SCALE * out;
}

quant_net quantise(const float_net &net) {
    quant_net q;
    q.hidden = net.hidden;
    q.buckets = net.buckets;
    q.kings = net.kings;
    const int h = net.hidden;
    for (std::size_t i = 0; i < float_net::ft_b_at(h, net.kings.count); i++) q.ft_w.push_back(round16(net.p[i], QA));
    for (int i = 0; i < h; i++) q.ft_b.push_back(round16(net.ft_b()[i], QA));
    for (int i = 0; i < 2 * h * net.buckets; i++) q.out_w.push_back(round16(net.out_w()[i], QB));
    // The bias is added to products of an activation scaled by QA and a weight scaled by QB, so it
    // carries both factors: 0.5 becomes 0.5 * 255 * 64 = 8160.
    for (int k = 0; k < net.buckets; k++)
        q.out_b.push_back(static_cast<std::int32_t>(std::lround(static_cast<double>(net.out_b()[k]) * QA * QB)));
    return q;
}

int quant_eval(const quant_net &net, const features &f) {
    const int h = net.hidden;
    std::vector<std::int32_t> acc[2] = {std::vector<std::int32_t>(net.ft_b.begin(), net.ft_b.end()),
                                        std::vector<std::int32_t>(net.ft_b.begin(), net.ft_b.end())};
    for (int k = 0; k < f.count; k++) {
        const std::int16_t *w0 = &net.ft_w[static_cast<std::size_t>(f.black[k]) * h];
        const std::int16_t *w1 = &net.ft_w[static_cast<std::size_t>(f.white[k]) * h];
        for (int i = 0; i < h; i++) acc[0][i] += w0[i], acc[1][i] += w1[i];
    }
    const std::vector<std::int32_t> &us = acc[f.side], &them = acc[1 - f.side];
    const int bucket = output_bucket(net.buckets, f.count);
    const std::int16_t *w = &net.out_w[static_cast<std::size_t>(bucket) * 2 * h];
    // One term can reach 255 * 255 * 32767, about 2.13 billion, so two could already overflow 32
    // bits.
    std::int64_t sum = 0;
    for (int i = 0; i < h; i++) {
        const std::int64_t a = std::clamp(us[i], 0, QA), b = std::clamp(them[i], 0, QA);
        sum += a * a * w[i] + b * b * w[h + i];
    }
    // The sum carries QA twice and QB once; dividing by QA brings it to the bias's scale. One unit
    // at 255 with weight 64 and no bias gives 4161600 / 255 = 16320, then 16320 * 400 / 16320 =
    // 400. Both divisions truncate toward zero, so merging or reordering them can change results.
    const std::int64_t out = sum / QA + net.out_b[bucket];
    return static_cast<int>(out * SCALE / (QA * QB));
}

std::uint32_t fnv1a(const std::uint8_t *data, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; i++) h = (h ^ data[i]) * 16777619u;
    return h;
}

// The order of these writes is the file format; read_net_file and file_size must change with it.
std::vector<std::uint8_t> net_file_bytes(const quant_net &net) {
    std::vector<std::uint8_t> b = {'V', 'X', 'N', 'N'};
    b.reserve(file_size(net.hidden, net.buckets, net.kings));
    put32(b, FORMAT_VERSION);
    put32(b, net.kings.mirrored ? ARCHITECTURE_KINGS : ARCHITECTURE);
    put32(b, INPUTS);
    put32(b, static_cast<std::uint32_t>(net.hidden));
    put32(b, static_cast<std::uint32_t>(net.buckets));
    put32(b, QA);
    put32(b, QB);
    put32(b, SCALE);
    if (net.kings.mirrored) {
        put32(b, static_cast<std::uint32_t>(net.kings.count));
        b.insert(b.end(), net.kings.table, net.kings.table + 32);
    }
    for (std::int16_t v : net.ft_w) put16(b, v);
    for (std::int16_t v : net.ft_b) put16(b, v);
    for (std::int16_t v : net.out_w) put16(b, v);
    for (std::int32_t v : net.out_b) put32(b, static_cast<std::uint32_t>(v));
    // The checksum is computed before put32 appends it, so it covers every byte ahead of itself.
    put32(b, fnv1a(b.data(), b.size()));
    return b;
}

// Checks run in order, each making the next read valid. *out is assigned only after all have
// passed, so a refused file leaves it unchanged; reason may be null.
bool read_net_file(const std::vector<std::uint8_t> &bytes, quant_net *out, std::string *reason) {
    auto refuse = [reason](const std::string &why) {
        if (reason) *reason = why;
        return false;
    };
    if (bytes.size() < HEADER_BYTES + 4) return refuse("too short for the header");
    if (std::memcmp(bytes.data(), "VXNN", 4)) return refuse("not a network file (no VXNN)");
    const std::uint8_t *p = bytes.data();
    if (get32(p + 4) != FORMAT_VERSION) return refuse("format version " + std::to_string(get32(p + 4)));
    const std::uint32_t arch = get32(p + 8);
    if (arch != ARCHITECTURE && arch != ARCHITECTURE_KINGS) return refuse("architecture " + std::to_string(arch));
    if (get32(p + 12) != INPUTS) return refuse("inputs " + std::to_string(get32(p + 12)));
    const std::uint32_t h = get32(p + 16);
    // The bounds on h and the bucket counts also keep the size computation and the casts to int in
    // range.
    if (h == 0 || h > 4096) return refuse("hidden size " + std::to_string(h));
    const std::uint32_t buckets = get32(p + 20);
    if (buckets == 0 || buckets > MAX_BUCKETS)
        return refuse("output buckets " + std::to_string(buckets) + ", not 1 to " + std::to_string(MAX_BUCKETS));
    if (get32(p + 24) != QA || get32(p + 28) != QB || get32(p + 32) != SCALE)
        return refuse("quantisation other than 255, 64, 400");
    king_layout kings;
    if (arch == ARCHITECTURE_KINGS) {
        // The first length check covers only the header and checksum, so the table needs its own
        // before it is read.
        if (bytes.size() < HEADER_BYTES + KING_TABLE_BYTES + 4) return refuse("too short for the king buckets");
        const std::uint32_t k = get32(p + HEADER_BYTES);
        if (k == 0 || k > MAX_KING_BUCKETS) return refuse("king buckets " + std::to_string(k));
        kings.count = static_cast<int>(k);
        kings.mirrored = true;
        for (int i = 0; i < 32; i++) {
            kings.table[i] = p[HEADER_BYTES + 4 + i];
            // An entry of k or more would name a bucket for which the file has no weights.
            if (kings.table[i] >= k) return refuse("king bucket table entry " + std::to_string(i));
        }
    }
    const std::size_t size = file_size(static_cast<int>(h), static_cast<int>(buckets), kings);
    // Requiring the exact size refuses trailing bytes too, and lets the reads below go without
    // bounds checks.
    if (bytes.size() != size) return refuse("size " + std::to_string(bytes.size()) + ", not " + std::to_string(size));
    if (fnv1a(p, bytes.size() - 4) != get32(p + bytes.size() - 4)) return refuse("checksum mismatch");
    quant_net q;
    q.hidden = static_cast<int>(h);
    q.buckets = static_cast<int>(buckets);
    q.kings = kings;
    std::size_t at = HEADER_BYTES + (kings.mirrored ? KING_TABLE_BYTES : 0);
    // Each call moves the shared offset on, so the calls must follow the file's order.
    auto take = [&](std::vector<std::int16_t> &v, std::size_t n) {
        v.resize(n);
        for (std::size_t i = 0; i < n; i++, at += 2) v[i] = get16(p + at);
    };
    take(q.ft_w, static_cast<std::size_t>(kings.count) * INPUTS * h);
    take(q.ft_b, h);
    take(q.out_w, buckets * 2 * static_cast<std::size_t>(h));
    for (std::uint32_t k = 0; k < buckets; k++, at += 4) q.out_b.push_back(static_cast<std::int32_t>(get32(p + at)));
    *out = std::move(q);
    return true;
}

std::string short_sha256(const std::vector<std::uint8_t> &bytes) {
    sha256 s;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) s.block(bytes.data() + i);
    std::uint8_t last[128] = {};
    const std::size_t rest = n - i;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (rest) std::memcpy(last, bytes.data() + i, rest);
    last[rest] = 0x80;
    // The tail needs room for the 0x80 byte and an 8-byte length: 55 left over bytes fit one
    // block, 56 need two.
    const std::size_t blocks = rest + 9 > 64 ? 2 : 1;
    const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
    // The length in bits goes in highest byte first, ending at the last byte of the final block.
    for (int k = 0; k < 8; k++) last[blocks * 64 - 1 - k] = static_cast<std::uint8_t>(bits >> (8 * k));
    for (std::size_t b = 0; b < blocks; b++) s.block(last + 64 * b);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Each turn adds two digits, so the loop stops after the digest's first six bytes, taken from
    // the top of each word: k = 5 reads word 1 shifted by 16.
    for (int k = 0; out.size() < 12; k++) {
        const std::uint32_t word = s.h[k / 4];
        const auto byte = static_cast<std::uint8_t>(word >> (24 - 8 * (k % 4)));
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

}  // namespace nnue
