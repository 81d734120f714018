// The network of the learned evaluation: its architecture's constants, the
// weights as a file holds them, and the loader that checks a file and refuses
// what it cannot evaluate exactly, saying why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The file's header and architecture 1: 768 inputs
// (colour, piece type, square from each side's own view), a first layer of
// hidden neurons for each side, the squared clipped activation, and an
// output layer of B sets of weights (buckets), of which the number of pieces
// on the board picks one (nnue_bucket). B is the header's bucket field of
// this architecture, not an architecture of its own: one bucket is the plain
// network of one output, as files had before there were more.
constexpr char NNUE_MAGIC[4] = {'V', 'X', 'N', 'N'};
constexpr std::uint32_t NNUE_VERSION = 1;
constexpr std::uint32_t NNUE_ARCH_SCRELU = 1;
// Architecture 2: the same, but each side's inputs depend on its own king.
// The board is mirrored left-right when that king stands on files e-h, and
// the king's square (so mirrored, from the side's own view) picks one of K
// sets of 768 inputs through a table of 32 entries, rank * 4 + file. After
// the header the file holds K (u32) and the table (32 u8, each below K);
// the first layer then has K * 768 rows.
constexpr std::uint32_t NNUE_ARCH_KINGS = 2;
constexpr int NNUE_MAX_KING_BUCKETS = 32;
constexpr std::size_t NNUE_KING_TABLE_BYTES = 4 + 32;
constexpr int NNUE_INPUTS = 768;
constexpr int NNUE_MAX_BUCKETS = 16;
constexpr int NNUE_MAX_HIDDEN = 1024;
constexpr std::size_t NNUE_HEADER_BYTES = 36;
// The quantisation: first layer and activation by QA, output weights by QB;
// the output times SCALE / (QA * QB) is centipawns.
constexpr int NNUE_QA = 255;
constexpr int NNUE_QB = 64;
constexpr int NNUE_SCALE = 400;
// The bounds within which the vector path's 16-bit products and the 16-bit
// first-layer sums of a position of 32 pieces cannot overflow.
constexpr int NNUE_OUT_WEIGHT_MAX = 127;
constexpr int NNUE_ACC_PIECES = 32;

// How the first layer and the output are computed; every path gives the same integers.
enum class nnue_path { plain, avx2 };

// A loaded network, read-only while workers evaluate with it.
struct nnue_net {
    int hidden = 0;
    bool kings = false;  // architecture 2: inputs by the own king's bucket, mirrored by its file
    int king_buckets = 1;
    std::uint8_t king_table[32] = {};     // the bucket of a mirrored king square, rank * 4 + file
    std::vector<std::int16_t> ft_weight;  // [king_buckets * NNUE_INPUTS][hidden], feature-major
    std::vector<std::int16_t> ft_bias;    // [hidden]
    int buckets = 1;
    std::vector<std::int16_t> out_w;     // [buckets][2 * hidden]: the side to move's, then the other's
    std::vector<std::int32_t> out_bias;  // [buckets]
    nnue_path path = nnue_path::plain;
    std::string name;  // the file's name, as the options show it
};

// The output bucket of a position of the given number of pieces (kings and
// pawns counted) for a network of the given number of buckets: the counts 2
// to 32 in runs of ceil(32 / buckets), the last bucket taking any more.
inline int nnue_bucket(int buckets, int pieces) {
    const int b = (pieces - 2) / ((32 + buckets - 1) / buckets);
    return b < 0 ? 0 : b < buckets ? b : buckets - 1;
}

// FNV-1a, 32 bits, of the bytes: the file's checksum.
std::uint32_t nnue_checksum(std::span<const std::uint8_t> bytes);
// The fastest path this processor runs.
nnue_path nnue_best_path();
// Reads a network from the bytes of a file. False, with why in a few words,
// when they are no network of this engine's format and architecture (a
// hidden size or bucket count beyond its bounds among them), are cut short or
// too long for their header, fail their checksum, or hold weights that could
// overflow; out is then unchanged.
bool nnue_read(std::span<const std::uint8_t> bytes, nnue_net &out, std::string &why);
// Reads a network file as nnue_read does (false too when it cannot be read).
bool nnue_load_file(const std::string &path, nnue_net &out, std::string &why);
// The built-in network's bytes and file name (empty for a build without one).
std::span<const std::uint8_t> nnue_default_bytes();
const char *nnue_default_name();
