// vexol-nnue: trains the network on binary records, exports it into the
// engine's file format, and evaluates FENs with the quantised network
// (tools/nnue/README.md).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "datagen/record.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/keys.h"
#include "tools/nnue/network.h"
#include "tools/nnue/trainer.h"

namespace {

// Assigned to key_seed in eval_command before fill_hash_lookup() runs. Being a constant, it gives
// two runs of eval the same setup.
constexpr std::int64_t KEY_SEED = 20240601;

const char *usage =
    "usage: vexol-nnue train --data=FILE [--out=NET] [--checkpoint=FILE] [--resume=FILE]\n"
    "                  [--hidden=N] [--buckets=N] [--king-buckets=1|4|8] [--epochs=N] [--batch=N] [--lr=X] "
    "[--lr-decay=X] [--k=X]\n"
    "                  [--lambda=X] [--validation=X] [--limit=N] [--threads=N] [--seed=N]\n"
    "       vexol-nnue export --checkpoint=FILE --out=NET\n"
    "       vexol-nnue eval --net=NET --fens=FILE\n"
    "       vexol-nnue loss --net=NET --data=FILE [--k=X] [--lambda=X] [--threads=N]\n"
    "       vexol-nnue name NET\n";

// Compares as many characters as the prefix has. The options' prefixes end in "=", which keeps
// --lr= apart from --lr-decay= in whatever order they are tested.
bool starts_with(const char *s, const char *prefix) { return !std::strncmp(s, prefix, std::strlen(prefix)); }

// Expects that the caller has already matched the prefix, since the number is read from just
// behind it. On failure the message is printed here and *out keeps its old value, so a caller has
// nothing more to report.
bool read_number(const char *arg, const char *prefix, double low, double high, double *out) {
    const char *text = arg + std::strlen(prefix);
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    // Three refusals in one: no number at all (--lr=), something left behind it (--lr=0.1x), or a
    // value out of range. The range test is written as a negation so that NaN, for which both
    // comparisons are false, is refused too.
    if (end == text || *end || !(v >= low && v <= high)) {
        std::fprintf(stderr, "vexol-nnue: %sX with X from %g to %g, not %s\n", prefix, low, high, arg);
        return false;
    }
    *out = v;
    return true;
}

// Goes through double, so --limit=1e6 is accepted as 1000000. Doubles hold whole numbers exactly
// up to 2^53, about 9.007e15, and the 9e15 limit of --seed stays below that.
bool read_whole(const char *arg, const char *prefix, double low, double high, std::int64_t *out) {
    double v = 0;
    if (!read_number(arg, prefix, low, high, &v)) return false;
    // The cast cuts the fraction off, so 2.5 becomes 2 and differs from the value read. The range
    // was checked before, which keeps the cast within what 64 bits hold.
    if (v != static_cast<double>(static_cast<std::int64_t>(v))) {
        std::fprintf(stderr, "vexol-nnue: %sN takes a whole number, not %s\n", prefix, arg);
        return false;
    }
    *out = static_cast<std::int64_t>(v);
    return true;
}

// False when the file cannot be opened. An empty file gives true and no bytes, and it is then for
// read_net_file() to judge them.
bool read_file(const std::string &path, std::vector<std::uint8_t> *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The arguments start after the subcommand's name. Returns 2 for a wrong command line, 1 when a
// file or the training fails and 0 after the last epoch.
int train_command(int argc, char **argv) {
    nnue::train_options o;
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string data;
    for (int i = 0; i < argc; i++) {
        const char *a = argv[i];
        // When a value is refused, n is still 0 and is stored in the option all the same. That
        // does no harm because the check of ok at the end of the loop body returns before the
        // options are used.
        std::int64_t n = 0;
        bool ok = true;
        if (starts_with(a, "--data="))
            data = a + 7;
        else if (starts_with(a, "--out="))
            o.out = a + 6;
        else if (starts_with(a, "--checkpoint="))
            o.checkpoint = a + 13;
        else if (starts_with(a, "--resume="))
            o.resume = a + 9;
        else if (starts_with(a, "--hidden="))
            ok = read_whole(a, "--hidden=", 1, 4096, &n), o.hidden = static_cast<int>(n);
        else if (starts_with(a, "--buckets="))
            ok = read_whole(a, "--buckets=", 1, nnue::MAX_BUCKETS, &n), o.buckets = static_cast<int>(n);
        else if (starts_with(a, "--king-buckets=")) {
            // king_layout_named() prints nothing itself, unlike the number readers, so the message
            // is added here. The 15 is the length of "--king-buckets=".
            ok = nnue::king_layout_named(a + 15, &o.kings);
            if (!ok) std::fprintf(stderr, "vexol-nnue: %s: the king bucket layouts are 1, 4 and 8\n", a);
        } else if (starts_with(a, "--epochs="))
            ok = read_whole(a, "--epochs=", 1, 100000, &n), o.epochs = static_cast<int>(n);
        else if (starts_with(a, "--batch="))
            ok = read_whole(a, "--batch=", 1, 1 << 24, &n), o.batch = static_cast<int>(n);
        else if (starts_with(a, "--threads="))
            ok = read_whole(a, "--threads=", 1, 1024, &n), o.threads = static_cast<int>(n);
        else if (starts_with(a, "--limit="))
            ok = read_whole(a, "--limit=", 0, 4e9, &o.limit);
        else if (starts_with(a, "--seed="))
            ok = read_whole(a, "--seed=", 0, 9e15, &n), o.seed = static_cast<std::uint64_t>(n);
        else if (starts_with(a, "--lr="))
            ok = read_number(a, "--lr=", 1e-9, 1, &o.lr);
        else if (starts_with(a, "--lr-decay="))
            ok = read_number(a, "--lr-decay=", 1e-3, 1, &o.lr_decay);
        else if (starts_with(a, "--k="))
            ok = read_number(a, "--k=", 1, 10000, &o.goal.k);
        else if (starts_with(a, "--lambda="))
            ok = read_number(a, "--lambda=", 0, 1, &o.goal.lambda);
        else if (starts_with(a, "--validation="))
            ok = read_number(a, "--validation=", 0, 0.5, &o.validation);
        else {
            std::fprintf(stderr, "vexol-nnue: train does not take %s\n%s", a, usage);
            return 2;
        }
        if (!ok) return 2;
    }
    if (data.empty()) {
        std::fprintf(stderr, "vexol-nnue: train needs --data=FILE\n%s", usage);
        return 2;
    }
    std::string reason;
    nnue::record_file records;
    // Opening reads through the whole file and checks its records, so a broken one stops the
    // command before a network is made.
    if (!records.open(data, o.threads, &reason)) {
        std::fprintf(stderr, "vexol-nnue: %s\n", reason.c_str());
        return 1;
    }
    // Built even when resuming: load_checkpoint() then replaces the whole state, with its weights,
    // Adam moments, step count and finished epochs.
    nnue::train_state state = nnue::fresh_state(o);
    if (!o.resume.empty()) {
        if (!nnue::load_checkpoint(o.resume, &state, &reason)) {
            std::fprintf(stderr, "vexol-nnue: %s\n", reason.c_str());
            return 1;
        }
        // The layout decides which first layer row a piece reads, so the same weights under
        // another table would mean another network. Checkpoints of versions 1 and 2 load as one
        // unmirrored bucket and are compared in the same way.
        if (state.net.kings.count != o.kings.count || state.net.kings.mirrored != o.kings.mirrored ||
            !std::equal(o.kings.table, o.kings.table + 32, state.net.kings.table)) {
            std::fprintf(stderr, "vexol-nnue: the checkpoint's network has other king buckets than --king-buckets\n");
            return 1;
        }
        // The sizes are not taken over from the checkpoint; the options have to agree with it.
        // Training itself works with the sizes of the state's network.
        if (state.net.hidden != o.hidden || state.net.buckets != o.buckets) {
            std::fprintf(stderr,
                         "vexol-nnue: the checkpoint's network has hidden size %d and %d buckets, not %d and %d\n",
                         state.net.hidden, state.net.buckets, o.hidden, o.buckets);
            return 1;
        }
    }
    // Epochs are printed counting from 1: with none done the run starts from epoch 1, and after a
    // checkpoint of 10 from epoch 11.
    std::printf(
        "train: %zu records of %s, hidden %d, %d buckets, %d king buckets, batch %d, lr %g decay %g, k %g, lambda %g, "
        "%d threads, seed %llu, from epoch %d\n",
        records.size(), data.c_str(), o.hidden, o.buckets, o.kings.count, o.batch, o.lr, o.lr_decay, o.goal.k,
        o.goal.lambda, o.threads, static_cast<unsigned long long>(o.seed), state.epochs_done + 1);
    std::fflush(stdout);
    // The callback runs on this thread after an epoch's files are written. It flushes its line so
    // that progress shows at once when the output goes to a file or a pipe.
    const bool ok = nnue::train(
        o, records, &state,
        [&](const nnue::epoch_report &r) {
            std::printf("epoch %d: train loss %.6f, validation loss %.6f, %.1f s, %.0f positions/s (%.0f per thread)\n",
                        r.epoch, r.train_loss, r.validation_loss, r.seconds, r.positions_per_second,
                        r.positions_per_second / o.threads);
            std::fflush(stdout);
        },
        &reason);
    if (!ok) {
        std::fprintf(stderr, "vexol-nnue: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

// Turns a checkpoint into an engine file without training. The Adam moments are loaded along with
// the weights, since the checkpoint is read as a whole, but the export needs the network alone.
int export_command(int argc, char **argv) {
    std::string checkpoint, out;
    for (int i = 0; i < argc; i++) {
        if (starts_with(argv[i], "--checkpoint="))
            checkpoint = argv[i] + 13;
        else if (starts_with(argv[i], "--out="))
            out = argv[i] + 6;
        else {
            std::fprintf(stderr, "vexol-nnue: export does not take %s\n%s", argv[i], usage);
            return 2;
        }
    }
    if (checkpoint.empty() || out.empty()) {
        std::fprintf(stderr, "vexol-nnue: export needs --checkpoint=FILE and --out=NET\n");
        return 2;
    }
    nnue::train_state s;
    std::string reason;
    // The export runs only after a successful load, so reason holds the message of whichever step
    // failed.
    if (!nnue::load_checkpoint(checkpoint, &s, &reason) || !nnue::export_net(s.net, out, &reason)) {
        std::fprintf(stderr, "vexol-nnue: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

// Prints one number for each line of the FEN file, in the same order, so the two can be matched
// line by line. The first refused line ends the run with 1, after the results of the lines before
// it have been printed.
int eval_command(int argc, char **argv) {
    std::string net_path, fens;
    for (int i = 0; i < argc; i++) {
        if (starts_with(argv[i], "--net="))
            net_path = argv[i] + 6;
        else if (starts_with(argv[i], "--fens="))
            fens = argv[i] + 7;
        else {
            std::fprintf(stderr, "vexol-nnue: eval does not take %s\n%s", argv[i], usage);
            return 2;
        }
    }
    std::vector<std::uint8_t> bytes;
    if (net_path.empty() || !read_file(net_path, &bytes)) {
        std::fprintf(stderr, "vexol-nnue: eval cannot read the network %s\n", net_path.c_str());
        return 1;
    }
    nnue::quant_net net;
    std::string reason;
    if (!nnue::read_net_file(bytes, &net, &reason)) {
        std::fprintf(stderr, "vexol-nnue: %s: %s\n", net_path.c_str(), reason.c_str());
        return 1;
    }
    std::ifstream in(fens);
    if (fens.empty() || !in) {
        std::fprintf(stderr, "vexol-nnue: eval cannot read the FENs %s\n", fens.c_str());
        return 1;
    }
    // The seed is set before the lookup is filled, and both come before the position is reset and
    // given its first FEN.
    key_seed = KEY_SEED;
    fill_hash_lookup();
    std::unique_ptr<position> pos = std::make_unique<position>();
    reset_game(*pos);
    long line_no = 0;
    for (std::string line; std::getline(in, line);) {
        line_no++;
        // Reset for each line, so that a message from an earlier FEN cannot be shown for this one.
        const char *why = nullptr;
        packed_position rec;
        training_position tp;
        // The position is packed into a record and unpacked again, so its features come from the
        // same kind of training_position that the trainer reads. A position that a record cannot
        // hold is refused here although its FEN was accepted.
        if (!setup_fen(*pos, line.c_str(), &why) || !pack_position(*pos, 0, 1, &rec) || !unpack_position(rec, &tp)) {
            // Packing and unpacking are not given why, so it can still be null after they fail;
            // the fixed text then stands in.
            std::fprintf(stderr, "vexol-nnue: %s line %ld refused: %s\n", fens.c_str(), line_no,
                         why ? why : "a position that fits no record");
            return 1;
        }
        // The features must be built with the network's own king layout, because their indices
        // choose rows of its first layer.
        std::printf("%d\n", nnue::quant_eval(net, nnue::features_of(tp, net.kings)));
    }
    return 0;
}

// Measures the quantised network on all records of a file. Two results can be compared only when k
// and lambda are the same, since both shape the target that the loss is measured against.
int loss_command(int argc, char **argv) {
    std::string net_path, data;
    nnue::loss_goal goal;
    // Held in 64 bits because read_whole() writes that type. The option's limit of 1024 lets it be
    // cast to int below.
    std::int64_t threads = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < argc; i++) {
        const char *a = argv[i];
        bool ok = true;
        if (starts_with(a, "--net="))
            net_path = a + 6;
        else if (starts_with(a, "--data="))
            data = a + 7;
        else if (starts_with(a, "--k="))
            ok = read_number(a, "--k=", 1, 10000, &goal.k);
        else if (starts_with(a, "--lambda="))
            ok = read_number(a, "--lambda=", 0, 1, &goal.lambda);
        else if (starts_with(a, "--threads="))
            ok = read_whole(a, "--threads=", 1, 1024, &threads);
        else {
            std::fprintf(stderr, "vexol-nnue: loss does not take %s\n%s", a, usage);
            return 2;
        }
        if (!ok) return 2;
    }
    std::vector<std::uint8_t> bytes;
    nnue::quant_net net;
    std::string reason;
    // When the file cannot be opened, reason is still empty and the message ends with the path.
    // When its contents are refused, read_net_file() has filled it.
    if (net_path.empty() || !read_file(net_path, &bytes) || !nnue::read_net_file(bytes, &net, &reason)) {
        std::fprintf(stderr, "vexol-nnue: loss cannot read the network %s %s\n", net_path.c_str(), reason.c_str());
        return 1;
    }
    nnue::record_file records;
    // The empty path is tested first, so that a missing option gets its own message and open() is
    // not tried.
    if (data.empty() || !records.open(data, static_cast<int>(threads), &reason)) {
        std::fprintf(stderr, "vexol-nnue: %s\n", data.empty() ? "loss needs --data=FILE" : reason.c_str());
        return 1;
    }
    std::printf("loss: %.6f over %zu records\n", nnue::quantised_loss(net, records, goal, static_cast<int>(threads)),
                records.size());
    return 0;
}

// Prints the name that belongs to a network file and leaves the file as it is.
int name_command(int argc, char **argv) {
    std::vector<std::uint8_t> bytes;
    // The count is tested first, so argv[0] is not touched when no argument was given.
    if (argc != 1 || !read_file(argv[0], &bytes)) {
        std::fprintf(stderr, "vexol-nnue: name NET, a file it can read\n");
        return 2;
    }
    nnue::quant_net net;
    std::string reason;
    // The bytes are parsed just to make sure that they are a network; a file of another kind gets
    // no name.
    if (!nnue::read_net_file(bytes, &net, &reason)) {
        std::fprintf(stderr, "vexol-nnue: %s: %s\n", argv[0], reason.c_str());
        return 1;
    }
    // The hash covers the whole file with its checksum, so equal files get equal names wherever
    // they lie.
    std::printf("vexol-%s.nnue\n", nnue::short_sha256(bytes).c_str());
    return 0;
}

}  // namespace

// The subcommands get the arguments behind their own name, hence the shift by two. Each test
// checks argc before it reads argv[1], and a missing or unknown subcommand falls through to the
// usage and 2.
int main(int argc, char **argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "train")) return train_command(argc - 2, argv + 2);
    if (argc >= 2 && !std::strcmp(argv[1], "export")) return export_command(argc - 2, argv + 2);
    if (argc >= 2 && !std::strcmp(argv[1], "eval")) return eval_command(argc - 2, argv + 2);
    if (argc >= 2 && !std::strcmp(argv[1], "name")) return name_command(argc - 2, argv + 2);
    if (argc >= 2 && !std::strcmp(argv[1], "loss")) return loss_command(argc - 2, argv + 2);
    std::fprintf(stderr, "%s", usage);
    return 2;
}
