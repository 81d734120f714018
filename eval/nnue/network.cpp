/*
 * Decodes a network from raw bytes and refuses what the engine cannot evaluate exactly. The header
 * fields are checked first, since the offsets of the weights are computed from them; then come the
 * exact length, the checksum and the weights' ranges. Loading from disk collects the bytes and
 * hands them to the same reader. The network is built in a local variable and moved to the caller
 * once every check has passed.
 */
#include "eval/nnue/network.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Larger than any file of a known architecture: a longer file is refused unread.
constexpr std::size_t FILE_BYTES_MAX = 64u << 20;

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    // Assembled byte by byte, so the host's byte order does not matter. The casts precede the
    // shifts because a byte promoted to int could be shifted into the sign bit. The caller must
    // have checked that four bytes are there.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t i32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(u32_at(b, at));
}

std::int16_t i16_at(std::span<const std::uint8_t> b, std::size_t at) {
    // Bytes FF FF become 65535 and then -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
}

// Reads n little-endian int16 from at on.
std::vector<std::int16_t> i16s(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; i++) v[i] = i16_at(b, at + 2 * i);
    return v;
}

std::string text(const char *format, long long a, long long b = 0, long long c = 0) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

}  // namespace

std::uint32_t nnue_checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t h = 2166136261u;
    for (const std::uint8_t c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

nnue_path nnue_best_path() {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(VEXOL_NNUE_PLAIN_ONLY)
    __builtin_cpu_init();
    // Tested at run time, so one build serves processors with and without AVX2.
    if (__builtin_cpu_supports("avx2")) return nnue_path::avx2;
#endif
    return nnue_path::plain;
}

bool nnue_read(std::span<const std::uint8_t> b, nnue_net &out, std::string &why) {
    // The header, field by field.
    if (b.size() < NNUE_HEADER_BYTES) return why = text("%lld bytes: too short for a header", b.size()), false;
    if (std::memcmp(b.data(), NNUE_MAGIC, 4) != 0) return why = "not a network file (no VXNN at its start)", false;
    if (const std::uint32_t v = u32_at(b, 4); v != NNUE_VERSION)
        return why = text("format version %lld, this engine reads %lld", v, NNUE_VERSION), false;
    const std::uint32_t arch = u32_at(b, 8);
    if (arch != NNUE_ARCH_SCRELU && arch != NNUE_ARCH_KINGS)
        return why = text("architecture %lld unknown (this engine knows %lld and %lld)", arch, NNUE_ARCH_SCRELU,
                          NNUE_ARCH_KINGS),
               false;
    if (const std::uint32_t n = u32_at(b, 12); n != NNUE_INPUTS)
        return why = text("%lld inputs, this architecture has %lld", n, NNUE_INPUTS), false;
    const std::uint32_t hidden = u32_at(b, 16);
    // The bounds on hidden and the bucket counts keep the size arithmetic below small: at most 32
    // * 768 rows of 1024 weights, about 50 million bytes.
    if (hidden < 1 || hidden > NNUE_MAX_HIDDEN)
        return why = text("hidden layer of %lld, this engine takes 1 to %lld", hidden, NNUE_MAX_HIDDEN), false;
    const std::uint32_t buckets = u32_at(b, 20);
    if (buckets < 1 || buckets > NNUE_MAX_BUCKETS)
        return why = text("%lld output buckets, this engine takes 1 to %lld", buckets, NNUE_MAX_BUCKETS), false;
    const std::int32_t qa = i32_at(b, 24), qb = i32_at(b, 28), scale = i32_at(b, 32);
    if (qa != NNUE_QA || qb != NNUE_QB || scale != NNUE_SCALE)
        return why = text("quantisation QA %lld, QB %lld, SCALE %lld", qa, qb, scale) +
                     text(", this engine's is %lld, %lld, %lld", NNUE_QA, NNUE_QB, NNUE_SCALE),
               false;

    // Architecture 2's king buckets and their table.
    nnue_net net;
    if (arch == NNUE_ARCH_KINGS) {
        // So far only the fixed header is known to be present, so the table needs its own length
        // check before it is read.
        if (b.size() < NNUE_HEADER_BYTES + NNUE_KING_TABLE_BYTES)
            return why = text("%lld bytes: too short for the king buckets' table", b.size()), false;
        const std::uint32_t k = u32_at(b, NNUE_HEADER_BYTES);
        if (k < 1 || k > NNUE_MAX_KING_BUCKETS)
            return why = text("%lld king buckets, this engine takes 1 to %lld", k, NNUE_MAX_KING_BUCKETS), false;
        for (int i = 0; i < 32; i++) {
            const std::uint8_t e = b[NNUE_HEADER_BYTES + 4 + i];
            // nnue_view_of multiplies this entry by 768 to find a row, so an entry of k or more
            // would point past the first-layer weights.
            if (e >= k) return why = text("king bucket table entry %lld is %lld, not below %lld", i, e, k), false;
            net.king_table[i] = e;
        }
        net.kings = true;
        net.king_buckets = static_cast<int>(k);
    }

    // The size the header implies, then the checksum over all before it.
    const std::size_t h = hidden, nb = buckets, rows = static_cast<std::size_t>(net.king_buckets) * NNUE_INPUTS;
    // For architecture 1 with hidden = 256 and one bucket: ft_at 36, bias_at 36 + 393216 = 393252,
    // out_at 393764, out_bias_at 394788, sum_at 394792, hence a file of 394796 bytes.
    const std::size_t ft_at = NNUE_HEADER_BYTES + (net.kings ? NNUE_KING_TABLE_BYTES : 0),
                      bias_at = ft_at + 2 * rows * h, out_at = bias_at + 2 * h, out_bias_at = out_at + 2 * nb * 2 * h,
                      sum_at = out_bias_at + 4 * nb;
    // The exact match is what keeps the unchecked reads below within b.
    if (b.size() != sum_at + 4)
        return why = text("%lld bytes, the header implies %lld", b.size(), sum_at + 4) +
                     (b.size() < sum_at + 4 ? " (truncated)" : " (data after the end)"),
               false;
    if (nnue_checksum(b.first(sum_at)) != u32_at(b, sum_at))
        return why = "checksum mismatch: the file is corrupted", false;

    net.hidden = static_cast<int>(hidden);
    net.ft_weight = i16s(b, ft_at, rows * h);
    net.ft_bias = i16s(b, bias_at, h);
    net.buckets = static_cast<int>(buckets);
    net.out_w = i16s(b, out_at, nb * 2 * h);
    net.out_bias.resize(nb);
    for (std::size_t k = 0; k < nb; k++) net.out_bias[k] = i32_at(b, out_bias_at + 4 * k);

    // The weights' ranges, which the format's trainer keeps: beyond them the
    // 16-bit arithmetic could overflow, and the paths could disagree.
    for (const std::int16_t w : net.out_w)
        if (w > NNUE_OUT_WEIGHT_MAX || w < -NNUE_OUT_WEIGHT_MAX)
            return why = text("output weight %lld beyond +-%lld", w, NNUE_OUT_WEIGHT_MAX), false;
    // The worst case for a neuron is its bias plus 32 pieces that all use its largest weight. With
    // a bias of 1000, a largest weight of 992 gives 32744 and passes, while 993 gives 32776, above
    // 32767, and is refused.
    for (std::size_t i = 0; i < h; i++) {
        int largest = 0;
        for (std::size_t f = 0; f < rows; f++) largest = std::max(largest, std::abs(net.ft_weight[f * h + i]));
        if (std::abs(net.ft_bias[i]) + NNUE_ACC_PIECES * largest > INT16_MAX)
            return why = text("first-layer neuron %lld could overflow 16 bits", i), false;
    }
    net.path = nnue_best_path();
    // Replaces the whole of out, its name included, so nnue_load_file sets the name after this.
    out = std::move(net);
    return true;
}

bool nnue_load_file(const std::string &path, nnue_net &out, std::string &why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return why = "cannot open " + path, false;
    std::vector<std::uint8_t> bytes;
    char buffer[1 << 16];
    // A short read at the end of the file stops the loop, but only after the bytes that gcount
    // reports have been appended.
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Checked after each chunk, so an oversized file is given up soon after the limit instead
        // of filling memory.
        if (bytes.size() > FILE_BYTES_MAX) return why = path + ": larger than any network file", false;
    }
    // Reaching the end sets eof and fail but not bad, which marks a real read error.
    if (in.bad()) return why = "cannot read " + path, false;
    if (!nnue_read(bytes, out, why)) return false;
    const std::size_t slash = path.find_last_of('/');
    out.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}
