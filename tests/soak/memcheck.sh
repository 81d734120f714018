#!/bin/sh
# valgrind memcheck of the scripted xboard session (tests/soak/session.txt,
# repeated): no invalid access, no leak, and the same memory in use at exit
# after 2 and after 20 repetitions (each holds NEWs, moves, SETBOARD, EDIT and
# searches); then massif: the heap's peak must not grow with the repetitions.
# usage: memcheck.sh VEXOL_BINARY
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind >/dev/null 2>&1 || { echo "memcheck needs valgrind: apt-get install valgrind"; exit 1; }
dir=$(mktemp -d /tmp/vexol-memcheck-XXXXXX)
cp "$here/../../book.txt" "$dir/book.txt"

session() {
    printf 'xboard\nprotover 2\n'
    i=0
    while [ $i -lt "$1" ]; do cat "$here/session.txt"; i=$((i + 1)); done
    printf 'quit\n'
}

# Runs the session repeated $1 times; prints "in use at exit" of the heap summary.
run() {
    session "$1" >"$dir/in.$1"
    (cd "$dir" && timeout 900 valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
        --errors-for-leak-kinds=definite,indirect "$bin" <"$dir/in.$1" >"$dir/out.$1" 2>"$dir/vg.$1")
    status=$?
    pongs=$(grep -c '^pong ' "$dir/out.$1")
    want=$(($(grep -c '^ping ' "$here/session.txt") * $1))
    inuse=$(sed -n 's/.*in use at exit: //p' "$dir/vg.$1")
    [ -n "$inuse" ] || inuse=$(grep -q 'All heap blocks were freed' "$dir/vg.$1" && echo "0 bytes in 0 blocks")
    errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$dir/vg.$1")
    echo "memcheck: session x$1: exit status $status, $errors errors, $pongs/$want pongs, in use at exit: $inuse" >&2
    [ "$status" = 0 ] && [ "$errors" = 0 ] && [ "$pongs" = "$want" ] || { grep -A12 -m3 -E 'Invalid|uninitialised|lost in' "$dir/vg.$1" >&2; return 1; }
    echo "$inuse"
}

few=$(run 2) || { echo "memcheck: FAILED (logs in $dir)"; exit 1; }
many=$(run 20) || { echo "memcheck: FAILED (logs in $dir)"; exit 1; }
if [ "$few" != "$many" ]; then
    echo "memcheck: FAILED: memory in use at exit grows with the number of NEWs ($few vs $many; logs in $dir)"
    exit 1
fi
# The heap's peak (bytes asked for plus the allocator's overhead) of a run.
peak() {
    (cd "$dir" && timeout 900 valgrind --tool=massif --massif-out-file="$dir/massif.$1" "$bin" <"$dir/in.$1" >/dev/null 2>&1)
    awk -F= '/^mem_heap_B=/ { b = $2 } /^mem_heap_extra_B=/ { if (b + $2 > max) max = b + $2 } END { print max + 0 }' \
        "$dir/massif.$1"
}
peak_few=$(peak 2)
peak_many=$(peak 20)
echo "memcheck: heap peak $peak_few bytes with the session x2, $peak_many bytes with x20"
if [ "$peak_many" -gt $((peak_few + 65536)) ]; then
    echo "memcheck: FAILED: the heap's peak grows with the number of NEWs (logs in $dir)"
    exit 1
fi
rm -rf "$dir"
echo "memcheck: clean"
