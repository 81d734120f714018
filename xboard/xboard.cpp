#include "xboard/xboard.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "position/attacks.h"
#include "position/board.h"
#include "position/chess960.h"
#include "position/game.h"
#include "position/keys.h"
#include "position/notation.h"
#include "position/unmake.h"
#include "search/report.h"
#include "search/score.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/gameclock.h"
#include "session/input.h"
#include "session/newgame.h"
#include "session/version.h"
#include "xboard/clock.h"
#include "xboard/edit.h"
#include "xboard/options.h"
#include "xboard/setboard.h"

xboard_session &xboard_now() { return *eng.xboard; }

// VARIANT and ANALYZE have no handler: they are answered as unknown words,
// and their levels decide whether they first stop a running search. RESULT
// stops a running search, so that no move follows the end of the game.
// OPTION, MEMORY and CORES are unknown words too unless the options are on.
// clang-format off
const command_entry xboard_commands[] = {
    {"XBOARD", 1, xb_xboard},     {"PROTOVER", 1, xb_protover}, {"NEW", 0, xb_new},
    {"VARIANT", 0, nullptr},      {"QUIT", 1, xb_quit},         {"RANDOM", 1, xb_no_op},
    {"FORCE", 0, xb_force},       {"GO", 0, xb_go},             {"PLAYOTHER", 0, xb_playother},
    {"WHITE", 0, xb_white},       {"BLACK", 0, xb_black},       {"LEVEL", 1, xb_level},
    {"ST", 1, xb_st},             {"SD", 1, xb_sd},             {"TIME", 1, xb_time},
    {"OTIM", 1, xb_otim},         {"USERMOVE", 0, xb_usermove}, {"?", -1, xb_no_op},
    {"PING", 0, xb_ping},         {"DRAW", 0, xb_no_op},        {"RESULT", 0, xb_force},
    {"SETBOARD", 0, xb_setboard}, {"EDIT", 0, xb_edit},         {"HINT", 1, xb_no_op},
    {"BK", 1, xb_no_op},          {"UNDO", 0, xb_undo},         {"REMOVE", 0, xb_remove},
    {"HARD", 1, xb_hard},         {"EASY", 1, xb_easy},         {"POST", 1, xb_post},
    {"NOPOST", 1, xb_nopost},     {"ANALYZE", 0, nullptr},      {"NAME", 1, xb_no_op},
    {"RATING", 1, xb_no_op},      {"ICS", 1, xb_no_op},         {"COMPUTER", 1, xb_no_op},
    {"PAUSE", 1, xb_pause},       {"ACCEPTED", 1, xb_no_op},    {"REJECTED", 1, xb_no_op},
    {"OPTION", 0, xb_option},     {"MEMORY", 0, xb_memory},     {"CORES", 0, xb_cores},
    {nullptr, 0, nullptr},
};
// clang-format on

namespace {
// The commands that only the strong search's options bring: the analysis
// ("." is a status request, answered by the thinking lines, and heard while
// thinking; exit, like a move or setboard, ends the search and runs after
// it) and the choice of variant.
// clang-format off
const command_entry analysis_commands[] = {
    {"ANALYZE", 0, xb_analyze}, {"EXIT", 0, xb_exit}, {".", 1, xb_no_op}, {"VARIANT", 0, xb_variant},
    {nullptr, 0, nullptr},
};
// clang-format on
}  // namespace

// Runs one protocol line: a command, a move from the front-end, or an error reply.
// The engine's own side is never moved for it by the front-end.
int parse_xboard_command(const char *line, int level) {
    if (xboard_options_on()) {
        char word[WORD_SIZE];
        int refused;
        const command_entry *e = find_command(analysis_commands, line, level, word, &refused);
        if (e && e->handler) {
            if (refused) return refused;
            e->handler(line);
            return 0;
        }
    }
    return interpret(xboard_commands, line, level, eng.comp_moves[side_to_move(game)], looks_good);
}

// analyze: the engine plays neither side and thinks about every position,
// posting its thinking.
void xb_analyze(const char *) {
    eng.analyse_mode = 1;
    eng.comp_moves[BLACK] = eng.comp_moves[WHITE] = 0;
    eng.post_thinking = 1;
}

// exit: the analysis ends (outside one, an unknown command as ever).
void xb_exit(const char *line) {
    if (!eng.analyse_mode) {
        char word[WORD_SIZE];
        if (std::sscanf(line, "%1000s", word) != 1) word[0] = 0;
        upper_case(word);
        std::printf("Error (unknown command): %s\n", word);
        return;
    }
    eng.analyse_mode = 0;
}

// variant fischerandom: a Chess960 game, set up by the setboard that
// follows (castling read and written as O-O and O-O-O, or the king taking
// its rook); variant normal: the standard game. NEW ends either.
void xb_variant(const char *line) {
    char name[WORD_SIZE];
    if (std::sscanf(line, "%*s %1000s", name) != 1) {
        std::printf("Error (missing argument): %s\n", "VARIANT");
        return;
    }
    if (!strcasecmp(name, "fischerandom"))
        set_chess960(game, true);
    else if (!strcasecmp(name, "normal"))
        set_chess960(game, false);
    else
        std::printf("Error (unsupported variant): %s\n", name);
}

// The protocol's way of writing a root score: a mate in N moves as
// 100000 + N, being mated in N as -100000 - N; other scores as they are.
int xboard_score(int score) {
    const int n = mate_moves(score, move_num);
    return !is_mate_score(score) ? score : score > 0 ? 100000 + n : -100000 + n;
}

// Enters xboard mode for good: every later line is the protocol's.
void xb_xboard(const char *) {
    std::printf("feature done=0\n");
    std::signal(SIGINT, SIGINT_handler);
    eng.xboard_mode = 1;
    eng.chatter = 0;
    eng.line_interpreter = parse_xboard_command;
}

// Announces the engine's features to a version 2 front-end.
void xb_protover(const char *line) {
    int version;
    if (scan_numbers(line, &version, 1) != 1 || version != 2) return;
    std::printf("feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 ");
    std::printf("draw=0 analyze=%d ics=1 sigint=0 sigterm=0 myname=\"Vexol v%s TZ\" ", xboard_options_on() ? 1 : 0,
                VEXOL_VERSION);
    std::printf("variants=\"%s\" colors=0 setboard=1 pause=0 ", xboard_options_on() ? "normal,fischerandom" : "normal");
    // With the strong search: memory, cores and the options, then done.
    if (!xboard_options_on()) {
        std::printf("done=1\n");
        return;
    }
    std::printf("memory=1 smp=1\n");
    announce_xboard_options();
    std::printf("feature done=1\n");
}

// A new game with the engine on Black and Black's clock its own; the program
// ends with status 1 when it cannot have one.
void xb_new(const char *) {
    if (!new_game(true)) eng.exit_status = 1;
    eng.clock.engine_clock = BLACK;
    end_game_clock_settings();
    // An analysis goes on from the new game.
    if (eng.analyse_mode) eng.comp_moves[BLACK] = eng.comp_moves[WHITE] = 0;
}

// Ends the program with status 0.
void xb_quit(const char *) { eng.exit_status = 0; }

// Commands the engine accepts and ignores.
void xb_no_op(const char *) {}

// The engine plays neither side.
void xb_force(const char *) { eng.comp_moves[BLACK] = eng.comp_moves[WHITE] = 0; }

// The engine plays the side to move.
void xb_go(const char *) {
    const int stm = side_to_move(game);
    eng.comp_moves[stm] = 1;
    eng.comp_moves[1 - stm] = 0;
    eng.clock.engine_clock = stm;
}

// The engine plays the side not to move.
void xb_playother(const char *) {
    const int stm = side_to_move(game);
    eng.comp_moves[1 - stm] = 1;
    eng.comp_moves[stm] = 0;
    eng.clock.engine_clock = 1 - stm;
}

namespace {
// Gives the move to colour c in the current position; its check flag and key
// follow, so the table and the repetition count stay right.
void set_side_to_move(int c) {
    hist_entry &e = hist[move_num];
    e.flags = c == WHITE ? e.flags | FLAG_WHITE : e.flags & ~FLAG_WHITE;
    e.flags &= ~FLAG_CHECK;
    if (threatened(game, king_pos[c], c)) e.flags |= FLAG_CHECK;
    e.key = hash_position(game);
}
}  // namespace

// White to move, the engine on Black.
void xb_white(const char *) {
    eng.comp_moves[BLACK] = 1;
    eng.comp_moves[WHITE] = 0;
    eng.clock.engine_clock = BLACK;
    set_side_to_move(WHITE);
}

// Black to move, the engine on White.
void xb_black(const char *) {
    eng.comp_moves[WHITE] = 1;
    eng.comp_moves[BLACK] = 0;
    eng.clock.engine_clock = WHITE;
    set_side_to_move(BLACK);
}

// The opponent's move, played unless the engine is to move.
void xb_usermove(const char *line) {
    char typed[11];
    if (std::sscanf(line, "%*s %10s", typed) != 1) {
        std::printf("Error (missing argument): %s\n", "USERMOVE");
        return;
    }
    // do_move reads the text as sent (its case tells bxc3 from Bxc3); the reply echoes it upper-cased.
    char word[11];
    std::strcpy(word, typed);
    upper_case(word);
    if (eng.comp_moves[side_to_move(game)] || !do_move(game, typed)) std::printf("Illegal move: %s\n", word);
}

// Answers ping n with pong n.
void xb_ping(const char *line) {
    int n;
    if (scan_numbers(line, &n, 1) != 1)
        std::printf("Error (missing argument): %s\n", "PING");
    else
        std::printf("pong %d\n", n);
}

// Takes back one move; the engine plays on from there.
void xb_undo(const char *) {
    undo_move(game);
    forget_resignation();
}

// Takes back the last two moves; the engine plays on from there.
void xb_remove(const char *) {
    undo_move(game);
    undo_move(game);
    forget_resignation();
}

// Pondering on: with the strong search the engine thinks on the opponent's
// time (the classic search never ponders).
void xb_hard(const char *) { eng.ponder_on = 1; }

// Pondering off.
void xb_easy(const char *) { eng.ponder_on = 0; }

// The move text of USERMOVE or of a bare move, as typed.
bool xboard_move_text(const char *line, char *text, int size) {
    char word[WORD_SIZE], typed[WORD_SIZE];
    int refused;
    const command_entry *e = find_command(xboard_commands, line, 0, word, &refused);
    if (!e) return false;
    if (e->name && std::strcmp(e->name, "USERMOVE") != 0) return false;
    if (!e->name && !looks_good(word)) return false;
    const char *format = e->name ? "%*s %1000s" : "%1000s";
    if (std::sscanf(line, format, typed) != 1) return false;
    std::snprintf(text, static_cast<std::size_t>(size), "%s", typed);
    return true;
}

// Whether the line's command leaves a ponder search running.
bool xboard_line_keeps_ponder(const char *line) {
    // Answers and settings that leave the game, the clocks' plan and the
    // engine's sides alone; TIME and OTIM only report the clocks.
    static constexpr const char *harmless[] = {"PING", "TIME",   "OTIM", "POST",   "NOPOST",   "COMPUTER",
                                               "NAME", "RATING", "ICS",  "RANDOM", "ACCEPTED", "REJECTED",
                                               "HINT", "BK",     "DRAW", "HARD"};
    char word[WORD_SIZE];
    if (std::sscanf(line, "%1000s", word) != 1) return true;
    upper_case(word);
    for (const char *name : harmless)
        if (!std::strcmp(word, name)) return true;
    return false;
}

// Thinking lines on.
void xb_post(const char *) { eng.post_thinking = 1; }

// Thinking lines off.
void xb_nopost(const char *) { eng.post_thinking = 0; }
