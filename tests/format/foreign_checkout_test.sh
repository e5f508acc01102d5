#!/usr/bin/env bash
# The format and folder checks on small trees: one that belongs to another
# user (git refuses it unless told it is safe), as root runs them by su in
# one's own checkout, must be checked as one's own; one without a git tree
# skips saying so; one that gives a check nothing to check fails it.
#   foreign_checkout_test.sh SOURCE_DIR CLANG_FORMAT
set -uo pipefail
src=${1:?} clang_format=${2:?}
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root to make a checkout of another owner"; exit 77; }
command -v "$clang_format" > /dev/null || { echo "SKIPPED: clang-format is not installed"; exit 77; }
# shellcheck source=../support/foreign_checkout.sh
source "$src/tests/support/foreign_checkout.sh"
work=$(mktemp -d /tmp/orvel-foreign-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../support/check_common.sh
source "$(dirname "$0")/../support/check_common.sh"

# A tree the checks pass: a formatted source, a folder added by its parent.
mkdir -p "$work/foreign/lib"
cp "$src/.clang-format" "$work/foreign/"
cp "$src/protocol/ports.h" "$work/foreign/lib/"
printf 'add_subdirectory(lib)\n' > "$work/foreign/CMakeLists.txt"
printf '# a library\n' > "$work/foreign/lib/CMakeLists.txt"
orvel_foreign_checkout "$work/foreign"
# The same files, no git tree.
mkdir "$work/archive"
cp -R "$work/foreign/." "$work/archive/"
rm -rf "$work/archive/.git"
# A git tree with nothing for either check.
mkdir "$work/empty"
echo "notes" > "$work/empty/README"
orvel_foreign_checkout "$work/empty"

# check | tree | exit status | what the output must say
cases=(
    "check_format.sh|foreign|0|format: 1 files as .clang-format has them"
    "check_folders.sh|foreign|0|folders: 2 CMakeLists.txt, each added by its parent"
    "check_format.sh|archive|77|SKIPPED: $work/archive holds no git tree"
    "check_folders.sh|archive|77|SKIPPED: $work/archive holds no git tree"
    "check_format.sh|empty|1|FAIL: no C++ files found under $work/empty: nothing was checked"
    "check_folders.sh|empty|1|FAIL: no CMakeLists.txt found under $work/empty: nothing was checked"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r check tree want_status want <<<"$entry"
    status=0
    output=$(bash "$src/tests/format/$check" "$work/$tree" "$clang_format" 2>&1) || status=$?
    [ "$status" -eq "$want_status" ] || fail "$check on $tree exits $status, not $want_status: $output"
    grep -qF -- "$want" <<<"$output" || fail "$check on $tree does not say '$want': $output"
done
end_checks "the format and folder checks read a checkout of another owner (${#cases[@]} cases)"
