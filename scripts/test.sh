#!/usr/bin/env bash
# The whole suite: installs missing packages, builds with warnings as errors,
# runs every test with ctest, then the sanitizer builds, static analysis and
# a short fuzz run where the tools for them exist. Exits non-zero on any failure.
#   BUILD_DIR=...   folder of the main build (default: build/); the sanitizer,
#                   analysis and fuzz builds have folders of their own:
#                   build-asan/, build-tsan/, build-static-analysis/, build-fuzz/
#   ORVEL_QUICK=1   only the main build and its tests (and the Windows ones),
#                   without the two builds of the reproducibility test (label repro)
#   WINDOWS_BUILD_DIR=...  folder of the Windows cross build (default: build-windows/)
#   ORVEL_NO_SKIPS=1  a skipped test or a step left out fails the run even
#                   without root (CI); as root it always does, since
#                   everything is installed and every test can run
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Absolute, as the script works from the repository root.
BUILD=$(realpath -m "${BUILD_DIR:-$ROOT/build}")
JOBS=${JOBS:-$(nproc)}
cd "$ROOT"

step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)"; }

# Each test run's output and its ctest results (JUnit), kept to say at the
# end what it skipped: without root, every test that needs a private network
# namespace. As root (CI) everything is installed and can run, so a skipped
# test or a step left out fails the run, each named with its reason.
RUNS=$(mktemp -d)
LEFT_OUT=()
counted() {
    local name=$1 run
    shift
    run=$RUNS/$(find "$RUNS" -name '*.log' | wc -l)
    echo "$name" > "$run.name"
    ORVEL_JUNIT=$run.xml "$@" 2>&1 | tee "$run.log"
}
# ctest, keeping its results where counted says (sanitize.sh does the same).
ctest_kept() { ctest "$@" ${ORVEL_JUNIT:+--output-junit "$ORVEL_JUNIT"}; }
# shellcheck source=tree_owner.sh
source scripts/tree_owner.sh
finish() {
    local rc=$? log name total skipped any=0 strict=0 step_left
    [ "$(id -u)" -ne 0 ] && [ "${ORVEL_NO_SKIPS:-0}" != 1 ] || strict=1
    # As root in another user's checkout: the build folders go back to that user.
    orvel_give_back "$ROOT" "$BUILD" "${WINDOWS_BUILD:-$ROOT/build-windows}" "$ROOT"/build-*
    for log in "$RUNS"/*.log; do
        [ -f "$log" ] || continue
        name=$(cat "${log%.log}.name")
        skipped=$(grep -c -e '\*\*\*Skipped' -e '\*\*\*Not Run' "$log" || true)
        total=$(sed -n 's/.* tests failed out of \([0-9][0-9]*\)$/\1/p' "$log" | tail -n 1)
        [ "$skipped" -gt 0 ] || continue
        [ "$any" = 1 ] || step "tests skipped"
        any=1
        echo "$name: $skipped of ${total:-?} tests skipped"
        if [ "$strict" = 1 ]; then
            if [ -f "${log%.log}.xml" ]; then
                python3 scripts/skip_reasons.py "${log%.log}.xml" | sed 's/^/    /'
            else
                grep -e '\*\*\*Skipped' -e '\*\*\*Not Run' "$log" | sed 's/^/    /'
            fi
        fi
    done
    rm -rf "$RUNS"
    if [ ${#LEFT_OUT[@]} -gt 0 ]; then
        step "steps left out"
        for step_left in "${LEFT_OUT[@]}"; do
            echo "$step_left"
        done
    fi
    if [ "$strict" = 1 ] && { [ "$any" = 1 ] || [ ${#LEFT_OUT[@]} -gt 0 ]; }; then
        if [ "$(id -u)" -eq 0 ]; then
            echo "Root run: every test and step can run here, so none may be skipped or left out; each above says why it was."
        else
            echo "ORVEL_NO_SKIPS=1: no test or step may be skipped or left out; each above says why it was."
        fi
        [ "$rc" -ne 0 ] || rc=1
    elif [ "$any" = 1 ] && [ "$strict" = 0 ]; then
        local -a again=(env "JOBS=$JOBS")
        for name in ORVEL_QUICK BUILD_DIR WINDOWS_BUILD_DIR; do
            [ -z "${!name:-}" ] || again+=("$name=${!name}")
        done
        again+=(bash "$ROOT/scripts/test.sh")
        echo "Not root: the tests that need private network namespaces were skipped. To run them too, as root:"
        if command -v sudo > /dev/null; then
            echo "    sudo ${again[*]}"
        else
            echo "    su -c '${again[*]}'"
        fi
        echo "(the build folders stay yours)"
    fi
    exit "$rc"
}
trap finish EXIT

step "packages"
bash scripts/install_deps.sh

[ "$(id -u)" -eq 0 ] || echo "note: not root: tests that need private network namespaces will be skipped"

step "configure and build"
# BUILD_TESTING=ON: build/ may come from the demo, which builds without the tests.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_WERROR=ON -DBUILD_TESTING=ON
cmake --build "$BUILD" -j "$JOBS"

step "tests"
quick=()
[ "${ORVEL_QUICK:-0}" = 1 ] && quick=(-LE '^repro$')
counted "main build" ctest_kept --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 "${quick[@]}"

# The Windows programs, cross-built, with their tests under Wine (label
# windows); the lab tests take the simulator from the build above.
step "Windows programs: cross build, installer, tests under Wine"
WINDOWS_BUILD=${WINDOWS_BUILD_DIR:-$ROOT/build-windows}
cmake --preset windows -B "$WINDOWS_BUILD" -DORVEL_LINUX_BUILD_DIR="$BUILD"
cmake --build "$WINDOWS_BUILD" -j "$JOBS"
counted "Windows build" ctest_kept --test-dir "$WINDOWS_BUILD" -L '^windows$' --output-on-failure -j "$JOBS" --timeout 600

[ "${ORVEL_QUICK:-0}" = 1 ] && { step "done (quick)"; exit 0; }

step "AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite"
counted "AddressSanitizer build" env JOBS="$JOBS" bash scripts/sanitize.sh asan

step "ThreadSanitizer: the suite but the packaging checks"
counted "ThreadSanitizer build" env JOBS="$JOBS" bash scripts/sanitize.sh tsan

step "static analysis (clang-tidy, cppcheck)"
JOBS=$JOBS bash scripts/static_analysis.sh protocol platform net ui app tools

if command -v clang++ >/dev/null; then
    step "fuzz targets: short runs"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$JOBS"
    counted "fuzz build" ctest_kept --preset fuzz -j "$JOBS"
else
    LEFT_OUT+=("fuzz targets: not built, clang++ is missing (scripts/deps/quality.txt)")
fi
step "done"
