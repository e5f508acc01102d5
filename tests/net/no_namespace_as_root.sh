#!/usr/bin/env bash
# A socket test program run as root without the capability for namespaces
# (CAP_SYS_ADMIN taken from its bounding set): it must fail with the reason
# and run no test, not skip them as it does without root.
#   no_namespace_as_root.sh TESTS_PROGRAM
set -uo pipefail
tests=${1:?}
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root, where a namespace that cannot be made is a failure"; exit 77; }
command -v setpriv > /dev/null || { echo "SKIPPED: setpriv is not installed (util-linux)"; exit 77; }
status=0
output=$(setpriv --bounding-set=-sys_admin "$tests" --gtest_filter='UdpFlood.*' 2>&1) || status=$?
echo "$output"
# shellcheck source=../support/check_common.sh
source "$(dirname "$0")/../support/check_common.sh"
[ "$status" -ne 0 ] || fail "the tests exit 0 without their namespace"
grep -q "no private network namespace, as root: unshare(CLONE_NEWNET) failed" <<<"$output" ||
    fail "the failure does not give the reason"
! grep -q 'SKIPPED' <<<"$output" || fail "the tests skipped (ctest would count a failed run with this line as a skip)"
! grep -q '^\[ RUN' <<<"$output" || fail "a test ran outside its namespace"
end_checks "as root, a namespace that cannot be made fails the socket tests"
