#!/usr/bin/env bash
# The portable archive: exactly the programs as built and the licence, at
# its top, with Windows line ends in the licence.
#   check_zip.sh ZIP PROGRAM.exe...
set -euo pipefail
ZIP=${1:?}; shift
fail() { echo "FAIL: $(basename "$ZIP"): $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
unzip -q "$ZIP" -d "$dir" || fail "does not unpack"
want=$( { echo LICENSE.txt; for program in "$@"; do basename "$program"; done; } | sort)
have=$(cd "$dir" && find . -type f | sed 's|^\./||' | sort)
[[ $have == "$want" ]] || fail "holds $(tr '\n' ' ' <<<"$have"), not $(tr '\n' ' ' <<<"$want")"
for program in "$@"; do
    cmp -s "$program" "$dir/$(basename "$program")" || fail "$(basename "$program") differs from the build"
done
grep -q $'\r$' "$dir/LICENSE.txt" || fail "LICENSE.txt without Windows line ends"
grep -q 'MIT licence' "$dir/LICENSE.txt" || fail "LICENSE.txt without the licence"
echo "$(basename "$ZIP"): $(tr '\n' ' ' <<<"$have")"
