#!/usr/bin/env bash
# Prints the X window class (WM_CLASS, both strings) and the desktop file
# property of the window a program opens. Run it in a network namespace of its
# own (unshare -n): the program binds its UDP ports there, on loopback only,
# and Xvfb's abstract socket stays inside too. Ends what it started by PID.
#   window_class.sh PROGRAM WINDOW_TITLE
set -euo pipefail
program=$1 title=$2
work=$(mktemp -d)
xvfb=0 app=0
finish() {
    local rc=$?
    for pid in "$app" "$xvfb"; do
        if [ "$pid" -gt 0 ] && kill "$pid" 2> /dev/null; then
            wait "$pid" 2> /dev/null || true
        fi
    done
    rm -rf "$work"
    exit "$rc"
}
trap finish EXIT

exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
exec 5>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" > "$work/program.log" 2>&1 &
app=$!
window=
# Up to 30 s: a loaded machine starts Qt slowly.
for _ in $(seq 300); do
    window=$(xwininfo -root -children 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/program.log"; echo "no window \"$title\"" >&2; exit 1; }
xprop -id "$window" WM_CLASS
# Only set when the application names its desktop file.
xprop -id "$window" _KDE_NET_WM_DESKTOP_FILE 2> /dev/null | grep ' = ' || true
