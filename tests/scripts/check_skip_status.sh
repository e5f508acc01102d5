#!/usr/bin/env bash
# A test program that reports a skipped case but exits 0 (GoogleTest, Qt
# Test), run through tests/support/skip_status.sh, counts as skipped in
# ctest, and a failure beside a skip stays a failure; scripts/skip_reasons.py
# then names each skipped test with the program's own reason. A small ctest
# project of stand-in programs.
#   check_skip_status.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../support/check_common.sh"
src=${1:?}
work_folder skip-status

gtest='^\\[  SKIPPED \\]'
qt='^SKIP   : '
# name | pattern | the stand-in's output (printf) and exit status | ctest's verdict | the reason listed ('' none)
cases=(
    "gtest_skip|$gtest|x.cpp:3: Skipped\\\\nno display here\\\\n[  SKIPPED ] A.B (0 ms)\\\\n[  SKIPPED ] 1 test.\\\\n|0|Skipped|no display here"
    "gtest_skip_crlf|$gtest|x.cpp(3): Skipped\\\\r\\\\nno prefix\\\\r\\\\n[  SKIPPED ] 1 test.\\\\r\\\\n|0|Skipped|no prefix"
    "gtest_fail_beside_skip|$gtest|[  SKIPPED ] A.B (0 ms)\\\\n[  FAILED  ] A.C (1 ms)\\\\n|1|Failed|"
    "gtest_pass|$gtest|[  PASSED  ] 2 tests.\\\\n|0|Passed|"
    "qt_skip|$qt|SKIP   : T::initTestCase() needs a namespace\\\\nTotals: 0 passed, 0 failed, 1 skipped\\\\n|0|Skipped|T::initTestCase() needs a namespace"
    "qt_fail|$qt|FAIL!  : T::sends() wrong\\\\n|1|Failed|"
)
{
    echo "cmake_minimum_required(VERSION 3.25)"
    echo "project(skips NONE)"
    echo "enable_testing()"
    for entry in "${cases[@]}"; do
        IFS='|' read -r name pattern output status _ <<<"$entry"
        echo "add_test(NAME $name COMMAND bash $src/tests/support/skip_status.sh \"$pattern\" sh -c \"printf '$output'; exit $status\")"
        echo "set_tests_properties($name PROPERTIES SKIP_RETURN_CODE 77)"
    done
} > "$work/CMakeLists.txt"
cmake -S "$work" -B "$work/build" > /dev/null
ctest --test-dir "$work/build" --output-junit "$work/results.xml" > "$work/ctest.log" 2>&1 || true
reasons=$(python3 "$src/scripts/skip_reasons.py" "$work/results.xml")
for entry in "${cases[@]}"; do
    IFS='|' read -r name _ _ _ verdict reason <<<"$entry"
    if [ "$verdict" = Passed ]; then
        grep -Eq " $name \.+ +Passed" "$work/ctest.log" || fail "$name: not passed: $(grep " $name " "$work/ctest.log")"
    else
        grep -Eq " $name \.+\*\*\*$verdict" "$work/ctest.log" || fail "$name: not $verdict: $(grep " $name " "$work/ctest.log")"
    fi
    if [ -n "$reason" ]; then
        grep -qxF "$name: $reason" <<<"$reasons" || fail "$name: the reason listed is not '$reason': $reasons"
    else
        ! grep -q "^$name:" <<<"$reasons" || fail "$name: listed as skipped: $reasons"
    fi
done
end_checks "a skip reported on the output is a skip with its reason, a failure stays one (${#cases[@]} cases)"
