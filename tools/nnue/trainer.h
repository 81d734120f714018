// The trainer of the network: binary records read through a memory map, the
// loss and its gradient over a batch on threads, Adam, checkpoints.
#pragma once

#include <barrier>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "datagen/record.h"
#include "tools/nnue/network.h"

namespace nnue {

// A file of binary records, mapped into memory and read only.
class record_file {
public:
    record_file() = default;
    record_file(const record_file &) = delete;
    record_file &operator=(const record_file &) = delete;
    ~record_file();
    // Maps the file and checks every record; false, with *reason, for a file
    // that is missing, empty, not whole records, or holds a broken record.
    bool open(const std::string &path, int threads, std::string *reason);
    std::size_t size() const { return count_; }
    const packed_position &operator[](std::size_t i) const { return records_[i]; }

private:
    const packed_position *records_ = nullptr;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

// What the loss aims at: the WDL prediction sigmoid(eval / k) against
// lambda * sigmoid(score / k) + (1 - lambda) * result.
struct loss_goal {
    double k = 400;
    double lambda = 0.8;
};

// One position as the loss reads it: its inputs, and its score and result
// from the side to move's view.
struct sample {
    features f;
    float score = 0;   // centipawns
    float result = 0;  // 0, 0.5, 1
};
sample sample_of(const training_position &tp, const king_layout &kings = {});
sample sample_of(const packed_position &rec, const king_layout &kings = {});

// The squared error of one position for a network of the hidden size,
// number of output buckets and of king buckets, with its gradient (scaled by weight) added into
// grad when grad is not null. R is float for training and double for the
// check against finite differences.
template <typename R>
double position_loss(const R *params, int hidden, int buckets, const sample &s, const loss_goal &goal, R weight,
                     R *grad, R *scratch, int king_buckets = 1);

// Threads that run one job on every thread at once, the caller's thread as number 0.
class thread_team {
public:
    explicit thread_team(int threads);
    ~thread_team();
    thread_team(const thread_team &) = delete;
    thread_team &operator=(const thread_team &) = delete;
    int size() const { return size_; }
    // Runs job(t) for every t < size() and returns once all are done.
    void run(const std::function<void(int)> &job);

private:
    int size_;
    std::barrier<> start_, done_;
    std::function<void(int)> job_;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

struct train_options {
    int hidden = DEFAULT_HIDDEN;
    int buckets = 1;    // output buckets by the number of pieces
    king_layout kings;  // king buckets, --king-buckets=LAYOUT
    int epochs = 30;
    int batch = 16384;
    double lr = 1e-3;
    double lr_decay = 0.92;  // the rate's factor after each epoch
    loss_goal goal;
    int threads = 1;
    std::uint64_t seed = 1;
    double validation = 0.01;  // the share of the data held out
    std::int64_t limit = 0;    // at most this many records (0: all)
    std::string checkpoint;    // written after each epoch, when named
    std::string out;           // the exported network, after each epoch, when named
    std::string resume;        // a checkpoint to go on from, when named
    bool quiet = false;
};

// The trainer's state: the network and Adam's moments, with the epochs done.
struct train_state {
    float_net net;
    std::vector<float> m, v;
    std::int64_t steps = 0;
    int epochs_done = 0;
    double lr = 0;
};
train_state fresh_state(const train_options &o);
bool save_checkpoint(const train_state &s, const std::string &path, std::string *reason);
bool load_checkpoint(const std::string &path, train_state *s, std::string *reason);

// One epoch's figures.
struct epoch_report {
    int epoch = 0;
    double train_loss = 0, validation_loss = 0;
    double seconds = 0, positions_per_second = 0;
};

// The mean loss of the records at indices [from, to) of order.
double mean_loss(const float_net &net, const record_file &data, const std::vector<std::uint32_t> &order,
                 std::size_t from, std::size_t to, const loss_goal &goal, thread_team &team);

// The mean loss of the quantised network over every record, its evaluation as the engine's.
double quantised_loss(const quant_net &net, const record_file &data, const loss_goal &goal, int threads);

// The records 0 .. n-1 split for training and validation by the seed: the
// training records first (*train_n of them), then those held out, about the
// share validation of them, in blocks of neighbouring records.
std::vector<std::uint32_t> split_records(std::size_t n, double validation, std::uint64_t seed, std::size_t *train_n);

// Trains from the options on the data (from a checkpoint when o.resume is
// named), calling report after each epoch; false, with *reason, when a file
// cannot be read or written.
bool train(const train_options &o, const record_file &data, train_state *state,
           const std::function<void(const epoch_report &)> &report, std::string *reason);

// Writes the quantised network to a file; false, with *reason, when it cannot.
bool export_net(const float_net &net, const std::string &path, std::string *reason);

}  // namespace nnue
