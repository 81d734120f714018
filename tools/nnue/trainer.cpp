/*
 * Trains the float network on a memory-mapped file of records and writes checkpoints and quantised
 * networks. Records become samples seen from the side to move, position_loss() gives their loss
 * and gradient, and train() applies Adam to the mean gradient of a batch. A thread_team runs the
 * parallel parts: threads write to slots or ranges of their own, and the results are combined
 * after the team has met again. The split, the shuffles and the learning rate follow from the
 * options and the epoch number, so a run resumed from a checkpoint with the same options continues
 * the same schedule.
 */
#include "tools/nnue/trainer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

namespace nnue {

namespace {

constexpr char CHECKPOINT_MAGIC[4] = {'V', 'X', 'C', 'K'};
// Version 2 holds the number of output buckets after the hidden size,
// version 3 then the king buckets (count, mirrored, table); versions 1, of
// one bucket, and 2, without king buckets, are still read.
constexpr std::uint32_t CHECKPOINT_VERSION = 3;
// The decay rates of Adam's running means of the gradient and of its square, and the term that
// keeps its division away from zero.
constexpr double ADAM_B1 = 0.9, ADAM_B2 = 0.999, ADAM_EPS = 1e-8;
// The most records of a block of the split between training and validation.
constexpr std::size_t SPLIT_BLOCK = 1024;

// Writes the value's bytes as they lie in memory, so a checkpoint has the byte order of the
// machine that wrote it. Suited to plain numbers and arrays of them, not to types that hold
// pointers.
template <typename T>
bool write_value(std::FILE *f, const T &v) {
    return std::fwrite(&v, sizeof v, 1, f) == 1;
}
// The counterpart of write_value(): fields must be read with the same types and in the same order
// as they were written. A short read gives false.
template <typename T>
bool read_value(std::FILE *f, T *v) {
    return std::fread(v, sizeof *v, 1, f) == 1;
}

// The part [from, to) of n things that thread t of count takes.
void share(std::size_t n, int t, int count, std::size_t *from, std::size_t *to) {
    *from = n * static_cast<std::size_t>(t) / static_cast<std::size_t>(count);
    *to = n * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(count);
}

}  // namespace

// open() sets records_ once the mapping exists, before the records are checked, so a file refused
// for a broken record is unmapped here as well.
record_file::~record_file() {
    if (records_) munmap(const_cast<packed_position *>(records_), bytes_);
}

// Maps the file and checks its records in parallel. On false, *reason says why.
bool record_file::open(const std::string &path, int threads, std::string *reason) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        *reason = "cannot open " + path;
        return false;
    }
    struct stat st;
    // A size of zero has to be refused before the mapping, because mmap() fails for a length of 0.
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        *reason = path + " is empty";
        return false;
    }
    const auto bytes = static_cast<std::uint64_t>(st.st_size);
    // The file is a bare row of 32-byte records: 96 bytes are three of them, while 100 leave 4
    // over and are refused.
    if (bytes % RECORD_SIZE) {
        ::close(fd);
        *reason = path + " ends in a partial record (" + std::to_string(bytes) + " bytes is not a multiple of 32)";
        return false;
    }
    // Tested while the size is still in 64 bits; where size_t is narrower, the cast below would
    // cut it off.
    if (bytes > SIZE_MAX / 2) {
        ::close(fd);
        *reason = path + " is too large for this machine's addresses";
        return false;
    }
    // The descriptor can be closed right after this, as the mapping outlives it. The mapping is
    // shared, so a change to the file during training could show through, and the records are not
    // checked a second time.
    void *map = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        *reason = "cannot map " + path;
        return false;
    }
    records_ = static_cast<const packed_position *>(map);
    bytes_ = static_cast<std::size_t>(bytes);
    count_ = bytes_ / RECORD_SIZE;
    // Every record checked once here, so that training reads only sound ones.
    thread_team team(threads);
    // SIZE_MAX stands for no broken record found.
    std::atomic<std::size_t> first_bad{SIZE_MAX};
    std::vector<const char *> why(static_cast<std::size_t>(team.size()), nullptr);
    team.run([&](int t) {
        std::size_t from, to;
        share(count_, t, team.size(), &from, &to);
        training_position tp;
        for (std::size_t i = from; i < to; i++)
            if (!unpack_position(records_[i], &tp, &why[t])) {
                // Lowers first_bad to i unless a smaller index is there already; a failed exchange
                // loads the current value into seen and the loop tests again. If two threads find
                // 900 and 300, 300 remains. A thread may stop at its first find, since later ones
                // in its share have higher indices.
                std::size_t seen = first_bad.load();
                while (i < seen && !first_bad.compare_exchange_weak(seen, i)) {
                }
                return;
            }
    });
    if (first_bad.load() != SIZE_MAX) {
        const std::size_t i = first_bad.load();
        training_position tp;
        const char *r = "";
        // Unpacked once more to get the reason that belongs to the lowest index, whichever thread
        // found it. The message counts records from 1.
        unpack_position(records_[i], &tp, &r);
        *reason = path + ": record " + std::to_string(i + 1) + " is broken: " + r;
        return false;
    }
    return true;
}

// Turns score and result from White's view to that of the side to move, as the network's output
// is. With Black to move, a score of 30 becomes -30 and a result of 2, which is 1.0 after halving,
// becomes 0.
sample sample_of(const training_position &tp, const king_layout &kings) {
    sample s;
    s.f = features_of(tp, kings);
    const bool white = tp.side == 1;
    s.score = static_cast<float>(white ? tp.score : -tp.score);
    const float r = static_cast<float>(tp.result) / 2.0f;
    s.result = white ? r : 1.0f - r;
    return s;
}

// The return value of unpack_position() is not looked at, so the record must be one that open()
// has accepted.
sample sample_of(const packed_position &rec, const king_layout &kings) {
    training_position tp;
    unpack_position(rec, &tp);
    return sample_of(tp, kings);
}

// Returns the squared error of one position and, when grad is given, adds its gradient times
// weight to what grad holds, so the caller clears grad beforehand. The weight does not change the
// returned loss. scratch needs room for 2 * h values and is overwritten; threads need separate
// ones.
template <typename R>
double position_loss(const R *params, int h, int buckets, const sample &s, const loss_goal &goal, R weight, R *grad,
                     R *scratch, int king_buckets) {
    // The bucket's output weights and bias: the only ones this position's loss depends on.
    const int bucket = output_bucket(buckets, s.f.count);
    // Offsets into the one parameter vector, which grad shares. With h = 256 a bucket has 512
    // output weights, so those of bucket 3 start 1536 after the first.
    const std::size_t out_w_at = float_net::out_w_at(h, king_buckets) + static_cast<std::size_t>(2 * h) * bucket,
                      out_b_at = float_net::out_b_at(h, buckets, king_buckets) + static_cast<std::size_t>(bucket),
                      ft_b_at = float_net::ft_b_at(h, king_buckets);
    const R *ft_w = params, *ft_b = params + ft_b_at, *out_w = params + out_w_at;
    const R out_b = params[out_b_at];
    R *acc_us = scratch, *acc_them = scratch + h;
    // The output layer's first half belongs to the mover, so the views are ordered by the side to
    // move and not by colour.
    const std::uint16_t *us = s.f.side == 1 ? s.f.white : s.f.black;
    const std::uint16_t *them = s.f.side == 1 ? s.f.black : s.f.white;
    // Both views start from the same biases, which is why the two gradients are added together for
    // ft_b further down.
    for (int i = 0; i < h; i++) acc_us[i] = acc_them[i] = ft_b[i];
    for (int k = 0; k < s.f.count; k++) {
        // The inputs are 0 or 1, so the matrix product comes down to adding the rows of the pieces
        // present. With h = 256 the row of feature 5 starts at 1280.
        const R *wu = ft_w + static_cast<std::size_t>(us[k]) * h;
        const R *wt = ft_w + static_cast<std::size_t>(them[k]) * h;
        for (int i = 0; i < h; i++) acc_us[i] += wu[i];
        for (int i = 0; i < h; i++) acc_them[i] += wt[i];
    }
    R out = out_b;
    for (int i = 0; i < h; i++) {
        // Clipped first and squared afterwards: 1.5 counts as 1, 0.5 as 0.25 and -0.2 as 0.
        const R a = std::clamp(acc_us[i], R(0), R(1)), b = std::clamp(acc_them[i], R(0), R(1));
        out += a * a * out_w[i] + b * b * out_w[h + i];
    }
    const double k = goal.k;
    // The output becomes centipawns and then an expected result between 0 and 1. An output of 0.5
    // is 200 centipawns, which with k = 200 gives 1 / (1 + e^-1), about 0.73.
    const double pred = 1.0 / (1.0 + std::exp(-static_cast<double>(out) * SCALE / k));
    // lambda mixes the recorded score, put through the same curve, with the game's result. A score
    // of 0 in a won game with lambda 0.5 gives 0.5 * 0.5 + 0.5 * 1 = 0.75.
    const double target = goal.lambda / (1.0 + std::exp(-static_cast<double>(s.score) / k)) +
                          (1.0 - goal.lambda) * static_cast<double>(s.result);
    const double diff = pred - target;
    if (!grad) return diff * diff;
    // The derivative of the weighted loss by the output, which the gradients below all contain as
    // a factor. With pred 0.75, target 0.5, k = 400 and weight 1 it is 2 * 0.25 * 0.1875 * 1 =
    // 0.09375.
    const R d = static_cast<R>(2.0 * diff * pred * (1.0 - pred) * SCALE / k) * weight;
    R *g_ft_w = grad, *g_ft_b = grad + ft_b_at, *g_out_w = grad + out_w_at;
    grad[out_b_at] += d;
    // The accumulators' gradients replace the accumulators themselves.
    for (int i = 0; i < h; i++) {
        // Copied out first, because the same slots receive the gradients a few lines below.
        const R a = acc_us[i], b = acc_them[i];
        const R ca = std::clamp(a, R(0), R(1)), cb = std::clamp(b, R(0), R(1));
        g_out_w[i] += d * ca * ca;
        g_out_w[h + i] += d * cb * cb;
        // The derivative of the squared value is 2a inside the clip and 0 outside it, so a unit at
        // or beyond either end passes nothing back to the first layer. With a = 0.5, an output
        // weight of 2 and d = 0.1 the gradient is 0.2.
        acc_us[i] = a > R(0) && a < R(1) ? R(2) * d * out_w[i] * a : R(0);
        acc_them[i] = b > R(0) && b < R(1) ? R(2) * d * out_w[h + i] * b : R(0);
        g_ft_b[i] += acc_us[i] + acc_them[i];
    }
    // Goes over the same rows as the forward pass; those of absent inputs have no gradient. If
    // both views use the same row, it gets both parts.
    for (int k2 = 0; k2 < s.f.count; k2++) {
        R *gu = g_ft_w + static_cast<std::size_t>(us[k2]) * h;
        R *gt = g_ft_w + static_cast<std::size_t>(them[k2]) * h;
        for (int i = 0; i < h; i++) gu[i] += acc_us[i];
        for (int i = 0; i < h; i++) gt[i] += acc_them[i];
    }
    return diff * diff;
}

// The template's body is in this source file, so other sources can link to these two
// instantiations alone.
template double position_loss<float>(const float *, int, int, const sample &, const loss_goal &, float, float *,
                                     float *, int);
template double position_loss<double>(const double *, int, int, const sample &, const loss_goal &, double, double *,
                                      double *, int);

// The calling thread counts as thread 0, so a team of 4 starts 3 threads and a team of 1 starts
// none. Both meeting points wait for the full size, the caller included.
thread_team::thread_team(int threads) : size_(std::max(1, threads)), start_(size_), done_(size_) {
    for (int t = 1; t < size_; t++)
        threads_.emplace_back([this, t] {
            for (;;) {
                start_.arrive_and_wait();
                // quit_ and job_ are read after the meeting at start_, by which time the caller
                // has set them. A thread that quits does not go to done_, and the destructor does
                // not wait there either.
                if (quit_) return;
                job_(t);
                done_.arrive_and_wait();
            }
        });
}

// quit_ has to be set before the meeting that releases the waiting threads, or they would run the
// last job again. Must not happen while run() is under way.
thread_team::~thread_team() {
    quit_ = true;
    start_.arrive_and_wait();
    for (std::thread &t : threads_) t.join();
}

// Calls the job once for each thread number from 0 to size - 1 and returns when all have finished,
// so a job may refer to the caller's locals. A job must not call run() on its own team, as the
// meeting points would lose count.
void thread_team::run(const std::function<void(int)> &job) {
    job_ = job;
    start_.arrive_and_wait();
    job_(0);
    done_.arrive_and_wait();
}

// The moments start at zero with no steps taken, which is what the bias correction in train()
// assumes.
train_state fresh_state(const train_options &o) {
    train_state s{random_net(o.hidden, o.seed, o.buckets, o.kings), {}, {}, 0, 0, o.lr};
    s.m.assign(s.net.p.size(), 0.0f);
    s.v.assign(s.net.p.size(), 0.0f);
    return s;
}

// The order of the fields is the file format: a change here needs the same change in
// load_checkpoint() and a new version number.
bool save_checkpoint(const train_state &s, const std::string &path, std::string *reason) {
    const std::string tmp = path + ".part";
    std::FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        *reason = "cannot write " + tmp;
        return false;
    }
    // Copied into types of fixed width, so that the file does not depend on the size of int or
    // bool.
    const std::uint32_t hidden = static_cast<std::uint32_t>(s.net.hidden),
                        buckets = static_cast<std::uint32_t>(s.net.buckets);
    const std::uint32_t king_count = static_cast<std::uint32_t>(s.net.kings.count),
                        mirrored = s.net.kings.mirrored ? 1 : 0;
    const std::int32_t epochs = s.epochs_done;
    bool ok = std::fwrite(CHECKPOINT_MAGIC, 4, 1, f) == 1 && write_value(f, CHECKPOINT_VERSION) &&
              write_value(f, hidden) && write_value(f, buckets) && write_value(f, king_count) &&
              write_value(f, mirrored) && write_value(f, s.net.kings.table) && write_value(f, epochs) &&
              write_value(f, s.steps) && write_value(f, s.lr);
    // No lengths are stored, because the loader works them out from the sizes above. This relies
    // on both moments being as long as the parameters.
    for (const std::vector<float> *v : {&s.net.p, &s.m, &s.v})
        ok = ok && std::fwrite(v->data(), sizeof(float), v->size(), f) == v->size();
    // Buffered data may not reach the disk until the close, so its result counts too. It stands
    // before ok in the expression so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    // Renamed into place whole, so that a stop while writing leaves the last checkpoint.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        *reason = "cannot write " + path;
        return false;
    }
    return true;
}

// Reads into a local state and moves it to *s at the end, so a refused file leaves the caller's
// state untouched.
bool load_checkpoint(const std::string &path, train_state *s, std::string *reason) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *reason = "cannot read " + path;
        return false;
    }
    char magic[4];
    // The initial values of buckets, king_count and mirrored are what older versions mean by
    // leaving them out.
    std::uint32_t version = 0, hidden = 0, buckets = 1, king_count = 1, mirrored = 0;
    king_layout kings;
    std::int32_t epochs = 0;
    train_state t;
    // The chain reads in file order and stops at the first failure, so later fields are not read
    // from a wrong position. The limits on the sizes also bound the memory requested below.
    bool ok =
        std::fread(magic, 4, 1, f) == 1 && !std::memcmp(magic, CHECKPOINT_MAGIC, 4) && read_value(f, &version) &&
        version >= 1 && version <= CHECKPOINT_VERSION && read_value(f, &hidden) && hidden > 0 && hidden <= 4096 &&
        (version == 1 || read_value(f, &buckets)) && buckets > 0 && buckets <= MAX_BUCKETS &&
        (version < 3 || (read_value(f, &king_count) && read_value(f, &mirrored) && read_value(f, &kings.table))) &&
        king_count > 0 && king_count <= MAX_KING_BUCKETS && mirrored <= 1 && read_value(f, &epochs) && epochs >= 0 &&
        read_value(f, &t.steps) && read_value(f, &t.lr);
    kings.count = static_cast<int>(king_count);
    kings.mirrored = mirrored == 1;
    // An entry selects a block of 768 rows, so one equal to the count would point past the first
    // layer: with 4 buckets, entry 4 starts at row 3072, where the rows have ended.
    for (const std::uint8_t e : kings.table) ok = ok && e < king_count;
    if (ok) {
        t.net = float_net(static_cast<int>(hidden), static_cast<int>(buckets), kings);
        t.m.resize(t.net.p.size());
        t.v.resize(t.net.p.size());
        for (std::vector<float> *v : {&t.net.p, &t.m, &t.v})
            ok = ok && std::fread(v->data(), sizeof(float), v->size(), f) == v->size();
        // Bytes left over mean that the sizes do not describe this file, so it is refused just
        // like one that is too short.
        ok = ok && std::fgetc(f) == EOF;
    }
    std::fclose(f);
    if (!ok) {
        *reason = path + " is not a whole checkpoint of this trainer";
        return false;
    }
    t.epochs_done = epochs;
    *s = std::move(t);
    return true;
}

// Averages the loss over the records order[from] to order[to - 1] without changing the network; an
// empty range gives 0. The sums are added per thread, so the last digits can differ with the
// number of threads.
double mean_loss(const float_net &net, const record_file &data, const std::vector<std::uint32_t> &order,
                 std::size_t from, std::size_t to, const loss_goal &goal, thread_team &team) {
    if (to <= from) return 0;
    std::vector<double> sums(static_cast<std::size_t>(team.size()), 0.0);
    team.run([&](int t) {
        std::size_t a, b;
        share(to - from, t, team.size(), &a, &b);
        std::vector<float> scratch(2 * static_cast<std::size_t>(net.hidden));
        double sum = 0;
        for (std::size_t i = from + a; i < from + b; i++)
            sum += position_loss<float>(net.p.data(), net.hidden, net.buckets, sample_of(data[order[i]], net.kings),
                                        goal, 0.0f, nullptr, scratch.data(), net.kings.count);
        sums[t] = sum;
    });
    return std::accumulate(sums.begin(), sums.end(), 0.0) / static_cast<double>(to - from);
}

// The same loss with the integer evaluation in place of the float one, so that it includes what
// rounding and clipping change. Starts a team of its own for the call, and gives 0 for no records.
double quantised_loss(const quant_net &net, const record_file &data, const loss_goal &goal, int threads) {
    if (data.size() == 0) return 0;
    thread_team team(threads);
    std::vector<double> sums(static_cast<std::size_t>(team.size()), 0.0);
    team.run([&](int t) {
        std::size_t a, b;
        share(data.size(), t, team.size(), &a, &b);
        double sum = 0;
        for (std::size_t i = a; i < b; i++) {
            const sample s = sample_of(data[i], net.kings);
            // quant_eval() already returns centipawns, so the factor SCALE of position_loss() is
            // absent here.
            const double pred = 1.0 / (1.0 + std::exp(-quant_eval(net, s.f) / goal.k));
            const double target = goal.lambda / (1.0 + std::exp(-static_cast<double>(s.score) / goal.k)) +
                                  (1.0 - goal.lambda) * static_cast<double>(s.result);
            sum += (pred - target) * (pred - target);
        }
        sums[t] = sum;
    });
    return std::accumulate(sums.begin(), sums.end(), 0.0) / static_cast<double>(data.size());
}

// Returns the record indices with the training part first and the held out part behind it,
// *train_n being the border. The same n, validation and seed give the same split, so a resumed run
// does not train on what was held out before.
std::vector<std::uint32_t> split_records(std::size_t n, double validation, std::uint64_t seed, std::size_t *train_n) {
    // Blocks of neighbouring records, so that the positions held out come
    // from games apart from those trained on (a game's records lie together).
    const std::size_t block = std::clamp<std::size_t>(n / 1000, 1, SPLIT_BLOCK);
    // Rounded up, so the last block may be short: 2005 records make blocks of 2, which gives 1003
    // blocks, the last with one record.
    const std::size_t blocks = (n + block - 1) / block;
    std::vector<std::uint32_t> block_order(blocks);
    std::iota(block_order.begin(), block_order.end(), 0u);
    std::mt19937_64 rng(seed);
    std::shuffle(block_order.begin(), block_order.end(), rng);
    // At least one block is left for training, however large the share asked for; with a single
    // block nothing is held out.
    const std::size_t held_blocks =
        blocks == 0
            ? 0
            : std::min(blocks - 1, static_cast<std::size_t>(std::llround(validation * static_cast<double>(blocks))));
    std::vector<bool> held_out(blocks, false);
    for (std::size_t b = 0; b < held_blocks; b++) held_out[block_order[b]] = true;
    std::vector<std::uint32_t> order;
    order.reserve(n);
    // The first pass collects the training records and the second those held out, both in file
    // order.
    for (int part = 0; part < 2; part++) {
        for (std::size_t i = 0; i < n; i++)
            if (held_out[i / block] == (part == 1)) order.push_back(static_cast<std::uint32_t>(i));
        if (part == 0) *train_n = order.size();
    }
    return order;
}

// Changes *state in place, epoch by epoch. When it returns false because a file could not be
// written, the state already includes the epoch just trained.
bool train(const train_options &o, const record_file &data, train_state *state,
           const std::function<void(const epoch_report &)> &report, std::string *reason) {
    train_state &s = *state;
    const int h = s.net.hidden, buckets = s.net.buckets;
    // A limit of 0 means all records; otherwise the first ones of the file are taken.
    const std::size_t n = o.limit > 0 ? std::min(data.size(), static_cast<std::size_t>(o.limit)) : data.size();
    if (n == 0) {
        *reason = "no records to train on";
        return false;
    }
    std::size_t train_n = 0;
    const std::vector<std::uint32_t> order = split_records(n, o.validation, o.seed, &train_n);
    const std::size_t held = n - train_n;
    thread_team team(o.threads);
    const int threads = team.size();
    const std::size_t params = s.net.p.size();
    // A full gradient for each thread, so memory grows with both numbers. Hidden size 256 with one
    // bucket of each kind has 768 * 256 + 256 + 512 + 1 = 197377 parameters.
    std::vector<std::vector<float>> grads(static_cast<std::size_t>(threads), std::vector<float>(params, 0.0f));
    std::vector<std::vector<float>> scratch(static_cast<std::size_t>(threads),
                                            std::vector<float>(2 * static_cast<std::size_t>(h)));
    std::vector<double> sums(static_cast<std::size_t>(threads));
    std::vector<std::uint32_t> epoch_order(train_n);
    // o.epochs is the total and not the number to add: a state with 10 epochs done and --epochs=12
    // trains two more, and one with 12 done trains none.
    for (int epoch = s.epochs_done; epoch < o.epochs; epoch++) {
        const auto started = std::chrono::steady_clock::now();
        // Shuffled from the same starting order each time, with a generator seeded by the epoch.
        // An epoch's order thus does not depend on the epochs run before it in this process.
        std::copy(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(train_n), epoch_order.begin());
        std::mt19937_64 rng(o.seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(epoch) + 1);
        std::shuffle(epoch_order.begin(), epoch_order.end(), rng);
        // Computed from the epoch's number and not from the last rate, so resuming gives the same
        // value. A rate of 0.001 with decay 0.9 is 0.00081 at the third epoch, where epoch is 2.
        s.lr = o.lr * std::pow(o.lr_decay, epoch);
        double loss_sum = 0;
        for (std::size_t at = 0; at < train_n; at += static_cast<std::size_t>(o.batch)) {
            // The last batch may be smaller: 2500 records in batches of 1000 give 1000, 1000 and
            // 500. The weight follows the real count, so the gradient is a mean in all three.
            const std::size_t count = std::min(static_cast<std::size_t>(o.batch), train_n - at);
            const float weight = 1.0f / static_cast<float>(count);
            // In this phase the parameters are only read, and each thread clears and fills its own
            // gradient.
            team.run([&](int t) {
                std::size_t a, b;
                share(count, t, threads, &a, &b);
                float *g = grads[t].data();
                std::fill(grads[t].begin(), grads[t].end(), 0.0f);
                double sum = 0;
                for (std::size_t i = at + a; i < at + b; i++)
                    sum +=
                        position_loss<float>(s.net.p.data(), h, buckets, sample_of(data[epoch_order[i]], s.net.kings),
                                             o.goal, weight, g, scratch[t].data(), s.net.kings.count);
                sums[t] = sum;
            });
            for (double v : sums) loss_sum += v;
            // Counted before the correction: at step 0, c1 would be 0 and the division below would
            // fail. At step 1, c1 is 0.1 and c2 is 0.001, so the step is about 0.316 times the
            // learning rate.
            s.steps++;
            const double c1 = 1.0 - std::pow(ADAM_B1, static_cast<double>(s.steps));
            const double c2 = 1.0 - std::pow(ADAM_B2, static_cast<double>(s.steps));
            const float step = static_cast<float>(s.lr * std::sqrt(c2) / c1);
            // Divided by parameters this time: a thread adds up its range across all the gradients
            // and updates that range alone. This must wait until the first run() has returned,
            // when the gradients are complete.
            team.run([&](int t) {
                std::size_t a, b;
                share(params, t, threads, &a, &b);
                float *p = s.net.p.data(), *m = s.m.data(), *v = s.v.data();
                for (std::size_t i = a; i < b; i++) {
                    float g = 0;
                    for (int u = 0; u < threads; u++) g += grads[u][i];
                    m[i] = static_cast<float>(ADAM_B1) * m[i] + static_cast<float>(1 - ADAM_B1) * g;
                    v[i] = static_cast<float>(ADAM_B2) * v[i] + static_cast<float>(1 - ADAM_B2) * g * g;
                    p[i] -= step * m[i] / (std::sqrt(v[i]) + static_cast<float>(ADAM_EPS));
                }
                // Clipped after each step and within the thread's own range, so that the weights
                // still fit the quantised form whenever they are exported.
                clip_params(p, h, buckets, a, b, s.net.kings.count);
            });
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        s.epochs_done = epoch + 1;
        epoch_report r;
        r.epoch = epoch + 1;
        // Averages losses measured while the weights were still changing, whereas the validation
        // loss below uses the epoch's final weights. The two are therefore not taken from the same
        // network.
        r.train_loss = loss_sum / static_cast<double>(train_n);
        r.validation_loss = held ? mean_loss(s.net, data, order, train_n, n, o.goal, team) : 0;
        r.seconds = secs;
        r.positions_per_second = static_cast<double>(train_n) / std::max(secs, 1e-9);
        // epochs_done is already raised, so the checkpoint resumes with the next epoch. The report
        // comes last and is skipped if either file fails.
        if (!o.checkpoint.empty() && !save_checkpoint(s, o.checkpoint, reason)) return false;
        if (!o.out.empty() && !export_net(s.net, o.out, reason)) return false;
        report(r);
    }
    return true;
}

// Quantises a copy and leaves the float network as it is, so training can go on after an export.
bool export_net(const float_net &net, const std::string &path, std::string *reason) {
    const std::vector<std::uint8_t> bytes = net_file_bytes(quantise(net));
    // Renamed into place whole: a reader never sees half a network.
    const std::string tmp = path + ".part";
    std::FILE *f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A file that failed to open is null and must not be closed; one that did open is closed even
    // after a failed write.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        *reason = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace nnue
