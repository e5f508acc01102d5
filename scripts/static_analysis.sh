#!/usr/bin/env bash
# Static analysis of our sources: clang-tidy (checks in .clang-tidy) over the
# compile database, then cppcheck. Exits non-zero on any finding.
#   scripts/static_analysis.sh [folder...]   default: every source folder of ours
#   JOBS=N        parallel clang-tidy processes (default: nproc)
#   ANALYSIS_BUILD_DIR=...  folder for the compile database (default: build-static-analysis;
#                 not BUILD_DIR, which test.sh gives its own build)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
BUILD=${ANALYSIS_BUILD_DIR:-$ROOT/build-static-analysis}
cd "$ROOT"

folders=()
for folder in "${@:-protocol platform net ui app tools tests fuzz bench}"; do
    for f in $folder; do
        [ -d "$f" ] && folders+=("${f%/}")
    done
done
[ ${#folders[@]} -gt 0 ] || { echo "static_analysis: no source folder given" >&2; exit 2; }

started=$(date +%s)
# A clang compile database, with the fuzz targets in it; only the generated
# sources (moc, uic) are built, nothing is compiled.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=address -DORVEL_BUILD_FUZZ=ON >/dev/null
mapfile -t generated < <(ninja -C "$BUILD" -t targets all | sed -n 's/^\([^:]*_autogen\): phony$/\1/p')
[ ${#generated[@]} -eq 0 ] || cmake --build "$BUILD" --target "${generated[@]}" >/dev/null

status=0
echo "static_analysis: clang-tidy on ${folders[*]}"
# Test, fuzz and benchmark code skips the path-sensitive analyser: on the
# expanded GoogleTest and Qt Test macros it takes most of the run's time, and
# the sanitizer builds check that code as it runs.
product=() checking=()
for f in "${folders[@]}"; do
    case "$f" in
        tests* | fuzz* | bench*) checking+=("$f") ;;
        *) product+=("$f") ;;
    esac
done
: >"$BUILD/clang-tidy.log"
if [ ${#product[@]} -gt 0 ] && ! run-clang-tidy-14 -quiet -p "$BUILD" -j "$JOBS" \
    "^$ROOT/($(IFS='|'; echo "${product[*]}"))/" >>"$BUILD/clang-tidy.log" 2>&1; then
    status=1
fi
if [ ${#checking[@]} -gt 0 ] && ! run-clang-tidy-14 -quiet -p "$BUILD" -j "$JOBS" -checks='-clang-analyzer-*' \
    "^$ROOT/($(IFS='|'; echo "${checking[*]}"))/" >>"$BUILD/clang-tidy.log" 2>&1; then
    status=1
fi
# The log also lists the commands and suppressed-warning counts; keep the findings.
grep -E -A3 '(warning|error): ' "$BUILD/clang-tidy.log" | grep -v '^[0-9]* warnings\? generated' || true
tidied=$(date +%s)

echo "static_analysis: cppcheck on ${folders[*]}"
suppressions=(
    # System headers are not given to cppcheck; the compiler checks their use.
    --suppress=missingIncludeSystem
    # "Use std::find_if": a three-line loop over a fixed table reads as well.
    --suppress=useStlAlgorithm
    # Members of test-case tables are read through GoogleTest's parameter and
    # SCOPED_TRACE machinery, which cppcheck does not follow.
    --suppress=unusedStructMember
    # MB_OK is 0 by definition; MB_OK | MB_ICONWARNING names the buttons.
    --suppress=badBitmaskCheck
)
if ! cppcheck --enable=warning,style,performance,portability --std=c++20 --language=c++ --library=qt \
    --library=googletest --inline-suppr --error-exitcode=1 -q -j "$JOBS" -I . "${suppressions[@]}" "${folders[@]}"; then
    status=1
fi
finished=$(date +%s)
echo "static_analysis: clang-tidy $((tidied - started)) s, cppcheck $((finished - tidied)) s, jobs $JOBS:" \
    "$([ $status -eq 0 ] && echo clean || echo FINDINGS)"
exit $status
