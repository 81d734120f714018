#include "search/report.h"

#include "eval/eval.h"

int best_score = 0;
int resigncounter = 0;
int have_resigned = 0;
int show_score = 1;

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
