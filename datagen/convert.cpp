/*
 * Converts training positions between text lines and fixed-size binary records, one at a time, so
 * that memory use does not grow with the input. The entry point reads the options, opens both
 * streams, prepares the key table and hands over to one of two converters, whose return value
 * becomes the exit status. Either converter stops at the first broken item, and what it wrote
 * before that stays in the output. Messages go to standard error because standard output may carry
 * the data.
 */
#include "datagen/convert.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "datagen/record.h"
#include "position/board.h"
#include "position/keys.h"

namespace {

// The same value as datagen uses for its own runs.
constexpr std::int64_t KEY_SEED = 20240601;
constexpr std::size_t MAX_LINE = 4096;

// A null name stands for the standard stream; the names point into argv and are not copied.
struct convert_options {
    bool to_bin = true;
    const char *in = nullptr;
    const char *out = nullptr;
};

bool starts_with(const char *s, const char *prefix) { return !std::strncmp(s, prefix, std::strlen(prefix)); }

// An empty file name, as in "--in=", falls through to the refusal. The direction must be given,
// though to_bin has a default; when an option is repeated the last one counts.
bool read_options(int argc, char **argv, convert_options *o) {
    bool chosen = false;
    for (int i = 0; i < argc; i++) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--to=bin") || !std::strcmp(a, "--to=text")) {
            o->to_bin = !std::strcmp(a, "--to=bin");
            chosen = true;
        } else if (starts_with(a, "--in=") && a[5]) {
            o->in = a + 5;
        } else if (starts_with(a, "--out=") && a[6]) {
            o->out = a + 6;
        } else {
            std::fprintf(stderr, "vexol: convert --to=bin|text [--in=FILE] [--out=FILE], not %s\n", a);
            return false;
        }
    }
    if (!chosen) std::fprintf(stderr, "vexol: convert needs --to=bin or --to=text\n");
    return chosen;
}

// Reads one line without its newline; false at the end of the input. An
// overlong line is cut at MAX_LINE (and so refused by the reader).
bool next_line(std::FILE *in, std::string *line) {
    line->clear();
    // An int, so that EOF stays distinct from the byte 255.
    int ch;
    bool any = false;
    while ((ch = std::fgetc(in)) != EOF) {
        // Makes a last line without a newline count, while an input with nothing left gives false.
        any = true;
        if (ch == '\n') return true;
        // The excess is still read and dropped, so the next call starts at the next line.
        if (line->size() < MAX_LINE) *line += static_cast<char>(ch);
    }
    return any;
}

int text_to_bin(std::FILE *in, std::FILE *out) {
    std::unique_ptr<position> pos = std::make_unique<position>();
    reset_game(*pos);
    // left_out is indexed by the filter's numeric value.
    std::int64_t lines = 0, written = 0, left_out[5] = {0, 0, 0, 0, 0};
    std::string line;
    while (next_line(in, &line)) {
        lines++;
        // Blank lines are skipped after being counted, so the number in a refusal matches the line
        // in the file.
        if (line.empty() || line == "\r") continue;
        int score = 0, result = 1;
        const char *why = nullptr;
        if (!read_training_line(line, *pos, &score, &result, &why)) {
            std::fprintf(stderr, "vexol: convert: line %lld refused: %s\n", static_cast<long long>(lines), why);
            return 1;
        }
        // The score is White's; the filters take either side's.
        const training_filter f = filter_position(*pos, nullptr, score, pos->move_num);
        if (f != training_filter::keep) {
            left_out[static_cast<int>(f)]++;
            continue;
        }
        packed_position rec;
        if (!pack_position(*pos, score, result, &rec)) {
            std::fprintf(stderr, "vexol: convert: line %lld refused: more pieces than a record holds\n",
                         static_cast<long long>(lines));
            return 1;
        }
        if (std::fwrite(rec.bytes, RECORD_SIZE, 1, out) != 1) {
            std::fprintf(stderr, "vexol: convert: cannot write\n");
            return 1;
        }
        written++;
    }
    std::fprintf(stderr, "convert: %lld lines, %lld records written", static_cast<long long>(lines),
                 static_cast<long long>(written));
    for (int f = 1; f < 5; f++)
        if (left_out[f])
            std::fprintf(stderr, ", %lld left out (%s)", static_cast<long long>(left_out[f]),
                         filter_name(static_cast<training_filter>(f)));
    std::fprintf(stderr, "\n");
    return 0;
}

int bin_to_text(std::FILE *in, std::FILE *out) {
    std::int64_t n = 0;
    packed_position rec;
    std::size_t got;
    training_position tp;
    // Reading in units of one byte makes got a byte count, which shows how much of a last record
    // was there.
    while ((got = std::fread(rec.bytes, 1, RECORD_SIZE, in)) == RECORD_SIZE) {
        n++;
        const char *why = nullptr;
        if (!unpack_position(rec, &tp, &why)) {
            std::fprintf(stderr, "vexol: convert: record %lld refused: %s\n", static_cast<long long>(n), why);
            return 1;
        }
        const std::string line = training_line(tp) + "\n";
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
            std::fprintf(stderr, "vexol: convert: cannot write\n");
            return 1;
        }
    }
    // Zero here means the input ended on a record boundary; two records and 5 more bytes leave got
    // at 5 and n at 2.
    if (got) {
        std::fprintf(stderr, "vexol: convert: a partial record of %zu bytes after record %lld\n", got,
                     static_cast<long long>(n));
        return 1;
    }
    std::fprintf(stderr, "convert: %lld records\n", static_cast<long long>(n));
    return 0;
}

}  // namespace

int run_convert(int argc, char **argv) {
    convert_options o;
    if (!read_options(argc, argv, &o)) return 2;
    // The input is opened first, so a missing one leaves an existing output file untruncated.
    std::FILE *in = o.in ? std::fopen(o.in, o.to_bin ? "r" : "rb") : stdin;
    if (!in) {
        std::fprintf(stderr, "vexol: convert cannot read %s\n", o.in);
        return 1;
    }
    std::FILE *out = o.out ? std::fopen(o.out, o.to_bin ? "wb" : "w") : stdout;
    if (!out) {
        std::fprintf(stderr, "vexol: convert cannot write to %s\n", o.out);
        if (o.in) std::fclose(in);
        return 1;
    }
    key_seed = KEY_SEED;
    fill_hash_lookup();
    int status = o.to_bin ? text_to_bin(in, out) : bin_to_text(in, out);
    // Buffered output may fail only at this point; a run that has already failed keeps its own
    // message and status.
    if (std::fflush(out) != 0 && status == 0) {
        std::fprintf(stderr, "vexol: convert: cannot write\n");
        status = 1;
    }
    if (o.in) std::fclose(in);
    if (o.out) std::fclose(out);
    return status;
}
