// The tuner's view of the strong evaluation: the trace, the weights file,
// the positions it reads, and the gradient of its error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/strong_eval.h"
#include "eval/strong_weights.h"
#include "session/bench_positions.h"
#include "tests/support/position_setup.h"
#include "tools/texel/tuner.h"
#include "tools/texel/weights_file.h"

namespace {

// The bench's positions and a few endings where the scale and the passed pawns count.
std::vector<std::string> sample_fens() {
    std::vector<std::string> fens(bench_positions.begin(), bench_positions.end());
    for (const char *fen : {
             "8/8/4k3/8/8/3NK3/8/8 w - - 0 1",         // a lone minor piece: no win
             "8/8/4k3/8/2r5/3NK3/3B4/8 b - - 0 1",     // no pawns, a minor piece more: drawish
             "8/2P5/4k3/8/8/4K3/6p1/8 w - - 0 1",      // passed pawns on the seventh and the second
             "8/8/1p2k3/1P6/3p4/3P1K2/8/8 b - - 0 1",  // blocked passers
             "r3k2r/ppp2ppp/8/3q4/8/2N5/PPP2PPP/R2QK2R w KQkq - 0 1",
         })
        fens.push_back(fen);
    return fens;
}

// The trace gives the engine's evaluation exactly: the coefficients times
// the weights, with the frozen part, blended and scaled with the engine's rounding.
TEST(TexelTrace, ReproducesTheEvaluation) {
    strong_trace trace;
    for (const std::string &fen : sample_fens()) {
        new_fen(fen);
        const int engine = strong_eval(game);
        EXPECT_EQ(strong_eval_trace(game, trace), engine) << fen;
        EXPECT_EQ(traced_eval_exact(trace, strong_weights), engine) << fen;
        // The tuner's real-valued evaluation (White's side) differs by the rounding only.
        tuning_set set;
        ASSERT_TRUE(add_position(set, game, 0, 0.5f)) << fen;
        const double white = traced_eval(set, set.positions[0], weights_to_vector(strong_weights));
        EXPECT_NEAR(white, trace.side_to_move * engine, 1.2) << fen;
    }
}

// Each side's terms count with its sign, Black's squares mirrored: the
// initial position cancels out, and a knight more counts once.
TEST(TexelTrace, CoefficientsAreWhiteMinusBlack) {
    strong_trace trace;
    new_fen(START_FEN);
    strong_eval_trace(game, trace);
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) EXPECT_EQ(trace.coefficient[i], 0) << weight_name(i);
    EXPECT_EQ(trace.phase, 24);
    EXPECT_EQ(trace.side_to_move, 1);

    new_fen("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    strong_eval_trace(game, trace);
    const int knight = static_cast<int>(&strong_weights.piece_value[KNIGHT] - &strong_weights.piece_value[0]);
    EXPECT_EQ(trace.coefficient[knight], 1);
    // Black's missing b8 knight is White's b1 square.
    const int b1 = weight_fields()[1].first + KNIGHT * 64 + 1;
    EXPECT_EQ(weight_name(b1), "piece_square[129]");
    EXPECT_EQ(trace.coefficient[b1], 1);
    EXPECT_EQ(trace.phase, 23);
    EXPECT_EQ(trace.side_to_move, -1);
}

// --only's fields: exactly their middle-game and endgame numbers, all of
// them when none is named, and no mask for a name that is no field's.
TEST(TexelWeights, FieldMask) {
    std::vector<bool> mask;
    ASSERT_TRUE(field_mask({"bishop_pair", "safe_check"}, &mask));
    ASSERT_EQ(mask.size(), 2u * STRONG_WEIGHT_COUNT);
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) {
        const std::string name = weight_name(i);
        const bool named = name == "bishop_pair" || name.rfind("safe_check[", 0) == 0;
        EXPECT_EQ(mask[2 * i], named) << name;
        EXPECT_EQ(mask[2 * i + 1], named) << name;
    }
    ASSERT_TRUE(field_mask({}, &mask));
    EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 2 * STRONG_WEIGHT_COUNT);
    EXPECT_FALSE(field_mask({"bishop_pair", "bishop_par"}, &mask));
}

// The fields cover the set in order, and writing today's weights into the
// header gives the header back byte for byte.
TEST(TexelWeights, FileRoundTrips) {
    int next = 0;
    for (const weight_field &f : weight_fields()) {
        EXPECT_EQ(f.first, next) << f.name;
        next = f.first + f.count;
    }
    EXPECT_EQ(next, STRONG_WEIGHT_COUNT);
    std::ifstream in(VEXOL_SOURCE_DIR "/eval/strong_weights.h");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(replace_block(text.str(), strong_weights), text.str());
    EXPECT_EQ(replace_block("no block here\n", strong_weights), "");

    strong_weight_set changed = strong_weights;
    for (int p = 0; p < 7; p++) changed.safe_check[p] = {p - 3, 100 * p};
    changed.bishop_pair = {-7, 123};
    const std::string written = replace_block(text.str(), changed);
    EXPECT_NE(
        written.find("// safe_check\n    {{-3, 0}, {-2, 100}, {-1, 200}, {0, 300}, {1, 400}, {2, 500}, {3, 600}},"),
        std::string::npos);
    EXPECT_NE(written.find("// bishop_pair\n    {-7, 123},\n"), std::string::npos);
    // Only the block changes: what stands before and after it stays.
    const std::size_t start = text.str().find("// clang-format off\n"), end = text.str().find("// clang-format on\n");
    EXPECT_EQ(written.substr(0, start), text.str().substr(0, start));
    EXPECT_EQ(written.substr(written.find("// clang-format on\n")), text.str().substr(end));
}

// The reader keeps the lines it can use and counts the others.
TEST(TexelData, ReadsGoodLinesAndCountsBadOnes) {
    const std::string path = testing::TempDir() + "texel_data.txt";
    {
        std::ofstream out(path);
        out << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 25 | 0.5\n"
            << "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 180 | 1.0\n"
            << "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 180 | 0.7\n"   // no such result
            << "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | lots | 1.0\n"  // no score
            << "4k3/8/8/9/8/8/4P3/4K3 w - - 0 1 | 10 | 0.0\n"    // no position
            << "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1 | -900 | 0.0\n"  // in check
            << "just words\n"
            << std::string(5000, 'x') << "\n"
            << "8/8/8/8/8/2k5/8/K7 b - - 0 1 | 0 | 0.5";  // no line end at the end
    }
    for (int threads : {1, 3}) {
        tuning_set set;
        ASSERT_TRUE(load_positions(path, threads, 0, &set));
        ASSERT_EQ(set.positions.size(), 3u) << threads;
        EXPECT_EQ(set.refused, 6) << threads;
        EXPECT_FLOAT_EQ(set.positions[1].score, 180);
        EXPECT_FLOAT_EQ(set.positions[1].result, 1.0f);
    }
    tuning_set none;
    EXPECT_FALSE(load_positions(path + ".missing", 1, 0, &none));
    std::remove(path.c_str());
}

// The gradient of the error agrees with its finite differences, for
// weights of the middle game and the endgame, on a handful of positions.
TEST(TexelGradient, MatchesFiniteDifferences) {
    tuning_set set;
    const float results[] = {1.0f, 0.0f, 0.5f};
    int n = 0;
    for (const std::string &fen : sample_fens()) {
        new_fen(fen);
        if (hist[move_num].flags & FLAG_CHECK) continue;
        ASSERT_TRUE(add_position(set, game, static_cast<float>(n * 37 % 400 - 200), results[n % 3]));
        n++;
    }
    const tuning_goal goal = {1.3, 0.75};
    std::vector<double> w = weights_to_vector(strong_weights), gradient;
    tuning_loss(set, w, goal, 2, &gradient);
    int checked = 0;
    for (std::size_t i = 0; i < w.size(); i++) {
        if (gradient[i] == 0) continue;
        const double h = 1e-3, kept = w[i];
        w[i] = kept + h;
        const double up = tuning_loss(set, w, goal, 1);
        w[i] = kept - h;
        const double down = tuning_loss(set, w, goal, 1);
        w[i] = kept;
        EXPECT_NEAR(gradient[i], (up - down) / (2 * h), 1e-6 + 1e-4 * std::fabs(gradient[i]))
            << weight_name(static_cast<int>(i / 2)) << (i % 2 ? " eg" : " mg");
        checked++;
    }
    EXPECT_GT(checked, 50);
    // One thread or several, the same error.
    EXPECT_NEAR(tuning_loss(set, w, goal, 1), tuning_loss(set, w, goal, 4), 1e-12);
}

}  // namespace
