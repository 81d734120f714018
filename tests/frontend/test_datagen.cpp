// vexol datagen: the self-play data generator's lines and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>

#include "datagen/record.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "tests/support/engine_process.h"
#include "tests/support/position_setup.h"

namespace {

const std::string book_arg = "--book=" VEXOL_SOURCE_DIR "/tools/runner/openings.epd";

// The lines of a file, sorted (threads finish their games in any order).
std::vector<std::string> sorted_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Runs two short games on two threads into a fresh file; its lines.
std::vector<std::string> generate(const std::string &seed, int *status) {
    const std::string path = make_engine_dir(nullptr) + "/data.txt";
    run_engine("", {"datagen", "--games=2", "--nodes=200", "--threads=2", "--out=" + path, book_arg, "--seed=" + seed},
               nullptr, status, 120000);
    return sorted_lines(path);
}

// Every line is "FEN | score | result": a position the engine sets up, with
// its side to move not in check, a score below the quiet bound and a result
// of 1.0, 0.5 or 0.0; the same seed gives the same lines.
TEST(Datagen, WritesQuietPositionsWithScoreAndResult) {
    int status = -1;
    const std::vector<std::string> lines = generate("11", &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(lines.empty());
    for (const std::string &line : lines) {
        const std::size_t a = line.find(" | "), b = line.find(" | ", a + 3);
        ASSERT_NE(b, std::string::npos) << line;
        const std::string fen = line.substr(0, a), result = line.substr(b + 3);
        new_start();
        ASSERT_EQ(setup_fen(game, fen.c_str()), 1) << line;
        EXPECT_FALSE(hist[move_num].flags & FLAG_CHECK) << line;
        std::istringstream score_text(line.substr(a + 3, b - a - 3));
        int score = 0;
        ASSERT_TRUE(score_text >> score) << line;
        EXPECT_LT(score < 0 ? -score : score, 2000) << line;
        EXPECT_TRUE(result == "1.0" || result == "0.5" || result == "0.0") << line;
    }
    int again = -1;
    EXPECT_EQ(generate("11", &again), lines);
    EXPECT_EQ(again, 0);
}

// The files of a FEN's position on which White's first rank and Black's last
// both hold a piece, of two different types: rare where both sides started
// from one back rank, common where each side had its own.
int unlike_back_rank_files(const std::string &fen) {
    std::string first, last;
    const std::string rows = fen.substr(0, fen.find(' '));
    for (char c : rows.substr(rows.rfind('/') + 1))
        first += std::isdigit(static_cast<unsigned char>(c)) ? std::string(c - '0', '.') : std::string(1, c);
    for (char c : rows.substr(0, rows.find('/')))
        last += std::isdigit(static_cast<unsigned char>(c)) ? std::string(c - '0', '.') : std::string(1, c);
    int files = 0;
    for (std::size_t f = 0; f < 8 && f < first.size() && f < last.size(); f++)
        files += std::isupper(static_cast<unsigned char>(first[f])) &&
                 std::islower(static_cast<unsigned char>(last[f])) &&
                 std::tolower(static_cast<unsigned char>(first[f])) != last[f];
    return files;
}

// --chess960 and --dfrc start their shares of the games from numbered back
// ranks, one for both sides or one each, that the engine sets up as Chess960
// positions; the same seed gives the same games, and a run without them
// plays the book's games exactly as before.
TEST(Datagen, StartsFromChess960AndDoubleFischerRandomPositions) {
    const std::string dir = make_engine_dir(nullptr);
    auto run = [&](const std::string &name, std::vector<std::string> more) {
        std::vector<std::string> args = {
            "datagen", "--games=8", "--nodes=200", "--threads=2", book_arg, "--seed=3", "--out=" + dir + "/" + name};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = run_engine("", args, nullptr, &status, 120000);
        EXPECT_EQ(status, 0) << out;
        return sorted_lines(dir + "/" + name);
    };
    const std::vector<std::string> chess960 = run("c960.txt", {"--chess960=100"});
    const std::vector<std::string> dfrc = run("dfrc.txt", {"--dfrc=100"});
    ASSERT_FALSE(chess960.empty());
    ASSERT_FALSE(dfrc.empty());
    // Positions with three files or more of unlike pieces on the two back ranks.
    int unlike[2] = {0, 0}, standard = 0;
    for (int kind = 0; kind < 2; kind++)
        for (const std::string &line : kind ? dfrc : chess960) {
            const std::string fen = line.substr(0, line.find(" | "));
            new_start();
            ASSERT_EQ(setup_fen(game, fen.c_str(), nullptr, true), 1) << line;
            unlike[kind] += unlike_back_rank_files(fen) >= 3;
            standard += fen.find("/RNBQKBNR ") != std::string::npos;
        }
    EXPECT_LT(standard, static_cast<int>(chess960.size() + dfrc.size()) / 4)
        << "most games kept the standard back rank";
    EXPECT_GE(unlike[1], 5) << "the DFRC games look like one back rank for both";
    EXPECT_GT(unlike[1], 3 * unlike[0]) << "the Chess960 games look like two back ranks";
    EXPECT_EQ(run("c960-again.txt", {"--chess960=100"}), chess960);
    EXPECT_EQ(run("book.txt", {}), run("book-zero.txt", {"--chess960=0", "--dfrc=0"}));
}

// The text lines of a file of binary records.
std::vector<std::string> record_lines(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    packed_position rec;
    while (in.read(reinterpret_cast<char *>(rec.bytes), RECORD_SIZE)) {
        training_position tp;
        const char *why = "";
        EXPECT_TRUE(unpack_position(rec, &tp, &why)) << why;
        lines.push_back(training_line(tp));
    }
    EXPECT_TRUE(in.eof() && in.gcount() == 0) << path << " ends in a partial record";
    std::sort(lines.begin(), lines.end());
    return lines;
}

// --format=bin writes the positions of the text run as records; a run stopped
// by SIGTERM keeps whole games, and --resume plays just the games it left, so
// that the two runs together write what one unbroken run writes.
TEST(Datagen, BinaryRecordsStopAndResume) {
    const std::string dir = make_engine_dir(nullptr);
    const std::vector<std::string> common = {"datagen", "--nodes=300", "--threads=2", book_arg, "--seed=5"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    int status = -1;
    run_engine("", with({"--games=30", "--out=" + dir + "/all.txt"}), nullptr, &status, 120000);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> text = sorted_lines(dir + "/all.txt");
    ASSERT_FALSE(text.empty());

    const std::string bin = dir + "/part.bin";
    engine_process e = start_engine(dir, with({"--games=30", "--format=bin", "--out=" + bin}));
    ASSERT_TRUE(read_until(e, "datagen: 3 games", 60000)) << e.output;
    signal_engine(e, SIGTERM);
    EXPECT_EQ(wait_exit(e, 60000), 0) << e.output;
    EXPECT_NE(e.output.find("datagen: stopped"), std::string::npos) << e.output;
    const std::vector<std::string> part = record_lines(bin);
    EXPECT_LT(part.size(), text.size());
    // A write cut short by a harder stop: the resumed run cuts the partial record away.
    std::ofstream(bin, std::ios::binary | std::ios::app) << "partial";
    const std::string out =
        run_engine("", with({"--games=30", "--format=bin", "--out=" + bin, "--resume"}), nullptr, &status, 120000);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(record_lines(bin), text);

    // A resumed run must be the same run.
    for (const std::vector<std::string> &other : {std::vector<std::string>{"--seed=6"}, {"--nodes=301"}, {}}) {
        std::vector<std::string> args = {"datagen",  "--threads=2",
                                         book_arg,   "--games=30",
                                         "--resume", "--out=" + (other.empty() ? dir + "/none.bin" : bin)};
        args.insert(args.end(), other.begin(), other.end());
        if (!other.empty() && other[0] != "--seed=6") args.push_back("--seed=5");
        run_engine("", args, nullptr, &status, 20000);
        EXPECT_EQ(status, 1) << (other.empty() ? "no games file" : other[0]);
    }
    EXPECT_EQ(record_lines(bin), text);
}

// Bad arguments end the run with a message and status 2 (1 for a file it cannot read), writing nothing.
TEST(Datagen, RefusesBadArguments) {
    const std::string dir = make_engine_dir(nullptr), out = "--out=" + dir + "/data.txt";
    struct bad_case {
        std::vector<std::string> args;
        int status;
        const char *message;
    };
    const std::vector<bad_case> cases = {
        {{"--games=0"}, 2, "--games=N with N from 1"},
        {{"--games=99999999999999999999"}, 2, "--games=N with N from 1"},
        {{"--nodes=lots"}, 2, "--nodes=N with N from 1"},
        {{"--seed=-1"}, 2, "--seed=N with N from 0"},
        {{"--out="}, 2, "datagen [--games=N]"},
        {{"--depth=3"}, 2, "datagen [--games=N]"},
        {{"--book=" + dir + "/none.epd"}, 1, "cannot read the openings"},
        {{"--book=" + dir + "/empty.epd"}, 1, "found no positions"},
        {{"--out=" + dir + "/no/such/folder/data.txt"}, 1, "cannot write to"},
        {{"--chess960=101"}, 2, "--chess960=N with N from 0 to 100"},
        {{"--chess960=60", "--dfrc=50"}, 2, "share at most 100 percent"},
    };
    std::ofstream(dir + "/empty.epd") << "not a position\n\n";
    for (const bad_case &c : cases) {
        std::vector<std::string> args = {"datagen", out, book_arg};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int status = -1;
        const std::string output = run_engine("", args, nullptr, &status, 20000);
        EXPECT_EQ(status, c.status) << c.args[0];
        EXPECT_NE(output.find(c.message), std::string::npos) << c.args[0] << ": " << output;
    }
    EXPECT_TRUE(sorted_lines(dir + "/data.txt").empty());
}

}  // namespace
