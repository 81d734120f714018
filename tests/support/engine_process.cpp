/*
 * Starts the engine as a child process joined by two pipes and lets tests feed it input, collect
 * its output and learn how it ended. start_engine fills an engine_process, which the other calls
 * share: writes go to in_fd, while reads go through pump, which appends to output. Text is never
 * removed from output, so a search can resume from an offset. wait_exit reaps the child and clears
 * pid; run_engine chains the whole sequence for one-shot runs.
 */
#include "tests/support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {
long long now_ms() {
    using namespace std::chrono;
    // The steady clock keeps deadlines right even if the system time is changed during a test.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads what is available within wait_ms; false at end of output.
bool pump(engine_process &e, int wait_ms) {
    if (e.out_fd < 0) return false;
    pollfd p{e.out_fd, POLLIN, 0};
    // True here means only that the output has not ended: a quiet wait also returns true, so
    // callers must look at output itself.
    if (poll(&p, 1, wait_ms) <= 0) return true;
    char buf[4096];
    ssize_t n = read(e.out_fd, buf, sizeof buf);
    if (n <= 0) {
        close(e.out_fd);
        e.out_fd = -1;
        return false;
    }
    e.output.append(buf, static_cast<std::size_t>(n));
    return true;
}
// Folders made for the engines, removed when the test program ends (by the
// process that made them, not by a forked child that exits).
struct engine_dirs {
    std::vector<std::string> dirs;
    pid_t owner = getpid();
    ~engine_dirs() {
        if (getpid() != owner) return;
        std::error_code ec;
        for (const auto &d : dirs) std::filesystem::remove_all(d, ec);
    }
} made_dirs;

// The environment variable that names the installed book's folder.
constexpr const char *book_dir_variable = "VEXOL_BOOK_DIR";
// Set before any test runs: none unless a test names one.
[[maybe_unused]] const int no_installed_book = setenv(book_dir_variable, "", 1);
}  // namespace

installed_book_dir::installed_book_dir(const char *dir) {
    if (dir)
        setenv(book_dir_variable, dir, 1);
    else
        unsetenv(book_dir_variable);
}

// Goes back to the empty setting, not to the value before construction, so nested objects do not
// restore the outer one's folder.
installed_book_dir::~installed_book_dir() { setenv(book_dir_variable, "", 1); }

std::string make_engine_dir(const char *book) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/vexol-test-XXXXXX";
    const char *d = mkdtemp(tmpl);
    if (!d) return "/tmp";
    std::string dir = d;
    made_dirs.dirs.push_back(dir);
    if (book) {
        FILE *f = std::fopen((dir + "/book.txt").c_str(), "w");
        if (f) {
            std::fputs(book, f);
            std::fclose(f);
        }
    }
    return dir;
}

engine_process start_engine(const std::string &dir, const std::vector<std::string> &args) {
    engine_process e;
    e.dir = dir;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return e;
    // With SIGPIPE ignored, writing to an engine that has exited returns an error instead of
    // ending the test program. The setting is process-wide and survives execv, so the engine
    // starts with it too.
    signal(SIGPIPE, SIG_IGN);
    e.pid = fork();
    if (e.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in[0]);
        // If the child kept this write end, it would never see end of input on its own standard
        // input.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(VEXOL_BINARY));
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(VEXOL_BINARY, argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, pump could never see end of output.
    close(out[1]);
    e.in_fd = in[1];
    e.out_fd = out[0];
    return e;
}

void send_line(engine_process &e, const std::string &line) {
    if (e.in_fd < 0) return;
    std::string s = line + "\n";
    const char *p = s.data();
    std::size_t left = s.size();
    while (left > 0) {
        ssize_t n = write(e.in_fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void close_input(engine_process &e) {
    if (e.in_fd >= 0) close(e.in_fd);
    e.in_fd = -1;
}

bool read_until(engine_process &e, const std::string &text, int timeout_ms, std::size_t from) {
    long long end = now_ms() + timeout_ms;
    for (;;) {
        if (e.output.size() >= from && e.output.find(text, from) != std::string::npos) return true;
        long long left = end - now_ms();
        if (left <= 0) return false;
        // Waits in slices of at most 50 ms: with 120 ms left it polls for up to 50, then searches
        // again.
        if (!pump(e, static_cast<int>(left < 50 ? left : 50)) && e.output.find(text, from) == std::string::npos)
            return false;
    }
}

void read_for(engine_process &e, int ms) {
    long long end = now_ms() + ms;
    while (now_ms() < end)
        if (!pump(e, 20)) break;
}

int wait_exit(engine_process &e, int timeout_ms) {
    if (e.pid <= 0) return -1;
    long long end = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(e.pid, &status, WNOHANG);
        if (r == e.pid) break;
        if (now_ms() >= end) {
            kill(e.pid, SIGKILL);
            waitpid(e.pid, &status, 0);
            e.pid = -1;
            return -1;
        }
        // Doubles as the pause between checks and keeps the pipe from filling, which would block
        // the engine before it could exit.
        pump(e, 10);
    }
    // Collects what the engine wrote just before exiting, up to end of output.
    while (pump(e, 0) && e.out_fd >= 0) {
    }
    e.pid = -1;
    close_input(e);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: an engine ended by SIGKILL (9) gives 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void signal_engine(const engine_process &e, int sig) {
    if (e.pid > 0) kill(e.pid, sig);
}

std::string run_engine(const std::string &input, const std::vector<std::string> &args, const char *book, int *status,
                       int timeout_ms) {
    engine_process e = start_engine(make_engine_dir(book), args);
    std::size_t off = 0;
    while (off < input.size()) {
        ssize_t n = write(e.in_fd, input.data() + off, input.size() - off);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
        // Takes up to 4096 bytes of output after each write, so replies are drained while input is
        // still being sent.
        pump(e, 0);
    }
    close_input(e);
    int st = wait_exit(e, timeout_ms);
    if (status) *status = st;
    return e.output;
}

int count_of(const std::string &s, const std::string &text) {
    int n = 0;
    // Stepping by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) n++;
    return n;
}
