// The real binary at the console: start-up, commands, arguments, end of input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/expected_output.h"
#include "tests/support/game_driver.h"
#include "tests/support/position_setup.h"

namespace {
const std::string initial_view = std::string(initial_board) + fresh_clocks;
}  // namespace

TEST(ConsoleStream, StartUpShowsTheBoardThenWaitsForALine) {
    engine_process e = start_engine(make_engine_dir(""));
    ASSERT_TRUE(read_until(e, initial_view));
    const std::size_t loading = e.output.find("[vexol] loading opening book\n");
    ASSERT_NE(loading, std::string::npos);
    EXPECT_LT(loading, e.output.find(initial_view));
    // No prompt and nothing else until a line arrives.
    read_for(e, 200);
    EXPECT_EQ(e.output.substr(e.output.size() - std::string(initial_view).size()), initial_view);

    const std::size_t mark = e.output.size();
    send_line(e, "help");
    ASSERT_TRUE(read_until(e, std::string(help_text) + initial_view, 5000, mark));
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

// End of input ends the process at once with status 0, also from a blank line's pass.
TEST(ConsoleStream, EndOfInputExitsWithStatusZero) {
    engine_process e = start_engine(make_engine_dir(nullptr));
    ASSERT_TRUE(read_until(e, initial_view));
    send_line(e, "   ");
    const auto start = std::chrono::steady_clock::now();
    close_input(e);
    EXPECT_EQ(wait_exit(e, 1000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ConsoleStream, ChatterStopsTheBoardView) {
    int status = -1;
    const std::string out = run_engine("chatter\nhelp\nchatter\nquit\n", {}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(std::string(initial_view) + help_text + initial_view), std::string::npos) << out;
    EXPECT_EQ(count_of(out, initial_view), 2);
}

// Arguments are console lines run before the first NEW.
TEST(ConsoleStream, ArgumentsRunBeforeTheFirstNew) {
    int status = -1;
    std::string out = run_engine("", {"HeLp"}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind(help_text, 0), 0u) << out;
    EXPECT_NE(out.find(initial_view), std::string::npos);

    // Moves, UNDO and SHOW find an empty board and do no harm.
    out = run_engine("", {"e2e4", "undo", "show moves", "show history", "quit"}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Illegal move: E2E4\n\n\n");
}

// A finished game is announced once; later lines change nothing and GO
// cannot start the computer on it.
TEST(ConsoleStream, FoolsMateIsAnnouncedOnce) {
    int status = -1;
    const std::string out = run_engine("off\nf3\ne5\ng4\nQh4\nhelp\ngo\nquit\n", {}, "", &status);
    EXPECT_EQ(status, 0);
    const std::string mate = "0-1 {White was checkmated}\n";
    EXPECT_EQ(count_of(out, mate), 1) << out;
    EXPECT_EQ(count_of(out, "\nmove "), 0) << out;
    EXPECT_NE(out.find(help_text), std::string::npos) << out;
}

// The computer answers the user's move; UNDO then takes back both moves, and
// GO hands the side to move to the computer.
TEST(ConsoleStream, ComputerRepliesUndoAndGo) {
    engine_process e = start_engine(make_engine_dir(nullptr));
    send_line(e, "e2e4");
    ASSERT_TRUE(read_until(e, "\nmove ", 20000)) << e.output;
    send_line(e, "undo");
    send_line(e, "show");
    ASSERT_TRUE(read_until(e, "White is to play move number 1\n")) << e.output;
    std::size_t mark = e.output.size();
    send_line(e, "go");
    ASSERT_TRUE(read_until(e, "\nmove ", 20000, mark)) << e.output;
    send_line(e, "show");
    ASSERT_TRUE(read_until(e, "Black is to play move number 2\n", 5000, mark)) << e.output;
    // The user now plays Black: no reply comes without a line.
    mark = e.output.size();
    read_for(e, 300);
    EXPECT_EQ(e.output.find("\nmove ", mark), std::string::npos);
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

namespace {
// The console's board view of a FEN placement: White's pieces in capitals,
// Black's in small letters, empty light squares '.', dark ones ' '.
std::string board_view(const std::string &placement) {
    std::string view;
    int rank = 7, file = 0;
    for (char ch : placement) {
        if (ch == '/') continue;
        if (ch >= '1' && ch <= '8') {
            for (int n = ch - '0'; n > 0; n--, file++) view += (rank + file) % 2 ? ". " : "  ";
        } else {
            view += ch;
            view += ' ';
            file++;
        }
        if (file == 8) {
            view += std::to_string(rank + 1) + "\n";
            rank--;
            file = 0;
        }
    }
    return view + "A B C D E F G H \n";
}
}  // namespace

// The user plays both sides, quietly; CHATTER at the end shows the board the
// moves reached. Refused words are answered as ever.
TEST(ConsoleStream, AlgebraicTextPlaysTheMeantMove) {
    struct game_case {
        const char *name;
        const char *moves;
        const char *replies;    // to the refused words, in order
        const char *placement;  // of the position reached
    };
    const game_case cases[] = {
        {"bxc3 is the b-pawn's capture when no bishop can take; Bxc3 is a bishop's", "e4 e5 Nc3 Bb4 Nf3 Bxc3 Bxc3 bxc3",
         "Illegal move: BXC3\n", "rnbqk1nr/pppp1ppp/8/4p3/4P3/2P2N2/P1PP1PPP/R1BQKB1R"},
        {"Bxc3 takes with the bishop when the b-pawn could too", "Nc3 e5 d3 Bb4 Bd2 Bxc3 Bxc3", "",
         "rnbqk1nr/pppp1ppp/8/4p3/8/2BP4/PPP1PPPP/R2QKBNR"},
        {"bxa8=N promotes the b-pawn to a knight", "b4 c5 bxc5 b6 cxb6 Nc6 b7 Nf6 bxa8=N", "",
         "N1bqkb1r/p2ppppp/2n2n2/8/8/8/P1PPPPPP/RNBQKBNR"},
        {"e8=Q promotes to a queen", "e4 f6 e5 Kf7 exf6 Nh6 fxe7 Kg6 e8=Q", "",
         "rnbqQb1r/pppp2pp/6kn/8/8/8/PPPP1PPP/RNBQKBNR"},
        {"0-0 castles king-side", "e4 e5 Nf3 Nf6 Bc4 Bc5 0-0 0-0", "",
         "rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1"},
        {"0-0-0 castles queen-side", "d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 0-0-0 0-0-0", "",
         "2kr1bnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/2KR1BNR"},
    };
    for (const game_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string input = "off\n";
        for (const char *p = c.moves; *p;) {
            const char *end = std::strchr(p, ' ');
            if (!end) end = p + std::strlen(p);
            input += std::string(p, end) + "\n";
            p = *end ? end + 1 : end;
        }
        int status = -1;
        const std::string out = run_engine(input + "chatter\nquit\n", {"chatter"}, "", &status);
        EXPECT_EQ(status, 0);
        const std::string expected =
            std::string("[vexol] loading opening book\n") + c.replies + board_view(c.placement);
        EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
        EXPECT_EQ(out.find("W: "), expected.size()) << out;  // the clock line, and nothing else after it
        EXPECT_EQ(count_of(out, "\n"), count_of(expected, "\n") + 1) << out;
    }
}

// --help and --version, wherever they stand among the arguments, print their
// text and end with status 0 before any game starts (no NEW, no board).
// The version is the one UCI's id line carries; the usage names every option
// that UCI offers, with the default the engine gives it.
TEST(ConsoleStream, HelpAndVersionStartNoGame) {
    int exit_status = -1;
    const std::string uci = run_engine("uci\nquit\n", {"uci"}, "", &exit_status);
    ASSERT_EQ(exit_status, 0);
    const std::size_t name = uci.find("id name Vexol v");
    ASSERT_NE(name, std::string::npos) << uci;
    const std::size_t number = name + 15;
    const std::string version = "vexol " + uci.substr(number, uci.find(' ', number) - number) + "\n";
    ASSERT_EQ(version.find_first_not_of("0123456789.", 6), version.size() - 1) << version;

    const std::string usage = run_engine("", {"--help"}, "", &exit_status);
    ASSERT_EQ(exit_status, 0);
    ASSERT_EQ(usage.rfind("usage: vexol ", 0), 0u) << usage;
    const std::size_t options = usage.find("The UCI\noptions:\n");
    ASSERT_NE(options, std::string::npos) << usage;
    std::istringstream option_lines(uci);
    int offered = 0;
    for (std::string line; std::getline(option_lines, line);) {
        if (line.rfind("option name ", 0) != 0) continue;
        ++offered;
        const std::size_t type = line.find(" type ");
        const std::string option = line.substr(12, type - 12);
        SCOPED_TRACE(option);
        const std::size_t entry = usage.find("\n  " + option + " ", options);
        ASSERT_NE(entry, std::string::npos) << usage;
        const std::string entry_line = usage.substr(entry + 1, usage.find('\n', entry + 1) - entry - 1);
        const std::size_t given = line.find(" default ");
        if (given == std::string::npos) continue;  // a button
        const std::size_t value = given + 9;
        const std::string fallback = line.substr(value, line.find(' ', value) - value);
        EXPECT_EQ(entry_line.substr(entry_line.size() - fallback.size() - 2), "(" + fallback + ")") << entry_line;
    }
    EXPECT_GT(offered, 0) << uci;

    const std::string book_line = "Opening book: book.txt in the working folder";
    const std::string text = usage.substr(0, usage.find(book_line));
    const std::string installed_dir = make_engine_dir(nullptr), installed = installed_dir + "/book.txt";
    struct option_case {
        std::vector<std::string> args;
        const char *book_dir;  // the installed book's folder; nullptr: the build's own
        std::string output;
    };
    const option_case cases[] = {
        {{"--help"}, "", text + book_line + ".\n"},
        {{"-h"}, installed_dir.c_str(), text + book_line + ", else " + installed + ".\n"},
        {{"--help"}, nullptr, text + book_line + ", else " VEXOL_INSTALLED_BOOK_DIR "/book.txt.\n"},
        {{"--version"}, "", version},
        {{"-v"}, "", version},
        {{"chatter", "e2e4", "--version", "--help"}, "", version},
        {{"xboard", "-h", "-v"}, "", text + book_line + ".\n"},
    };
    for (const option_case &c : cases) {
        std::string trace =
            c.book_dir ? std::string("installed book in '") + c.book_dir + "':" : "the build's installed book:";
        for (const auto &a : c.args) trace += " " + a;
        SCOPED_TRACE(trace);
        installed_book_dir book(c.book_dir);
        int status = -1;
        EXPECT_EQ(run_engine("new\ne2e4\nquit\n", c.args, "e2e4 e7e5\n", &status), c.output);
        EXPECT_EQ(status, 0);
    }
}

// The strong search at the console: the computer answers the user's move,
// and then plays the side GO hands it, each time a legal move. On the
// console's clock of 15 minutes it would think for many seconds: MOVE makes
// it play the move of its last iteration once a few have ended.
TEST(ConsoleStream, StrongSearchPlaysLegalMoves) {
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong"});
    ASSERT_TRUE(read_until(e, initial_view)) << e.output;
    new_start();
    std::size_t from = e.output.size();
    const auto computer_moves = [&](const std::string &line) {
        send_line(e, line);
        ASSERT_TRUE(read_until(e, "\n 3 ", 20000, from)) << e.output.substr(from);
        send_line(e, "move");
        const std::string reply = line_after(e, "move ", from);
        const std::vector<std::string> legal = legal_moves();
        ASSERT_NE(std::find(legal.begin(), legal.end(), reply), legal.end()) << "illegal move '" << reply << "'\n"
                                                                             << e.output.substr(from);
        ASSERT_TRUE(do_move(game, reply.c_str()));
    };
    for (const char *user : {"e2e4", "d2d4"}) {
        ASSERT_TRUE(do_move(game, user)) << user;
        ASSERT_NO_FATAL_FAILURE(computer_moves(user));
    }
    // GO: the computer takes White's side.
    ASSERT_NO_FATAL_FAILURE(computer_moves("go"));
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e, 20000), 0);
    EXPECT_EQ(e.output.find("Illegal"), std::string::npos) << e.output;
}

namespace {
// Runs the engine with the arguments and no input, in a folder of its own;
// what it wrote to standard output and to standard error, apart.
struct split_output {
    std::string out, err;
    int status = -1;
};

split_output run_split(const std::vector<std::string> &args) {
    const std::string dir = make_engine_dir(nullptr);
    const std::string out = dir + "/stdout", err = dir + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || r < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(r, 2);
        std::vector<char *> argv = {const_cast<char *>(VEXOL_BINARY)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(VEXOL_BINARY, argv.data());
        _exit(127);
    }
    split_output result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    const auto contents = [](const std::string &path) {
        std::ifstream f(path);
        std::stringstream text;
        text << f.rdbuf();
        return text.str();
    };
    result.out = contents(out);
    result.err = contents(err);
    return result;
}
}  // namespace

// --search= with any name but classic or strong, wherever it stands, ends
// the program with status 2 and one line on standard error, before any game
// or protocol starts.
TEST(ConsoleStream, UnknownSearchNameExitsWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--search=bogus"},       {"--search="},
        {"--search=Strong"},      {"xboard", "--search=fast"},
        {"uci", "--search=deep"}, {"--search=strong", "--search=bogus", "uci"},
    };
    for (const auto &args : cases) {
        std::string trace;
        for (const auto &a : args) trace += " " + a;
        SCOPED_TRACE(trace);
        std::string bad;
        for (const auto &a : args)
            if (a.rfind("--search=", 0) == 0 && a != "--search=strong") bad = a;
        const split_output r = run_split(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vexol: --search=classic or --search=strong, not " + bad + "\n");
    }
    // The two names it knows start the program as ever.
    for (const char *name : {"--search=classic", "--search=strong"}) {
        const split_output r = run_split({name, "xboard"});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
    }
}

// --threads=N takes 1 up to the machine's processors, --elo=N 1350 to 2000,
// --evalfile=FILE a network file or <empty>; anything else ends the program with status 2 and one line on standard
// error.
TEST(ConsoleStream, ThreadsAndEloArguments) {
    const struct {
        const char *arg, *error;
    } bad[] = {
        {"--threads=0", "vexol: --threads=N with N from 1 to "},
        {"--threads=", "vexol: --threads=N with N from 1 to "},
        {"--threads=-3", "vexol: --threads=N with N from 1 to "},
        {"--threads=2x", "vexol: --threads=N with N from 1 to "},
        {"--threads=100000", "vexol: --threads=N with N from 1 to "},
        {"--elo=1349", "vexol: --elo=N with N from 1350 to 2000, not --elo=1349"},
        {"--elo=2001", "vexol: --elo=N with N from 1350 to 2000, not --elo=2001"},
        {"--elo=strong", "vexol: --elo=N with N from 1350 to 2000, not --elo=strong"},
        {"--evalfile=/nonexistent/net.nnue",
         "vexol: --evalfile: /nonexistent/net.nnue refused: cannot open /nonexistent/net.nnue\n"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.arg);
        const split_output r = run_split({"--search=strong", c.arg, "xboard"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    }
    for (const char *good : {"--threads=1", "--elo=1350", "--elo=2000", "--evalfile=<empty>"}) {
        const split_output r = run_split({"--search=strong", good, "xboard"});
        EXPECT_EQ(r.status, 0) << good;
        EXPECT_EQ(r.err, "") << good;
    }
}
