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
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Absolute, as the script works from the repository root.
BUILD=$(realpath -m "${BUILD_DIR:-$ROOT/build}")
JOBS=${JOBS:-$(nproc)}
cd "$ROOT"

step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)"; }

step "packages"
bash scripts/install_deps.sh

[ "$(id -u)" -eq 0 ] || echo "note: not root: tests that need private network namespaces will be skipped"

step "configure and build"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"

step "tests"
quick=()
[ "${ORVEL_QUICK:-0}" = 1 ] && quick=(-LE '^repro$')
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 "${quick[@]}"

# The Windows programs, cross-built, with their tests under Wine (label
# windows); the lab tests take the simulator from the build above.
step "Windows programs: cross build, installer, tests under Wine"
WINDOWS_BUILD=${WINDOWS_BUILD_DIR:-$ROOT/build-windows}
cmake --preset windows -B "$WINDOWS_BUILD" -DORVEL_LINUX_BUILD_DIR="$BUILD"
cmake --build "$WINDOWS_BUILD" -j "$JOBS"
ctest --test-dir "$WINDOWS_BUILD" -L '^windows$' --output-on-failure -j "$JOBS" --timeout 600

[ "${ORVEL_QUICK:-0}" = 1 ] && { step "done (quick)"; exit 0; }

step "AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite"
JOBS=$JOBS bash scripts/sanitize.sh asan

step "ThreadSanitizer: the threaded tests"
JOBS=$JOBS bash scripts/sanitize.sh tsan

step "static analysis (clang-tidy, cppcheck)"
JOBS=$JOBS bash scripts/static_analysis.sh protocol platform net ui app tools

if command -v clang++ >/dev/null; then
    step "fuzz targets: short runs"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$JOBS"
    ctest --preset fuzz -j "$JOBS"
fi
step "done"
