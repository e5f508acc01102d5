#!/usr/bin/env bash
# The IP Helper adapter list under Wine, inside a network namespace of this
# test's own with two adapters, one of them with two addresses.
#   lab_adapters_test.sh WINE_RUN PREFIX TESTS_EXE
set -euo pipefail
WINE_RUN=${1:?} PREFIX=${2:?} TESTS=${3:?}
SKIP=77
[[ $(id -u) -eq 0 ]] || { echo "skipped: network namespaces need root"; exit $SKIP; }

NS=orvw$$-adapters
trap 'ip netns del "$NS" 2>/dev/null || true' EXIT
ip netns add "$NS"
# Both ends of the pair live in the namespace: nothing touches the machine's own.
ip -n "$NS" link add w0 type veth peer name w1
ip -n "$NS" addr add 10.77.1.5/24 dev w0
ip -n "$NS" addr add 10.77.9.5/16 dev w0
ip -n "$NS" addr add 172.16.5.4/20 dev w1
ip -n "$NS" link set w0 up
ip -n "$NS" link set w1 up

out=$(ORVEL_EXPECT_ADDRESSES="10.77.1.5/255.255.255.0 10.77.9.5/255.255.0.0 172.16.5.4/255.255.240.0" \
    "$WINE_RUN" --prefix "$PREFIX" --netns "$NS" -- "$TESTS" --gtest_filter='AdapterListTest.*' 2>&1) || {
    echo "$out"
    exit 1
}
echo "$out"
# A skip would pass quietly: the test must have run here.
grep -q '\[  PASSED  \] 1 test' <<<"$out" || { echo "FAIL: the adapter test did not run"; exit 1; }
