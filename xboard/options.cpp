#include "xboard/options.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "position/numbers.h"
#include "search/report.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/newgame.h"
#include "xboard/xboard.h"

namespace {

constexpr int HASH_MB_MAX = 2048;

// The command word as the interpreter answers an unknown one.
void unknown_command(const char *line) {
    char word[WORD_SIZE];
    if (std::sscanf(line, "%1000s", word) != 1) word[0] = 0;
    upper_case(word);
    std::printf("Error (unknown command): %s\n", word);
}

// The text without the blanks around it.
std::string trimmed(const char *begin, const char *end) {
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) begin++;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) end--;
    return std::string(begin, end);
}

// A whole number of text held within lo .. hi; false (nothing told) when
// the text is no number. A number out of range is told.
bool option_number(const std::string &text, std::int64_t lo, std::int64_t hi, std::int64_t *out, const char *line) {
    std::int64_t v = 0;
    if (!read_int(text.c_str(), INT64_MIN + 1, INT64_MAX, &v)) return false;
    *out = v < lo ? lo : v > hi ? hi : v;
    if (*out != v)
        std::printf("Error (out of range, taken as %lld): %s\n", static_cast<long long>(*out),
                    trimmed(line, line + std::strlen(line)).c_str());
    return true;
}

// The number after the command word of memory and cores; false, answered
// with an error that names what is missing or what was expected, when there
// is none.
bool command_number(const char *line, std::int64_t lo, std::int64_t hi, std::int64_t *out, const char *command,
                    const char *expected) {
    const std::string text = trimmed(after_command_word(line), line + std::strlen(line));
    if (text.empty()) {
        std::printf("Error (missing argument): %s\n", command);
        return false;
    }
    if (option_number(text, lo, hi, out, line)) return true;
    std::printf("Error (%s expected): %s\n", expected, trimmed(line, line + std::strlen(line)).c_str());
    return false;
}

// The table of mb MB, or of what memory allows, told then; none at all ends the program.
void resize_hash(std::int64_t mb, const char *line) {
    std::int64_t &hash_mb = xboard_now().hash_mb;
    hash_mb = resize_table_mb(mb);
    if (!hash_mb) eng.exit_status = 1;
    if (hash_mb && hash_mb < mb)
        std::printf("Error (not enough memory, taken as %lld): %s\n", static_cast<long long>(hash_mb),
                    trimmed(line, line + std::strlen(line)).c_str());
}

}  // namespace

bool xboard_options_on() { return xboard_now().announced || search_can().settings; }

void announce_xboard_options() {
    xboard_session &xb = xboard_now();
    xb.announced = true;
    const bool strong = !std::strcmp(chosen_search_name(), "strong");
    std::printf("feature option=\"Search -combo %sclassic /// %sstrong\"\n", strong ? "" : "*", strong ? "*" : "");
    std::printf("feature option=\"Hash -spin %lld 1 %d\"\n", static_cast<long long>(xb.hash_mb), HASH_MB_MAX);
    std::printf("feature option=\"Threads -spin %d 1 %d\"\n", search_threads(), max_search_threads());
    std::printf("feature option=\"OwnBook -check %d\"\n", eng.book_on ? 1 : 0);
    std::printf("feature option=\"MultiPV -spin %d 1 %d\"\n", eng.analysis_lines, MAX_ROOT_LINES);
    // The strength held back to an Elo; 0 for full strength.
    std::printf("feature option=\"Elo -spin %d 0 %d\"\n", strength_elo(), STRENGTH_ELO_MAX);
    // The strong search's network file, or <empty> for the hand-crafted evaluation.
    std::printf("feature option=\"EvalFile -file %s\"\n", eval_file().c_str());
}

// option NAME=VALUE: the search, the table's size in MB, the threads, the
// book, the lines an analysis shows, the strength (0: full; else held within
// its levels' range), the strong search's network file.
void xb_option(const char *line) {
    if (!xboard_options_on()) return unknown_command(line);
    const char *text = after_command_word(line);
    const char *end = text + std::strlen(text);
    const char *equals = std::strchr(text, '=');
    const std::string name = trimmed(text, equals ? equals : end);
    const std::string value = equals ? trimmed(equals + 1, end) : std::string();
    const std::string whole = trimmed(line, line + std::strlen(line));
    std::int64_t n = 0;
    if (!strcasecmp(name.c_str(), "Search")) {
        const int kind = search_by_name(value.c_str());
        if (kind < 0) return (void)std::printf("Error (classic or strong expected): %s\n", whole.c_str());
        choose_search(kind);
    } else if (!strcasecmp(name.c_str(), "Hash")) {
        if (!option_number(value, 1, HASH_MB_MAX, &n, line))
            return (void)std::printf("Error (a number of MB expected): %s\n", whole.c_str());
        resize_hash(n, line);
    } else if (!strcasecmp(name.c_str(), "Threads")) {
        if (!option_number(value, 1, max_search_threads(), &n, line))
            return (void)std::printf("Error (a number of threads expected): %s\n", whole.c_str());
        set_search_threads(static_cast<int>(n));
    } else if (!strcasecmp(name.c_str(), "MultiPV")) {
        if (!option_number(value, 1, MAX_ROOT_LINES, &n, line))
            return (void)std::printf("Error (a number of lines expected): %s\n", whole.c_str());
        eng.analysis_lines = static_cast<int>(n);
    } else if (!strcasecmp(name.c_str(), "Elo")) {
        if (!option_number(value, 0, STRENGTH_ELO_MAX, &n, line))
            return (void)std::printf("Error (an Elo expected): %s\n", whole.c_str());
        if (n > 0 && n < STRENGTH_ELO_MIN) {
            n = STRENGTH_ELO_MIN;
            std::printf("Error (out of range, taken as %d): %s\n", STRENGTH_ELO_MIN, whole.c_str());
        }
        set_strength(static_cast<int>(n));
    } else if (!strcasecmp(name.c_str(), "EvalFile")) {
        std::string why;
        if (!set_eval_file(value, why))
            return (void)std::printf("telluser EvalFile %s refused: %s; the evaluation in use stays (%s)\n",
                                     value.c_str(), why.c_str(), eval_file().c_str());
        std::printf("# EvalFile: the strong search evaluates with %s\n", eval_file().c_str());
    } else if (!strcasecmp(name.c_str(), "OwnBook")) {
        if (value != "0" && value != "1") return (void)std::printf("Error (0 or 1 expected): %s\n", whole.c_str());
        eng.book_on = value == "1";
    } else {
        std::printf("Error (unknown option): %s\n", whole.c_str());
    }
}

// memory N: the table takes N MB (the engine's other memory is small).
void xb_memory(const char *line) {
    if (!xboard_options_on()) return unknown_command(line);
    std::int64_t mb = 0;
    if (!command_number(line, 1, HASH_MB_MAX, &mb, "MEMORY", "a number of MB")) return;
    resize_hash(mb, line);
}

// cores N: the strong search thinks with N threads.
void xb_cores(const char *line) {
    if (!xboard_options_on()) return unknown_command(line);
    std::int64_t n = 0;
    if (!command_number(line, 1, max_search_threads(), &n, "CORES", "a number of threads")) return;
    set_search_threads(static_cast<int>(n));
}
