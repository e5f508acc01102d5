#!/usr/bin/env bash
# Runs a test program inside a network namespace of its own, with only its
# loopback up, so nothing it sends reaches this machine's networks.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "SKIP: a private network namespace needs root"; exit 77; }
command -v unshare >/dev/null && command -v ip >/dev/null || { echo "SKIP: needs unshare and ip"; exit 77; }
exec unshare -n sh -c 'ip link set lo up && ORVEL_PRIVATE_NETNS=1 exec "$@"' sh "$@"
