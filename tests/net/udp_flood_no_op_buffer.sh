#!/usr/bin/env bash
# The ten-burst flood test where the receive-buffer request is a no-op
# (preloaded, reporting success): it must fail and say the request did not
# take, not skip as if the kernel's cap were the reason.
#   udp_flood_no_op_buffer.sh TESTS_PROGRAM PRELOAD
set -uo pipefail
tests=${1:?} preload=${2:?}
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: the flood test needs root for its network namespaces"; exit 77; }
case=UdpFlood.TenBurstsOfAThousandRepliesAreAllTaken
# An AddressSanitizer build wants its runtime first; the preload comes before it.
status=0
output=$(env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$preload" \
    ORVEL_RCVBUF_IGNORE=1 "$tests" --gtest_filter="$case" 2>&1) || status=$?
echo "$output"
# shellcheck source=../support/check_common.sh
source "$(dirname "$0")/../support/check_common.sh"
[ "$status" -ne 0 ] || fail "$case exits 0 with the request a no-op"
grep -q "^\[  FAILED  \] $case" <<<"$output" || fail "$case is not reported failed"
grep -q "the request did not take" <<<"$output" || fail "the failure does not say the request did not take"
! grep -q '^\[  SKIPPED \]' <<<"$output" || fail "$case skipped"
end_checks "a no-op receive-buffer request fails $case"
