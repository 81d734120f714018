// vexol-texel: tunes the strong evaluation's weights on the data generator's
// positions (vexol datagen), and writes them as a complete eval/strong_weights.h.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/strong_weights.h"
#include "position/keys.h"
#include "position/numbers.h"
#include "tools/texel/tuner.h"
#include "tools/texel/weights_file.h"

namespace {

// The parsed command line, with the defaults that hold when an option is absent. A limit of 0
// means no limit. The limit counts positions over all data files together, because every file is
// loaded into the same set.
struct options {
    std::vector<std::string> data;
    std::string header = "eval/strong_weights.h";
    std::string write;
    int threads = 4;
    std::int64_t epochs = 500;
    std::int64_t limit = 0;
    double rate = 1.0;
    double lambda = 0.75;
    double k = 0;                   // 0: fitted
    std::vector<std::string> only;  // the fields to tune (empty: all), the others held
    std::vector<bool> tuned;        // by number of the weights' vector, whether it moves
};

// A null bad prints the usage text alone, as when no data file was given. Ends with status 2, so
// callers need no return after it.
[[noreturn]] void usage(const char *bad) {
    if (bad) std::fprintf(stderr, "vexol-texel: not understood: %s\n", bad);
    std::fprintf(
        stderr,
        "usage: vexol-texel --data=FILE [--data=FILE]... [--write=FILE] [--header=FILE] [--threads=N]\n"
        "                   [--epochs=N] [--limit=N] [--rate=X] [--lambda=X] [--k=X] [--only=FIELD[,FIELD]...]\n");
    std::exit(2);
}

// The real number after a prefix, within low .. high.
bool read_real(const char *text, double low, double high, double *out) {
    // Refuses text with no number (end has not moved) and text with something after it, such as
    // "1.5x". The range test is written as a negated "inside", so NaN, which fails both
    // comparisons, is refused too. On failure *out keeps its old value.
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

// An option with an empty or refused value matches no later branch and so reaches the final usage
// call: "--threads=0" fails read_int and ends there. A repeated --data or --only adds to its list,
// while a repeat of another option replaces the earlier value. The empty branches have nothing
// left to do, since read_real has already stored the value.
options read_options(int argc, char **argv) {
    options o;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        std::int64_t n = 0;
        auto is = [a](const char *p) { return !std::strncmp(a, p, std::strlen(p)); };
        auto rest = [a](const char *p) { return a + std::strlen(p); };
        if (is("--data=") && *rest("--data="))
            o.data.push_back(rest("--data="));
        else if (is("--write=") && *rest("--write="))
            o.write = rest("--write=");
        else if (is("--header=") && *rest("--header="))
            o.header = rest("--header=");
        else if (is("--threads=") && read_int(rest("--threads="), 1, 256, &n, out_of_range::refuse))
            o.threads = static_cast<int>(n);
        else if (is("--epochs=") && read_int(rest("--epochs="), 0, 1000000, &n, out_of_range::refuse))
            o.epochs = n;
        else if (is("--limit=") && read_int(rest("--limit="), 0, INT64_MAX, &n, out_of_range::refuse))
            o.limit = n;
        else if (is("--rate=") && read_real(rest("--rate="), 1e-6, 1000, &o.rate)) {
        } else if (is("--lambda=") && read_real(rest("--lambda="), 0, 1, &o.lambda)) {
        } else if (is("--k=") && read_real(rest("--k="), 0.01, 100, &o.k)) {
        } else if (is("--only=") && *rest("--only=")) {
            std::stringstream names(rest("--only="));
            for (std::string name; std::getline(names, name, ',');) o.only.push_back(name);
            // The mask is built from the names collected so far, so several --only options work
            // together. A name it does not accept ends the run here, before any data is read.
            if (!field_mask(o.only, &o.tuned)) usage(a);
        } else
            usage(a);
    }
    if (o.data.empty()) usage(nullptr);
    // Without --only the mask must still be filled, because the tuning loop reads o.tuned for
    // every number of the vector.
    if (o.only.empty()) field_mask(o.only, &o.tuned);
    return o;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

// Loads the positions, settles k, runs the descent on real-valued weights, then rounds them and
// compares the losses before and after. Status 1 means a file problem or no usable position; a bad
// command line exits with 2.
int main(int argc, char **argv) {
    const options o = read_options(argc, argv);
    std::string header;
    {
        // The whole text is held in memory and the stream closed at the end of this block, so
        // --write may name the same file as --header.
        std::ifstream in(o.header);
        std::stringstream text;
        text << in.rdbuf();
        header = text.str();
    }
    // A trial replacement whose result is thrown away: a header without a block is reported now
    // rather than after hours of tuning.
    if (!o.write.empty() && replace_block(header, strong_weights).empty()) {
        std::fprintf(stderr, "vexol-texel: %s holds no block of weights to replace\n", o.header.c_str());
        return 1;
    }
    // The keys must be in place before load_positions sets up its boards. The seed is fixed, as in
    // the other tools.
    key_seed = 1;
    fill_hash_lookup();
    const auto started = std::chrono::steady_clock::now();
    tuning_set set;
    for (const std::string &path : o.data)
        if (!load_positions(path, o.threads, o.limit, &set)) {
            std::fprintf(stderr, "vexol-texel: cannot read %s\n", path.c_str());
            return 1;
        }
    std::printf("%zu positions (%lld lines refused), %zu terms, traced in %.1f s\n", set.positions.size(),
                static_cast<long long>(set.refused), set.terms.size(), seconds_since(started));
    if (set.positions.empty()) return 1;

    // Tuning starts from the weights compiled into this program. The file named by --header
    // supplies only the text around the block.
    std::vector<double> w = weights_to_vector(strong_weights);
    tuning_goal goal;
    goal.lambda = o.lambda;
    // k is fitted once to the starting weights and then held, so later changes in the loss come
    // from the weights alone. A given k is at least 0.01, so 0 can only mean "not given".
    goal.k = o.k > 0 ? o.k : fit_k(set, w, o.threads);
    // A lambda of 1.0 leaves the recorded scores out of the target, which gives a figure
    // comparable between runs with different --lambda.
    const double results_before = tuning_loss(set, w, {goal.k, 1.0}, o.threads);
    const double before = tuning_loss(set, w, goal, o.threads);
    std::printf("k %.4f, loss %.6f (against the results alone %.6f)\n", goal.k, before, results_before);

    // Adam over the whole set at each step.
    constexpr double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    std::vector<double> m(w.size(), 0.0), v(w.size(), 0.0), gradient;
    double loss = before;
    // With --epochs=0 the loop is skipped and the run only measures the current weights. Counting
    // starts at 1 because c1 and c2 would be 0 at epoch 0 and are divisors below.
    for (std::int64_t epoch = 1; epoch <= o.epochs; epoch++) {
        // This is the loss of the weights before this epoch's step, so the last printed line does
        // not yet include the final step.
        loss = tuning_loss(set, w, goal, o.threads, &gradient);
        // These undo the pull of the zero start of m and v. At epoch 1, c1 is 0.1 and c2 is 0.001,
        // while m is 0.1g and v is 0.001g², so the step is close to rate times the sign of g:
        // about one whole unit at the default rate.
        const double c1 = 1.0 - std::pow(beta1, static_cast<double>(epoch));
        const double c2 = 1.0 - std::pow(beta2, static_cast<double>(epoch));
        for (std::size_t i = 0; i < w.size(); i++) {
            if (!o.tuned[i]) continue;  // held by --only
            m[i] = beta1 * m[i] + (1 - beta1) * gradient[i];
            v[i] = beta2 * v[i] + (1 - beta2) * gradient[i] * gradient[i];
            w[i] -= o.rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + epsilon);
        }
        if (epoch % 10 == 0 || epoch == 1 || epoch == o.epochs)
            std::printf("epoch %lld loss %.6f (%.0f s)\n", static_cast<long long>(epoch), loss, seconds_since(started));
        std::fflush(stdout);
    }
    // The engine's weights are integers, so the final losses are measured on the rounded values,
    // the ones that get written. Weights held by --only come back unchanged.
    const strong_weight_set tuned = vector_to_weights(w);
    const std::vector<double> rounded = weights_to_vector(tuned);
    const double after = tuning_loss(set, rounded, goal, o.threads);
    const double results_after = tuning_loss(set, rounded, {goal.k, 1.0}, o.threads);
    std::printf("rounded: loss %.6f before, %.6f after (against the results alone %.6f, %.6f)\n", before, after,
                results_before, results_after);
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) {
        const weight &a = weight_at(strong_weights, i), &b = weight_at(tuned, i);
        if (a.mg != b.mg || a.eg != b.eg)
            std::printf("  %-24s {%d, %d} -> {%d, %d}\n", weight_name(i).c_str(), a.mg, a.eg, b.mg, b.eg);
    }
    if (!o.write.empty()) {
        std::ofstream out(o.write);
        out << replace_block(header, tuned);
        if (!out) {
            std::fprintf(stderr, "vexol-texel: cannot write %s\n", o.write.c_str());
            return 1;
        }
        std::printf("wrote %s\n", o.write.c_str());
    }
    return 0;
}
