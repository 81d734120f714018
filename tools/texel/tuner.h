// The Texel tuner's data and arithmetic: positions as their evaluation
// traces, the logistic of the evaluation against the results, the mean
// squared error and its gradient in the weights, on several threads.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/strong_eval.h"
#include "eval/strong_weights.h"
#include "position/board.h"

// One position's trace, kept sparse: its nonzero coefficients lie at
// terms[first .. first + count).
struct tuning_position {
    std::uint32_t first;
    std::uint16_t count;
    std::int8_t phase, scale, side_to_move;
    std::int16_t frozen_mg, frozen_eg;
    float result;  // from White's side: 1, 0.5, 0
    float score;   // the search's score from White's side, in centipawns
};
struct tuning_term {
    std::uint16_t index;
    std::int16_t coefficient;
};

struct tuning_set {
    std::vector<tuning_position> positions;
    std::vector<tuning_term> terms;
    std::int64_t refused = 0;  // lines that held no usable position
};

// Reads "FEN | score | result" lines (the data generator's) from path into
// the set, tracing each position on up to threads threads; at most limit
// positions (0: all). False when the file cannot be read.
bool load_positions(const std::string &path, int threads, std::int64_t limit, tuning_set *set);
// Adds one position (set up in pos) to the set; false when its trace does not fit the compact form.
bool add_position(tuning_set &set, const position &pos, float score, float result);

// The weights as real numbers: mg of weight i at 2i, eg at 2i + 1.
std::vector<double> weights_to_vector(const strong_weight_set &s);
// Rounded to the nearest integers.
strong_weight_set vector_to_weights(const std::vector<double> &v);

// The evaluation from White's side that a trace and the weights give, in
// real numbers (the engine's rounding aside).
double traced_eval(const tuning_set &set, const tuning_position &p, const std::vector<double> &w);
// The engine's own evaluation (strong_eval, for the side to move) from a
// trace and integer weights, with its rounding.
int traced_eval_exact(const strong_trace &t, const strong_weight_set &s);

// What the tuner fits: sigmoid(k * eval / 400) against lambda * result +
// (1 - lambda) * sigmoid(k * score / 400).
struct tuning_goal {
    double k = 1.0;
    double lambda = 0.75;
};
inline double sigmoid(double k, double cp) { return 1.0 / (1.0 + std::exp(-k * cp / 400.0)); }

// The mean squared error, and (when gradient is given) its gradient in each
// weight, over the set on threads threads.
double tuning_loss(const tuning_set &set, const std::vector<double> &w, const tuning_goal &goal, int threads,
                   std::vector<double> *gradient = nullptr);
// The k that best fits the results alone (lambda 1) with these weights.
double fit_k(const tuning_set &set, const std::vector<double> &w, int threads);
