// The network's trainer: its gradient against finite differences, a tiny
// training run, checkpoints, the file format, and the quantised evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/record.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "position/makemove.h"
#include "tests/support/engine_process.h"
#include "tests/support/position_setup.h"
#include "tools/nnue/network.h"
#include "tools/nnue/trainer.h"

namespace {

using namespace nnue;

// Positions of random games from the start, scored by material (White's side) with the result following the score.
std::vector<packed_position> random_records(int count, std::uint64_t seed) {
    static constexpr int value[7] = {0, 100, 300, 300, 500, 900, 0};
    std::mt19937_64 rng(seed);
    std::vector<packed_position> out;
    while (static_cast<int>(out.size()) < count) {
        new_start();
        for (int ply = 0; ply < 80 && static_cast<int>(out.size()) < count; ply++) {
            std::vector<move_entry> legal;
            for (const move_entry &m : generated())
                if (m.make(game, &m)) {
                    undo_move(game);
                    legal.push_back(m);
                }
            if (legal.empty()) break;
            const move_entry m = legal[rng() % legal.size()];
            m.make(game, &m);
            int score = 0;
            for (int sq = 0; sq < 64; sq++) score += value[game.board[sq][WHITE]] - value[game.board[sq][BLACK]];
            packed_position rec;
            if (ply >= 4 && pack_position(game, score, score > 150 ? 2 : score < -150 ? 0 : 1, &rec))
                out.push_back(rec);
        }
    }
    return out;
}

// The FEN of the position with the board turned over and the colours swapped.
std::string mirrored(const std::string &fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep, rest;
    in >> placement >> side >> castling >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::istringstream rs(placement);
    for (std::string r; std::getline(rs, r, '/');) ranks.insert(ranks.begin(), r);
    std::string out;
    for (const std::string &r : ranks) {
        if (!out.empty()) out += '/';
        for (char ch : r)
            out += std::isalpha(static_cast<unsigned char>(ch))
                       ? (std::isupper(ch) ? std::tolower(ch) : std::toupper(ch))
                       : ch;
    }
    std::string rights;
    for (char ch : castling) rights += ch == '-' ? ch : std::isupper(ch) ? std::tolower(ch) : std::toupper(ch);
    std::sort(rights.begin(), rights.end());  // upper case first: KQkq
    if (ep != "-") ep[1] = ep[1] == '6' ? '3' : '6';
    return out + (side == "w" ? " b " : " w ") + rights + " " + ep + rest;
}

// The record of the FEN's position, with a score and result (White's side).
packed_position record_of(const std::string &fen, int score = 0, int result = 1) {
    new_fen(fen);
    packed_position rec;
    EXPECT_TRUE(pack_position(game, score, result, &rec)) << fen;
    return rec;
}

// The first layer's inputs of the FEN's position.
features features_of_fen(const std::string &fen, const king_layout &kings = {}) {
    training_position tp;
    EXPECT_TRUE(unpack_position(record_of(fen), &tp)) << fen;
    return features_of(tp, kings);
}

king_layout layout(const char *name) {
    king_layout k;
    EXPECT_TRUE(king_layout_named(name, &k)) << name;
    return k;
}

// Positions of 2 to 32 pieces, for the output buckets: two kings; a rook
// ending; middle games; the start.
const std::vector<std::string> bucket_fens = {
    "8/8/4k3/8/8/3K4/8/8 w - - 0 1",
    "8/8/4k3/8/2P5/3K4/8/6r1 b - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 b - - 0 40",
    "2r3k1/pp3ppp/8/3n4/8/1B3N2/PP3PPP/2R3K1 w - - 0 20",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
    START_FEN,
};

std::string write_records(const std::vector<packed_position> &recs, const std::string &name) {
    const std::string path = make_engine_dir(nullptr) + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (const packed_position &r : recs) out.write(reinterpret_cast<const char *>(r.bytes), RECORD_SIZE);
    return path;
}

std::vector<sample> samples_of(const std::vector<packed_position> &recs, const king_layout &kings = {}) {
    std::vector<sample> out;
    for (const packed_position &r : recs) out.push_back(sample_of(r, kings));
    return out;
}

double mean_loss_d(const std::vector<double> &p, int h, int buckets, const std::vector<sample> &set,
                   const loss_goal &goal, std::vector<double> *grad, int king_buckets = 1) {
    std::vector<double> scratch(2 * static_cast<std::size_t>(h));
    double sum = 0;
    const double w = 1.0 / static_cast<double>(set.size());
    for (const sample &s : set)
        sum += position_loss<double>(p.data(), h, buckets, s, goal, w, grad ? grad->data() : nullptr, scratch.data(),
                                     king_buckets);
    return sum * w;
}

// The gradient of the loss, every parameter's, against central differences,
// with one output and with eight buckets (positions in several of them),
// without king buckets and with them.
TEST(NnueTrainer, GradientMatchesFiniteDifferences) {
    const int h = 4;
    std::vector<packed_position> recs = random_records(6, 3);
    for (std::size_t i = 0; i < bucket_fens.size(); i += 2) recs.push_back(record_of(bucket_fens[i], 40 * int(i), 2));
    for (const auto &[buckets, kings_name] : {std::pair{1, "1"}, std::pair{8, "1"}, std::pair{8, "4"}}) {
        const king_layout kings = layout(kings_name);
        const int k = kings.count;
        const std::vector<sample> set = samples_of(recs, kings);
        const float_net net = random_net(h, 5, buckets, kings);
        std::vector<double> p(net.p.begin(), net.p.end());
        // Larger output weights, so that every part of the gradient is well above the differences' error;
        // each bucket's its own.
        for (std::size_t i = float_net::out_w_at(h, k); i < p.size(); i++) p[i] *= 4 - 0.3 * double(i % 7);
        std::vector<bool> used(static_cast<std::size_t>(buckets), false);
        for (const sample &s : set) used[static_cast<std::size_t>(output_bucket(buckets, s.f.count))] = true;
        for (const loss_goal goal : {loss_goal{400, 0.8}, loss_goal{250, 0.3}}) {
            std::vector<double> grad(p.size(), 0.0);
            mean_loss_d(p, h, buckets, set, goal, &grad, k);
            int nonzero = 0;
            for (std::size_t i = 0; i < p.size(); i++) {
                const double eps = 1e-6, keep = p[i];
                p[i] = keep + eps;
                const double up = mean_loss_d(p, h, buckets, set, goal, nullptr, k);
                p[i] = keep - eps;
                const double down = mean_loss_d(p, h, buckets, set, goal, nullptr, k);
                p[i] = keep;
                const double numeric = (up - down) / (2 * eps);
                ASSERT_NEAR(grad[i], numeric, 1e-8 + 1e-4 * std::fabs(numeric))
                    << "parameter " << i << " of " << buckets << " buckets, king buckets " << kings_name;
                nonzero += grad[i] != 0;
            }
            // Inputs of no piece of the set have no gradient; the others do.
            EXPECT_GT(nonzero, 100);
            // A bucket's bias moves the loss of its own positions only.
            for (int b = 0; b < buckets; b++)
                EXPECT_EQ(grad[float_net::out_b_at(h, buckets, k) + static_cast<std::size_t>(b)] != 0,
                          used[static_cast<std::size_t>(b)])
                    << "bucket " << b << " of " << buckets;
            if (buckets == 8) {
                EXPECT_GE(std::count(used.begin(), used.end(), true), 4);
            }
            // Every king bucket that a king of the set stands in learns.
            for (int kb = 0; kb < k; kb++) {
                bool stands = false, learns = false;
                for (const sample &s : set)
                    for (int j = 0; j < s.f.count; j++)
                        stands |= s.f.white[j] / INPUTS == kb || s.f.black[j] / INPUTS == kb;
                for (std::size_t i = static_cast<std::size_t>(kb) * INPUTS * h;
                     i < static_cast<std::size_t>(kb + 1) * INPUTS * h; i++)
                    learns |= grad[i] != 0;
                EXPECT_EQ(learns, stands) << "king bucket " << kb;
            }
            if (k > 1) {
                std::vector<bool> seen(static_cast<std::size_t>(k), false);
                for (const sample &s : set) seen[s.f.white[0] / INPUTS] = seen[s.f.black[0] / INPUTS] = true;
                EXPECT_GE(std::count(seen.begin(), seen.end(), true), 2);
            }
        }
    }
}

// The trainer's bucket of a piece count is the engine's, for every count a
// record or a set-up position can hold and every bucket count a file may have.
TEST(NnueTrainer, OutputBucketIsTheEngines) {
    for (int buckets = 1; buckets <= MAX_BUCKETS; buckets++)
        for (int pieces = 0; pieces <= 64; pieces++)
            ASSERT_EQ(output_bucket(buckets, pieces), nnue_bucket(buckets, pieces)) << buckets << " " << pieces;
    EXPECT_EQ(MAX_BUCKETS, NNUE_MAX_BUCKETS);
}

// A short run lowers the loss well below a fresh network's, on data held
// out from it, with one output and with eight buckets, without king
// buckets and with them.
struct bucket_case {
    int buckets;
    const char *kings;
};
class NnueTrainerBuckets : public ::testing::TestWithParam<bucket_case> {
protected:
    std::string tag() const { return std::to_string(GetParam().buckets) + "k" + GetParam().kings; }
};

TEST_P(NnueTrainerBuckets, TinyRunLowersTheLoss) {
    const std::string path = write_records(random_records(3000, 11), "tiny" + tag() + ".bin");
    record_file data;
    std::string reason;
    ASSERT_TRUE(data.open(path, 2, &reason)) << reason;
    train_options o;
    o.hidden = 16;
    o.buckets = GetParam().buckets;
    o.kings = layout(GetParam().kings);
    o.epochs = 12;
    o.batch = 128;
    o.lr = 0.01;
    o.threads = 2;
    o.validation = 0.1;
    train_state s = fresh_state(o);
    std::vector<std::uint32_t> all(data.size());
    for (std::size_t i = 0; i < all.size(); i++) all[i] = static_cast<std::uint32_t>(i);
    thread_team team(2);
    const double before = mean_loss(s.net, data, all, 0, all.size(), o.goal, team);
    std::vector<epoch_report> reports;
    ASSERT_TRUE(train(
        o, data, &s, [&](const epoch_report &r) { reports.push_back(r); }, &reason))
        << reason;
    ASSERT_EQ(reports.size(), 12u);
    EXPECT_EQ(s.net.buckets, GetParam().buckets);
    EXPECT_EQ(s.net.kings.count, o.kings.count);
    EXPECT_LT(reports.back().validation_loss, before / 3) << before;
    EXPECT_LT(reports.back().train_loss, reports.front().train_loss);
    EXPECT_GT(reports.back().positions_per_second, 0);
    // The quantised network's loss (vexol-nnue loss) is the float one's, but for rounding.
    const double trained = mean_loss(s.net, data, all, 0, all.size(), o.goal, team);
    EXPECT_NEAR(quantised_loss(quantise(s.net), data, o.goal, 2), trained, 0.05 * trained);
}

// A run stopped after an epoch and resumed from its checkpoint ends where
// an unbroken run ends, the checkpoint carrying the bucket count.
TEST_P(NnueTrainerBuckets, ResumedRunMatchesAnUnbrokenOne) {
    const std::string path = write_records(random_records(600, 13), "resume" + tag() + ".bin");
    record_file data;
    std::string reason;
    ASSERT_TRUE(data.open(path, 2, &reason)) << reason;
    train_options o;
    o.hidden = 8;
    o.buckets = GetParam().buckets;
    o.kings = layout(GetParam().kings);
    o.epochs = 3;
    o.batch = 64;
    o.threads = 2;
    o.checkpoint = path + ".ck";
    train_state whole = fresh_state(o);
    ASSERT_TRUE(train(
        o, data, &whole, [](const epoch_report &) {}, &reason))
        << reason;
    o.epochs = 1;
    train_state first = fresh_state(o);
    ASSERT_TRUE(train(
        o, data, &first, [](const epoch_report &) {}, &reason))
        << reason;
    train_state resumed;
    ASSERT_TRUE(load_checkpoint(o.checkpoint, &resumed, &reason)) << reason;
    EXPECT_EQ(resumed.epochs_done, 1);
    EXPECT_EQ(resumed.net.buckets, GetParam().buckets);
    EXPECT_EQ(resumed.net.kings.count, o.kings.count);
    EXPECT_EQ(resumed.net.kings.mirrored, o.kings.mirrored);
    EXPECT_TRUE(std::equal(o.kings.table, o.kings.table + 32, resumed.net.kings.table));
    o.epochs = 3;
    ASSERT_TRUE(train(
        o, data, &resumed, [](const epoch_report &) {}, &reason))
        << reason;
    EXPECT_EQ(resumed.net.p, whole.net.p);
    EXPECT_EQ(resumed.steps, whole.steps);
    std::ifstream in(o.checkpoint, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // A checkpoint of the first version, which held no bucket count, is one
    // of a single bucket; one of the second, without king buckets, one of
    // architecture 1, of its bucket count.
    if (std::string(GetParam().kings) == "1") {
        for (const char version : {1, 2}) {
            if (version == 1 && GetParam().buckets != 1) continue;
            std::string old =
                version == 1 ? bytes.substr(0, 12) + bytes.substr(56) : bytes.substr(0, 16) + bytes.substr(56);
            old[4] = version;
            std::ofstream(o.checkpoint, std::ios::binary) << old;
            train_state earlier;
            ASSERT_TRUE(load_checkpoint(o.checkpoint, &earlier, &reason)) << reason;
            EXPECT_EQ(earlier.net.buckets, version == 1 ? 1 : GetParam().buckets);
            EXPECT_EQ(earlier.net.kings.count, 1);
            EXPECT_FALSE(earlier.net.kings.mirrored);
            EXPECT_EQ(earlier.net.p, resumed.net.p);
        }
    }
    // King bucket fields no network has: a count beyond the most, a table
    // entry not below the count.
    for (const std::size_t at : {std::size_t{16}, std::size_t{24 + 31}}) {
        std::string bad = bytes;
        bad[at] = static_cast<char>(MAX_KING_BUCKETS + 1);
        std::ofstream(o.checkpoint, std::ios::binary) << bad;
        EXPECT_FALSE(load_checkpoint(o.checkpoint, &resumed, &reason)) << at;
    }
    // A cut checkpoint is refused, and one of a bucket count no file can hold.
    std::ofstream(o.checkpoint, std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    EXPECT_FALSE(load_checkpoint(o.checkpoint, &resumed, &reason));
    std::string many = bytes;
    many[12] = static_cast<char>(MAX_BUCKETS + 1);
    std::ofstream(o.checkpoint, std::ios::binary) << many;
    EXPECT_FALSE(load_checkpoint(o.checkpoint, &resumed, &reason));
}

INSTANTIATE_TEST_SUITE_P(Buckets, NnueTrainerBuckets,
                         ::testing::Values(bucket_case{1, "1"}, bucket_case{8, "1"}, bucket_case{1, "4"},
                                           bucket_case{8, "8"}),
                         [](const auto &p) {
                             return "out" + std::to_string(p.param.buckets) + "kings" + p.param.kings;
                         });

// The split holds out about the share asked, in runs of neighbouring records
// (a game's positions lie together), apart from the records trained on.
TEST(NnueTrainer, SplitHoldsOutBlocksOfNeighbours) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{3000}, std::size_t{2000000}}) {
        std::size_t train_n = 0;
        const std::vector<std::uint32_t> order = split_records(n, 0.05, 3, &train_n);
        ASSERT_EQ(order.size(), n);
        std::vector<int> seen(n, 0);
        for (std::uint32_t i : order) seen[i]++;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(n)) << n;
        const std::size_t held = n - train_n;
        EXPECT_NEAR(static_cast<double>(held), 0.05 * static_cast<double>(n), 0.01 * static_cast<double>(n) + 1) << n;
        // Held-out records in rising order, in runs no shorter than a block (but at the end of the data).
        std::size_t runs = held ? 1 : 0;
        for (std::size_t k = train_n + 1; k < n; k++) runs += order[k] != order[k - 1] + 1;
        if (n >= 1000000) {
            EXPECT_LE(runs, held / 1024 + 1) << n;
        }
    }
}

// The loader reads only whole files of sound records.
TEST(NnueTrainer, RecordFileRefusesBrokenFiles) {
    std::vector<packed_position> recs = random_records(4, 17);
    const std::string dir = make_engine_dir(nullptr);
    std::ofstream(dir + "/partial.bin", std::ios::binary)
        << std::string(reinterpret_cast<const char *>(recs[0].bytes), RECORD_SIZE) << "abc";
    recs[2].bytes[30] = 7;
    struct file_case {
        std::string path;
        const char *reason;
    };
    const std::vector<file_case> cases = {
        {dir + "/none.bin", "cannot open"},
        {dir + "/partial.bin", "ends in a partial record"},
        {write_records(recs, "broken.bin"), "record 3 is broken: a record of another version"},
    };
    for (const file_case &c : cases) {
        record_file data;
        std::string reason;
        EXPECT_FALSE(data.open(c.path, 2, &reason)) << c.path;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// The file holds the quantised network exactly; a file of another shape or a
// changed byte is refused with its reason.
TEST(NnueTrainer, ExportRoundTripAndRefusals) {
    quant_net back;
    std::string reason;
    for (const int buckets : {1, 8}) {
        float_net fn = random_net(32, 7, buckets);
        for (int k = 0; k < buckets; k++) fn.out_b()[k] = 0.01f * float(k);
        const quant_net q = quantise(fn);
        const std::vector<std::uint8_t> b = net_file_bytes(q);
        EXPECT_EQ(b.size(), 36u + 2u * (768 * 32 + 32 + 64 * buckets) + 4 * buckets + 4);
        EXPECT_EQ(b[20], buckets);
        ASSERT_TRUE(read_net_file(b, &back, &reason)) << reason;
        EXPECT_EQ(back.hidden, 32);
        EXPECT_EQ(back.buckets, buckets);
        EXPECT_EQ(back.ft_w, q.ft_w);
        EXPECT_EQ(back.ft_b, q.ft_b);
        EXPECT_EQ(back.out_w, q.out_w);
        EXPECT_EQ(back.out_b, q.out_b);
        // A bucket count the format does not take, or one that the size does not follow.
        for (const auto &[count, why] : {std::pair<std::uint8_t, const char *>{0, "output buckets 0, not 1 to 16"},
                                         {17, "output buckets 17"},
                                         {static_cast<std::uint8_t>(buckets + 1), "size"}}) {
            std::vector<std::uint8_t> spoilt = b;
            spoilt[20] = count;
            EXPECT_FALSE(read_net_file(spoilt, &back, &reason)) << int(count);
            EXPECT_NE(reason.find(why), std::string::npos) << why << ": " << reason;
        }
    }
    const float_net net = random_net(32, 7);
    const quant_net q = quantise(net);
    const std::vector<std::uint8_t> bytes = net_file_bytes(q);
    // Through a file, as vexol-nnue writes it.
    const std::string path = make_engine_dir(nullptr) + "/net.nnue";
    ASSERT_TRUE(export_net(net, path, &reason)) << reason;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);

    struct bad_case {
        std::size_t at;  // the byte changed, or the size cut to when cut is set
        bool cut;
        const char *reason;
    };
    const std::vector<bad_case> cases = {
        {0, false, "no VXNN"},
        {4, false, "format version"},
        {8, false, "architecture"},
        {12, false, "inputs"},
        {20, false, "output buckets"},
        {24, false, "quantisation"},
        {16, false, "size"},
        {100, false, "checksum"},
        {bytes.size() - 1, false, "checksum"},
        {bytes.size() - 2, true, "size"},
        {10, true, "too short"},
    };
    for (const bad_case &c : cases) {
        std::vector<std::uint8_t> b = bytes;
        if (c.cut)
            b.resize(c.at);
        else
            b[c.at] ^= 0x01;
        EXPECT_FALSE(read_net_file(b, &back, &reason)) << c.reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.reason << ": " << reason;
    }

    // Architecture 2: K and the table after the header, K sets of first-layer rows.
    const quant_net kq = quantise(random_net(16, 9, 2, layout("8")));
    const std::vector<std::uint8_t> kb = net_file_bytes(kq);
    EXPECT_EQ(kb.size(), 36u + 36u + 2u * (8 * 768 * 16 + 16 + 2 * 32) + 2 * 4 + 4);
    EXPECT_EQ(kb[8], 2);
    ASSERT_TRUE(read_net_file(kb, &back, &reason)) << reason;
    EXPECT_EQ(back.kings.count, 8);
    EXPECT_TRUE(back.kings.mirrored);
    EXPECT_TRUE(std::equal(kq.kings.table, kq.kings.table + 32, back.kings.table));
    EXPECT_EQ(back.ft_w, kq.ft_w);
    EXPECT_EQ(back.out_w, kq.out_w);
    const struct {
        std::size_t at;
        std::uint8_t value;  // the byte's new value, or the size cut to when 0
        const char *reason;
    } king_cases[] = {
        {36, 0, "king buckets 0"},
        {36, 33, "king buckets 33"},
        {36, 9, "size"},
        {36 + 4 + 31, 8, "table entry 31"},
        {36 + 4, 200, "table entry 0"},
        {50, 0, "too short for the king buckets"},
        {8, 1, "size"},
    };
    for (const auto &c : king_cases) {
        std::vector<std::uint8_t> b = kb;
        if (c.value == 0 && c.at != 36)
            b.resize(c.at);
        else
            b[c.at] = c.value;
        EXPECT_FALSE(read_net_file(b, &back, &reason)) << c.reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.reason << ": " << reason;
    }
}

// The quantised pass, worked out by hand on a network of two hidden units:
// the products in 64 bits, each division truncated toward zero.
TEST(NnueTrainer, QuantisedEvalFollowsTheFormat) {
    quant_net q;
    q.hidden = 2;
    q.ft_w.assign(768 * 2, 0);
    q.ft_b = {100, -30};
    // Both views see the kings alike: the viewer's own on its first rank's
    // e-file, 5 * 64 + 4 = 324, and the other, 384 + 5 * 64 + 60 = 764. The
    // pawn of e2 is White's own at 12 and Black's other at 384 + (12 ^ 56) = 436.
    q.ft_w[324 * 2 + 0] = 200;
    q.ft_w[324 * 2 + 1] = 50;
    q.ft_w[764 * 2 + 0] = -120;
    q.ft_w[764 * 2 + 1] = 7;
    q.ft_w[12 * 2 + 0] = 40;
    q.ft_w[436 * 2 + 1] = -20;
    q.out_w = {-64, 30, 127, -127};
    q.out_b = {-12345};
    new_fen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    packed_position rec;
    ASSERT_TRUE(pack_position(game, 0, 1, &rec));
    training_position tp;
    ASSERT_TRUE(unpack_position(rec, &tp));
    const features f = features_of(tp);
    // Black moves: its accumulator {100 + 200 - 120, -30 + 50 + 7 - 20} takes
    // the first half of the output weights, White's {180 + 40, 27} the second.
    const std::int64_t us0 = 180, us1 = 7, them0 = 220, them1 = 27;
    const std::int64_t sum = us0 * us0 * -64 + us1 * us1 * 30 + them0 * them0 * 127 + them1 * them1 * -127;
    const std::int64_t out = sum / 255 + q.out_b[0];
    EXPECT_EQ(quant_eval(q, f), static_cast<int>(out * 400 / (255 * 64)));
    // Past QA and below 0 the accumulator clamps, and a negative output truncates toward zero.
    q.ft_b = {400, -300};
    const std::int64_t sum2 = 255 * 255 * -64 + 255 * 255 * 127;  // the second units below 0
    EXPECT_EQ(quant_eval(q, f), static_cast<int>((sum2 / 255 + q.out_b[0]) * 400 / (255 * 64)));
    q.out_b = {-1000000};
    const std::int64_t out3 = sum2 / 255 + q.out_b[0];
    ASSERT_LT(out3 * 400 % (255 * 64), 0);
    EXPECT_EQ(quant_eval(q, f), static_cast<int>(out3 * 400 / (255 * 64)));
}

// Each bucket's output layer, alone among wrong ones, gives the evaluation
// of a one-output network with that layer, float and quantised, on positions
// whose piece count picks that bucket.
TEST(NnueTrainer, EvalTakesTheBucketOfThePieceCount) {
    float_net one = random_net(16, 3);
    for (std::size_t i = float_net::out_w_at(16); i < one.p.size(); i++) one.p[i] *= 8;
    one.out_b()[0] = 0.05f;
    const quant_net q1 = quantise(one);
    std::vector<bool> seen(8, false);
    for (const std::string &fen : bucket_fens) {
        const features f = features_of_fen(fen);
        const int k = output_bucket(8, f.count);
        seen[static_cast<std::size_t>(k)] = true;
        float_net eight = random_net(16, 3, 8);
        std::copy(one.p.begin(), one.p.begin() + static_cast<std::ptrdiff_t>(float_net::out_w_at(16)), eight.p.begin());
        for (int b = 0; b < 8; b++) {
            std::fill(eight.out_w(b), eight.out_w(b) + 32, b == k ? 0.0f : -1.5f);
            eight.out_b()[b] = b == k ? 0.0f : 0.9f;
        }
        std::copy(one.out_w(), one.out_w() + 32, eight.out_w(k));
        eight.out_b()[k] = one.out_b()[0];
        EXPECT_EQ(float_eval(eight, f), float_eval(one, f)) << fen;
        EXPECT_EQ(quant_eval(quantise(eight), f), quant_eval(q1, f)) << fen;
    }
    EXPECT_GE(std::count(seen.begin(), seen.end(), true), 5);
}

// The quantised evaluation follows the float one, is the mover's, and sees a
// position and its colours' mirror alike.
TEST(NnueTrainer, QuantisedEvalFollowsTheFloatOneAndTheMover) {
    float_net net = random_net(64, 9);
    for (std::size_t i = float_net::out_w_at(64); i < net.p.size(); i++) net.p[i] *= 8;
    const quant_net q = quantise(net);
    const std::vector<std::string> cases = {
        START_FEN,
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
        "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 b - - 0 40",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    for (const std::string &fen : cases) {
        int evals[2];
        for (int k = 0; k < 2; k++) {
            new_fen(k ? mirrored(fen) : fen);
            packed_position rec;
            ASSERT_TRUE(pack_position(game, 0, 1, &rec));
            training_position tp;
            ASSERT_TRUE(unpack_position(rec, &tp));
            const features f = features_of(tp);
            evals[k] = quant_eval(q, f);
            // The output weights round to 1/64: a few per cent.
            EXPECT_NEAR(evals[k], float_eval(net, f), 5 + 0.05 * std::fabs(float_eval(net, f))) << fen;
        }
        EXPECT_EQ(evals[0], evals[1]) << fen;
    }
}

// vexol-nnue eval prints the quantised evaluation of each FEN, and name the file's name.
TEST(NnueTrainer, EvalCommandPrintsEachFensEvaluation) {
    const std::string dir = make_engine_dir(nullptr);
    const float_net net = random_net(16, 21);
    std::string reason;
    ASSERT_TRUE(export_net(net, dir + "/n.nnue", &reason)) << reason;
    const std::vector<std::string> fens = {START_FEN, "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 b - - 0 40"};
    std::string expected;
    for (const std::string &fen : fens) {
        new_fen(fen);
        packed_position rec;
        ASSERT_TRUE(pack_position(game, 0, 1, &rec));
        training_position tp;
        ASSERT_TRUE(unpack_position(rec, &tp));
        expected += std::to_string(quant_eval(quantise(net), features_of(tp))) + "\n";
        std::ofstream(dir + "/fens.txt", std::ios::app) << fen << "\n";
    }
    const std::string tool = VEXOL_BUILD_DIR "/vexol-nnue";
    const std::string out = dir + "/out.txt";
    ASSERT_EQ(std::system((tool + " eval --net=" + dir + "/n.nnue --fens=" + dir + "/fens.txt > " + out).c_str()), 0);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), expected);
    std::ofstream(dir + "/fens.txt", std::ios::app) << "not a position\n";
    EXPECT_NE(
        std::system((tool + " eval --net=" + dir + "/n.nnue --fens=" + dir + "/fens.txt >/dev/null 2>&1").c_str()), 0);
}

// The engine's forward pass (eval/nnue/) scores positions of every bucket
// exactly as the trainer's quantised one does, on every path: a network of
// eight buckets trained a few steps, each bucket then set apart from the
// others (those of few pieces see no data here); without king buckets and
// with each layout, the kings of the positions on both wings and in
// several buckets.
void engine_scores_as_the_quantised_pass(const king_layout &kings);

TEST(NnueTrainer, EngineScoresAsTheQuantisedPass) {
    for (const char *kings_name : {"1", "4", "8"}) {
        SCOPED_TRACE(std::string("king buckets ") + kings_name);
        engine_scores_as_the_quantised_pass(layout(kings_name));
    }
}

void engine_scores_as_the_quantised_pass(const king_layout &kings) {
    const std::string path = write_records(random_records(600, 23), "engine.bin");
    record_file data;
    std::string reason;
    ASSERT_TRUE(data.open(path, 2, &reason)) << reason;
    train_options o;
    o.kings = kings;
    o.hidden = 24;
    o.buckets = 8;
    o.epochs = 2;
    o.batch = 64;
    o.lr = 0.01;
    o.threads = 2;
    train_state s = fresh_state(o);
    ASSERT_TRUE(train(
        o, data, &s, [](const epoch_report &) {}, &reason))
        << reason;
    for (int k = 0; k < 8; k++) {
        for (int i = 0; i < 48; i++) s.net.out_w(k)[i] *= 1.0f + 0.2f * float(k);
        s.net.out_b()[k] += 0.03f * float(k - 4);
    }
    clip_params(s.net.p.data(), 24, 8, 0, s.net.p.size(), kings.count);
    const quant_net q = quantise(s.net);
    nnue_net net;
    ASSERT_TRUE(nnue_read(net_file_bytes(q), net, reason)) << reason;
    ASSERT_EQ(net.buckets, 8);
    ASSERT_EQ(net.king_buckets, kings.count);
    std::vector<bool> king_bucket_seen(static_cast<std::size_t>(kings.count), false);
    bool wing_seen[2] = {false, false};
    std::vector<std::string> fens = perft_fens();
    fens.insert(fens.end(), bucket_fens.begin(), bucket_fens.end());
    std::vector<int> of_bucket(8, 0);
    const nnue_path best = nnue_best_path();
    for (const std::string &fen : fens) {
        const features f = features_of_fen(fen, kings);
        of_bucket[static_cast<std::size_t>(output_bucket(8, f.count))]++;
        new_fen(fen);
        king_bucket_seen[f.white[0] / INPUTS] = king_bucket_seen[f.black[0] / INPUTS] = true;
        wing_seen[(king_pos[WHITE] & 7) >= 4] = wing_seen[(king_pos[BLACK] & 7) >= 4] = true;
        const int expected = quant_eval(q, f);
        for (const nnue_path p : {nnue_path::plain, best}) {
            net.path = p;
            ASSERT_EQ(nnue_evaluate(net, game), expected) << (p == nnue_path::avx2 ? "avx2 " : "plain ") << fen;
        }
    }
    for (int b = 0; b < 8; b++) EXPECT_GT(of_bucket[static_cast<std::size_t>(b)], 0) << "bucket " << b;
    for (int b = 0; b < kings.count; b++)
        EXPECT_TRUE(king_bucket_seen[static_cast<std::size_t>(b)]) << "king bucket " << b;
    EXPECT_TRUE(wing_seen[0] && wing_seen[1]);
}

// vexol-nnue train --buckets=8 writes a network that the engine's own tool
// (vexol-nnue-eval) loads and scores as vexol-nnue eval does; its checkpoint
// resumes with the same bucket count only; a count no file takes is refused.
// So with king buckets: --king-buckets=4 writes architecture 2, resumes with
// that layout only; a layout of no name is refused.
TEST(NnueTrainer, TrainCommandWithBucketsFeedsTheEngine) {
    const std::string dir = make_engine_dir(nullptr);
    const std::string data = write_records(random_records(500, 29), "cli.bin");
    const std::string net = dir + "/b8.nnue", ck = dir + "/b8.ck", fens = dir + "/b8-fens.txt";
    const std::string tool = VEXOL_BUILD_DIR "/vexol-nnue", engine = VEXOL_BUILD_DIR "/vexol-nnue-eval";
    {
        std::ofstream out(fens);
        for (const std::string &fen : perft_fens()) out << fen << "\n";
        for (const std::string &fen : bucket_fens) out << fen << "\n";
    }
    const std::string train = tool + " train --data=" + data + " --hidden=16 --batch=64 --threads=1 --seed=3";
    const auto run = [](const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()); };
    ASSERT_EQ(run(train + " --buckets=8 --epochs=1 --out=" + net + " --checkpoint=" + ck), 0);
    const auto text_of = [](const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(text_of(net)[20], 8);
    ASSERT_EQ(std::system((tool + " eval --net=" + net + " --fens=" + fens + " > " + dir + "/b8-trainer.txt").c_str()),
              0);
    ASSERT_EQ(std::system((engine + " " + net + " < " + fens + " > " + dir + "/b8-engine.txt").c_str()), 0);
    ASSERT_EQ(std::system((engine + " --plain " + net + " < " + fens + " > " + dir + "/b8-plain.txt").c_str()), 0);
    const std::string trainer = text_of(dir + "/b8-trainer.txt");
    EXPECT_EQ(std::count(trainer.begin(), trainer.end(), '\n'),
              static_cast<std::ptrdiff_t>(perft_fens().size() + bucket_fens.size()));
    EXPECT_EQ(text_of(dir + "/b8-engine.txt"), trainer);
    EXPECT_EQ(text_of(dir + "/b8-plain.txt"), trainer);
    EXPECT_NE(run(train + " --buckets=1 --epochs=2 --resume=" + ck), 0);
    EXPECT_EQ(run(train + " --buckets=8 --epochs=2 --resume=" + ck + " --out=" + net), 0);
    EXPECT_EQ(run(engine + " " + net + " < " + fens), 0);
    EXPECT_NE(run(train + " --buckets=17 --epochs=1"), 0);
    EXPECT_NE(run(train + " --buckets=0 --epochs=1"), 0);

    const std::string kings = train + " --buckets=8 --king-buckets=4", kings_ck = dir + "/k4.ck";
    ASSERT_EQ(run(kings + " --epochs=1 --out=" + net + " --checkpoint=" + kings_ck), 0);
    EXPECT_EQ(text_of(net)[8], 2);
    EXPECT_EQ(text_of(net)[36], 4);
    ASSERT_EQ(std::system((tool + " eval --net=" + net + " --fens=" + fens + " > " + dir + "/k4-trainer.txt").c_str()),
              0);
    ASSERT_EQ(std::system((engine + " " + net + " < " + fens + " > " + dir + "/k4-engine.txt").c_str()), 0);
    ASSERT_EQ(std::system((engine + " --plain " + net + " < " + fens + " > " + dir + "/k4-plain.txt").c_str()), 0);
    EXPECT_EQ(text_of(dir + "/k4-engine.txt"), text_of(dir + "/k4-trainer.txt"));
    EXPECT_EQ(text_of(dir + "/k4-plain.txt"), text_of(dir + "/k4-trainer.txt"));
    EXPECT_NE(text_of(dir + "/k4-trainer.txt"), trainer);
    EXPECT_NE(run(train + " --buckets=8 --epochs=2 --resume=" + kings_ck), 0);
    EXPECT_NE(run(train + " --buckets=8 --king-buckets=8 --epochs=2 --resume=" + kings_ck), 0);
    EXPECT_EQ(run(kings + " --epochs=2 --resume=" + kings_ck), 0);
    for (const char *layout_name : {"0", "5", "", "four"})
        EXPECT_NE(run(train + " --king-buckets=" + layout_name + " --epochs=1"), 0) << layout_name;
}

// The file's name comes from its SHA-256 (FIPS 180-4's examples, and one over two blocks of padding).
TEST(NnueTrainer, ShortSha256) {
    const auto of = [](const std::string &s) { return short_sha256(std::vector<std::uint8_t>(s.begin(), s.end())); };
    EXPECT_EQ(of(""), "e3b0c44298fc");
    EXPECT_EQ(of("abc"), "ba7816bf8f01");
    EXPECT_EQ(of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "248d6a61d206");
}

}  // namespace
