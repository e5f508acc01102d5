#!/usr/bin/env bash
# The build names its folders and sources itself: every folder with a
# CMakeLists.txt is added by name from its parent's, so none drops out of the
# build unseen; no CMake file globs; and no test, benchmark or fuzz target
# compiles a product source again instead of linking its library.
set -euo pipefail
ROOT=$1
# shellcheck source=../support/git_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/git_checkout.sh"
status=0
orvel_git_checkout "$ROOT" || status=$?
[ "$status" -eq 0 ] || exit "$status"
cd "$ROOT"
listed=$(orvel_git . ls-files 'CMakeLists.txt' '*/CMakeLists.txt') || { echo "FAIL: git does not list the files of $ROOT"; exit 1; }
[ -n "$listed" ] || { echo "FAIL: no CMakeLists.txt found under $ROOT: nothing was checked"; exit 1; }
mapfile -t lists <<<"$listed"
# git grep: 0 found, 1 nothing found; anything else is git failing.
grep_tree() {
    local status=0
    orvel_git . grep "$@" || status=$?
    [ "$status" -le 1 ] || echo "git grep failed (exit $status)"
}
problems=()
for list in "${lists[@]}"; do
    [ -f "$list" ] || continue  # deleted in the work tree
    dir=$(dirname "$list")
    [ "$dir" = "." ] && continue
    parent=$(dirname "$dir")/CMakeLists.txt
    name=$(basename "$dir")
    if ! grep -Eq "^[^#]*add_subdirectory\(\s*$name(\s|\))" "$parent" 2>/dev/null; then
        problems+=("$dir is not added by $parent")
    fi
done
while IFS= read -r hit; do
    problems+=("globbing: $hit")
done < <(grep_tree -n -i -E 'file\(\s*GLOB' -- 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake')
while IFS= read -r hit; do
    problems+=("product source compiled again: $hit")
done < <(grep_tree -n -E '(app|net|platform|protocol|tools|ui)/[A-Za-z0-9_/]*\.cpp' -- 'tests/*CMakeLists.txt' \
    'bench/*CMakeLists.txt' 'fuzz/*CMakeLists.txt')
if [ ${#problems[@]} -gt 0 ]; then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "folders: ${#lists[@]} CMakeLists.txt, each added by its parent, none globbing or compiling a product source again"
