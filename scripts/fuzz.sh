#!/usr/bin/env bash
# Long fuzz runs: builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and
# runs every fuzz target for the given seconds each (default 600), one after
# the other. New inputs collect in build-fuzz/corpus/<target>/ and carry over
# to the next run; crashes land in build-fuzz/artifacts/<target>/ and make the
# script exit non-zero. Worth keeping inputs: copy them (minimised with
# -merge=1) into fuzz/<unit>/corpus/.
#   FUZZ_JOBS=N   parallel fuzzing processes per target (default 1)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_EACH=${1:-600}
JOBS=${FUZZ_JOBS:-1}
BUILD=$ROOT/build-fuzz
cd "$ROOT"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

status=0
summary=()
for unit_dir in fuzz/*/; do
    unit=$(basename "$unit_dir")
    [ -f "$unit_dir/CMakeLists.txt" ] || continue
    for target in "$BUILD/fuzz/$unit"/orvel_fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] || continue
        name=$(basename "$target")
        work=$BUILD/corpus/$name
        artifacts=$BUILD/artifacts/$name
        mkdir -p "$work" "$artifacts"
        options=(-max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$artifacts/")
        [ -f "$unit_dir/$unit.dict" ] && options+=(-dict="$unit_dir/$unit.dict")
        [ "$JOBS" -gt 1 ] && options+=(-fork="$JOBS")
        log=$BUILD/artifacts/$name.log
        echo "fuzz: $name for ${SECONDS_EACH} s"
        if ! "$target" "${options[@]}" "$work" "$unit_dir/corpus" >"$log" 2>&1; then
            status=1
            echo "fuzz: $name FAILED, see $log and $artifacts/" >&2
            tail -n 30 "$log" >&2
        fi
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
        summary+=("$name: ${runs:-?} executions in ${SECONDS_EACH} s, corpus $(find "$work" -type f | wc -l) inputs")
    done
done
printf 'fuzz: %s\n' "${summary[@]}"
exit $status
