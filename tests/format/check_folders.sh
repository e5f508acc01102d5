#!/usr/bin/env bash
# The build names its folders itself: every folder with a CMakeLists.txt is
# added by name from its parent's, so none drops out of the build unseen.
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
if [ ${#problems[@]} -gt 0 ]; then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "folders: ${#lists[@]} CMakeLists.txt, each added by its parent"
