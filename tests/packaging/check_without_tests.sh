#!/usr/bin/env bash
# An operator's build from source with BUILD_TESTING=OFF: configured in a
# fresh folder with GoogleTest, Google Benchmark and Qt Test hidden from
# CMake, as on a machine with only the build dependencies, it builds the
# programs and no test.
#   check_without_tests.sh SOURCE_DIR GENERATOR JOBS [CMAKE_OPTION...]
set -euo pipefail
source=$1 generator=$2 jobs=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake -S "$source" -B "$work/build" -G "$generator" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON "$@" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; echo "FAIL: configure without the test tools"; exit 1; }
cmake --build "$work/build" -j "$jobs" > "$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; echo "FAIL: build without the test tools"; exit 1; }

programs=(tools/orvelctl/orvelctl tools/devsim/orvel_devsim)
grep -q '^ORVEL_BUILD_GUI:BOOL=ON$' "$work/build/CMakeCache.txt" && programs+=(app/orvel_config)
for program in "${programs[@]}"; do
    [ -x "$work/build/$program" ] || fail "$program was not built"
done
# Not one test or benchmark configured, built or registered with ctest.
[ ! -e "$work/build/tests" ] || fail "the tests' folder was configured: $(ls "$work/build/tests" | head -n 5 | tr '\n' ' ')"
[ ! -e "$work/build/bench" ] || fail "the benchmarks' folder was configured"
[ ! -e "$work/build/CTestTestfile.cmake" ] || fail "ctest has tests: $(head -n 5 "$work/build/CTestTestfile.cmake")"
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "without the test tools: built ${programs[*]}, no test"
