#!/usr/bin/env bash
# Runs a command with a virtual X display of its own:
#   with_display.sh COMMAND [ARG]...
# The display listens on its socket file, so a program in another network
# namespace (Wine inside a lab or a private namespace) reaches it too; the
# abstract socket would stay behind in this one. Exits 77 without Xvfb.
# ORVEL_DISPLAY_SIZE: the screen, WIDTHxHEIGHT (1280x800 by default).
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIPPED: missing Xvfb (scripts/deps/e2e.txt)"; exit 77; }
# A display number of our own, away from the low ones: an X server started
# with -displayfd inside another network namespace binds the first number's
# socket file (its abstract socket is free there), unlinking the one of a
# server that runs on that number, and only then finds the lock taken.
cleanup() {
    [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    return 0
}
trap cleanup EXIT
unset DISPLAY
for attempt in $(seq 20); do
    number=$((200 + ($$ * 7 + attempt * 131) % 3000))
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
    Xvfb ":$number" -screen 0 "${ORVEL_DISPLAY_SIZE:-1280x800}x24" -nolisten tcp -listen unix -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [[ -S /tmp/.X11-unix/X$number ]] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -S /tmp/.X11-unix/X$number ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
        export DISPLAY=:$number
        break
    fi
    # Taken meanwhile by another server: the next number.
    kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
done
[[ -n ${DISPLAY:-} && -n ${XVFB_PID:-} ]] || { echo "with_display.sh: no X display could be started" >&2; exit 125; }
"$@"
