#!/bin/sh
# tools/check-globals.sh on small trees, one file each: whether it passes or
# fails the file. usage: check-globals.test.sh CHECK-GLOBALS-SCRIPT
set -u
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# Each case: the file, its lines (\n between them), and pass or fail.
while IFS='|' read -r file text expect; do
    [ -n "$file" ] || continue
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
    printf '%b\n' "$text" > "$tmp/tree/$file"
    if sh "$check" "$tmp/tree" > "$tmp/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$expect" ]; then
        echo "check-globals.test: $file with '$text': $got, $expect expected"
        cat "$tmp/out"
        failures=$((failures + 1))
    fi
done <<'CASES'
session/state.cpp|int chatter = 1;|fail
session/gameclock.cpp|int base[2] = {90000, 90000};|fail
session/gameclock.cpp|std::int64_t game_clock;|fail
session/gameclock.cpp|reported_clocks reported = {false, 0, false, 0, 0, -1};|fail
session/commands.cpp|int (*line_interpreter)(const char *line, int level) = nullptr;|fail
session/engine.cpp|namespace {\nstrong_threads strong_pool;\n}  // namespace|fail
session/engine.cpp|std::unique_ptr<nnue_net> network;|fail
main/turn.cpp|namespace {\nchar pending_line[LINE_SIZE];\n}|fail
main/turn.cpp|ponder_run *pondering = nullptr;|fail
session/engine.cpp|unsigned long long total_nodes = 0;|fail
session/engine.cpp|void seed() {\n    static std::mt19937 noise{1};\n}|fail
uci/uci.cpp|static uci_state *active;|fail
xboard/options.cpp|const char *last_name = nullptr;|fail
console/console.cpp|void f() {\n    static int calls = 0;\n}|fail
console/console.cpp|struct s {\n    static int count;\n};|fail
session/engine.cpp|engine eng;|pass
session/input.cpp|volatile std::sig_atomic_t interrupted = 0;|pass
xboard/clock.cpp|engine eng;|fail
session/engine.cpp|engine other;|fail
session/engine.cpp|constexpr const char *names[2] = {"classic", "strong"};|pass
xboard/xboard.cpp|const command_entry xboard_commands[] = {\n    {nullptr, 0, nullptr},\n};|pass
uci/uci.cpp|const char *const first = "strong";|pass
session/gameclock.h|struct game_clock_state {\n    int base[2] = {90000, 90000};\n    static void clear_time(int c);\n};|pass
main/turn.cpp|int computer_turn(turn_state &t) {\n    int played = 0;\n    return played;\n}|pass
main/turn.cpp|int search_turn(turn_state &t, int depth_limit, const move_limits &limits = no_limits);|pass
main/turn.cpp|std::uint64_t key = 0;  // int x = 0; in a comment|fail
main/turn.cpp|// int x = 0; a comment only|pass
main/loop.cpp|extern int exit_status;|pass
main/main.cpp|int main(int argc, char **argv) {\n    const char *text = "int x = 0;";\n}|pass
main/main.cpp|using interpreter_fn = int (*)(const char *line, int level);|pass
search/classic/alphabeta.cpp|int killers[64][2];|pass
CASES

[ "$failures" -eq 0 ] || exit 1
echo "check-globals.test: every case as expected"
