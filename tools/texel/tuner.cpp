/*
 * Fits evaluation weights to scored positions: text lines become sparse linear terms, so a new
 * weight vector can be tried without searching or tracing a position again. load_positions parses
 * and traces in threads, each with its own board and its own part of the set, and joins the parts
 * in file order. tuning_loss then reads that set without changing it, summing squared error and,
 * when asked, a gradient per thread. Weight vectors hold two numbers per weight i, the mg one at
 * 2i and the eg one at 2i + 1, and every function here relies on that layout.
 */
#include "tools/texel/tuner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "position/board.h"
#include "position/fen.h"
#include "tools/texel/weights_file.h"

namespace {

constexpr std::size_t CHUNK_LINES = 1 << 18;

// Reads "FEN | score | result" into its parts; false for any other shape.
bool split_line(const std::string &line, std::string *fen, float *score, float *result) {
    const std::size_t a = line.find('|');
    if (a == std::string::npos) return false;
    const std::size_t b = line.find('|', a + 1);
    if (b == std::string::npos) return false;
    *fen = line.substr(0, a);
    // strtol and strtod stop at the first character they cannot use, so blanks or a carriage
    // return after the number do no harm. An end pointer still at the start of the field means
    // that no number was read, as with an empty field.
    char *end = nullptr;
    const long s = std::strtol(line.c_str() + a + 1, &end, 10);
    if (end == line.c_str() + a + 1 || s < -30000 || s > 30000) return false;
    const double r = std::strtod(line.c_str() + b + 1, &end);
    if (end == line.c_str() + b + 1 || !(r == 0.0 || r == 0.5 || r == 1.0)) return false;
    *score = static_cast<float>(s);
    *result = static_cast<float>(r);
    return true;
}

// Traces lines [from, to) of a chunk into a set of its own.
void trace_lines(const std::vector<std::string> &lines, std::size_t from, std::size_t to, position &pos,
                 tuning_set *out) {
    std::string fen;
    float score = 0, result = 0;
    for (std::size_t i = from; i < to; i++) {
        // The order matters: the board is set up only from a line that was split, its check flag
        // is read only after the setup worked, and add_position comes last because it alone adds
        // to the set. A blank line counts as refused too.
        if (!split_line(lines[i], &fen, &score, &result) || !setup_fen(pos, fen.c_str()) ||
            (pos.hist[pos.move_num].flags & FLAG_CHECK) || !add_position(*out, pos, score, result))
            out->refused++;
    }
}

// Appends a part's positions and terms to the set.
void append(tuning_set &set, const tuning_set &part) {
    // Each part numbers its terms from 0, so its positions move up by the terms already in the
    // set: with 500 there, a first of 20 becomes 520. The base must be taken before the terms are
    // inserted.
    const std::uint32_t base = static_cast<std::uint32_t>(set.terms.size());
    for (tuning_position p : part.positions) {
        p.first += base;
        set.positions.push_back(p);
    }
    set.terms.insert(set.terms.end(), part.terms.begin(), part.terms.end());
    set.refused += part.refused;
}

// The error's sum and its gradient's over positions [from, to).
void loss_range(const tuning_set &set, const std::vector<double> &w, const tuning_goal &goal, std::size_t from,
                std::size_t to, double *sum, std::vector<double> *gradient) {
    double total = 0;
    for (std::size_t i = from; i < to; i++) {
        const tuning_position &p = set.positions[i];
        const double e = traced_eval(set, p, w);
        const double predicted = sigmoid(goal.k, e);
        const double target = goal.lambda * p.result + (1.0 - goal.lambda) * sigmoid(goal.k, p.score);
        const double diff = predicted - target;
        total += diff * diff;
        // With scale 0 the evaluation is the tempo term alone, so no weight can change it; the
        // error still counts in the sum.
        if (!gradient || p.scale == 0) continue;
        // The chain rule from squared error through the sigmoid to the weighted sum. With
        // predicted 0.5, target 1, k 1 and scale 1 it gives 2 * -0.5 * 0.25 / 400 = -0.000625. The
        // phase then shares it out: phase 6 sends 6/24 to mg and 18/24 to eg.
        const double de = 2.0 * diff * predicted * (1.0 - predicted) * goal.k / 400.0 / p.scale;
        const double mg = de * p.phase / 24.0, eg = de * (24 - p.phase) / 24.0;
        for (std::uint32_t j = p.first; j < p.first + p.count; j++) {
            const tuning_term &t = set.terms[j];
            (*gradient)[2 * t.index] += mg * t.coefficient;
            (*gradient)[2 * t.index + 1] += eg * t.coefficient;
        }
    }
    *sum = total;
}

}  // namespace

// Stores the position as its nonzero coefficients plus the part of the evaluation that stays
// fixed. Returns false, leaving the set as it was, when a value does not fit its 16-bit field.
bool add_position(tuning_set &set, const position &pos, float score, float result) {
    // The trace is large: one per thread, not one per call on the stack.
    thread_local std::unique_ptr<strong_trace> trace = std::make_unique<strong_trace>();
    strong_eval_trace(pos, *trace);
    tuning_position p{};
    p.first = static_cast<std::uint32_t>(set.terms.size());
    if (trace->frozen_mg < INT16_MIN || trace->frozen_mg > INT16_MAX || trace->frozen_eg < INT16_MIN ||
        trace->frozen_eg > INT16_MAX)
        return false;
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) {
        const int c = trace->coefficient[i];
        if (!c) continue;
        if (c < INT16_MIN || c > INT16_MAX) {
            // Drops the terms already pushed for this position, since no position would own them.
            set.terms.resize(p.first);
            return false;
        }
        set.terms.push_back({static_cast<std::uint16_t>(i), static_cast<std::int16_t>(c)});
    }
    p.count = static_cast<std::uint16_t>(set.terms.size() - p.first);
    p.phase = static_cast<std::int8_t>(trace->phase);
    p.scale = static_cast<std::int8_t>(trace->scale);
    p.side_to_move = static_cast<std::int8_t>(trace->side_to_move);
    p.frozen_mg = static_cast<std::int16_t>(trace->frozen_mg);
    p.frozen_eg = static_cast<std::int16_t>(trace->frozen_eg);
    p.result = result;
    p.score = score;
    set.positions.push_back(p);
    return true;
}

// Reads the file in chunks of up to 262144 lines and appends to what the set already holds.
// Refused lines are counted and do not make it fail.
bool load_positions(const std::string &path, int threads, std::int64_t limit, tuning_set *set) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    if (threads < 1) threads = 1;
    std::vector<std::unique_ptr<position>> boards;
    for (int t = 0; t < threads; t++) {
        boards.push_back(std::make_unique<position>());
        reset_game(*boards.back());
    }
    std::vector<std::string> lines;
    std::string line;
    bool more = true;
    while (more) {
        lines.clear();
        more = false;
        int ch;
        while ((ch = std::fgetc(f)) != EOF) {
            if (ch != '\n') {
                // Characters past the first 1000 of a line are dropped, which bounds the memory
                // one line can take.
                if (line.size() < 1000) line += static_cast<char>(ch);
                continue;
            }
            lines.push_back(line);
            line.clear();
            if (lines.size() >= CHUNK_LINES) {
                more = true;
                break;
            }
        }
        // The last line may lack its line break. After a full chunk, line is already empty.
        if (!more && !line.empty()) lines.push_back(line);
        std::vector<tuning_set> parts(static_cast<std::size_t>(threads));
        std::vector<std::thread> running;
        // Rounded up so that the ranges cover every line: 10 lines on 4 threads give 3, 3, 3 and
        // 1. The clamp to lines.size() leaves surplus threads an empty range.
        const std::size_t per = (lines.size() + threads - 1) / threads;
        for (int t = 0; t < threads; t++) {
            const std::size_t from = std::min(lines.size(), per * t), to = std::min(lines.size(), per * (t + 1));
            running.emplace_back(trace_lines, std::cref(lines), from, to, std::ref(*boards[t]), &parts[t]);
        }
        for (auto &t : running) t.join();
        for (const tuning_set &p : parts) append(*set, p);
        // The limit counts accepted positions and is tested only after a whole chunk, so refused
        // covers that full chunk. Terms of the positions cut off stay in the set, unreferenced.
        if (limit > 0 && static_cast<std::int64_t>(set->positions.size()) >= limit) {
            set->positions.resize(static_cast<std::size_t>(limit));
            break;
        }
    }
    std::fclose(f);
    return true;
}

std::vector<double> weights_to_vector(const strong_weight_set &s) {
    std::vector<double> v(2 * STRONG_WEIGHT_COUNT);
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) {
        v[2 * i] = weight_at(s, i).mg;
        v[2 * i + 1] = weight_at(s, i).eg;
    }
    return v;
}

strong_weight_set vector_to_weights(const std::vector<double> &v) {
    strong_weight_set s{};
    // lround goes to the nearest integer, halves away from zero, so 12.5 becomes 13 and -12.5
    // becomes -13.
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++)
        weight_at(s, i) = {static_cast<int>(std::lround(v[2 * i])), static_cast<int>(std::lround(v[2 * i + 1]))};
    return s;
}

// The evaluation in real numbers, without rounding, so that it changes smoothly with the weights.
// The tempo is signed by the side to move here, whereas traced_eval_exact signs the rest and adds
// the tempo unsigned.
double traced_eval(const tuning_set &set, const tuning_position &p, const std::vector<double> &w) {
    if (p.scale == 0) return p.side_to_move * STRONG_TEMPO;
    double mg = p.frozen_mg, eg = p.frozen_eg;
    for (std::uint32_t j = p.first; j < p.first + p.count; j++) {
        const tuning_term &t = set.terms[j];
        mg += w[2 * t.index] * t.coefficient;
        eg += w[2 * t.index + 1] * t.coefficient;
    }
    return (mg * p.phase + eg * (24 - p.phase)) / 24.0 / p.scale + p.side_to_move * STRONG_TEMPO;
}

int traced_eval_exact(const strong_trace &t, const strong_weight_set &s) {
    int mg = t.frozen_mg, eg = t.frozen_eg;
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) {
        mg += t.coefficient[i] * weight_at(s, i).mg;
        eg += t.coefficient[i] * weight_at(s, i).eg;
    }
    // Integer division drops the fraction twice, here and by the scale. With mg 100, eg 50, phase
    // 6 and scale 4, 1500 / 24 gives 62 and then 15, where traced_eval would have 15.625 before
    // the tempo.
    const int score = (mg * t.phase + eg * (24 - t.phase)) / 24;
    return t.side_to_move * (t.scale == 0 ? 0 : score / t.scale) + STRONG_TEMPO;
}

// Returns the mean squared error and, when gradient is not null, overwrites it with the mean
// gradient. An empty set returns 0 and leaves the gradient untouched.
double tuning_loss(const tuning_set &set, const std::vector<double> &w, const tuning_goal &goal, int threads,
                   std::vector<double> *gradient) {
    const std::size_t n = set.positions.size();
    if (n == 0) return 0;
    if (threads < 1) threads = 1;
    std::vector<double> sums(static_cast<std::size_t>(threads), 0.0);
    std::vector<std::vector<double>> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> running;
    const std::size_t per = (n + threads - 1) / threads;
    for (int t = 0; t < threads; t++) {
        // Each thread adds into a vector of its own, so no locking is needed; the parts are summed
        // after the joins.
        if (gradient) parts[t].assign(w.size(), 0.0);
        const std::size_t from = std::min(n, per * t), to = std::min(n, per * (t + 1));
        running.emplace_back(loss_range, std::cref(set), std::cref(w), std::cref(goal), from, to, &sums[t],
                             gradient ? &parts[t] : nullptr);
    }
    for (auto &t : running) t.join();
    double total = 0;
    for (double s : sums) total += s;
    if (gradient) {
        gradient->assign(w.size(), 0.0);
        for (const auto &part : parts)
            for (std::size_t i = 0; i < w.size(); i++) (*gradient)[i] += part[i] / static_cast<double>(n);
    }
    return total / static_cast<double>(n);
}

double fit_k(const tuning_set &set, const std::vector<double> &w, int threads) {
    // A golden-section search: the error is smooth and has one minimum in k.
    const tuning_goal results_only = {1.0, 1.0};
    // Lambda stays 1, so the target is the game result alone and the recorded scores have no
    // influence on k.
    auto loss_at = [&](double k) {
        tuning_goal g = results_only;
        g.k = k;
        return tuning_loss(set, w, g, threads);
    };
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double lo = 0.05, hi = 5.0;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    double fa = loss_at(a), fb = loss_at(b);
    // Each step keeps 0.618 of the interval and reuses one inner point, because the ratio squared
    // equals one minus the ratio; only one new loss is computed. The first points are about 1.94
    // and 3.11, and 40 steps shrink the width of 4.95 to roughly 2e-8. A best k outside 0.05 to 5
    // would end up at the nearer bound.
    for (int i = 0; i < 40; i++) {
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - ratio * (hi - lo);
            fa = loss_at(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + ratio * (hi - lo);
            fb = loss_at(b);
        }
    }
    return (lo + hi) / 2.0;
}
