#!/usr/bin/env bash
# Sourced by the script checks. work_folder NAME: $work, a folder
# under /tmp (whatever TMPDIR says) that every user can reach, removed on
# exit. fail counts a failed check and goes on; end_checks SUMMARY exits 1
# when any failed, else prints the summary.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work_folder() {
    work=$(mktemp -d "/tmp/orvel-$1.XXXXXX")
    chmod 755 "$work"
    trap 'rm -rf "$work"' EXIT
}

end_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1"
}
