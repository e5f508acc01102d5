#!/usr/bin/env bash
# End-to-end test of the Windows window: orvel_config.exe under Wine, on a
# virtual display, in the host namespace of a private lab (scripts/lab.sh)
# with four simulated devices (the Linux orvel_devsim), both modes on both
# subnets, driven through the Windows API by windows_e2e.py. Exits 77
# (skipped) when the machine lacks what it needs; tears the lab down however
# it ends.
#   run_windows_e2e.sh ORVEL_CONFIG_EXE WINDOW_PROBE_EXE ORVEL_DEVSIM WINE_PREFIX OUT_DIR
# OUT_DIR gets a screenshot per step, window-after-search.png (the window
# alone, as docs/screenshot-windows.png shows it) and the devices' logs.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
PROGRAM=${1:?orvel_config.exe} PROBE=${2:?window_probe.exe} DEVSIM=${3:-} PREFIX=${4:?Wine prefix} OUT=${5:?output folder}
export PYTHONDONTWRITEBYTECODE=1

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the lab's network namespaces"
[ -n "$DEVSIM" ] && [ -x "$DEVSIM" ] || skip "no Linux orvel_devsim at $DEVSIM (ORVEL_LINUX_BUILD_DIR: a Linux build of this tree)"
for tool in wine wineserver Xvfb import ip python3; do
    command -v "$tool" >/dev/null || skip "missing $tool (scripts/deps/windows.txt, e2e.txt)"
done

LAB=w$$
LAB=${LAB:0:10}
rm -rf "$OUT"
mkdir -p "$OUT"
# shellcheck source=../../scripts/lab.sh
source "$ROOT/scripts/lab.sh"
finish() {
    local rc=$?
    [ -n "${ORVEL_LAB_DIR:-}" ] && cp "$ORVEL_LAB_DIR"/d*.log "$ORVEL_LAB_DIR"/d*.state "$OUT"/ 2>/dev/null
    orvel_lab_down "$LAB" --purge || true
    exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

orvel_lab_up "$LAB" --devsim "$DEVSIM" \
    --device "ip=10.10.1.21/24,mode=settings,mac=02:00:00:00:01:21,can=500" \
    --device "ip=10.10.1.22/24,mode=app,mac=02:00:00:00:01:22,can=250" \
    --device "ip=10.10.2.31/24,mode=settings,mac=02:00:00:00:02:31,can=1000" \
    --device "ip=10.10.2.32/24,mode=app,mac=02:00:00:00:02:32,can=100"
eval "$(orvel_lab_env "$LAB")"

# The display, the Wine server (which owns the program's sockets), the program
# and the probe all live in the host namespace.
orvel_lab_run "$LAB" env -u DISPLAY bash "$HERE/with_display.sh" python3 "$HERE/windows_e2e.py" \
    --program "$PROGRAM" --probe "$PROBE" --prefix "$PREFIX" --lab-dir "$ORVEL_LAB_DIR" --out "$OUT"
