#!/usr/bin/env bash
# Runs a command with a virtual X display of its own:
#   with_display.sh COMMAND [ARG]...
# The display listens on its socket file, so a program in another network
# namespace (Wine inside a lab or a private namespace) reaches it too; the
# abstract socket would stay behind in this one. Exits 77 without Xvfb.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIPPED: missing Xvfb (scripts/deps/e2e.txt)"; exit 77; }
number_file=$(mktemp)
cleanup() {
    [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -f "$number_file"
}
trap cleanup EXIT
exec 8>"$number_file"
Xvfb -displayfd 8 -screen 0 1280x800x24 -nolisten tcp -listen unix >/dev/null 2>&1 &
XVFB_PID=$!
exec 8>&-
for _ in $(seq 100); do
    [[ -s $number_file ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || { echo "with_display.sh: Xvfb did not start" >&2; exit 125; }
    sleep 0.1
done
[[ -s $number_file ]] || { echo "with_display.sh: Xvfb gave no display number" >&2; exit 125; }
export DISPLAY=:$(tr -d '\n' <"$number_file")
"$@"
