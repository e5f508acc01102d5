#!/usr/bin/env bash
# lintian on a package by Debian's rules, pedantic tags included: passes only
# on a clean run. Every finding fails but an informational tag named as
# allowed and explained in the docs; lintian's own failure (an exit status
# that is not its findings', or findings claimed and none printed) fails with
# what lintian said on its error output.
#   run_lintian.sh DEB DOCS_DIR [ALLOWED_TAG]...
set -uo pipefail
deb=${1:?} docs=${2:?}
shift 2
allowed=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v lintian > /dev/null || { echo "FAIL: lintian is missing (scripts/deps/tools.txt)"; exit 1; }
status=0
lintian --pedantic --display-info --display-experimental --tag-display-limit 0 "$deb" \
    > "$work/lintian.log" 2> "$work/lintian.err" || status=$?
# As root lintian says so on every run; the rest of its error output is shown.
grep -v 'running with root privileges' "$work/lintian.err" > "$work/messages" || :
sed 's/^/lintian: /' "$work/messages"
findings=0
while read -r level _ tag _; do
    [ -n "$tag" ] || continue
    findings=$((findings + 1))
    known=no
    for name in "${allowed[@]}"; do
        [ "$tag" = "$name" ] && known=yes
    done
    if [ "$level" = I: ] && [ $known = yes ]; then
        grep -q "$tag" "$docs/packaging.md" || fail "lintian tag $tag is not explained in $docs/packaging.md"
    else
        fail "lintian: $level $tag"
    fi
done < "$work/lintian.log"
[ ! -s "$work/lintian.log" ] || sed 's/^/  /' "$work/lintian.log"
case "$status" in
    0) ;;
    # 1: policy violations, which must be among the findings read above.
    1) [ "$findings" -gt 0 ] || fail "lintian exits 1 and names no finding: $(tr '\n' ' ' < "$work/messages")" ;;
    *) fail "lintian itself failed (exit $status): $(tr '\n' ' ' < "$work/messages")" ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "lintian: no findings"
