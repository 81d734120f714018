#!/bin/sh
# The match runner's tests under node's test runner, for CTest: exit 77
# (reported as skipped) when node or the runner's npm packages are missing.
# usage: run.sh [VEXOL_BINARY]
cd "$(dirname "$0")/.." || exit 1
if ! command -v node >/dev/null 2>&1; then
    echo "runner tests skipped: install Debian's nodejs and npm (apt-get install nodejs npm), then npm ci in tools/runner"
    exit 77
fi
if [ ! -f node_modules/chess.js/package.json ] || [ ! -f node_modules/chessops/package.json ] || [ ! -f node_modules/node-uci/package.json ]; then
    echo "runner tests skipped: run npm ci in tools/runner to install its packages"
    exit 77
fi
[ -n "$1" ] && VEXOL_BINARY=$1 && export VEXOL_BINARY
exec node --test test/*.test.js
