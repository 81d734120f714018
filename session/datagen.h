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
};

// Reads "--games=N", "--nodes=N", "--out=FILE", "--book=FILE" and
// "--seed=N" into *opts; false, with a message on standard error, for
// anything else or a number out of its range.
bool read_datagen_options(int argc, char **argv, datagen_options *opts);

// Plays the games on opts.threads threads, each with its own worker, table
// and control, appending one line per quiet position to opts.out:
// "FEN | score | result", both from White's side. Returns the exit status.
int run_datagen(const datagen_options &opts);
