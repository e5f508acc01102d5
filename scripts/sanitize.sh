#!/usr/bin/env bash
# Configures, builds and tests one sanitizer build from CMakePresets.json:
#   scripts/sanitize.sh asan   the whole suite under AddressSanitizer + UBSan
#   scripts/sanitize.sh tsan   the suite but the packaging checks under ThreadSanitizer
# JOBS=N sets the build and test parallelism (default: nproc); ORVEL_JUNIT=FILE
# keeps ctest's results there (JUnit, as scripts/test.sh reads them). Exits non-zero
# on a build failure or any sanitizer report.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
preset=${1:-}
case "$preset" in
    asan | tsan) ;;
    *) echo "usage: $0 asan|tsan" >&2; exit 2 ;;
esac
cd "$ROOT"

started=$(date +%s)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$JOBS"
built=$(date +%s)

run=(ctest --preset "$preset" -j "$JOBS")
[ -z "${ORVEL_JUNIT:-}" ] || run+=(--output-junit "$ORVEL_JUNIT")
if [ "$preset" = tsan ]; then
    # TSan maps its shadow memory at fixed addresses; with a high mmap
    # randomisation a library can land there and the run aborts at start.
    # Without address randomisation the layout is always the expected one.
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        run=(setarch "$(uname -m)" -R "${run[@]}")
    fi
fi
status=0
"${run[@]}" || status=$?
finished=$(date +%s)
echo "sanitize $preset: build $((built - started)) s, tests $((finished - built)) s, jobs $JOBS:" \
    "$([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
