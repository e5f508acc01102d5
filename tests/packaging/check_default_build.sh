#!/usr/bin/env bash
# Configures the tree in a fresh folder with no build type given and checks
# that it becomes an optimised release build with the distribution's
# hardening flags. Configures only; builds and runs nothing.
#   check_default_build.sh SOURCE_DIR GENERATOR [CMAKE_OPTION...]
set -euo pipefail
source=$1 generator=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

env -u CMAKE_BUILD_TYPE -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u DEB_BUILD_MAINT_OPTIONS \
    cmake -S "$source" -B "$work/build" -G "$generator" -DORVEL_BUILD_BENCH=OFF "$@" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$work/build/CMakeCache.txt")
[ "$type" = Release ] || fail "a build without a build type is '$type', not Release"

# One of our own programs, as the compiler and linker will see it.
command=$(grep -m1 '"command": .*orvelctl/main.cpp' "$work/build/compile_commands.json" || true)
[ -n "$command" ] || fail "no compile command for orvelctl/main.cpp"
for flag in -O2 -DNDEBUG -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
    grep -q -- " $flag " <<<"$command" || fail "orvelctl/main.cpp is compiled without $flag"
done
if command -v ninja > /dev/null && [ "$generator" = Ninja ]; then
    link=$(ninja -C "$work/build" -t commands orvelctl | tail -n1)
    for flag in -Wl,-z,relro -Wl,-z,now; do
        grep -q -- "$flag" <<<"$link" || fail "orvelctl is linked without $flag"
    done
fi
if [ "$failures" -ne 0 ]; then
    grep -i hardening "$work/configure.log" || true
    exit 1
fi
echo "default build: Release, $(grep -o -- '-O2\|-D_FORTIFY_SOURCE=2\|-fstack-protector-strong' <<<"$command" | tr '\n' ' ')and -z relro, -z now"
