#!/usr/bin/env bash
# Fails on any tracked C++ file that the checked-in .clang-format would change,
# and names each one with the command that fixes it.
set -euo pipefail
ROOT=$1
CLANG_FORMAT=${2:-clang-format}
# shellcheck source=../support/git_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/git_checkout.sh"
command -v "$CLANG_FORMAT" > /dev/null || { echo "SKIPPED: clang-format is not installed"; exit 77; }
status=0
orvel_git_checkout "$ROOT" || status=$?
[ "$status" -eq 0 ] || exit "$status"
cd "$ROOT"
listed=$(orvel_git . ls-files '*.cpp' '*.h' '*.hpp' '*.cc') || { echo "FAIL: git does not list the files of $ROOT"; exit 1; }
mapfile -t files <<<"$listed"
[ -n "$listed" ] || { echo "FAIL: no C++ files found under $ROOT: nothing was checked"; exit 1; }
bad=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue  # deleted in the work tree
    "$CLANG_FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "fix: $CLANG_FORMAT -i ${bad[*]}"
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
