// Training positions: the binary record and its text line, the filters, and
// vexol convert between the two forms.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datagen/record.h"
#include "tests/support/engine_process.h"
#include "tests/support/position_setup.h"

namespace {

packed_position packed(const std::string &fen, int score, int result) {
    new_fen(fen);
    packed_position rec{};
    EXPECT_TRUE(pack_position(game, score, result, &rec)) << fen;
    return rec;
}

// Every field survives the record: the FEN comes back as it went in, with the
// score and result, through the bytes and through the text line.
TEST(Record, KeepsEveryFieldOfThePosition) {
    struct round_case {
        const char *fen;
        int score, result;
    };
    const std::vector<round_case> cases = {
        {START_FEN, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 30", -1999, 0},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 35, 2},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/4P3/PPP2PPP/RNBQKBNR b KQkq d3 0 3", -32768, 1},
        {"8/8/4k3/8/8/3K4/8/8 w - - 99 200", 32767, 2},
    };
    for (const round_case &c : cases) {
        const packed_position rec = packed(c.fen, c.score, c.result);
        EXPECT_EQ(rec.bytes[30], RECORD_VERSION);
        training_position tp;
        const char *why = nullptr;
        ASSERT_TRUE(unpack_position(rec, &tp, &why)) << c.fen << ": " << why;
        EXPECT_EQ(training_fen(tp), c.fen);
        EXPECT_EQ(position_fen(game), c.fen);
        EXPECT_EQ(tp.score, c.score) << c.fen;
        EXPECT_EQ(tp.result, c.result) << c.fen;
        int score = 0, result = -1;
        const std::string line = training_line(tp);
        ASSERT_TRUE(read_training_line(line, game, &score, &result, &why)) << line << ": " << why;
        EXPECT_EQ(position_fen(game), c.fen);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(result, c.result);
    }
}

// A record that no position packs to is refused with its reason.
TEST(Record, RefusesBrokenRecords) {
    const packed_position good = packed(START_FEN, 12, 2);
    struct broken_case {
        int byte;
        std::uint8_t value;
        const char *reason;
    };
    // Square 0 holds the first piece (the white rook on a1, the low half of byte 8);
    // squares 8-15 are the white pawns (pieces 9-16), and e1's king is piece 5.
    const std::vector<broken_case> cases = {
        {30, 2, "another version"},
        {8, 0x27, "an unknown piece"},      // a1 holds 7
        {8, 0x20, "an unknown piece"},      // a1 holds 0
        {10, 0x66, "not one king a side"},  // d1 and e1 both kings
        {26, 3, "a result"},
        {27, 2, "a side to move"},
        {28, 0x9f, "an en-passant file"},
        {31, 0, "full-move"},
        {7, 0x7f, "pieces beyond the occupancy"},  // h8 empty, its rook's half left behind
    };
    for (const broken_case &c : cases) {
        packed_position rec = good;
        rec.bytes[c.byte] = c.value;
        training_position tp;
        const char *why = "";
        EXPECT_FALSE(unpack_position(rec, &tp, &why)) << c.reason;
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.reason << ": " << why;
    }
    // The pawn of a2 moved to a1: it comes first in square order, before the king of e1.
    packed_position rec = packed("4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 0, 1);
    ASSERT_EQ(rec.bytes[8], 0x16);
    rec.bytes[0] = 0x11;
    rec.bytes[1] = 0;
    rec.bytes[8] = 0x61;
    training_position tp;
    const char *why = "";
    EXPECT_FALSE(unpack_position(rec, &tp, &why));
    EXPECT_STREQ(why, "a pawn on the first or last rank");
}

// The filters that keep a position for training, with the search's best move and score.
TEST(Record, FiltersAsTheTrainersDo) {
    struct filter_case {
        const char *fen;
        const char *from, *to;  // the best move, or null for none
        int score, ply;
        training_filter expected;
    };
    const std::vector<filter_case> cases = {
        {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 40", nullptr, nullptr, 0, 40, training_filter::in_check},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40", "e4", "d5", 0, 40, training_filter::noisy_move},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 40", "b7", "b8", 0, 40, training_filter::noisy_move},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40", "e4", "e5", 2000, 40, training_filter::score_bound},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40", "e4", "e5", -2000, 40, training_filter::score_bound},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40", "e4", "e5", 1999, 7, training_filter::opening},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40", "e4", "e5", -1999, 8, training_filter::keep},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40", nullptr, nullptr, 0, 8, training_filter::keep},
    };
    for (const filter_case &c : cases) {
        new_fen(c.fen);
        move_entry best{};
        bool have = false;
        if (c.from)
            for (const move_entry &m : generated())
                if (m.from == sq_of(c.from) && m.to == sq_of(c.to)) best = m, have = true;
        ASSERT_EQ(have, c.from != nullptr) << c.fen;
        EXPECT_EQ(filter_position(game, have ? &best : nullptr, c.score, c.ply), c.expected)
            << c.fen << " " << c.score << " " << filter_name(c.expected);
    }
}

std::string read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// vexol convert: text into records and back, leaving out what the filters
// leave out and counting it; broken input stops it with the line's or the
// record's number.
TEST(Convert, TurnsTextIntoRecordsAndBack) {
    const std::string dir = make_engine_dir(nullptr);
    const std::string kept =
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 30 | -40 | 0.0\n"
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 5 | 35 | 1.0\n"
        "8/8/4k3/8/8/3K4/8/8 w - - 99 200 | 0 | 0.5\n";
    const std::string left_out =
        "4k3/8/8/8/8/8/3q4/4K3 w - - 0 40 | 10 | 0.0\n"      // in check
        "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 40 | 2500 | 1.0\n"  // beyond the score bound
        "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 2 | 20 | 1.0\n";    // the opening's plies
    std::ofstream(dir + "/in.txt") << kept << left_out;
    int status = -1;
    std::string out =
        run_engine("", {"convert", "--to=bin", "--in=" + dir + "/in.txt", "--out=" + dir + "/d.bin"}, nullptr, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("6 lines, 3 records written, 1 left out (in check), 1 left out (score beyond the bound), "
                       "1 left out (in the opening plies)"),
              std::string::npos)
        << out;
    EXPECT_EQ(read_all(dir + "/d.bin").size(), 3u * RECORD_SIZE);
    out = run_engine("", {"convert", "--to=text", "--in=" + dir + "/d.bin", "--out=" + dir + "/back.txt"}, nullptr,
                     &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_all(dir + "/back.txt"), kept);

    struct broken_case {
        std::string text;
        bool to_bin;
        const char *message;
    };
    std::string record = read_all(dir + "/d.bin").substr(0, RECORD_SIZE);
    std::string bad_record = record;
    bad_record[30] = 9;
    const std::vector<broken_case> cases = {
        {kept + "8/8/8/8 w - - | 0 | 1.0\n", true, "line 4 refused"},
        {kept + "4k3/8/8/8/8/8/8/4K3 w - - 0 40 | 0 | 2.0\n", true, "line 4 refused: a result other than"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 40 | x | 1.0\n", true, "line 1 refused: no score"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 40 | 99999 | 1.0\n", true, "line 1 refused: a score beyond 16 bits"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 40\n", true, "line 1 refused: not FEN | score | result"},
        {record + record.substr(0, 5), false, "a partial record of 5 bytes after record 1"},
        {record + bad_record, false, "record 2 refused: a record of another version"},
    };
    for (const broken_case &c : cases) {
        std::ofstream(dir + "/bad", std::ios::binary) << c.text;
        out = run_engine(
            "", {"convert", c.to_bin ? "--to=bin" : "--to=text", "--in=" + dir + "/bad", "--out=" + dir + "/bad.out"},
            nullptr, &status);
        EXPECT_EQ(status, 1) << c.message;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.message << ": " << out;
    }
    out = run_engine("", {"convert", "--to=csv"}, nullptr, &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("convert --to=bin|text"), std::string::npos) << out;
}

}  // namespace
