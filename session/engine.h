// The search the engine thinks with: the classic search, or the strong one
// that a setting chooses instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/nnue/network.h"
#include "position/board.h"
#include "position/game.h"
#include "search/control.h"
#include "search/report.h"
#include "search/strong/table.h"
#include "search/timectl.h"
#include "session/gameclock.h"

constexpr int SEARCH_CLASSIC = 0;
constexpr int SEARCH_STRONG = 1;

// The protocol's line interpreter: a line and its level (0 between turns,
// 1 while thinking); 0, or the negative level result of a refused command.
using interpreter_fn = int (*)(const char *line, int level);

// The searches' own parts of the engine (session/engine.cpp): the strong
// threads and table, the network, the held-back strength.
struct engine_search;

// The sessions of the protocols and the turns under way, each owned by what
// runs it (main/turn.h, xboard/xboard.h, uci/session.h).
struct turn_state;
struct xboard_session;
struct uci_state;

// The engine: the settings of the session, the game clock, the chosen
// search and what it keeps, the interpreters, the state of input.
struct engine {
    engine();
    ~engine();
    engine(const engine &) = delete;
    engine &operator=(const engine &) = delete;

    int chatter = 1;             // verbose console: board views, start-up messages
    int post_thinking = 1;       // thinking lines during the search
    int comp_moves[2] = {1, 0};  // by colour: the computer plays it
    int xboard_mode = 0;         // every line goes to the xboard interpreter
    int search_depth = 32;       // iteration limit; negative means 32
    int game_mode = 0;           // 0 book first, 1 search, 2 search after a search without a move
    int book_on = 1;             // the computer plays from its book while the book knows the position
    int analyse_mode = 0;        // xboard's analysis (1 begun, 2 under way): every position thought about, none played
    int analysis_lines = 1;      // the best lines an analysis shows (the strong search's MultiPV)
    int ponder_on = 0;           // xboard's HARD: the strong search thinks on the opponent's time
    // The status the program ends with once a command has asked it to end;
    // negative while it runs.
    int exit_status = -1;

    game_clock_state clock;

    int search_kind = SEARCH_CLASSIC;  // the chosen search
    std::uint64_t total_nodes = 0;     // nodes of every search of the session (the bench's count)
    int threads = 1;                   // the strong search's threads

    // The interpreter of the mode the program is in (the console's, then the
    // protocol's once it has been switched on), and the xboard protocol's,
    // which the console's XBOARD hands its line to: the console includes no
    // other protocol, so main sets it.
    interpreter_fn line_interpreter = nullptr;
    interpreter_fn xboard_interpreter = nullptr;

    // Set once standard input has ended; poll then reports nothing.
    bool input_ended = false;

    // The turn whose search runs, the xboard session and the UCI session
    // under way (nullptr: none), which their owners name here: the command
    // handlers and the search's input and reports, which the command table
    // and the searches call without a context, reach them through these.
    turn_state *turn = nullptr;
    xboard_session *xboard = nullptr;
    uci_state *uci = nullptr;

    std::unique_ptr<engine_search> search;
};

// The one engine. It stands at namespace scope because the classic search
// calls the protocol's input and reports with no context of their own, and
// the commands that input runs reach the engine through here.
extern engine eng;
// Chooses a search. A change empties the table: the two searches keep their
// mate scores in it differently.
void choose_search(int kind);
// The setting's names, "classic" and "strong"; -1 for any other name.
int search_by_name(const char *name);
const char *search_name(int kind);
// The name of the chosen search.
const char *chosen_search_name();

// What the chosen search can do, for the protocols to offer it or not.
struct search_abilities {
    bool threads;       // thinks on several threads (Threads)
    bool lines;         // reports several best lines (MultiPV)
    bool ponders;       // thinks on the opponent's time; its best move names the reply it expects
    bool strength;      // plays held back to an Elo
    bool mate_proof;    // searches a go mate whole, to prove the mate or that there is none
    bool chess960;      // plays Chess960 games at the console
    bool settings;      // has settings of its own, which xboard offers from the start
    clock_rules clock;  // how it plans a move's time from the clock
    int bench_depth;    // the depth of its bench
};
search_abilities search_can();

// Thinks about the game with the chosen search, within the control's limits,
// as root_search does: the strong search searches a copy of the game with
// the game's table, and its resignation and best score are the game's too.
search_result think(int depth_limit, search_control &ctl, const search_client &client);
// A new game's search memory, for both searches.
void reset_thinking();
// After the game's table was resized or cleared: the killers' hash-move
// slots, which point into it, go, and the strong search's table follows.
void table_resized();
// Whether a low OTIM limits the depth: a rule of the classic search only.
bool search_takes_otim_depth();

// The threads the strong search thinks with, 1 .. max_search_threads() (the
// classic search has one).
constexpr int MAX_SEARCH_THREADS = 256;
int max_search_threads();
void set_search_threads(int n);
int search_threads();
// Playing strength held back to an Elo (0: full strength), for the strong
// search: a node budget for each move that grows with the Elo, and a choice
// among the best lines within a margin that shrinks with it. The scale is
// meant to be that of the reference engine the levels are measured against;
// at its top the budget is about what full strength spends on a fast move.
constexpr int STRENGTH_ELO_MIN = 1350;
constexpr int STRENGTH_ELO_MAX = 2000;
void set_strength(int elo);
int strength_elo();
// The node budget and the margin, in centipawns, of a held-back move.
std::uint64_t strength_nodes(int elo);
int strength_margin(int elo);
// Seeds the choice among the lines (tests: the same choices every run).
void seed_strength(std::uint32_t seed);

// The strong search's numbers that the tuning build (VEXOL_TUNE) lets the
// front-end set, each with its value and range (none in other builds), and
// the setting of one (false: no such number; the value is held to the range).
struct tuned_number {
    const char *name;
    int value, low, high;
};
std::vector<tuned_number> tunable_numbers();
bool set_tunable_number(const char *name, int value);

// The strong search's evaluation: a network, which its workers share, or
// the hand-crafted terms. The EvalFile option names it: a network file, the
// built-in network by its file name, or NO_EVAL_FILE for the hand-crafted
// evaluation (the default of a build without a built-in network).
constexpr const char *NO_EVAL_FILE = "<empty>";
const char *default_eval_file();
// What the strong search evaluates with now, as EvalFile shows it.
std::string eval_file();
// Evaluates with the network of the file at path (or as default_eval_file
// says). False, with why, when the file is refused: the evaluation in use stays.
bool set_eval_file(const std::string &path, std::string &why);
// The network in use: nullptr for the hand-crafted evaluation.
const nnue_net *eval_network();

// The strong search's table, as large as the game's and cleared with it.
shared_table &game_strong_table();
// Does now what the chosen search's next start would do to its table: the
// game's is swept where a new game, a size or a clear asked for that (the
// strong search's needs nothing), so that the time goes where a front-end
// waits for it, not onto the clock of the next move.
void ready_search_table();
// The entries that the table of a search holds now: none for the search not
// chosen, and none before the chosen one's first need of them.
std::uint64_t table_entries(int kind);
// The strong search's expected reply to best, a legal move of the game: the
// move its table holds for the position after best. False when the classic
// search is chosen or the table has no legal move there.
bool table_reply(const move_entry &best, move_entry &reply);
// How full the chosen search's table is, per mille of its entries (from a
// sample of the first thousand, as front-ends are told).
int search_hashfull();
