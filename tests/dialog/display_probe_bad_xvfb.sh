#!/usr/bin/env bash
# The display probe tests with an Xvfb that does not start: each must fail
# with what went wrong, not skip as if Xvfb were not installed. Stand-ins
# for Xvfb come first in PATH.
#   display_probe_bad_xvfb.sh TESTS_PROGRAM
set -uo pipefail
tests=${1:?}
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: the probe tests need root for a network namespace of their own"; exit 77; }
work=$(mktemp -d /tmp/orvel-bad-xvfb-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../support/check_common.sh
source "$(dirname "$0")/../support/check_common.sh"

# name | the stand-in's body | what the failure must say
cases=(
    "slow|exec sleep 40|gave no display number within 15 s"
    "broken|echo 'stand-in: no screens found' >&2; exit 1|Xvfb ended (exit status 1) before it took a display: stand-in: no screens found"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name body want <<<"$entry"
    mkdir -p "$work/$name"
    printf '#!/bin/sh\n%s\n' "$body" > "$work/$name/Xvfb"
    chmod 755 "$work/$name/Xvfb"
    status=0
    output=$(PATH="$work/$name:$PATH" "$tests" --gtest_filter='PrivateXServer.TheServerKeepsItsStateWhileAProbeThatFoundItLives' 2>&1) ||
        status=$?
    echo "--- $name Xvfb"
    echo "$output"
    [ "$status" -ne 0 ] || fail "$name Xvfb: the probe test exits 0"
    grep -qF -- "$want" <<<"$output" || fail "$name Xvfb: the failure does not say: $want"
    ! grep -q '^\[  SKIPPED \]' <<<"$output" || fail "$name Xvfb: the probe test skipped"
done
end_checks "an Xvfb that does not start fails the probe tests (${#cases[@]} cases)"
