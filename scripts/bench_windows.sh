#!/usr/bin/env bash
# The Windows figures: the Windows build under Wine in a lab of its own, on a
# virtual display. Writes the raw key=value figures to RAW (default: stdout);
# scripts/bench.sh turns them into the Windows section of docs/performance.md.
#   bench_windows.sh WINDOWS_BUILD LINUX_BUILD [RAW]
#   ORVEL_BENCH_WINDOWS_PARTS=slice,scale,intake    which parts (default: all)
#   ORVEL_BENCH_WINDOWS_ARGS="..."                  more windows_bench.py options
# Lab: namespace orvwbPID-h (the workstation: h0 10.77.0.1/16, Wine's server,
# the program and the probes) one veth away from orvwbPID-d (d0 10.77.0.2/16,
# the line-rate crowd). Both go however this ends.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WINDOWS_BUILD=$(realpath "${1:?Windows build folder}")
LINUX_BUILD=$(realpath "${2:?Linux build folder (orvel_linerate)}")
RAW=${3:-/dev/stdout}

[ "$(id -u)" -eq 0 ] || { echo "bench_windows.sh: needs root (network namespaces)" >&2; exit 1; }
for tool in wine wineserver Xvfb ip python3; do
    command -v "$tool" > /dev/null || { echo "bench_windows.sh: $tool missing" >&2; exit 1; }
done
LINERATE=$LINUX_BUILD/bench/linerate/orvel_linerate
for file in "$LINERATE" "$WINDOWS_BUILD/app/orvel_config.exe" "$WINDOWS_BUILD/bench/windows/window_scale_probe.exe" \
    "$WINDOWS_BUILD/bench/windows/bench_list_slice.exe" "$WINDOWS_BUILD/bench/windows/intake_receiver.exe"; do
    [ -e "$file" ] || { echo "bench_windows.sh: $file missing (build it first)" >&2; exit 1; }
done

HOST_NS=orvwb$$-h
DEV_NS=orvwb$$-d
cleanup() {
    ip netns del "$HOST_NS" 2> /dev/null || true
    ip netns del "$DEV_NS" 2> /dev/null || true
}
trap cleanup EXIT
ip netns add "$HOST_NS"
ip netns add "$DEV_NS"
ip -n "$HOST_NS" link set lo up
ip -n "$DEV_NS" link set lo up
ip -n "$DEV_NS" link add d0 type veth peer name h0 netns "$HOST_NS"
ip -n "$DEV_NS" addr add 10.77.0.2/16 dev d0
ip -n "$HOST_NS" addr add 10.77.0.1/16 dev h0
ip -n "$DEV_NS" link set d0 up
ip -n "$HOST_NS" link set h0 up

# shellcheck disable=SC2086
ip netns exec "$HOST_NS" env -u DISPLAY bash "$ROOT/tests/windows/with_display.sh" \
    python3 "$ROOT/bench/windows/windows_bench.py" \
    --prefix "$WINDOWS_BUILD/wine/bench-prefix" --devns "$DEV_NS" --linerate "$LINERATE" \
    --program "$WINDOWS_BUILD/app/orvel_config.exe" \
    --probe "$WINDOWS_BUILD/bench/windows/window_scale_probe.exe" \
    --slice "$WINDOWS_BUILD/bench/windows/bench_list_slice.exe" \
    --receiver "$WINDOWS_BUILD/bench/windows/intake_receiver.exe" \
    --parts "${ORVEL_BENCH_WINDOWS_PARTS:-slice,scale,intake}" ${ORVEL_BENCH_WINDOWS_ARGS:-} > "$RAW"
