#!/usr/bin/env bash
# The package check's lintian step against stand-ins for lintian: a clean run
# passes; a finding fails naming its tag; lintian failing itself (its exit
# status 2, or 1 with nothing found) fails with lintian's own message.
#   lintian_step_test.sh SOURCE_DIR
set -uo pipefail
src=${1:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../support/check_common.sh
source "$(dirname "$0")/../support/check_common.sh"
: > "$work/orvel-config_1.0_amd64.deb"
mkdir "$work/docs"
echo "informational-tag: explained here" > "$work/docs/packaging.md"

# name | stand-in lintian's body | exit status of the step | what its output must say | allowed tags
cases=(
    "clean|exit 0|0|lintian: no findings|"
    "crash|echo 'internal error: cannot unpack' >&2; exit 2|1|lintian itself failed (exit 2): internal error: cannot unpack|"
    "claims findings, names none|echo 'collection failed' >&2; exit 1|1|lintian exits 1 and names no finding: collection failed|"
    "error|echo 'E: orvel-config: binary-without-manpage usr/bin/x'; exit 1|1|FAIL: lintian: E: binary-without-manpage|"
    "warning, exit 0|echo 'W: orvel-config: description-synopsis-starts-with-article'|1|FAIL: lintian: W: description-synopsis-starts-with-article|"
    "allowed information|echo 'I: orvel-config: informational-tag'|0|lintian: no findings|informational-tag"
    "information not allowed|echo 'I: orvel-config: informational-tag'|1|FAIL: lintian: I: informational-tag|"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name body want_status want allowed <<<"$entry"
    bin="$work/bin-${name// /-}"
    mkdir -p "$bin"
    printf '#!/bin/sh\n%s\n' "$body" > "$bin/lintian"
    chmod 755 "$bin/lintian"
    status=0
    # shellcheck disable=SC2086 # the allowed tags are words
    output=$(PATH="$bin:$PATH" bash "$src/tests/packaging/run_lintian.sh" "$work/orvel-config_1.0_amd64.deb" \
        "$work/docs" $allowed 2>&1) || status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: the step exits $status, not $want_status: $output"
    grep -qF -- "$want" <<<"$output" || fail "$name: the step does not say '$want': $output"
done
end_checks "the lintian step passes a clean run only (${#cases[@]} cases)"
