// vexol: a chess engine for the console, xboard front-ends and UCI front-ends.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "console/console.h"
#include "datagen/convert.h"
#include "datagen/datagen.h"
#include "main/loop.h"
#include "position/board.h"
#include "position/game.h"
#include "position/numbers.h"
#include "position/rays.h"
#include "session/bench.h"
#include "session/commands.h"
#include "session/engine.h"
#include "session/newgame.h"
#include "session/version.h"
#include "uci/uci.h"
#include "xboard/xboard.h"

namespace {
// What --help prints: the arguments, the UCI options and where the book comes from.
void show_usage() {
    std::printf(
        "usage: vexol [COMMAND]... [uci [UCI-LINE]...]\n"
        "       vexol -h | --help      prints this text\n"
        "       vexol -v | --version   prints the version\n"
        "       vexol --search=NAME    thinks with the classic or the strong search (default:\n"
        "                              classic at the console and under xboard, strong in UCI)\n"
        "       vexol --threads=N      the strong search thinks on N threads (default 1)\n"
        "       vexol --elo=N          the strong search plays at about N Elo (1350 to 2000)\n"
        "       vexol --evalfile=FILE  the strong search evaluates with the network of FILE\n"
        "                              (<empty>: the hand-crafted evaluation; default: %s)\n"
        "       vexol bench [DEPTH]    searches the bench positions (the strong search unless\n"
        "                              --search=classic) and prints \"NODES nodes NPS nps\" last\n"
        "       vexol datagen [--games=N] [--nodes=N] [--out=FILE] [--book=FILE] [--seed=N]\n"
        "                     [--format=bin|text] [--resume] [--chess960=P] [--dfrc=P]\n"
        "                              plays the strong search against itself (on --threads\n"
        "                              threads) and appends its quiet positions to FILE as\n"
        "                              \"FEN | score | result\", both from White's side, or as\n"
        "                              binary records; --resume goes on with a stopped run;\n"
        "                              P percent of the games from Chess960 or DFRC starts\n"
        "       vexol convert --to=bin|text [--in=FILE] [--out=FILE]\n"
        "                              turns training positions from text into binary\n"
        "                              records or back, filtered as datagen filters them\n"
        "Plays chess at the console, as the engine of an xboard front-end, or as a\n"
        "UCI engine.\n"
        "Each argument is one console command line, run before the game starts:\n"
        "\"vexol xboard\" speaks the xboard protocol from the start, \"vexol chatter\"\n"
        "starts quietly. \"vexol uci\" (or \"uci\" as the first input line) speaks UCI\n"
        "for the rest of the run; the arguments after it are UCI lines. The UCI\n"
        "options:\n",
        default_eval_file());
    describe_uci_options();
    const std::string installed = installed_book();
    if (installed.empty())
        std::printf("Opening book: book.txt in the working folder.\n");
    else
        std::printf("Opening book: book.txt in the working folder, else %s.\n", installed.c_str());
}

// "bench [DEPTH]": the bench of the strong search (or of the one named) to
// its depth or DEPTH, its last line the node total and the speed.
int bench(int argc, char **argv, bool search_named) {
    if (!search_named) choose_search(SEARCH_STRONG);
    int depth = search_can().bench_depth;
    std::int64_t d = 0;
    if (argc > 3 || (argc == 3 && !read_int(argv[2], 0, 20, &d, out_of_range::refuse))) {
        std::fprintf(stderr, "vexol: bench [DEPTH], DEPTH from 0 to 20\n");
        return 2;
    }
    if (argc == 3) depth = static_cast<int>(d);
    const bench_total t = run_bench(depth);
    if (t.refused) return 1;
    std::printf("%llu nodes %llu nps\n", static_cast<unsigned long long>(t.nodes),
                static_cast<unsigned long long>(per_second(t.nodes, t.ms)));
    return 0;
}

// The first of --help ('h') and --version ('v') among the arguments, or 0.
char asked_option(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) return 'h';
        if (!std::strcmp(argv[i], "-v") || !std::strcmp(argv[i], "--version")) return 'v';
    }
    return 0;
}
}  // namespace

// Arguments as console lines, unbuffered streams, NEW, then the loop of turns;
// with --help or --version among them only the text they ask for.
int main(int argc, char **argv) {
    if (const char option = asked_option(argc, argv)) {
        if (option == 'h')
            show_usage();
        else
            std::printf("vexol %s\n", VEXOL_VERSION);
        return 0;
    }
    // Unbuffered streams before anything reads: an argument such as EDIT
    // reads input lines itself, and switching later would drop what the
    // library had read ahead.
    // Whether an argument chose the search (else bench and UCI take the strong one).
    bool search_given = false;
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // The geometry first, so that moves and SHOW given as arguments meet a
    // sound empty board; NEW fills it again.
    fill_dir_offset();
    init_tables(game);
    // --search=NAME chooses the search, --threads=N its threads, --elo=N its
    // strength and --evalfile=FILE its network, in every mode; they are no
    // command lines.
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (!std::strncmp(argv[i], "--threads=", 10)) {
            std::int64_t n = 0;
            if (!read_int(argv[i] + 10, 1, max_search_threads(), &n, out_of_range::refuse)) {
                std::fprintf(stderr, "vexol: --threads=N with N from 1 to %d, not %s\n", max_search_threads(), argv[i]);
                return 2;
            }
            set_search_threads(static_cast<int>(n));
            continue;
        }
        if (!std::strncmp(argv[i], "--evalfile=", 11)) {
            std::string why;
            if (!set_eval_file(argv[i] + 11, why)) {
                std::fprintf(stderr, "vexol: --evalfile: %s refused: %s\n", argv[i] + 11, why.c_str());
                return 2;
            }
            continue;
        }
        if (!std::strncmp(argv[i], "--elo=", 6)) {
            std::int64_t n = 0;
            if (!read_int(argv[i] + 6, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, &n, out_of_range::refuse)) {
                std::fprintf(stderr, "vexol: --elo=N with N from %d to %d, not %s\n", STRENGTH_ELO_MIN,
                             STRENGTH_ELO_MAX, argv[i]);
                return 2;
            }
            set_strength(static_cast<int>(n));
            continue;
        }
        if (std::strncmp(argv[i], "--search=", 9) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const int kind = search_by_name(argv[i] + 9);
        if (kind < 0) {
            std::fprintf(stderr, "vexol: --search=classic or --search=strong, not %s\n", argv[i]);
            return 2;
        }
        choose_search(kind);
        search_given = true;
    }
    argc = kept;
    if (argc >= 2 && !std::strcmp(argv[1], "bench")) return bench(argc, argv, search_given);
    if (argc >= 2 && !std::strcmp(argv[1], "convert")) return run_convert(argc - 2, argv + 2);
    if (argc >= 2 && !std::strcmp(argv[1], "datagen")) {
        datagen_options opts;
        if (!read_datagen_options(argc - 2, argv + 2, &opts)) return 2;
        opts.threads = search_threads();
        return run_datagen(opts);
    }
    // The arguments before "uci" are console lines; those after it UCI lines.
    int uci_at = 1;
    while (uci_at < argc && strcasecmp(argv[uci_at], "uci") != 0) uci_at++;
    // The xboard protocol's session, for the whole run.
    xboard_session xboard;
    eng.xboard = &xboard;
    eng.line_interpreter = parse_console_command;
    eng.xboard_interpreter = parse_xboard_command;
    for (int i = 1; i < uci_at && eng.exit_status < 0; i++) parse_command(argv[i], 0);
    if (eng.exit_status >= 0) return eng.exit_status;
    if (uci_at < argc) {
        eng.chatter = 0;
        if (!new_game(false)) return 1;
        return uci_session(argv + uci_at + 1, argc - uci_at - 1, search_given);
    }
    parse_command("NEW", 0);
    return eng.exit_status >= 0 ? eng.exit_status : run_session(search_given);
}
