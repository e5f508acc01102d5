#!/usr/bin/env bash
# Opens orvel_config on a virtual display inside a private network namespace
# of its own (nothing it sends can leave it) and writes a PNG of the screen.
#   screenshot_window.sh [BUILD_DIR] [OUT.png]
# Needs root (unshare -n), Xvfb and ImageMagick's import.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-${BUILD_DIR:-$ROOT/build}}
OUT=${2:-$BUILD/orvel_config_window.png}
PROGRAM=$BUILD/app/orvel_config
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build the orvel_config target first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for a private network namespace (unshare -n)" >&2; exit 1; }
for tool in Xvfb import unshare; do
    command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/deps/window.txt)" >&2; exit 1; }
done

# Everything below runs in the new namespace; its processes are ended by PID.
unshare -n bash -s "$PROGRAM" "$OUT" <<'INNER'
set -euo pipefail
PROGRAM=$1 OUT=$2
DISPLAY_NUMBER=$((90 + RANDOM % 9))
export DISPLAY=:$DISPLAY_NUMBER
XVFB_PID= APP_PID=
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    true
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 1100x560x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb "$PROGRAM" >/dev/null 2>&1 &
APP_PID=$!
sleep 2.5  # the window, then its first refresh tick (1 s)
import -window root "$OUT"
echo "screenshot: $OUT"
INNER
