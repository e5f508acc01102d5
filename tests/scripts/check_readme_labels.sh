#!/usr/bin/env bash
# Every ctest label of this build is named in the README, where a newcomer
# picks the tests to run (`ctest -L LABEL`).
#   check_readme_labels.sh README BUILD_DIR
set -euo pipefail
readme=$1 build=$2
mapfile -t labels < <(ctest --test-dir "$build" --print-labels | sed -n 's/^  \([^ ].*\)$/\1/p')
[ ${#labels[@]} -gt 0 ] || { echo "FAIL: ctest names no label in $build"; exit 1; }
missing=()
for label in "${labels[@]}"; do
    grep -qF -- "\`$label\`" "$readme" || missing+=("$label")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "FAIL: the README does not name the ctest labels: ${missing[*]}"
    exit 1
fi
echo "the README names all ${#labels[@]} labels: ${labels[*]}"
