// Network files for the tests, written here from the format's description
// (not by the engine's code): random weights of a fixed seed, with the header
// fields and the checksum that a test may spoil.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct test_net_header {
    char magic[4] = {'V', 'X', 'N', 'N'};
    std::uint32_t version = 1, architecture = 1, inputs = 768, hidden = 32, buckets = 1;
    std::int32_t qa = 255, qb = 64, scale = 400;
    // Architecture 2: the number of king buckets and the bucket of each
    // mirrored king square (rank * 4 + file), written after the header.
    std::uint32_t king_buckets = 1;
    std::vector<std::uint8_t> king_table = std::vector<std::uint8_t>(32, 0);
};

// A header of architecture 2 whose king buckets are those of the table.
inline test_net_header king_header(std::uint32_t hidden, std::uint32_t buckets,
                                   const std::vector<std::uint8_t> &table) {
    test_net_header h;
    h.architecture = 2;
    h.hidden = hidden;
    h.buckets = buckets;
    h.king_table = table;
    h.king_buckets = 1;
    for (const std::uint8_t e : table) h.king_buckets = std::max<std::uint32_t>(h.king_buckets, e + 1u);
    return h;
}

// Small steps of a fixed sequence (xorshift), the same on every build.
struct test_random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // A whole number in lo .. hi.
    int in(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

inline void put_u32(std::vector<std::uint8_t> &b, std::uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_i16(std::vector<std::uint8_t> &b, int v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    b.push_back(static_cast<std::uint8_t>(u));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
}

// FNV-1a, 32 bits.
inline std::uint32_t test_fnv1a(const std::uint8_t *p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

// Writes the checksum of all bytes but the last four into them.
inline void seal_net(std::vector<std::uint8_t> &b) {
    const std::uint32_t h = test_fnv1a(b.data(), b.size() - 4);
    for (int i = 0; i < 4; i++) b[b.size() - 4 + i] = static_cast<std::uint8_t>(h >> (8 * i));
}

// A network file of the header's sizes with random weights: first-layer
// sums that the activation clips at both ends, output weights over their
// whole range.
inline std::vector<std::uint8_t> random_net(std::uint64_t seed, const test_net_header &h = {}) {
    test_random r{seed * 0x9E3779B97F4A7C15ULL + 1};
    std::vector<std::uint8_t> b(h.magic, h.magic + 4);
    for (std::uint32_t v : {h.version, h.architecture, h.inputs, h.hidden, h.buckets}) put_u32(b, v);
    for (std::int32_t v : {h.qa, h.qb, h.scale}) put_u32(b, static_cast<std::uint32_t>(v));
    std::uint64_t rows = h.inputs;
    if (h.architecture == 2) {
        put_u32(b, h.king_buckets);
        b.insert(b.end(), h.king_table.begin(), h.king_table.end());
        rows *= h.king_buckets;
    }
    for (std::uint64_t i = 0; i < rows * h.hidden; i++) put_i16(b, r.in(-60, 60));
    for (std::uint32_t i = 0; i < h.hidden; i++) put_i16(b, r.in(-40, 200));
    for (std::uint64_t i = 0; i < std::uint64_t{h.buckets} * 2 * h.hidden; i++) put_i16(b, r.in(-127, 127));
    for (std::uint32_t i = 0; i < h.buckets; i++) put_u32(b, static_cast<std::uint32_t>(r.in(-300000, 300000)));
    put_u32(b, 0);
    seal_net(b);
    return b;
}

// Writes bytes to a file; false when it cannot.
inline bool write_file(const std::string &path, const std::vector<std::uint8_t> &b) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// A path for a test's network file in the build's own folder (the 32-bit
// and the 64-bit suites may run at once), made ready to write.
inline std::string test_net_path(const std::string &name) {
    const std::string dir = VEXOL_BUILD_DIR "/test-nets";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}
