// The data generator: the strong search plays games against itself from
// random openings at a fixed node count, and writes the quiet positions it
// met with its score and the game's result, for tuning the evaluation.
#pragma once

#include <cstdint>
#include <string>

struct datagen_options {
    std::int64_t games = 1000;
    std::int64_t nodes = 5000;
    int threads = 1;
    std::string out = "data.txt";
    std::string book = "tools/runner/openings.epd";
    std::uint64_t seed = 0;
    bool seeded = false;  // seed given; otherwise one from the time
    bool binary = false;  // binary records (datagen/record.h), not text lines
    bool resume = false;  // go on with the run whose games file is out + ".games"
    // The shares of games, in percent, from a Chess960 start (both sides on
    // one numbered back rank) and from a Double Fischer Random start (each
    // side on its own); the others start from the book.
    int chess960_percent = 0;
    int dfrc_percent = 0;
};

// Reads "--games=N", "--nodes=N", "--out=FILE", "--book=FILE", "--seed=N",
// "--format=bin|text", "--resume", "--chess960=PERCENT" and "--dfrc=PERCENT"
// into *opts; false, with a message on
// standard error, for anything else or a number out of its range.
bool read_datagen_options(int argc, char **argv, datagen_options *opts);

// Plays the games on opts.threads threads, each with its own worker, table
// and control, appending each quiet position to opts.out: a line "FEN |
// score | result", both from White's side, or a binary record. The numbers
// of the games written go to opts.out + ".games" after a line that names the
// run, so that --resume plays only the others; SIGINT and SIGTERM stop the
// run between games. Returns the exit status.
int run_datagen(const datagen_options &opts);
