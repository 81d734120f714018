#!/bin/sh
# No mutable state at namespace scope in the session, the protocols and
# main/: their state lives in objects that their owners pass, and what the
# command handlers and the searches' callbacks reach without a context hangs
# off the one engine object (session/engine.h). Every definition at namespace
# scope of a variable that is not constant, and every static variable that is
# not constant (in a function or a class), fails the check, naming file, line
# and variable, unless it is allowed below. The sources are read in the form
# that make format gives them: namespace scope starts at the first column.
#
# usage: tools/check-globals.sh [SOURCE-ROOT]   (default: the repository root)
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

# Variables allowed, as FILE:NAME words, each with its reason:
# - session/engine.cpp:eng, the one engine object: the classic search calls
#   the protocol's input and reports without a context, and the commands
#   that input runs reach the engine through it;
# - session/input.cpp:interrupted, the interrupt signal's flag: a signal
#   handler can only set a flag that it reaches without a pointer.
allowed="session/engine.cpp:eng session/input.cpp:interrupted"

faults=0
for dir in session console xboard uci main; do
    [ -d "$dir" ] || continue
    for file in $(find "$dir" -name '*.cpp' -o -name '*.h' | sort); do
        # Each mutable definition as "LINE NAME".
        awk '
        # The code of a line: comments and the text of literals taken out.
        function code(s) {
            if (in_comment) {
                if (index(s, "*/") == 0) return ""
                s = substr(s, index(s, "*/") + 2)
                in_comment = 0
            }
            gsub(/"([^"\\]|\\.)*"/, "\"\"", s)
            gsub(/\047([^\047\\]|\\.)*\047/, "\047\047", s)
            gsub(/\/\*.*\*\//, "", s)
            if (index(s, "/*")) {
                s = substr(s, 1, index(s, "/*") - 1)
                in_comment = 1
            }
            sub(/\/\/.*/, "", s)
            return s
        }
        # The variable that a declaration s defines, or "" when s declares
        # no variable, or a constant one.
        function variable(s,    head, name) {
            sub(/^[ \t]+/, "", s)
            while (s ~ /^(static|inline|thread_local|volatile|mutable)[ \t]/) sub(/^[a-z_]+[ \t]+/, "", s)
            if (s ~ /^(constexpr|constinit const|consteval)[ \t]/) return ""
            # A constant, unless it is a pointer to constants that may itself change.
            if (s ~ /^const[ \t]/) {
                head = s
                sub(/[=;{].*/, "", head)
                if (head !~ /\*/ || head ~ /\*[ \t]*const[ \t]/) return ""
            }
            gsub(/<[^<>]*>/, "", s)
            gsub(/<[^<>]*>/, "", s)
            # A pointer to a function is a variable; any other parenthesis
            # before the initializer makes a function.
            if (s ~ /^[^=;{\[]*\([ \t]*[*&]/) {
                name = s
                sub(/^[^(]*\([ \t]*[*&][ \t]*/, "", name)
                sub(/[^A-Za-z0-9_].*/, "", name)
                return name
            }
            if (s ~ /^[^=;{\[]*\(/) return ""
            if (s !~ /^([A-Za-z_][A-Za-z0-9_:]*[ \t*&]+)+[A-Za-z_][A-Za-z0-9_]*[ \t]*(\[[^]]*\])*[ \t]*([=;{]|$)/) return ""
            head = s
            sub(/[ \t]*(\[[^]]*\])*[ \t]*([=;{].*)?$/, "", head)
            name = head
            sub(/.*[^A-Za-z0-9_]/, "", name)
            return name
        }
        {
            s = code($0)
            if (s ~ /^[ \t]*$/ || s ~ /^[ \t]*#/) next
            first = s
            sub(/^[ \t]+/, "", first)
            sub(/[^A-Za-z0-9_].*/, "", first)
            if (first ~ /^(namespace|struct|class|enum|union|using|typedef|template|extern|return|friend|public|private|protected|static_assert|if|else|for|while|do|switch|case|default|goto|break|continue|throw|delete|new|operator)$/) next
            # Namespace scope starts at the first column; a static elsewhere
            # (in a function or a class) lives as long as one.
            if (s ~ /^[A-Za-z_]/ || s ~ /^[ \t]+static[ \t]/) {
                name = variable(s)
                if (name != "") print FNR, name
            }
        }' "$file" | while read -r line name; do
            case " $allowed " in *" $file:$name "*) continue ;; esac
            echo "check-globals: $file:$line defines $name, mutable state outside an object"
        done
    done
done > "${TMPDIR:-/tmp}/check-globals.$$"
faults=$(wc -l < "${TMPDIR:-/tmp}/check-globals.$$")
cat "${TMPDIR:-/tmp}/check-globals.$$"
rm -f "${TMPDIR:-/tmp}/check-globals.$$"
if [ "$faults" -gt 0 ]; then
    echo "check-globals: $faults mutable variable(s) at namespace scope or static: state lives in objects (ARCHITECTURE.md)"
    exit 1
fi
echo "check-globals: no mutable state outside objects in session/, the protocols and main/"
