#include "uci/uci.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "position/board.h"
#include "position/chess960.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/numbers.h"
#include "position/unmake.h"
#include "search/score.h"
#include "search/timectl.h"
#include "search/tt.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/input.h"
#include "session/newgame.h"
#include "session/version.h"
#include "uci/session.h"

// The session under way (eng.uci), which the command table's handlers and the
// search's reports, taking no state of their own, reach through uci_now().
uci_state &uci_now() { return *eng.uci; }
bool uci_running() { return eng.uci != nullptr; }

// The next blank-separated token of text into out (cut at TOKEN_SIZE - 1
// characters); returns where the text goes on, with out empty at its end.
const char *next_token(const char *text, char *out) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) text++;
    int n = 0;
    while (*text && !std::isspace(static_cast<unsigned char>(*text))) {
        if (n < TOKEN_SIZE - 1) out[n++] = *text;
        text++;
    }
    out[n] = 0;
    return text;
}

// A whole number, held within +-10^12 (absurd values stay harmless).
bool read_number(const char *token, std::int64_t *value) {
    constexpr std::int64_t limit = 1000000000000LL;
    return read_int(token, -limit, limit, value);
}

// Tells the front-end about a line it sent that was not taken as it stands.
void tell(const char *format, ...) {
    std::printf("info string ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

namespace {

void uci_uci(const char *) {
    uci_state &s = uci_now();
    std::printf("id name Vexol v%s TZ\n", VEXOL_VERSION);
    std::printf("id author the vexol developers\n");
    std::printf("option name Hash type spin default %d min 1 max %d\n", HASH_MB_DEFAULT, HASH_MB_MAX);
    std::printf("option name OwnBook type check default true\n");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n", OVERHEAD_DEFAULT, OVERHEAD_MAX);
    std::printf("option name Clear Hash type button\n");
    std::printf("option name Search type combo default %s var classic var strong\n", s.first_search);
    std::printf("option name Ponder type check default false\n");
    std::printf("option name Threads type spin default 1 min 1 max %d\n", max_search_threads());
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_ROOT_LINES);
    std::printf("option name UCI_AnalyseMode type check default false\n");
    std::printf("option name UCI_Chess960 type check default false\n");
    std::printf("option name UCI_LimitStrength type check default false\n");
    std::printf("option name EvalFile type string default %s\n", default_eval_file());
    // The tuning build's numbers of the strong search.
    for (const tuned_number &t : tunable_numbers())
        std::printf("option name %s type spin default %d min %d max %d\n", t.name, t.value, t.low, t.high);
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", ELO_DEFAULT, STRENGTH_ELO_MIN,
                STRENGTH_ELO_MAX);
    std::printf("uciok\n");
}

// readyok; between searches the table is made ready first, as front-ends
// send isready after a new game or option and before they start the clock.
void uci_isready(const char *) {
    uci_state &s = uci_now();
    if (!s.searching) ready_search_table();
    std::printf("readyok\n");
}

}  // namespace

// The options of uci_uci for a reader: name, kind, range and default, effect.
void describe_uci_options() {
    std::printf("  Hash           the table's size, 1 to %d MB (%d)\n", HASH_MB_MAX, HASH_MB_DEFAULT);
    std::printf("  OwnBook        book moves for a game's clock while the book knows the position (true)\n");
    std::printf("  Move Overhead  ms kept back from each move for the front-end, 0 to %d (%d)\n", OVERHEAD_MAX,
                OVERHEAD_DEFAULT);
    std::printf("  Clear Hash     a button that empties the table\n");
    std::printf("  Search         the search to think with, classic or strong (strong)\n");
    std::printf("  Ponder         whether the front-end ponders: go ponder and ponderhit (false)\n");
    std::printf("  Threads        the strong search's threads, 1 to the processors (1)\n");
    std::printf("  MultiPV        the strong search's best lines to show, 1 to %d (1)\n", MAX_ROOT_LINES);
    std::printf("  UCI_AnalyseMode  the front-end analyses: no book moves (false)\n");
    std::printf("  UCI_Chess960   Chess960 positions, castling written as the king taking its rook (false)\n");
    std::printf("  UCI_LimitStrength  the strong search held back to UCI_Elo (false)\n");
    std::printf("  UCI_Elo        its strength when held back, %d to %d (%d)\n", STRENGTH_ELO_MIN, STRENGTH_ELO_MAX,
                ELO_DEFAULT);
    std::printf("  EvalFile       the strong search's network file; %s for the hand-crafted evaluation (%s)\n",
                NO_EVAL_FILE, default_eval_file());
}

namespace {

// A new game: the table cleared, the book read again, the start position;
// a Chess960 game stays one.
void uci_newgame(const char *) {
    const bool chess960 = game.chess960;
    if (!new_game(false)) eng.exit_status = 1;
    set_chess960(game, chess960);
}

// The FEN fields at p (up to six, up to "moves") into fen; false when the
// side to move is not w or b. Returns where the line goes on in *rest.
bool read_fen_fields(const char *p, char *token, std::string *fen, const char **rest) {
    bool side_known = true;
    for (int fields = 0; fields < 6; fields++) {
        const char *q = next_token(p, token);
        if (!token[0] || !std::strcmp(token, "moves")) break;
        if (fields == 1) side_known = !std::strcmp(token, "w") || !std::strcmp(token, "b");
        if (fields) *fen += ' ';
        *fen += token;
        p = q;
    }
    *rest = p;
    return side_known;
}

// position startpos|fen FEN [moves ...]: a refused FEN keeps the position
// there was; the moves before an illegal one stand. A game of any length is
// played to its end (setup_game begins a full record again).
void uci_position(const char *line) {
    char token[TOKEN_SIZE];
    const char *p = next_token(next_token(line, token), token);
    std::string fen;
    bool startpos = false;
    if (!std::strcmp(token, "startpos")) {
        startpos = true;
    } else if (!std::strcmp(token, "fen")) {
        if (!read_fen_fields(p, token, &fen, &p)) {
            tell("position refused (the side to move is w or b): %s", fen.c_str());
            return;
        }
    } else {
        tell("position refused: startpos or fen expected, not '%s'", token);
        return;
    }
    std::vector<std::string> moves;
    p = next_token(p, token);
    const bool moves_word = !std::strcmp(token, "moves");
    if (moves_word)
        for (p = next_token(p, token); token[0]; p = next_token(p, token)) moves.emplace_back(token);
    std::vector<const char *> texts;
    for (const std::string &m : moves) texts.push_back(m.c_str());
    const game_setup_result r =
        setup_game(game, startpos ? nullptr : fen.c_str(), texts.data(), static_cast<int>(texts.size()), game.chess960);
    switch (r.stop) {
    case setup_stop::refused: tell("position refused (%s): %s", r.reason, fen.c_str()); return;
    case setup_stop::illegal_move:
        tell("position: illegal move %s; the moves before it stand", texts[r.played]);
        return;
    case setup_stop::done: break;
    }
    if (token[0] && !moves_word) tell("position: 'moves' expected, not '%s'; the position stands without moves", token);
}

void uci_quit(const char *) {
    uci_state &s = uci_now();
    s.stop_asked = true;
    eng.exit_status = 0;
}

// A check option's value, true or false; anything else is told and changes nothing.
bool check_option(const char *name, const char *value, bool *out) {
    if (!strcasecmp(value, "true") || !strcasecmp(value, "false")) {
        *out = !strcasecmp(value, "true");
        return true;
    }
    tell("%s: true or false expected, not '%s'", name, value);
    return false;
}

// A spin option's number held to lo .. hi (told when it was not there);
// false, told, when the value is no number.
bool spin_option(const char *name, const char *what, const char *value, bool numeric, std::int64_t number,
                 std::int64_t lo, std::int64_t hi, std::int64_t *out) {
    if (!numeric) {
        tell("%s: %s expected, not '%s'", name, what, value);
        return false;
    }
    *out = std::clamp(number, lo, hi);
    if (*out != number) tell("%s: %s taken as %lld", name, value, static_cast<long long>(*out));
    return true;
}

// setoption name NAME [value VALUE]
void uci_setoption(const char *line) {
    uci_state &s = uci_now();
    char token[TOKEN_SIZE];
    char name[TOKEN_SIZE] = "", value[TOKEN_SIZE] = "";
    const char *p = next_token(next_token(line, token), token);
    if (std::strcmp(token, "name") != 0) {
        tell("setoption: 'name' expected");
        return;
    }
    // The name runs up to "value"; the value is the rest of the line.
    char *target = name;
    for (p = next_token(p, token); token[0]; p = next_token(p, token)) {
        if (target == name && !std::strcmp(token, "value")) {
            target = value;
            continue;
        }
        if (std::strlen(target) + std::strlen(token) + 2 >= TOKEN_SIZE) break;
        if (target[0]) std::strcat(target, " ");
        std::strcat(target, token);
    }
    std::int64_t number = 0;
    const bool numeric = read_number(value, &number);
    if (!strcasecmp(name, "Hash")) {
        if (!numeric) return tell("Hash: a number of MB expected, not '%s'", value);
        const std::int64_t mb = number < 1 ? 1 : number > HASH_MB_MAX ? HASH_MB_MAX : number;
        if (mb != number) tell("Hash: %s MB taken as %lld", value, static_cast<long long>(mb));
        const std::int64_t had = resize_table_mb(mb);
        if (!had) eng.exit_status = 1;
        if (had && had < mb)
            tell("Hash: %lld MB taken as %lld, as no more memory could be had", static_cast<long long>(mb),
                 static_cast<long long>(had));
    } else if (!strcasecmp(name, "OwnBook")) {
        check_option("OwnBook", value, &s.own_book);
    } else if (!strcasecmp(name, "Move Overhead")) {
        std::int64_t ms = 0;
        if (spin_option("Move Overhead", "a number of ms", value, numeric, number, 0, OVERHEAD_MAX, &ms))
            s.move_overhead_ms = static_cast<int>(ms);
    } else if (!strcasecmp(name, "Clear Hash")) {
        // The game's table is swept at its next search; the strong search's
        // table follows at once, its pages handed back.
        clear_table_later(game_table);
        table_resized();
    } else if (!strcasecmp(name, "Threads")) {
        std::int64_t n = 0;
        if (spin_option("Threads", "a number of threads", value, numeric, number, 1, max_search_threads(), &n))
            set_search_threads(static_cast<int>(n));
    } else if (!strcasecmp(name, "MultiPV")) {
        std::int64_t n = 0;
        if (spin_option("MultiPV", "a number of lines", value, numeric, number, 1, MAX_ROOT_LINES, &n))
            s.multipv_option = static_cast<int>(n);
    } else if (!strcasecmp(name, "UCI_Chess960")) {
        // The game's castling is named the new way from now on.
        bool on = false;
        if (check_option("UCI_Chess960", value, &on)) set_chess960(game, on);
    } else if (!strcasecmp(name, "UCI_LimitStrength")) {
        if (check_option("UCI_LimitStrength", value, &s.limit_strength))
            set_strength(s.limit_strength ? s.elo_option : 0);
    } else if (!strcasecmp(name, "UCI_Elo")) {
        std::int64_t e = 0;
        if (!spin_option("UCI_Elo", "a number", value, numeric, number, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, &e)) return;
        s.elo_option = static_cast<int>(e);
        set_strength(s.limit_strength ? s.elo_option : 0);
    } else if (!strcasecmp(name, "Ponder")) {
        check_option("Ponder", value, &s.ponder_option);
    } else if (!strcasecmp(name, "EvalFile")) {
        std::string why;
        if (set_eval_file(value, why))
            tell("EvalFile: the strong search evaluates with %s", eval_file().c_str());
        else
            tell("EvalFile: %s refused: %s; the evaluation in use stays (%s)", value, why.c_str(), eval_file().c_str());
    } else if (!strcasecmp(name, "UCI_AnalyseMode")) {
        check_option("UCI_AnalyseMode", value, &s.analyse_mode_option);
    } else if (!strcasecmp(name, "Search")) {
        const int kind = search_by_name(value);
        if (kind < 0) return tell("Search: classic or strong expected, not '%s'", value);
        choose_search(kind);
    } else if (numeric &&
               set_tunable_number(name, static_cast<int>(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX)))) {
    } else {
        tell("unknown option '%s'", name);
    }
}

void uci_ignored(const char *) {}

// The commands; those of level 1 are also answered while the engine thinks.
// clang-format off
const command_entry uci_commands[] = {
    {"UCI", 1, uci_uci},           {"ISREADY", 1, uci_isready},     {"UCINEWGAME", 0, uci_newgame},
    {"POSITION", 0, uci_position}, {"GO", 0, uci_go},               {"STOP", 1, uci_stop},
    {"QUIT", 1, uci_quit},         {"SETOPTION", 0, uci_setoption}, {"DEBUG", 1, uci_ignored},
    {"REGISTER", 1, uci_ignored},  {"PONDERHIT", 1, uci_ponderhit},   {nullptr, 0, nullptr},
};
// clang-format on

}  // namespace

// Runs one UCI line at a level (1 while thinking); -1 when the command must
// wait for the search to end. A second go while searching is refused.
int uci_line(const char *line, int level) {
    char word[WORD_SIZE];
    int refused;
    const command_entry *e = find_command(uci_commands, line, level, word, &refused);
    if (!e) return 0;
    for (char *c = word; *c; c++) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (!e->handler) {
        tell("unknown command '%s'", word);
        return 0;
    }
    if (refused && e->handler == uci_go) {
        tell("go ignored: a search is under way");
        return 0;
    }
    if (refused) return refused;
    e->handler(line);
    return 0;
}

// Whether read_input_line had to cut the line it read.
bool cut(const char *line) {
    const std::size_t n = std::strlen(line);
    return n == LINE_SIZE - 1 && line[n - 1] != '\n';
}

namespace {

// The session's lines, from the first given ones on, until quit or the end
// of input.
int run_session(uci_state &s, const char *const *first_lines, int count, bool search_given) {
    if (!search_given) choose_search(SEARCH_STRONG);
    s.first_search = chosen_search_name();
    eng.chatter = 0;
    eng.post_thinking = 0;
    eng.line_interpreter = uci_line;
    for (int i = 0; i < count && eng.exit_status < 0; i++) uci_line(first_lines[i], 0);
    while (eng.exit_status < 0) {
        if (!read_input_line(s.session_line, LINE_SIZE)) return 0;
        if (cut(s.session_line)) {
            tell("line longer than %d characters ignored", LONGEST_LINE);
            continue;
        }
        uci_line(s.session_line, 0);
    }
    return eng.exit_status;
}

}  // namespace

int uci_session(const char *const *first_lines, int count, bool search_given) {
    const auto state = std::make_unique<uci_state>();
    eng.uci = state.get();
    const int status = run_session(*state, first_lines, count, search_given);
    eng.uci = nullptr;
    return status;
}
