// Runs the real vexol binary over pipes, as a console user or a front-end does.
#pragma once

#include <string>
#include <vector>

struct engine_process {
    int pid = -1;
    int in_fd = -1;      // the engine's standard input
    int out_fd = -1;     // the engine's standard output (standard error merged)
    std::string output;  // everything read so far
    std::string dir;     // working folder (holds book.txt)
};

// While it lives, the installed book (read when the working folder holds no
// book.txt) is dir/book.txt for this program's load_book and for the engines
// it starts; "" means none, nullptr the folder the build fixed. Outside such a
// setting every test program has none, so a book installed on the machine
// never reaches a test.
class installed_book_dir {
public:
    explicit installed_book_dir(const char *dir);
    ~installed_book_dir();
    installed_book_dir(const installed_book_dir &) = delete;
    installed_book_dir &operator=(const installed_book_dir &) = delete;
};

// A fresh temporary folder holding book.txt with the given contents
// (no book.txt at all when book is nullptr); removed when the test program ends.
std::string make_engine_dir(const char *book);

// Starts the engine in dir with the given arguments.
engine_process start_engine(const std::string &dir, const std::vector<std::string> &args = {});
// Writes one line (a line feed is added).
void send_line(engine_process &e, const std::string &line);
// Closes the engine's standard input.
void close_input(engine_process &e);
// Reads until the output (from position `from` on) contains text, or the
// timeout passes; returns whether it appeared.
bool read_until(engine_process &e, const std::string &text, int timeout_ms = 5000, std::size_t from = 0);
// Reads whatever arrives for the given time.
void read_for(engine_process &e, int ms);
// Waits for the process to end; returns its exit status, or -1 if it was still
// running after the timeout (it is then killed).
int wait_exit(engine_process &e, int timeout_ms = 5000);
// Sends a signal to the engine.
void signal_engine(const engine_process &e, int sig);

// Runs the engine with all of input on standard input (then end of input) and
// returns its whole output; *status gets the exit status (-1: killed after timeout).
std::string run_engine(const std::string &input, const std::vector<std::string> &args = {}, const char *book = nullptr,
                       int *status = nullptr, int timeout_ms = 20000);

// How many times text occurs in s.
int count_of(const std::string &s, const std::string &text);
