#!/bin/sh
# The floors, checked: every #include "..." of the engine's sources may name
# only its own folder or a folder of a lower floor (ARCHITECTURE.md). An
# include that runs up a floor, or across to another protocol, or between the
# two searches, or from the shared search code into either, or from a
# protocol or main/ into either search, fails the check, naming file, line and
# include; so does a protocol or main/ file that names search_kind. tests/ and tools/ may include any floor, and are
# not read.
#
# usage: tools/check-layers.sh [SOURCE-ROOT]   (default: the repository root)
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

# The rank of a folder: a file may include its own folder and any folder of a
# lower rank. Folders of one rank never include each other: the protocols, and
# the two searches. The shared search code and the book sit below both
# searches.
rank() {
    case "$1" in
        position) echo 10 ;;
        eval) echo 20 ;;
        search | book) echo 30 ;;
        search/classic | search/strong) echo 35 ;;
        session) echo 40 ;;
        datagen) echo 45 ;;
        console | xboard | uci) echo 50 ;;
        main) echo 60 ;;
        *) echo "" ;;
    esac
}

# The folder of a path, with the searches' own folders apart from search/.
folder_of() {
    case "$1" in
        search/classic/*) echo search/classic ;;
        search/strong/*) echo search/strong ;;
        */*) echo "${1%%/*}" ;;
        *) echo "" ;;
    esac
}

# Includes allowed against the rule, as FILE:INCLUDE words (for example
# "console/console.cpp:xboard/xboard.h"), each with its reason in a comment
# above it. None today.
exceptions=""

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
faults=0
for dir in position eval search book session datagen console xboard uci main; do
    [ -d "$dir" ] || continue
    for file in $(find "$dir" -name '*.cpp' -o -name '*.h' | sort); do
        from=$(folder_of "$file")
        from_rank=$(rank "$from")
        # Each quoted include as "LINE NAME".
        awk '/^[ \t]*#[ \t]*include[ \t]*"/ { s = $0; sub(/^[^"]*"/, "", s); sub(/".*/, "", s); print FNR, s }' \
            "$file" > "$tmp/includes"
        while read -r line entry; do
            case " $exceptions " in *" $file:$entry "*) continue ;; esac
            # A bare name is a file beside the includer.
            case "$entry" in */*) to=$(folder_of "$entry") ;; *) to=$from ;; esac
            [ "$to" = "$from" ] && continue
            to_rank=$(rank "$to")
            if [ "$from_rank" -ge 50 ] && [ "$to_rank" = 35 ]; then
                why="names a search's own header ($from reaches the searches through session/engine.h)"
            elif [ -z "$to_rank" ]; then
                why="names no folder of the engine's floors"
            elif [ "$to_rank" -gt "$from_rank" ]; then
                why="runs up a floor ($from below $to)"
            elif [ "$to_rank" -eq "$from_rank" ]; then
                case "$to_rank" in
                    50) why="runs across the protocols ($from and $to)" ;;
                    35) why="runs across the searches ($from and $to)" ;;
                    *) why="runs across the floor ($from and $to)" ;;
                esac
            else
                continue
            fi
            echo "check-layers: $file:$line includes \"$entry\": $why"
            faults=$((faults + 1))
        done < "$tmp/includes"
    done
done

# The protocols and main/ ask the engine what the search in use can do
# (session/engine.h); none of them reads which search that is.
for dir in console xboard uci main; do
    [ -d "$dir" ] || continue
    for file in $(find "$dir" -name '*.cpp' -o -name '*.h' | sort); do
        grep -n -w search_kind "$file" > "$tmp/kind" || continue
        while IFS=: read -r line _; do
            echo "check-layers: $file:$line names search_kind: the engine's queries say what the search can do"
            faults=$((faults + 1))
        done < "$tmp/kind"
    done
done

if [ "$faults" -gt 0 ]; then
    echo "check-layers: $faults include(s) or name(s) against the floors (ARCHITECTURE.md)"
    exit 1
fi
echo "check-layers: every include of the engine's sources keeps to the floors"
