#!/usr/bin/env bash
# Fails on any tracked C++ file that the checked-in .clang-format would change,
# and names each one with the command that fixes it.
set -euo pipefail
ROOT=$1
CLANG_FORMAT=${2:-clang-format}
cd "$ROOT"
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
[ ${#files[@]} -gt 0 ] || { echo "no C++ files found under $ROOT"; exit 1; }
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
