#!/usr/bin/env bash
# orvel_config without a display it can reach: one line on standard error
# that says so, exit status 1, no abort and nothing on standard output. Runs
# the program in a network namespace of its own (loopback only), so that the
# machine's networks never see it even if a window did open. Exits 77
# (skipped) when no namespace can be made.
#   no_display.sh ORVEL_CONFIG
set -euo pipefail
program=$1
if [ "$(id -u)" -eq 0 ] && unshare -n true 2> /dev/null; then
    isolate=(unshare -n)
elif unshare -rn true 2> /dev/null; then
    isolate=(unshare -rn)
else
    echo "SKIPPED: no network namespace of its own can be made"
    exit 77
fi
work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# name | environment | the line expected on standard error
cases=(
    "nothing set||orvel_config: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"
    "X display that does not answer|DISPLAY=:97|orvel_config: cannot open the window: the X display \":97\" (DISPLAY) does not answer"
    "X display asked for, Wayland given|QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-9|orvel_config: no display to open the window on: DISPLAY is not set"
    "neither answers|DISPLAY=:97 WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR=$work|orvel_config: cannot open the window: the X display \":97\" (DISPLAY) and the Wayland display \"wayland-9\" (WAYLAND_DISPLAY) do not answer"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name environment expected <<<"$entry"
    status=0
    # shellcheck disable=SC2086 # the environment is words on purpose
    "${isolate[@]}" env -i PATH=/usr/bin:/bin HOME="$work" $environment "$program" \
        > "$work/out" 2> "$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$name: standard error is '$(cat "$work/err")', not '$expected'"
    [ ! -s "$work/out" ] || fail "$name: standard output is '$(cat "$work/out")'"
done
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "without a display: one line, exit status 1 (${#cases[@]} cases)"
