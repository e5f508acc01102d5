#!/usr/bin/env bash
# Runs a test program that reports a skipped case on its output but exits 0
# (GoogleTest, Qt Test), and exits 77, ctest's skip code, when it did: such a
# run is a skip, not a pass. A program that fails keeps its exit status.
#   skip_status.sh PATTERN COMMAND [ARG]...
# PATTERN: an extended regular expression for the program's line of a
# skipped case, e.g. '^\[  SKIPPED \]' (GoogleTest) or '^SKIP   : ' (Qt Test).
set -uo pipefail
pattern=${1:?} status=0
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
# Wine's consoles end lines with CR.
if tr -d '\r' < "$output" | grep -Eq -- "$pattern"; then
    echo "a case of it did not run (its reason above): exit 77 for ctest"
    exit 77
fi
