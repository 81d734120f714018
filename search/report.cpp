#include "search/report.h"

#include "eval/eval.h"
#include "search/timectl.h"

int best_score = 0;
int resigncounter = 0;
int have_resigned = 0;
int show_score = 1;
std::uint64_t nodes = 0;
std::uint64_t total_nodes = 0;
std::uint64_t nodes_at_start = 0;

std::uint64_t search_nodes() { return total_nodes - nodes_at_start + nodes; }

move_entry root_choice[MAX_ROOT_CHOICE];
int root_choice_count = 0;

// A new game's root counters: its first search prints best_score = 0 and
// nothing from an earlier game leads it to resign or to cut its budget.
void reset_root_counters() {
    best_score = 0;
    show_score = 1;
    move_count = 0;
    forget_resignation();
}

// A changed game (a move taken back, a new position) is played on afresh.
void forget_resignation() {
    have_resigned = 0;
    resigncounter = 0;
}

bool root_move_chosen(const move_entry &m) {
    if (root_choice_count == 0) return true;
    for (int i = 0; i < root_choice_count; i++)
        if (same_move(root_choice[i], m)) return true;
    return false;
}

namespace {
const search_client *input_client = nullptr;
int stop_request = SEARCH_ON;

int input_in_tree() { return ask_input(*input_client); }
}  // namespace

void start_input(const search_client &client) {
    input_client = &client;
    stop_request = SEARCH_ON;
    tree_input = client.input_in_tree && client.input ? input_in_tree : nullptr;
}

void end_input() {
    tree_input = nullptr;
    input_client = nullptr;
}

int ask_input(const search_client &client) {
    const int r = client.input ? client.input() : SEARCH_ON;
    if (r != SEARCH_ON) stop_request = r;
    return r;
}

int input_request() { return stop_request; }
