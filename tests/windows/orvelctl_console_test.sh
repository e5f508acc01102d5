#!/usr/bin/env bash
# orvelctl.exe on a console: Wine's console on a terminal of its own
# (script(1)), whose code page is the OEM one (437 in a C.UTF-8 Wine). What
# orvelctl says, a batch file's path in Cyrillic included, reads there as
# written; the bytes of UTF-8 would be read as code page 437. Nothing is
# sent: the file does not exist, and the run has a namespace of its own.
#   orvelctl_console_test.sh WINE_RUN PREFIX ORVELCTL_EXE
set -euo pipefail
WINE_RUN=${1:?} PREFIX=${2:?} ORVELCTL_EXE=${3:?}
SKIP=77
command -v script >/dev/null || { echo "skipped: no script(1) to give Wine a terminal"; exit $SKIP; }

fail() { echo "FAIL: $*" >&2; exit 1; }

path='Z:\nonexistent\Настройки ℃ café\устройства.csv'
run=$(printf '%q ' bash "$WINE_RUN" --prefix "$PREFIX" -- "$ORVELCTL_EXE" batch "$path")
status=0
# Wide enough for the line; of what the terminal shows, its own sequences
# (cursor on and off) go, and a return to the line's start draws anew.
said=$(LC_ALL=C.UTF-8 timeout 120 script -qec "stty cols 400; $run" /dev/null </dev/null |
    sed -e 's/\x1b\[[?0-9;]*[A-Za-z]//g' -e 's/\r*$//' -e 's/.*\r//') || status=$?
echo "$said"
[[ $status -eq 2 ]] || fail "orvelctl.exe batch of a missing file exited $status"
grep -qxF "orvelctl: cannot read the batch file $path" <<<"$said" ||
    fail "the console did not show the path as written"
echo "orvelctl.exe's messages read on a code page 437 console as written"
