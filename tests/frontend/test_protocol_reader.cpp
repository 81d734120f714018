// The engine read the way a strict client library of the protocol reads it:
// feature tokens split by shell rules and each split at its first "=", any
// "Error" or "Illegal move" line in reply to a command a failure, thinking
// lines as four integers (depth, score, centiseconds, nodes) and a line of
// moves that the client plays out until the first one it cannot play, and
// scores beyond 100000 read as mates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {

// Splits text into words as a POSIX shell does: blanks separate, double
// quotes group (and are dropped).
std::vector<std::string> shell_words(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    EXPECT_FALSE(quoted) << "unbalanced quotes in: " << text;
    if (any) words.push_back(word);
    return words;
}

// The features of a feature line; a token without "=" fails the test, as
// it makes the client's parser raise.
void read_features(const std::string &line, std::map<std::string, std::string> &features) {
    for (const std::string &token : shell_words(line.substr(std::string("feature ").size()))) {
        const std::size_t eq = token.find('=');
        ASSERT_NE(eq, std::string::npos) << "feature token without '=': " << token;
        features[token.substr(0, eq)] = token.substr(eq + 1);
    }
}

struct post_line {
    int depth = 0, score = 0;
    long long centiseconds = 0, nodes = 0;
    std::vector<std::string> pv;
};

// A thinking line: at least four leading integers, then the moves.
bool read_post(const std::string &line, post_line &p) {
    std::istringstream in(line);
    std::vector<long long> numbers;
    std::string token;
    std::vector<std::string> rest;
    while (in >> token) {
        char *end = nullptr;
        const long long v = std::strtoll(token.c_str(), &end, 10);
        if (rest.empty() && *end == 0 && end != token.c_str())
            numbers.push_back(v);
        else
            rest.push_back(token);
    }
    if (numbers.size() < 4) return false;
    p.depth = static_cast<int>(numbers[0]);
    p.score = static_cast<int>(numbers[1]);
    p.centiseconds = numbers[2];
    p.nodes = numbers[3];
    p.pv = rest;
    return true;
}

// Plays a thinking line's moves on this process's copy of the root position
// until the first it cannot play; returns how many it played, and takes
// them back.
int playable_moves(const std::vector<std::string> &pv) {
    int played = 0;
    for (const std::string &m : pv) {
        if (!do_move(game, m.c_str())) break;
        played++;
    }
    for (int i = 0; i < played; i++) undo_move(game);
    return played;
}

// The classic search's line is read from the table: the first iteration's,
// printed as it is stored, always has its move; a later one may find the
// root's slot taken by another position of its tree (a slot holding another
// key is always replaced) and show no move. Every line that has one begins
// with a legal move.
void expect_playable_lines(const std::vector<post_line> &posts) {
    ASSERT_FALSE(posts.empty());
    ASSERT_FALSE(posts.front().pv.empty());
    for (const post_line &p : posts) {
        if (!p.pv.empty()) {
            EXPECT_GE(playable_moves(p.pv), 1) << "the line's first move is not legal: " << p.pv[0];
        }
    }
}

// Every line the engine printed since from, read as the client reads them.
// Returns the thinking lines; fails on Error and Illegal move lines.
std::vector<post_line> read_replies(const std::string &out) {
    std::vector<post_line> posts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("Error", 0), 0u) << line;
        EXPECT_NE(line.rfind("Illegal move", 0), 0u) << line;
        post_line p;
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first])) && read_post(line, p))
            posts.push_back(p);
    }
    return posts;
}

// The client's opening, a game with the commands such a client sends (the
// time per move as ST with a fraction, the clocks, a depth limit), and a
// mate found: every line must read as the client reads it.
TEST(ProtocolReader, ClientLibraryReadsEveryLine) {
    engine_process e = start_engine(make_engine_dir(nullptr));
    send_line(e, "xboard");
    send_line(e, "protover 2");
    ASSERT_TRUE(read_until(e, "done=1\n")) << e.output;
    std::map<std::string, std::string> features;
    std::istringstream lines(e.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("feature ", 0) == 0) read_features(line, features);
    EXPECT_EQ(features["myname"], "Vexol v0.8.2 TZ");
    EXPECT_EQ(features["sigterm"], "0");
    EXPECT_EQ(features["done"], "1");
    EXPECT_EQ(features["ping"], "1");
    EXPECT_EQ(features["setboard"], "1");

    // A game: the client's set-up commands, then a move each way.
    std::size_t from = e.output.size();
    for (const char *line : {"new", "force", "post", "easy", "st 0.3", "time 3000", "otim 3000", "usermove e2e4", "go"})
        send_line(e, line);
    new_start();
    ASSERT_TRUE(do_move(game, "e2e4"));
    const std::string reply = line_after(e, "move ", from);
    ASSERT_FALSE(reply.empty()) << e.output;
    send_line(e, "ping 1");
    ASSERT_TRUE(read_until(e, "pong 1\n", 5000, from)) << e.output;
    const std::vector<post_line> posts = read_replies(e.output);
    ASSERT_FALSE(posts.empty()) << e.output;
    for (const post_line &p : posts) {
        // A score beyond 100000 is a mate of at most a record's length.
        EXPECT_LT(p.score < 0 ? -p.score : p.score, 100000 + 2048) << "no such mate: " << p.score;
        EXPECT_GE(p.depth, 0);
        EXPECT_GE(p.nodes, 0);
    }
    expect_playable_lines(posts);
    ASSERT_TRUE(do_move(game, reply.c_str())) << reply;

    // A mate in two for the engine: the thinking lines read as a mate in two.
    from = e.output.size();
    const char *fen = "2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1";
    for (const std::string &line : {std::string("force"), "setboard " + std::string(fen), std::string("st 1"),
                                    std::string("sd 4"), std::string("go")})
        send_line(e, line);
    new_fen(fen);
    const std::size_t mark = from;
    ASSERT_FALSE(line_after(e, "move ", from).empty()) << e.output;
    const std::vector<post_line> mate_posts = read_replies(e.output.substr(mark));
    ASSERT_FALSE(mate_posts.empty());
    EXPECT_EQ(mate_posts.back().score, 100002) << e.output.substr(mark);
    expect_playable_lines(mate_posts);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// The strong search's searches cut by ST at every point of an iteration:
// each prints only lines of what it proved, depths going up, and the last
// line before a move begins with that move.
TEST(ProtocolReader, StrongSearchsLastLineBeginsWithItsMove) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    const char *const fens[] = {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
                                "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 10"};
    for (const char *fen : fens)
        for (const char *st : {"st 0.05", "st 0.1", "st 0.15", "st 0.25", "st 0.4"}) {
            SCOPED_TRACE(std::string(fen) + " / " + st);
            std::size_t from = e.output.size();
            const std::size_t mark = from;
            for (const std::string &line : {std::string("force"), "setboard " + std::string(fen), std::string("post"),
                                            std::string(st), std::string("go")})
                send_line(e, line);
            const std::string reply = line_after(e, "move ", from);
            ASSERT_FALSE(reply.empty()) << e.output.substr(mark);
            const std::vector<post_line> posts = read_replies(e.output.substr(mark, from - mark));
            ASSERT_FALSE(posts.empty()) << e.output.substr(mark);
            for (std::size_t i = 1; i < posts.size(); i++) EXPECT_GT(posts[i].depth, posts[i - 1].depth);
            ASSERT_FALSE(posts.back().pv.empty());
            // The line writes a move without its promotion letter.
            EXPECT_EQ(posts.back().pv[0], reply.substr(0, 4)) << e.output.substr(mark);
        }
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

}  // namespace
