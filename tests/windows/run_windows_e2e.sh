#!/usr/bin/env bash
# End-to-end test of the Windows window: orvel_config.exe under Wine, on a
# virtual display, in the host namespace of a private lab (scripts/lab.sh)
# with four simulated devices (the Linux orvel_devsim), both modes on both
# subnets, driven through the Windows API by windows_e2e.py. Exits 77
# (skipped) when the machine lacks what it needs; tears the lab down however
# it ends.
#   run_windows_e2e.sh ORVEL_CONFIG_EXE WINDOW_PROBE_EXE ORVEL_DEVSIM WINE_PREFIX OUT_DIR
# OUT_DIR gets a screenshot per step, window-after-search.png (the window
# alone) and the devices' logs. The prefix has Wine's Tahoma at 96 dpi, as
# every prefix of scripts/wine_run.sh; ORVEL_WINE_FONT_PROBE checks it.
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
# shellcheck source=../e2e/tour_lab.sh
source "$ROOT/tests/e2e/tour_lab.sh"
tour_lab_up "$LAB" "$DEVSIM" "$OUT"

# The display, the Wine server (which owns the program's sockets), the program
# and the probe all live in the host namespace.
orvel_lab_run "$LAB" env -u DISPLAY bash "$HERE/with_display.sh" python3 "$HERE/windows_e2e.py" \
    --program "$PROGRAM" --probe "$PROBE" --prefix "$PREFIX" --lab-dir "$ORVEL_LAB_DIR" --out "$OUT"
