#!/usr/bin/env bash
# The reproducibility check's look at its source tree, on small trees whose
# build is a stand-in that fails at once: a checkout of another owner (which
# git refuses unless told it is safe), as root meets one's own checkout by
# su, is copied and built; a folder without a git tree skips saying so; a
# git tree git cannot read fails with git's message.
#   reproducible_git_test.sh SOURCE_DIR
set -uo pipefail
src=${1:?}
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root to make a checkout of another owner"; exit 77; }
# shellcheck source=../support/foreign_checkout.sh
source "$src/tests/support/foreign_checkout.sh"
work=$(mktemp -d /tmp/orvel-repro-git-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../support/check_common.sh
source "$(dirname "$0")/../support/check_common.sh"

mkdir -p "$work/foreign/scripts"
printf '#!/bin/sh\necho "stand-in build of $(ls | tr "\\n" " ")"\nexit 3\n' > "$work/foreign/scripts/build_release.sh"
echo "notes" > "$work/foreign/README"
orvel_foreign_checkout "$work/foreign"
mkdir "$work/archive"
cp -R "$work/foreign/." "$work/archive/"
rm -rf "$work/archive/.git"
mkdir "$work/broken"
cp -R "$work/archive/." "$work/broken/"
echo "gitdir: $work/nowhere" > "$work/broken/.git"

# tree | exit status | what the output must say
cases=(
    "foreign|1|stand-in build of README scripts"
    "archive|77|SKIPPED: $work/archive holds no git tree"
    "broken|1|FAIL: git does not read the checkout $work/broken: fatal: not a git repository: $work/nowhere"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r tree want_status want <<<"$entry"
    status=0
    output=$(bash "$src/tests/packaging/check_reproducible.sh" "$work/$tree" 2>&1) || status=$?
    [ "$status" -eq "$want_status" ] || fail "$tree: the check exits $status, not $want_status: $output"
    grep -qF -- "$want" <<<"$output" || fail "$tree: the check does not say '$want': $output"
done
end_checks "the reproducibility check reads a checkout of another owner (${#cases[@]} cases)"
