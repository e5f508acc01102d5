#!/usr/bin/env bash
# Screenshots of the Windows window under Wine with Wine's Tahoma at 100 % and
# 150 % (96 and 144 dpi), each after a search in a private lab of 20 simulated
# devices, the list scrolled to a settings-mode device that "Выбрать" selected:
#   screenshot_windows.sh [WINDOWS_BUILD] [LINUX_BUILD] [OUT_DIR]
# writes OUT_DIR/screenshot-windows-100.png and -150.png (default OUT_DIR:
# docs/). Needs root (the lab's network namespaces), Xvfb and ImageMagick's
# import; the Windows build's orvel_config.exe, window_probe.exe and
# dialog_font_probe.exe, and the Linux build's orvel_devsim.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WINDOWS_BUILD=$(realpath -m "${1:-$ROOT/build-windows}")
LINUX_BUILD=$(realpath -m "${2:-$ROOT/build}")
OUT=$(realpath -m "${3:-$ROOT/docs}")
PROGRAM=$WINDOWS_BUILD/app/orvel_config.exe
PROBE=$WINDOWS_BUILD/tests/windows/window_probe.exe
FONT_PROBE=$WINDOWS_BUILD/tests/windows/dialog_font_probe.exe
DEVSIM=$LINUX_BUILD/tools/devsim/orvel_devsim
for file in "$PROGRAM" "$PROBE" "$FONT_PROBE" "$DEVSIM"; do
    [ -x "$file" ] || [ -f "$file" ] || { echo "no $file: build it first" >&2; exit 1; }
done
[ "$(id -u)" -eq 0 ] || { echo "needs root for the lab's network namespaces" >&2; exit 1; }
for tool in Xvfb import ip python3 wine; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps/windows.txt, e2e.txt)" >&2; exit 1; }
done
mkdir -p "$OUT"
export PYTHONDONTWRITEBYTECODE=1

# Twelve devices on the first network and eight on the second, in both modes:
# more lines than the list shows at either scaling.
DEVICES=20
first='' second=''
for i in $(seq 50 61); do
    mode=$([ $((i % 2)) -eq 0 ] && echo settings || echo app)
    first+="${first:+;}ip=10.10.1.$i/24,mode=$mode,mac=02:00:00:00:01:$i,can=500"
done
for i in $(seq 50 57); do
    mode=$([ $((i % 2)) -eq 0 ] && echo app || echo settings)
    second+="${second:+;}ip=10.10.2.$i/24,mode=$mode,mac=02:00:00:00:02:$i,can=250"
done

# shellcheck source=lab.sh
source "$ROOT/scripts/lab.sh"
LAB=s$$
LAB=${LAB:0:10}
trap 'orvel_lab_down "$LAB" --purge || true' EXIT
orvel_lab_up "$LAB" --devsim "$DEVSIM" --device "$first" --device "$second"

for setting in 96:100 144:150; do
    dpi=${setting%%:*} percent=${setting##*:}
    # A prefix of its own per scaling, as every Wine prefix of ours is.
    ORVEL_DISPLAY_SIZE=2000x1100 orvel_lab_run "$LAB" env -u DISPLAY bash "$ROOT/tests/windows/with_display.sh" \
        python3 "$ROOT/tests/windows/windows_screenshot.py" --program "$PROGRAM" --probe "$PROBE" \
        --font-probe "$FONT_PROBE" --prefix "$WINDOWS_BUILD/wine/screenshot-tahoma-$dpi" --dpi "$dpi" \
        --devices "$DEVICES" --out "$OUT/screenshot-windows-$percent.png"
done
