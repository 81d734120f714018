#!/bin/sh
# Installs what the build and the tests need where it is missing (as root with
# apt-get), or says what to install. With --check-m32 it only reports (exit
# status) whether the 32-bit toolchain works.
m32_works() {
    printf 'int main() { return 0; }\n' | g++ -m32 -x c++ - -o /tmp/vexol-m32-check.$$ >/dev/null 2>&1
    ok=$?
    rm -f /tmp/vexol-m32-check.$$
    return $ok
}
if [ "$1" = "--check-m32" ]; then m32_works; exit $?; fi

need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
[ -f /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
command -v g++ >/dev/null 2>&1 && ! m32_works && need="$need g++-multilib"
[ -z "$need" ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing:$need"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null 2>&1 ||
        { apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null 2>&1; } ||
        echo "could not install:$need"
else
    echo "missing:$need -- install with: sudo apt-get install$need"
fi
exit 0
