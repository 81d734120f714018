/*
 * Builds the first-layer sums of a position, carries them along as pieces come and go, and turns
 * them into a score. A refresh adds one weight row per piece to the biases; an update starts from
 * another accumulator and touches only the rows of the changed pieces. The output clips and
 * squares both perspectives, weighs them with the chosen bucket's weights and scales to
 * centipawns. The network's path field selects the plain or AVX2 loops, which agree within the
 * ranges enforced when a network is read.
 */
#include "eval/nnue/accumulator.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXOL_NNUE_AVX2 1
#endif

namespace {

// to = from + the rows of add - the rows of sub, over the neurons begin ..
// end - 1, wrapping in 16 bits as the vector instructions do. A row at a
// time, in loops that the compiler vectorises where it can.
void add_rows_plain(std::int16_t *to, const std::int16_t *from, const std::int16_t *const *add, int na,
                    const std::int16_t *const *sub, int ns, int begin, int end) {
    for (int i = begin; i < end; i++) to[i] = from[i];
    for (int k = 0; k < na; k++)
        for (int i = begin; i < end; i++) to[i] = static_cast<std::int16_t>(to[i] + add[k][i]);
    for (int k = 0; k < ns; k++)
        for (int i = begin; i < end; i++) to[i] = static_cast<std::int16_t>(to[i] - sub[k][i]);
}

// The output's sum over one perspective: clamp(a)^2 * w, in 32 bits over
// blocks short enough not to overflow, and in 64 bits over the blocks.
std::int64_t screlu_sum_plain(const std::int16_t *a, const std::int16_t *w, int h) {
    constexpr int BLOCK = 128;
    // The worst block is 128 * 65025 * 127 = 1057046400, about half of what a signed 32-bit sum
    // holds.
    static_assert(BLOCK * std::int64_t{NNUE_QA * NNUE_QA} * NNUE_OUT_WEIGHT_MAX < INT32_MAX);
    std::int64_t sum = 0;
    for (int b = 0; b < h; b += BLOCK) {
        const int end = b + BLOCK < h ? b + BLOCK : h;
        std::int32_t part = 0;
        for (int i = b; i < end; i++) {
            const std::int32_t v = a[i] < 0 ? 0 : a[i] > NNUE_QA ? NNUE_QA : a[i];
            part += v * v * w[i];
        }
        sum += part;
    }
    return sum;
}

#ifdef VEXOL_NNUE_AVX2
__attribute__((target("avx2"))) void add_rows_avx2(std::int16_t *to, const std::int16_t *from,
                                                   const std::int16_t *const *add, int na,
                                                   const std::int16_t *const *sub, int ns, int h) {
    int i = 0;
    // Each block of 16 neurons stays in one register through all the rows and is stored once. The
    // loads are unaligned because a row can start at any multiple of the hidden size.
    for (; i + 16 <= h; i += 16) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i));
        for (int k = 0; k < na; k++)
            x = _mm256_add_epi16(x, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(add[k] + i)));
        for (int k = 0; k < ns; k++)
            x = _mm256_sub_epi16(x, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sub[k] + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i), x);
    }
    // Finishes the last h % 16 neurons: for h = 40 the loop stops at i = 32 and this does 32 to
    // 39.
    add_rows_plain(to, from, add, na, sub, ns, i, h);
}

// As screlu_sum_plain: v * w in 16 bits (the weights' range keeps it there),
// then times v and pairs added into 32-bit lanes, which cannot overflow over
// one perspective: each gains at most 2 * 255 * 255 * 127 per 16 neurons.
static_assert(NNUE_MAX_HIDDEN / 16 * 2 * std::int64_t{NNUE_QA * NNUE_QA} * NNUE_OUT_WEIGHT_MAX < INT32_MAX);
__attribute__((target("avx2"))) std::int64_t screlu_sum_avx2(const std::int16_t *a, const std::int16_t *w, int h) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(NNUE_QA);
    __m256i lanes = zero;
    int i = 0;
    for (; i + 16 <= h; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i v = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
        // The order of the products matters: v * w is at most 255 * 127 = 32385 and fits a signed
        // 16-bit lane, while v * v could reach 65025 and would not.
        const __m256i vw = _mm256_mullo_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + i)));
        lanes = _mm256_add_epi32(lanes, _mm256_madd_epi16(vw, v));
    }
    // The eight lanes' sum in 64 bits.
    const __m256i wide = _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(lanes)),
                                          _mm256_cvtepi32_epi64(_mm256_extracti128_si256(lanes, 1)));
    alignas(32) std::int64_t part[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(part), wide);
    return part[0] + part[1] + part[2] + part[3] + screlu_sum_plain(a + i, w + i, h - i);
}
#endif

void add_rows(nnue_path path, std::int16_t *to, const std::int16_t *from, const std::int16_t *const *add, int na,
              const std::int16_t *const *sub, int ns, int h) {
#ifdef VEXOL_NNUE_AVX2
    // These instructions need a processor that has them; nnue_best_path tests for that before a
    // network gets this path.
    if (path == nnue_path::avx2) return add_rows_avx2(to, from, add, na, sub, ns, h);
#endif
    (void)path;
    add_rows_plain(to, from, add, na, sub, ns, 0, h);
}

std::int64_t screlu_sum(nnue_path path, const std::int16_t *a, const std::int16_t *w, int h) {
#ifdef VEXOL_NNUE_AVX2
    if (path == nnue_path::avx2) return screlu_sum_avx2(a, w, h);
#endif
    (void)path;
    return screlu_sum_plain(a, w, h);
}

// The first-layer row of a piece seen from perspective p through view v.
const std::int16_t *row(const nnue_net &net, const nnue_view &v, int p, const nnue_piece &q) {
    // A row is hidden weights long. Without king buckets, a black pawn on square 12 seen by White
    // is feature 384 + 12 = 396, whose row at hidden = 256 starts at weight 101376.
    return net.ft_weight.data() + static_cast<std::size_t>(nnue_feature(v, p, q.colour, q.type, q.square)) * net.hidden;
}

}  // namespace

void nnue_refresh_side(const nnue_net &net, const position &pos, nnue_accumulator &acc, int p) {
    const int h = net.hidden;
    const nnue_view v = nnue_view_of(net, p, pos.king_pos[p]);
    // A set-up position may hold up to a piece on every square.
    const std::int16_t *rows[64];
    int n = 0;
    for (int s = 0; s < 64; s++)
        for (int c = BLACK; c <= WHITE; c++)
            if (const int t = pos.board[s][c]; t != EMPTY && t <= KING) {
                rows[n++] = row(net, v, p, {c, t, s});
                // At most one piece counts per square, which keeps n within the 64 entries of
                // rows.
                break;
            }
    add_rows(net.path, acc.v + p * h, net.ft_bias.data(), rows, n, nullptr, 0, h);
}

void nnue_refresh(const nnue_net &net, const position &pos, nnue_accumulator &acc) {
    for (int p = BLACK; p <= WHITE; p++) nnue_refresh_side(net, pos, acc, p);
}

// The view v must be the one that from was computed with, since the unchanged pieces' rows stay in
// the sums. The counts are not checked here; nnue_stack::update gives up before exceeding
// NNUE_UPDATE_MAX.
void nnue_update_side(const nnue_net &net, const nnue_view &v, int p, const nnue_accumulator &from,
                      nnue_accumulator &to, const nnue_piece *added, int n_added, const nnue_piece *removed,
                      int n_removed) {
    const int h = net.hidden;
    const std::int16_t *add[NNUE_UPDATE_MAX], *sub[NNUE_UPDATE_MAX];
    for (int k = 0; k < n_added; k++) add[k] = row(net, v, p, added[k]);
    for (int k = 0; k < n_removed; k++) sub[k] = row(net, v, p, removed[k]);
    // A sum that wraps between the additions and the subtractions still ends at the right value,
    // as 16-bit wrapping is arithmetic modulo 65536.
    add_rows(net.path, to.v + p * h, from.v + p * h, add, n_added, sub, n_removed, h);
}

void nnue_update(const nnue_net &net, const int kings[2], const nnue_accumulator &from, nnue_accumulator &to,
                 const nnue_piece *added, int n_added, const nnue_piece *removed, int n_removed) {
    for (int p = BLACK; p <= WHITE; p++)
        nnue_update_side(net, nnue_view_of(net, p, kings[p]), p, from, to, added, n_added, removed, n_removed);
}

int nnue_output(const nnue_net &net, const nnue_accumulator &acc, int stm, int pieces) {
    const int h = net.hidden, bucket = nnue_bucket(net.buckets, pieces);
    // Each bucket owns 2 * hidden weights, the first half for the side to move, so the same sums
    // serve whichever side is to move.
    const std::int16_t *w = net.out_w.data() + static_cast<std::size_t>(bucket) * 2 * h;
    const std::int64_t sum =
        screlu_sum(net.path, acc.v + stm * h, w, h) + screlu_sum(net.path, acc.v + (1 - stm) * h, w + h, h);
    // The sum carries the factor QA * QA * QB; one division by QA brings it to QA * QB, the scale
    // of the bias.
    const std::int64_t out = sum / NNUE_QA + net.out_bias[bucket];
    // Multiplying first keeps the fraction: out = 8160 gives 8160 * 400 / 16320 = 200, where
    // dividing first would give 0.
    return static_cast<int>(out * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

int nnue_evaluate(const nnue_net &net, const position &pos) {
    nnue_accumulator acc;
    nnue_refresh(net, pos, acc);
    return nnue_output(net, acc, side_to_move(pos), nnue_pieces(pos));
}
