// The network's evaluation: the engine's forward pass against a reference
// written here from the format alone, on every path; the sums kept along a
// perft walk against fresh ones; the colour mirror; the files the loader
// refuses, with the network in use kept; the search on a network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "eval/nnue/stack.h"
#include "position/game.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/nullmove.h"
#include "position/unmake.h"
#include "session/engine.h"
#include "tests/support/nnue_file.h"
#include "tests/support/position_setup.h"
#include "tests/support/search_setup.h"

namespace {

// The output bucket of a position of that many pieces among nb buckets: the
// piece counts 2 to 32 in runs of ceil(32 / nb), clamped to the buckets.
std::size_t reference_bucket(std::size_t nb, int pieces) {
    const int run = static_cast<int>((32 + nb - 1) / nb);
    return static_cast<std::size_t>(std::clamp((pieces - 2) / run, 0, static_cast<int>(nb) - 1));
}

// The format's arithmetic over a file's bytes, in 64-bit loops: the
// evaluation of the game's position for the side to move. Architecture 2's
// inputs are those of the board from each side's own view, mirrored when
// that side's king stands on files e-h, in the set of the king's bucket.
std::int64_t reference_eval(const std::vector<std::uint8_t> &b) {
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
               std::uint32_t{b[at + 3]} << 24;
    };
    const auto i16 = [&](std::size_t at) { return std::int64_t{static_cast<std::int16_t>(b[at] | b[at + 1] << 8)}; };
    const bool kings = u32(8) == 2;
    const std::size_t h = u32(16), nb = u32(20), nk = kings ? u32(36) : 1, ft = kings ? 72 : 36,
                      bias = ft + 2 * 768 * nk * h, out = bias + 2 * h, out_bias = out + nb * 4 * h;
    std::vector<std::int64_t> acc[2] = {std::vector<std::int64_t>(h), std::vector<std::int64_t>(h)};
    std::size_t base[2] = {0, 0};
    int flip[2] = {56, 0};
    for (int p = 0; p < 2; p++) {
        for (std::size_t i = 0; i < h; i++) acc[p][i] = i16(bias + 2 * i);
        for (int s = 0; s < 64 && kings; s++)
            if (board[s][p] == KING) {
                const int rank = p == WHITE ? s / 8 : 7 - s / 8, file = s % 8;
                if (file >= 4) flip[p] ^= 7;
                base[p] = 768 * std::size_t{b[40 + rank * 4 + (file >= 4 ? 7 - file : file)]};
            }
    }
    int pieces = 0;
    for (int s = 0; s < 64; s++)
        for (int c = 0; c < 2; c++) {
            const int t = board[s][c];
            if (t == EMPTY) continue;
            pieces++;
            for (int p = 0; p < 2; p++) {
                const std::size_t f = base[p] + (c == p ? 0 : 384) + (t - 1) * 64 + (s ^ flip[p]);
                for (std::size_t i = 0; i < h; i++) acc[p][i] += i16(ft + 2 * (f * h + i));
            }
        }
    const int us = side_to_move(game);
    const std::size_t bucket = reference_bucket(nb, pieces);
    std::int64_t sum = 0;
    for (int k = 0; k < 2; k++)
        for (std::size_t i = 0; i < h; i++) {
            // The sums of a legal position stay within 16 bits for these files.
            const std::int64_t v = std::min<std::int64_t>(std::max<std::int64_t>(acc[k == 0 ? us : 1 - us][i], 0), 255);
            sum += v * v * i16(out + 2 * (bucket * 2 * h + k * h + i));
        }
    const std::int64_t o = sum / 255 + static_cast<std::int32_t>(u32(out_bias + 4 * bucket));
    return o * 400 / (255 * 64);
}

nnue_net read_net(const std::vector<std::uint8_t> &bytes) {
    nnue_net net;
    std::string why;
    EXPECT_TRUE(nnue_read(bytes, net, why)) << why;
    return net;
}

std::vector<nnue_path> paths() {
    std::vector<nnue_path> all = {nnue_path::plain};
    if (nnue_best_path() == nnue_path::avx2) all.push_back(nnue_path::avx2);
    return all;
}

const char *path_name(nnue_path p) { return p == nnue_path::avx2 ? "avx2" : "plain"; }

// Files of several shapes: a hidden layer that the vector path's steps do
// not divide, the default, the largest; output buckets of runs of four
// pieces, of runs that do not divide 32, the most there are; and one whose
// sums all clip at the top with output weights all at their bound, the
// largest sum there is; king buckets: mirroring alone (one bucket), four by
// rank and wing, a bucket for each square.
const std::vector<std::uint8_t> king_table_one(32, 0);
// The first rank's files a-b and c-d, the second rank, the rest.
const std::vector<std::uint8_t> king_table_four = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3,
                                                   3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
const std::vector<std::uint8_t> king_table_each = [] {
    std::vector<std::uint8_t> t(32);
    for (int i = 0; i < 32; i++) t[i] = static_cast<std::uint8_t>(31 - i);
    return t;
}();

struct net_case {
    const char *name;
    std::vector<std::uint8_t> bytes;
};
std::vector<net_case> nets() {
    test_net_header h40, h256, h1024, h40x8, h256x3, h24x16;
    h40.hidden = 40;
    h256.hidden = 256;
    h1024.hidden = 1024;
    h40x8.hidden = 40;
    h40x8.buckets = 8;
    h256x3.hidden = 256;
    h256x3.buckets = 3;
    h24x16.hidden = 24;
    h24x16.buckets = 16;
    std::vector<std::uint8_t> top = random_net(9, h1024);
    const std::size_t bias = 36 + 2 * 768 * 1024, out = bias + 2 * 1024;
    for (std::size_t i = 36; i < bias; i += 2) top[i] = top[i + 1] = 0;
    for (std::size_t i = bias; i < out; i += 2) top[i] = 255, top[i + 1] = 1;  // 511
    for (std::size_t i = out; i < out + 4 * 1024; i += 2) top[i] = 127, top[i + 1] = 0;
    seal_net(top);
    return {{"hidden40", random_net(1, h40)},
            {"hidden256", random_net(2, h256)},
            {"hidden1024", random_net(3, h1024)},
            {"hidden40-buckets8", random_net(4, h40x8)},
            {"hidden256-buckets3", random_net(5, h256x3)},
            {"hidden24-buckets16", random_net(6, h24x16)},
            {"saturated", top},
            {"kings1-hidden40", random_net(21, king_header(40, 1, king_table_one))},
            {"kings4-hidden40-buckets8", random_net(22, king_header(40, 8, king_table_four))},
            {"kings32-hidden24", random_net(23, king_header(24, 1, king_table_each))}};
}

// The bucket of each piece count: the first and last count of a run, and
// more pieces than a game can have (a set-up position may hold them).
TEST(NnueEval, BucketOfThePieceCount) {
    const struct {
        int buckets, pieces, bucket;
    } cases[] = {
        {1, 2, 0},    {1, 32, 0},   {1, 64, 0}, {8, 2, 0},  {8, 5, 0},  {8, 6, 1},  {8, 17, 3}, {8, 18, 4}, {8, 29, 6},
        {8, 30, 7},   {8, 32, 7},   {8, 40, 7}, {3, 12, 0}, {3, 13, 1}, {3, 24, 2}, {3, 32, 2}, {16, 3, 0}, {16, 4, 1},
        {16, 32, 15}, {16, 64, 15}, {2, 17, 0}, {2, 18, 1}, {4, 9, 0},  {4, 10, 1}, {4, 32, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nnue_bucket(c.buckets, c.pieces), c.bucket) << c.buckets << " buckets, " << c.pieces << " pieces";
}

// Every path's evaluation equals the reference on every position of the
// perft suite: the same integers in the 64-bit and the 32-bit build.
// The suite's positions fill every bucket of eight.
TEST(NnueEval, EqualsTheReferenceOnEveryPath) {
    const std::vector<std::string> fens = perft_fens();
    ASSERT_GT(fens.size(), 100u);
    std::vector<int> of_bucket(8, 0);
    for (const net_case &n : nets()) {
        nnue_net net = read_net(n.bytes);
        for (const std::string &fen : fens) {
            ASSERT_NO_FATAL_FAILURE(new_fen(fen));
            of_bucket[reference_bucket(8, nnue_pieces(game))]++;
            const std::int64_t expected = reference_eval(n.bytes);
            for (const nnue_path p : paths()) {
                net.path = p;
                ASSERT_EQ(nnue_evaluate(net, game), expected) << n.name << " " << path_name(p) << " " << fen;
            }
        }
    }
    for (std::size_t b = 0; b < of_bucket.size(); b++) EXPECT_GT(of_bucket[b], 0) << "bucket " << b;
}

// The trained network of nets/ scores each position of the trainer's list
// exactly as the trainer's quantised forward pass did, on every path.
TEST(NnueEval, EqualsTheTrainersForwardPass) {
    std::ifstream in(VEXOL_SOURCE_DIR "/tests/data/nnue-trainer-evals.txt");
    std::string line;
    while (std::getline(in, line) && line.rfind("net ", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("net ", 0), 0u) << "no network named";
    nnue_net net;
    std::string why;
    ASSERT_TRUE(nnue_load_file(VEXOL_SOURCE_DIR "/nets/" + line.substr(4), net, why)) << why;
    int positions = 0;
    while (std::getline(in, line)) {
        const std::size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        ASSERT_NO_FATAL_FAILURE(new_fen(line.substr(0, bar)));
        for (const nnue_path p : paths()) {
            net.path = p;
            ASSERT_EQ(nnue_evaluate(net, game), std::stoi(line.substr(bar + 3))) << path_name(p) << " " << line;
        }
        positions++;
    }
    EXPECT_GT(positions, 0);
}

// A position and its colour mirror score the same for the side to move,
// with one output or with buckets, with king buckets or without; with king
// buckets, whose board is mirrored by the king's file, so does its
// left-right mirror.
TEST(NnueEval, MirrorsScoreTheSame) {
    test_net_header plain1, plain8;
    plain1.hidden = plain8.hidden = 64;
    plain8.buckets = 8;
    const struct {
        const char *name;
        test_net_header header;
        bool left_right;
    } cases[] = {{"buckets1", plain1, false},
                 {"buckets8", plain8, false},
                 {"kings4-buckets8", king_header(64, 8, king_table_four), true},
                 {"kings32", king_header(32, 1, king_table_each), true}};
    for (const auto &c : cases) {
        const nnue_net net = read_net(random_net(5, c.header));
        int wings[2] = {0, 0};
        for (const std::string &fen : perft_fens()) {
            ASSERT_NO_FATAL_FAILURE(new_fen(fen));
            const int score = nnue_evaluate(net, game);
            wings[(king_pos[WHITE] & 7) >= 4]++;
            ASSERT_NO_FATAL_FAILURE(new_fen(colour_mirror(fen)));
            ASSERT_EQ(nnue_evaluate(net, game), score) << c.name << " colour: " << fen;
            if (!c.left_right) continue;
            ASSERT_NO_FATAL_FAILURE(new_fen(file_mirror(fen)));
            ASSERT_EQ(nnue_evaluate(net, game), score) << c.name << " left-right: " << fen;
        }
        EXPECT_GT(wings[0], 0) << c.name;
        EXPECT_GT(wings[1], 0) << c.name;
    }
}

// The walk below a root: after each make and undo (and passed turn) the
// kept sums are asked for and compared with fresh ones, at every node or at
// the leaves only (where they come from several plies up at once).
struct walk {
    nnue_stack &stack;
    const nnue_net &net;
    int root;
    bool every_node;
    std::string fault;

    void check(const char *after, const move_entry *m) {
        if (!fault.empty() || stack.matches_fresh(net, game, root, move_num - root)) return;
        char text[MOVE_TEXT_SIZE] = "";
        if (m) move_text(text, *m);
        fault = std::string("after ") + after + " " + text + " at ply " + std::to_string(move_num - root);
    }

    void run(int depth) {
        const int start = list_end;
        gen_moves(game);
        for (int i = start; i < list_end && fault.empty(); i++) {
            const move_entry m = move_list[i];
            if (!m.make(game, &m)) continue;
            stack.forget(move_num - root);
            if (every_node || depth == 1) check("the make of", &m);
            if (depth > 1) run(depth - 1);
            undo_move(game);
            if (every_node) check("the undo of", &m);
        }
        if (every_node && !(hist[move_num].flags & FLAG_CHECK) && fault.empty()) {
            make_null_move(game);
            stack.forget(move_num - root);
            check("a passed turn", nullptr);
            undo_null_move(game);
            check("the undo of a passed turn", nullptr);
        }
        list_end = start;
    }
};

// The sums updated move by move equal fresh ones through castling, en
// passant, promotions and captures of every piece: the perft suite's
// positions, three plies deep where that stays small.
// With king buckets, a king's move between buckets or across the mirror
// line refreshes its own side: a bucket for each square makes every king
// move one, four buckets a few.
class NnueStackWalk : public ::testing::TestWithParam<std::pair<const char *, test_net_header>> {};

TEST_P(NnueStackWalk, FollowsThePerftWalk) {
    const nnue_net net = read_net(random_net(7, GetParam().second));
    std::ifstream in(VEXOL_SOURCE_DIR "/tests/data/perft.epd");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::string fen = line.substr(0, line.find(" ;"));
        const std::size_t d3 = line.find(";D3 ");
        const int depth = d3 != std::string::npos && std::stoull(line.substr(d3 + 4)) <= 20000 ? 3 : 2;
        for (const bool every : {true, false}) {
            ASSERT_NO_FATAL_FAILURE(new_fen(fen));
            nnue_stack stack(8);
            walk w{stack, net, move_num, every, ""};
            w.check("setting up", nullptr);
            w.run(depth);
            ASSERT_EQ(w.fault, "") << fen << (every ? " (every node)" : " (leaves)");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Nets, NnueStackWalk,
                         ::testing::Values(std::pair{"plain",
                                                     [] {
                                                         test_net_header h;
                                                         h.hidden = 40;
                                                         return h;
                                                     }()},
                                           std::pair{"kings1", king_header(40, 1, king_table_one)},
                                           std::pair{"kings4", king_header(40, 1, king_table_four)},
                                           std::pair{"kings32", king_header(40, 1, king_table_each)}),
                         [](const auto &p) { return std::string(p.param.first); });

// A castling whose king and rook trade squares (as a king on f1 and a rook
// on g1 castle short where the start position is not the usual one) keeps
// both squares occupied: the sums follow it whatever squares the record
// names for the move.
TEST(NnueStack, FollowsAKingAndRookTradingSquares) {
    test_net_header h;
    h.hidden = 40;
    const nnue_net net = read_net(random_net(8, h));
    const struct {
        int king, rook, from, to;  // the trade, and the squares the record names
    } cases[] = {{5, 6, 5, 6}, {5, 6, 0, 0}, {3, 2, 3, 2}, {3, 2, 63, 63}};
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(new_board("4k3/8/8/8/8/8/8/8 w - - 0 1"));
        for (const auto &[sq, type] : {std::pair{c.king, KING}, std::pair{c.rook, ROOK}}) {
            board[sq][WHITE] = type;
            occupied[WHITE] |= std::uint64_t{1} << sq;
        }
        king_pos[WHITE] = c.king;
        nnue_stack stack(4);
        const int root = move_num;
        stack.current(net, game, root, 0);
        // The trade, written into the record as a make would.
        move_num++;
        hist[move_num] = hist[move_num - 1];
        hist[move_num].from = c.from;
        hist[move_num].to = c.to;
        hist[move_num].key ^= 0x12345;
        hist[move_num].flags ^= FLAG_WHITE;
        board[c.king][WHITE] = ROOK;
        board[c.rook][WHITE] = KING;
        king_pos[WHITE] = c.rook;
        stack.forget(1);
        EXPECT_TRUE(stack.matches_fresh(net, game, root, 1)) << c.king << " " << c.rook << " " << c.from;
    }
}

// Each way a file can be bad, and the reason the loader gives.
struct bad_file {
    const char *name;
    std::function<void(std::vector<std::uint8_t> &)> spoil;
    bool reseal;  // the checksum made right again after the change
    const char *reason;
    std::uint32_t buckets = 1;  // of the good file spoilt
    bool kings = false;         // the good file of architecture 2 with four king buckets
};

void put_at(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

const bad_file bad_files[] = {
    {"Empty", [](auto &b) { b.clear(); }, false, "too short for a header"},
    {"HeaderOnly", [](auto &b) { b.resize(20); }, false, "too short for a header"},
    {"Truncated", [](auto &b) { b.pop_back(); }, false, "(truncated)"},
    {"TruncatedHalf", [](auto &b) { b.resize(b.size() / 2); }, false, "(truncated)"},
    {"Longer", [](auto &b) { b.push_back(0); }, false, "(data after the end)"},
    {"Magic", [](auto &b) { b[0] = 'X'; }, true, "not a network file"},
    {"Version", [](auto &b) { put_at(b, 4, 2); }, true, "format version 2"},
    {"Architecture", [](auto &b) { put_at(b, 8, 7); }, true, "architecture 7 unknown"},
    {"Inputs", [](auto &b) { put_at(b, 12, 769); }, true, "769 inputs"},
    {"HiddenZero", [](auto &b) { put_at(b, 16, 0); }, true, "hidden layer of 0"},
    {"HiddenHuge", [](auto &b) { put_at(b, 16, 0xFFFFFFFFu); }, true, "hidden layer of"},
    {"HiddenOther", [](auto &b) { put_at(b, 16, 16); }, true, "the header implies"},
    {"BucketsZero", [](auto &b) { put_at(b, 20, 0); }, true, "0 output buckets"},
    {"BucketsTooMany", [](auto &b) { put_at(b, 20, 17); }, true, "17 output buckets"},
    {"BucketsHuge", [](auto &b) { put_at(b, 20, 0xFFFFFFFFu); }, true, "4294967295 output buckets"},
    {"BucketsMore", [](auto &b) { put_at(b, 20, 2); }, true, "the header implies"},
    {"BucketsFewer", [](auto &b) { put_at(b, 20, 7); }, true, "(data after the end)", 8},
    {"BucketsTruncated", [](auto &b) { b.erase(b.end() - 4, b.end()); }, false, "(truncated)", 8},
    // The last bucket's last output weight, before the eight biases.
    {"BucketsOutputWeight", [](auto &b) { b[b.size() - 38] = 0, b[b.size() - 37] = 0x80; }, true,
     "output weight -32768", 8},
    {"QA", [](auto &b) { put_at(b, 24, 127); }, true, "quantisation QA 127"},
    {"QB", [](auto &b) { put_at(b, 28, 32); }, true, "QB 32"},
    {"Scale", [](auto &b) { put_at(b, 32, 600); }, true, "SCALE 600"},
    {"Checksum", [](auto &b) { b[b.size() - 4] ^= 1; }, false, "checksum"},
    {"Weight", [](auto &b) { b[1000] ^= 0x10; }, false, "checksum"},
    {"OutputWeight", [](auto &b) { b[b.size() - 10] = 200, b[b.size() - 9] = 0; }, true, "output weight 200"},
    {"FirstLayerOverflow", [](auto &b) { b[36] = 0x00, b[37] = 0x04; }, true, "could overflow"},
    {"ArchitectureKingsOfPlain", [](auto &b) { put_at(b, 8, 2); }, true, "king buckets"},
    {"ArchitecturePlainOfKings", [](auto &b) { put_at(b, 8, 1); }, true, "the header implies", 1, true},
    {"KingsShort", [](auto &b) { b.resize(50); }, false, "too short for the king buckets", 1, true},
    {"KingsZero", [](auto &b) { put_at(b, 36, 0); }, true, "0 king buckets", 1, true},
    {"KingsTooMany", [](auto &b) { put_at(b, 36, 33); }, true, "33 king buckets", 1, true},
    {"KingsHuge", [](auto &b) { put_at(b, 36, 0xFFFFFFFFu); }, true, "4294967295 king buckets", 1, true},
    {"KingsMore", [](auto &b) { put_at(b, 36, 5); }, true, "the header implies", 1, true},
    {"KingsFewer", [](auto &b) { put_at(b, 36, 3); }, true, "entry 8 is 3, not below 3", 1, true},
    {"KingsTableEntry", [](auto &b) { b[40 + 31] = 4; }, true, "entry 31 is 4, not below 4", 1, true},
    {"KingsTableHuge", [](auto &b) { b[40] = 255; }, true, "entry 0 is 255", 1, true},
    {"KingsFirstLayerOverflow", [](auto &b) { b[72 + 2 * 32 * 768 * 3] = 0x00, b[73 + 2 * 32 * 768 * 3] = 0x04; }, true,
     "could overflow", 1, true},
    {"KingsChecksum", [](auto &b) { b[45] ^= 1; }, false, "checksum", 1, true},
};

class NnueRefuses : public ::testing::TestWithParam<bad_file> {};

// The loader refuses the file, saying why, and leaves the network it was
// given as it was; the engine keeps the network in use.
TEST_P(NnueRefuses, TheBadFileAndKeepsTheNetwork) {
    const bad_file &c = GetParam();
    test_net_header h = c.kings ? king_header(32, c.buckets, king_table_four) : test_net_header{};
    h.hidden = 32;
    h.buckets = c.buckets;
    const std::vector<std::uint8_t> good = random_net(11, h);
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    if (c.reseal) seal_net(bad);

    nnue_net net = read_net(random_net(12, h));
    const nnue_net before = net;
    std::string why;
    EXPECT_FALSE(nnue_read(bad, net, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(net.ft_weight, before.ft_weight);

    // Files of the case's own names: the cases may run side by side.
    const std::string dir = test_net_path(""), name = std::string("refused-") + c.name;
    ASSERT_TRUE(write_file(dir + name + "-good.nnue", good));
    ASSERT_TRUE(write_file(dir + name + "-bad.nnue", bad));
    ASSERT_TRUE(set_eval_file(dir + name + "-good.nnue", why)) << why;
    const nnue_net *in_use = eval_network();
    ASSERT_NE(in_use, nullptr);
    EXPECT_FALSE(set_eval_file(dir + name + "-bad.nnue", why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(eval_network(), in_use);
    EXPECT_EQ(eval_file(), name + "-good.nnue");
    EXPECT_TRUE(set_eval_file(default_eval_file(), why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Files, NnueRefuses, ::testing::ValuesIn(bad_files),
                         [](const ::testing::TestParamInfo<bad_file> &p) { return std::string(p.param.name); });

// A file that is not there, or not a file, is refused by name.
TEST(NnueFile, MissingFileIsRefused) {
    nnue_net net;
    std::string why;
    EXPECT_FALSE(nnue_load_file("/nonexistent/vexol.nnue", net, why));
    EXPECT_NE(why.find("cannot open /nonexistent/vexol.nnue"), std::string::npos) << why;
    EXPECT_FALSE(nnue_load_file(test_net_path(""), net, why));
    EXPECT_EQ(net.hidden, 0);
}

// The build's own network, when it has one, is read and in use from the
// start; a build without one evaluates by the hand-crafted terms.
TEST(NnueFile, BuiltInNetworkIsInUse) {
    if (nnue_default_bytes().empty()) {
        EXPECT_EQ(eval_network(), nullptr);
        EXPECT_STREQ(default_eval_file(), NO_EVAL_FILE);
        return;
    }
    nnue_net net;
    std::string why;
    EXPECT_TRUE(nnue_read(nnue_default_bytes(), net, why)) << why;
    ASSERT_NE(eval_network(), nullptr);
    EXPECT_EQ(eval_network()->name, nnue_default_name());
    EXPECT_EQ(eval_file(), default_eval_file());
}

// The strong search on a network: the same moves and nodes before and after
// a refused file (the network in use stays), and another evaluation than the
// hand-crafted one's. The checked build compares the worker's sums with fresh
// ones after its every make and undo.
class NnueSearch : public strong_search_test {};

TEST_F(NnueSearch, GoesOnWithTheNetworkItHad) {
    test_net_header h;
    h.hidden = 64;
    const std::string dir = test_net_path("");
    ASSERT_TRUE(write_file(dir + "search.nnue", random_net(13, h)));
    std::vector<std::uint8_t> corrupt = random_net(14, h);
    corrupt[500] ^= 1;
    ASSERT_TRUE(write_file(dir + "corrupt.nnue", corrupt));
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    const auto searched = [&](const std::string &fen) {
        fresh_engine();
        reset_thinking();
        EXPECT_TRUE(set_fen(fen));
        const search_result r = think(6, search_client{});
        char text[MOVE_TEXT_SIZE];
        move_text(text, r.move);
        return std::string(text) + " " + std::to_string(r.score) + " " + std::to_string(r.nodes);
    };
    std::string why;
    for (const char *fen : fens) {
        ASSERT_TRUE(set_eval_file(NO_EVAL_FILE, why));
        const std::string hand_crafted = searched(fen);
        ASSERT_TRUE(set_eval_file(dir + "search.nnue", why)) << why;
        const std::string first = searched(fen);
        EXPECT_FALSE(set_eval_file(dir + "corrupt.nnue", why));
        EXPECT_EQ(searched(fen), first) << fen;
        EXPECT_NE(first, hand_crafted) << fen;
    }
    EXPECT_TRUE(set_eval_file(default_eval_file(), why)) << why;
}

}  // namespace
