#!/bin/sh
# Runs every fuzz target of a build folder for a bounded time, a few at once.
# usage: run.sh BUILD_DIR SECONDS JOBS
# New inputs go to BUILD_DIR/corpus/<target> (the seeds in tests/fuzz/corpus
# stay untouched), logs to BUILD_DIR/logs, findings to BUILD_DIR/findings.
build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/logs" "$build/findings" "$build/tmp"
# The targets' working folders (left behind when a run stops at a finding).
export TMPDIR="$build/tmp"

run_one() {
    name=$1
    target=fuzz_$name
    mkdir -p "$build/corpus/$name"
    dict=""
    [ -f "$here/$name.dict" ] && dict="-dict=$here/$name.dict"
    "$build/$target" "$build/corpus/$name" "$here/corpus/$name" $dict \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        >"$build/logs/$name.log" 2>&1
    echo $? >"$build/logs/$name.status"
}

names=""
for t in "$build"/fuzz_*; do
    [ -x "$t" ] || continue
    names="$names ${t##*/fuzz_}"
done
[ -n "$names" ] || { echo "no fuzz targets in $build"; exit 1; }

echo "fuzzing$names for $seconds s each, $jobs at a time"
set -- $names
while [ $# -gt 0 ]; do
    batch=0
    while [ $# -gt 0 ] && [ $batch -lt "$jobs" ]; do
        run_one "$1" &
        shift
        batch=$((batch + 1))
    done
    wait
done

failed=0
for name in $names; do
    status=$(cat "$build/logs/$name.status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log")
    if [ "$status" = 0 ]; then
        echo "fuzz_$name: clean, ${runs:-?} runs"
    else
        echo "fuzz_$name: FINDING (status $status), see $build/logs/$name.log and $build/findings/"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|vexol fuzz finding|.*runtime error)' "$build/logs/$name.log" | head -5
        failed=1
    fi
done
exit $failed
