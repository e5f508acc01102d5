#!/usr/bin/env bash
# The build names its folders and sources itself: every folder with a
# CMakeLists.txt is added by name from its parent's, so none drops out of the
# build unseen; no CMake file globs; and no test, benchmark or fuzz target
# compiles a product source again instead of linking its library.
set -euo pipefail
ROOT=$1
cd "$ROOT"
mapfile -t lists < <(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt')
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
done < <(git grep -n -i -E 'file\(\s*GLOB' -- 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' || true)
while IFS= read -r hit; do
    problems+=("product source compiled again: $hit")
done < <(git grep -n -E '(app|net|platform|protocol|tools|ui)/[A-Za-z0-9_/]*\.cpp' -- 'tests/*CMakeLists.txt' \
    'bench/*CMakeLists.txt' 'fuzz/*CMakeLists.txt' || true)
if [ ${#problems[@]} -gt 0 ]; then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "folders: ${#lists[@]} CMakeLists.txt, each added by its parent, none globbing or compiling a product source again"
