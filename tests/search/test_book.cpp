// The opening book: reading book.txt, the shipped book, the probe, and the
// engine answering from the book.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "position/board.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/notation.h"
#include "position/rays.h"
#include "position/unmake.h"
#include "session/engine.h"
#include "tests/support/engine_process.h"
#include "tests/support/position_setup.h"

namespace {

// The book records from the first line of the file to the last.
std::vector<const book_line *> lines_in_file_order() {
    std::vector<const book_line *> v;
    for (const book_line *b = opening_book; b; b = b->next) v.insert(v.begin(), b);
    return v;
}

std::string text_of(const move_entry &m) {
    char buf[5];
    move_to_str(buf, &m);
    return buf;
}

// Runs load_book in a fresh folder whose book.txt holds the given text (none for nullptr).
class BookFile : public testing::Test {
protected:
    void SetUp() override {
        char *cwd = getcwd(nullptr, 0);
        old_dir = cwd ? cwd : ".";
        std::free(cwd);
        eng.chatter = 0;
        new_start(4711);
    }
    void TearDown() override {
        free_book();
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
    }
    // Loads the book and returns what load_book printed (with chatter on).
    std::string load(const char *book) {
        EXPECT_EQ(chdir(make_engine_dir(book).c_str()), 0);
        eng.chatter = 1;
        testing::internal::CaptureStdout();
        load_book(true);
        std::string out = testing::internal::GetCapturedStdout();
        eng.chatter = 0;
        EXPECT_EQ(move_num, 0) << "load_book must leave the initial position";
        EXPECT_EQ(hash_position(game), hist[0].key);
        return out;
    }
    std::string old_dir;
};

TEST_F(BookFile, ShippedBookPlaysEveryLineToItsEnd) {
    std::ifstream in(VEXOL_SOURCE_DIR "/book.txt");
    ASSERT_TRUE(in) << "book.txt missing at the repository root";
    std::vector<std::vector<std::string>> file_lines;
    std::string text, line;
    while (std::getline(in, line)) {
        text += line + "\n";
        if (!line.empty() && line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        file_lines.push_back(tokens);
    }
    ASSERT_GE(file_lines.size(), 150u);

    const std::string out = load(text.c_str());
    EXPECT_EQ(out, "Loading opening book..." + std::to_string(file_lines.size()) + " entries read\n");
    const auto recs = lines_in_file_order();
    ASSERT_EQ(recs.size(), file_lines.size());
    for (std::size_t i = 0; i < recs.size(); i++) {
        const auto &tokens = file_lines[i];
        EXPECT_GE(tokens.size(), 8u) << "line " << i + 1 << " is shorter than 8 plies";
        EXPECT_LE(tokens.size(), 16u) << "line " << i + 1 << " is longer than 16 plies";
        ASSERT_EQ(recs[i]->length, static_cast<int>(tokens.size()))
            << "book line " << i + 1 << " stops at its unplayable token "
            << (static_cast<std::size_t>(recs[i]->length) < tokens.size() ? tokens[recs[i]->length] : "");
        // Replaying the stored moves meets the stored keys and the file's tokens.
        for (int j = 0; j < recs[i]->length; j++) {
            EXPECT_EQ(recs[i]->keys[j], hash_position(game)) << "line " << i + 1 << " ply " << j;
            EXPECT_EQ(text_of(recs[i]->moves[j]), tokens[j]) << "line " << i + 1 << " ply " << j;
            ASSERT_TRUE(do_move(game, tokens[j].c_str()));
        }
        while (move_num > 0) hist[move_num].undo(game);
    }
}

struct load_case {
    const char *name;
    const char *book;
    std::vector<int> lengths;  // entries in file order
};

TEST_F(BookFile, LinesBecomeEntries) {
    const std::string long_piece = "e2e4" + std::string(9995, ' ') + "d2d4 d7d5\n";
    const load_case cases[] = {
        {"two lines", "e2e4 e7e5\nd2d4 d7d5\n", {2, 2}},
        {"unplayable token ends the line", "e2e4 e7e5 xyz g1f3\n", {2}},
        {"illegal move ends the line", "e2e4 e7e5 e1e3 g1f3\n", {2}},
        {"comments skipped and not counted", "# open games\ne2e4 e7e5\n#e2e4\n", {2}},
        {"blank line is an entry of length 0", "\ne2e4\n\n", {0, 1, 0}},
        {"algebraic text and castling", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7\n", {10}},
        {"only blanks and line feeds separate", "e2e4\te7e5 g1f3\n", {1}},
        {"a carriage return ends no line", "e2e4 e7e5\r\ng1f3\r\n", {2, 1}},
        {"a '#' after the first character is a token", " #x e2e4\n", {0}},
        {"last line without a line feed", "e2e4 c7c5\ng1f3 d7d6 d2d4", {2, 3}},
        // A read delivers at most 9999 characters: the rest is a line of its own.
        {"overlong line comes in pieces", long_piece.c_str(), {1, 2}},
        {"empty file", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = load(c.book);
        EXPECT_EQ(out, "Loading opening book..." + std::to_string(c.lengths.size()) + " entries read\n");
        const auto recs = lines_in_file_order();
        ASSERT_EQ(recs.size(), c.lengths.size());
        for (std::size_t i = 0; i < recs.size(); i++) EXPECT_EQ(recs[i]->length, c.lengths[i]) << "entry " << i;
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
    }
}

TEST_F(BookFile, MissingOrUnreadableBookLeavesItEmpty) {
    EXPECT_EQ(load(nullptr), "Could not open 'book.txt'\n");
    EXPECT_EQ(opening_book, nullptr);
    char text[5];
    EXPECT_EQ(book_probe(text), 0);
    EXPECT_EQ(move_num, 0);

    // book.txt a folder: fopen succeeds and every read fails; reading must stop.
    const std::string dir = make_engine_dir(nullptr);
    ASSERT_EQ(mkdir((dir + "/book.txt").c_str(), 0755), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    alarm(10);  // a reading loop that spins is killed instead of hanging the suite
    load_book(false);
    alarm(0);
    EXPECT_EQ(opening_book, nullptr);
    EXPECT_EQ(move_num, 0);
}

// The working folder's book.txt comes first and is announced as ever; without
// it the installed book is read and named; without both there is none.
TEST_F(BookFile, InstalledBookIsReadWhenTheWorkingFolderHasNone) {
    struct fallback_case {
        const char *name;
        const char *working;    // the working folder's book.txt (nullptr: none)
        const char *installed;  // the installed folder's book.txt (nullptr: none)
        bool installed_read;
        std::vector<int> lengths;
    };
    const fallback_case cases[] = {
        {"working folder first", "e2e4 e7e5\n", "d2d4\nc2c4\ng1f3\n", false, {2}},
        {"installed second", nullptr, "d2d4\nc2c4 e7e5\n", true, {1, 2}},
        {"an installed folder without the file", nullptr, nullptr, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_engine_dir(c.installed);
        installed_book_dir installed(dir.c_str());
        const std::string out = load(c.working);
        if (!c.working && !c.installed)
            EXPECT_EQ(out, "Could not open 'book.txt'\n");
        else if (c.installed_read)
            EXPECT_EQ(out, "Loading opening book " + dir + "/book.txt..." + std::to_string(c.lengths.size()) +
                               " entries read\n");
        else
            EXPECT_EQ(out, "Loading opening book..." + std::to_string(c.lengths.size()) + " entries read\n");
        const auto recs = lines_in_file_order();
        ASSERT_EQ(recs.size(), c.lengths.size());
        for (std::size_t i = 0; i < recs.size(); i++) EXPECT_EQ(recs[i]->length, c.lengths[i]) << "entry " << i;
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
    }
}

// The installed book's path: the build's folder, another one from the
// environment, or none.
TEST(Book, InstalledBookPath) {
    {
        installed_book_dir build_default(nullptr);
        EXPECT_EQ(installed_book(), VEXOL_INSTALLED_BOOK_DIR "/book.txt");
    }
    {
        installed_book_dir other("/opt/books");
        EXPECT_EQ(installed_book(), "/opt/books/book.txt");
    }
    EXPECT_EQ(installed_book(), "");  // every test program starts without one
}

TEST_F(BookFile, ReloadingReleasesTheOldList) {
    std::ifstream in(VEXOL_SOURCE_DIR "/book.txt");
    std::stringstream text;
    text << in.rdbuf();
    load(text.str().c_str());
    const std::size_t first = lines_in_file_order().size();
    const std::size_t in_use = mallinfo2().uordblks;
    ASSERT_GT(first, 0u);
    for (int i = 0; i < 20; i++) load_book(false);
    EXPECT_EQ(lines_in_file_order().size(), first);
    // A leaked book would add its whole size per load (about 60 kB each); the
    // allocator's per-thread caches account for a few kB of noise.
    EXPECT_LT(static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(in_use), 64 * 1024);
    free_book();
    EXPECT_EQ(opening_book, nullptr);
}

TEST_F(BookFile, MemoryRunningOutMidBookLeavesTheInitialPosition) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not return null";
#else
    std::ifstream in(VEXOL_SOURCE_DIR "/book.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string big;
    for (int i = 0; i < 100; i++) big += text.str();
    ASSERT_EQ(chdir(make_engine_dir(big.c_str()).c_str()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A few megabytes above what is mapped now: far less than the book needs.
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2u << 20);
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
        load_book(false);
        int entries = 0;
        for (const book_line *b = opening_book; b; b = b->next) entries++;
        if (entries == 0 || entries >= 100 * 150) _exit(2);  // memory did not run out mid-book
        _exit(move_num == 0 && hash_position(game) == hist[0].key ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the line being read stayed on the board; 2: memory never ran out";
#endif
}

TEST_F(BookFile, ProbeFollowsTheLinesAtTheirOwnPly) {
    load("e2e4 e7e5\nd2d4 d7d5\n");
    char text[5];
    // As White both first moves occur, about equally often over the seeds.
    int e4 = 0, d4 = 0;
    for (std::uint32_t seed = 0; seed < 200; seed++) {
        ASSERT_EQ(book_play(text, seed), 1);
        ASSERT_EQ(move_num, 1);
        (std::string(text) == "e2e4" ? e4 : d4)++;
        EXPECT_TRUE(std::string(text) == "e2e4" || std::string(text) == "d2d4") << text;
        hist[move_num].undo(game);
    }
    EXPECT_GT(e4, 60);
    EXPECT_GT(d4, 60);

    // As Black after e2e4 the answer is e7e5; after c2c4 there is none.
    ASSERT_TRUE(do_move(game, "e2e4"));
    ASSERT_EQ(book_probe(text), 1);
    EXPECT_STREQ(text, "e7e5");
    EXPECT_EQ(move_num, 2);
    hist[move_num].undo(game);
    hist[move_num].undo(game);
    ASSERT_TRUE(do_move(game, "c2c4"));
    EXPECT_EQ(book_probe(text), 0);
    EXPECT_EQ(move_num, 1);
    hist[move_num].undo(game);

    // A line reaches 1. e4 only at ply 5; the same position at ply 1 does not match it.
    load("g1f3 g8f6 f3g1 f6g8 e2e4 c7c5\n\n");
    ASSERT_TRUE(do_move(game, "e2e4"));
    EXPECT_EQ(book_probe(text), 0);
    hist[move_num].undo(game);
    ASSERT_EQ(book_probe(text), 1);
    EXPECT_STREQ(text, "g1f3");
    for (const char *m : {"g8f6", "f3g1", "f6g8", "e2e4"}) ASSERT_TRUE(do_move(game, m));
    ASSERT_EQ(book_probe(text), 1);
    EXPECT_STREQ(text, "c7c5");
    // After the last move of the line the book has nothing more.
    EXPECT_EQ(book_probe(text), 0);
}

// Lines of thinking output ("depth score time nodes pv") in s.
int thinking_lines(const std::string &s) {
    static const std::regex line(R"((^|\n) ?\d+ +-?\d+ +\d+ +\d+ )");
    return static_cast<int>(std::distance(std::sregex_iterator(s.begin(), s.end(), line), std::sregex_iterator()));
}

struct engine_case {
    const char *name;
    const char *book;
    const char *input;  // lines before the engine's move
    std::vector<std::string> present;
    bool searched;  // whether thinking output must appear
};

TEST(BookEngine, ComputerPlaysFromTheBook) {
    const engine_case cases[] = {
        {"go as White plays the book move at once",
         "e2e4 e7e5\ne2e4 c7c5\ne2e4 e7e6\n",
         "go",
         {"Loading opening book...3 entries read\n", "move e2e4\n"},
         false},
        {"as Black the answer to e2e4 comes from the book", "e2e4 e7e5\nd2d4 d7d5\n", "e2e4", {"move e7e5\n"}, false},
        {"a position in no line is searched", "e2e4 e7e5\nd2d4 d7d5\n", "c2c4", {"move "}, true},
        {"a blank line never matches", "\n\n", "e2e4", {"Loading opening book...2 entries read\n", "move "}, true},
        {"no book file", nullptr, "e2e4", {"Could not open 'book.txt'\n", "move "}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine_process e = start_engine(make_engine_dir(c.book));
        send_line(e, c.input);
        EXPECT_TRUE(read_until(e, "move ", 20000));
        // Quit only once the move is out: a search would obey the line at once.
        read_for(e, 100);
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e), 0);
        for (const auto &p : c.present)
            EXPECT_NE(e.output.find(p), std::string::npos) << p << " missing in\n" << e.output;
        EXPECT_EQ(thinking_lines(e.output) > 0, c.searched) << e.output;
        EXPECT_EQ(count_of(e.output, "move "), 1) << e.output;
    }
}

// The real engine: the working folder's book first, the installed one second
// (its path in the message), neither.
TEST(BookEngine, InstalledBookComesSecond) {
    struct installed_case {
        const char *name;
        const char *working;    // the working folder's book.txt (nullptr: none)
        const char *installed;  // the installed folder's book.txt (nullptr: none)
        std::string message;    // "INSTALLED" stands for the installed book's path
        const char *move;
    };
    const installed_case cases[] = {
        {"working folder first", "e2e4 e7e5\n", "d2d4 d7d5\n", "Loading opening book...1 entries read\n", "e2e4"},
        {"installed second", nullptr, "d2d4 d7d5\n", "Loading opening book INSTALLED...1 entries read\n", "d2d4"},
        {"neither", nullptr, nullptr, "Could not open 'book.txt'\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string installed = make_engine_dir(c.installed);
        installed_book_dir book(installed.c_str());
        engine_process e = start_engine(make_engine_dir(c.working));
        send_line(e, "go");
        EXPECT_TRUE(read_until(e, "move ", 20000));
        read_for(e, 100);
        send_line(e, "quit");
        EXPECT_EQ(wait_exit(e), 0);
        std::string message = c.message;
        if (const std::size_t at = message.find("INSTALLED"); at != std::string::npos)
            message.replace(at, 9, installed + "/book.txt");
        EXPECT_NE(e.output.find(message), std::string::npos) << message << " missing in\n" << e.output;
        if (c.move) {
            EXPECT_NE(e.output.find(std::string("move ") + c.move + "\n"), std::string::npos) << e.output;
        }
        EXPECT_EQ(thinking_lines(e.output) > 0, c.move == nullptr) << e.output;
        EXPECT_EQ(count_of(e.output, "move "), 1) << e.output;
    }
}

TEST(BookEngine, NewRereadsTheFileAndUndoNeverReturnsToIt) {
    engine_process e = start_engine(make_engine_dir("e2e4 e7e5\n"), {"xboard"});
    send_line(e, "protover 2");
    send_line(e, "sd 2");
    send_line(e, "post");
    send_line(e, "usermove e2e4");
    ASSERT_TRUE(read_until(e, "move e7e5\n"));
    EXPECT_EQ(thinking_lines(e.output), 0) << e.output;

    // Leave the book: every later engine move of the game is searched, also
    // after taking the game back to where the book would know the answer.
    send_line(e, "new");
    send_line(e, "usermove d2d4");
    std::size_t from = e.output.size();
    ASSERT_TRUE(read_until(e, "move ", 20000, from));
    send_line(e, "remove");
    from = e.output.size();
    send_line(e, "usermove e2e4");
    ASSERT_TRUE(read_until(e, "move ", 20000, from));
    EXPECT_GT(thinking_lines(e.output.substr(from)), 0) << e.output.substr(from);

    // NEW reads the file again: its new contents count.
    {
        std::ofstream book(e.dir + "/book.txt");
        book << "d2d4 g8f6\n";
    }
    send_line(e, "new");
    send_line(e, "usermove d2d4");
    from = e.output.size();
    ASSERT_TRUE(read_until(e, "move ", 20000, from));
    EXPECT_NE(e.output.find("move g8f6\n", from), std::string::npos) << e.output.substr(from);
    EXPECT_EQ(thinking_lines(e.output.substr(from)), 0);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// Resident memory of a running process in kilobytes.
long resident_kb(int pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(BookEngine, ManyNewCommandsKeepMemorySteady) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer holds freed memory back, so resident memory grows by design";
#endif
    std::ifstream in(VEXOL_SOURCE_DIR "/book.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string book = text.str();
    engine_process e = start_engine(make_engine_dir(book.c_str()), {"xboard"});
    auto news = [&](int n, int id) {
        for (int i = 0; i < n; i++) send_line(e, "new");
        send_line(e, "ping " + std::to_string(id));
        ASSERT_TRUE(read_until(e, "pong " + std::to_string(id) + "\n", 60000));
    };
    news(10, 1);
    const long before = resident_kb(e.pid);
    news(150, 2);
    const long after = resident_kb(e.pid);
    EXPECT_LT(after - before, 2048) << "resident memory grew from " << before << " kB to " << after << " kB";
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

}  // namespace
