#!/bin/sh
# tools/check-layers.sh on small trees, one file each: whether it passes or
# fails the file. usage: check-layers.test.sh CHECK-LAYERS-SCRIPT
set -u
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# Each case: the file, its one line, and pass or fail.
while IFS='|' read -r file text expect; do
    [ -n "$file" ] || continue
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
    printf '%s\n' "$text" > "$tmp/tree/$file"
    if sh "$check" "$tmp/tree" > "$tmp/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$expect" ]; then
        echo "check-layers.test: $file with '$text': $got, $expect expected"
        cat "$tmp/out"
        failures=$((failures + 1))
    fi
done <<'CASES'
uci/uci.cpp|#include "search/classic/root.h"|fail
main/turn.h|#include "search/strong/root.h"|fail
console/console.cpp|  #  include "search/classic/alphabeta.h"|fail
xboard/options.cpp|bool strong = search_kind == 1;|fail
main/main.cpp|int k = search_kind;|fail
uci/go.cpp|#include "search/report.h"|pass
main/turn.cpp|#include "session/engine.h"|pass
xboard/clock.cpp|int search_kinds = 0;|pass
session/engine.cpp|#include "search/strong/root.h"|pass
session/engine.cpp|int k = search_kind;|pass
datagen/datagen.cpp|#include "search/strong/tree.h"|pass
search/classic/root.cpp|#include "search/strong/root.h"|fail
uci/uci.cpp|#include "xboard/xboard.h"|fail
CASES

[ "$failures" -eq 0 ] || exit 1
echo "check-layers.test: every case as expected"
