#!/usr/bin/env bash
# orvelctl.exe under Wine in the host namespace of a lab (scripts/lab.sh) with
# the simulator's four devices: discover --json lists them all, exactly as
# the Linux orvelctl lists them in the same lab.
#   orvelctl_lab_test.sh WINE_RUN PREFIX ORVELCTL_EXE LINUX_BUILD_DIR
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINE_RUN=${1:?} PREFIX=${2:?} ORVELCTL_EXE=${3:?} LINUX_BUILD=${4:?}
LAB=$ROOT/scripts/lab.sh
SKIP=77
DEVSIM=$LINUX_BUILD/tools/devsim/orvel_devsim
ORVELCTL=$LINUX_BUILD/tools/orvelctl/orvelctl
[[ $(id -u) -eq 0 ]] || { echo "skipped: network namespaces need root"; exit $SKIP; }
[[ -x $DEVSIM && -x $ORVELCTL ]] || { echo "skipped: no Linux build with orvel_devsim in $LINUX_BUILD"; exit $SKIP; }

NAME=w$$
export ORVEL_LAB_ROOT
ORVEL_LAB_ROOT=$(mktemp -d /tmp/orvel-winlab-XXXXXX)
trap 'bash "$LAB" down "$NAME" --purge >/dev/null 2>&1 || true; rm -rf "$ORVEL_LAB_ROOT"' EXIT
bash "$LAB" up "$NAME" --devsim "$DEVSIM" >/dev/null
HOST=orvlab-$NAME-host

fail() { echo "FAIL: $*" >&2; exit 1; }

windows=$("$WINE_RUN" --prefix "$PREFIX" --netns "$HOST" -- "$ORVELCTL_EXE" discover --json --timeout 1500 | tr -d '\r') ||
    fail "orvelctl.exe discover failed: $windows"
echo "$windows"
for address in 10.10.1.21 10.10.1.22 10.10.2.31 10.10.2.32; do
    grep -q "\"address\": \"$address\"" <<<"$windows" || fail "orvelctl.exe did not list $address"
done
grep -q '"mode": "application"' <<<"$windows" || fail "no device in application mode"
grep -q '"mode": "settings"' <<<"$windows" || fail "no device in settings mode"

linux=$(ip netns exec "$HOST" "$ORVELCTL" discover --json --timeout 1500) || fail "Linux orvelctl discover failed"
[[ $windows == "$linux" ]] || fail "the two programs list the lab differently; Linux: $linux"
echo "orvelctl.exe lists the lab as the Linux orvelctl does"

# Windows keeps no count of the answers a full receive buffer dropped: said, not guessed.
notes=$("$WINE_RUN" --prefix "$PREFIX" --netns "$HOST" -- "$ORVELCTL_EXE" discover --timeout 1000 2>&1 >/dev/null |
    tr -d '\r') || fail "orvelctl.exe discover failed: $notes"
grep -q "this system keeps no count of the answers it drops for a full receive buffer: 4 devices heard" <<<"$notes" ||
    fail "orvelctl.exe did not say that drops are not counted: $notes"
echo "orvelctl.exe says that Windows keeps no count of dropped answers"

# No route to the address: told at once with the system's own reason, exit 3.
status=0
refused=$("$WINE_RUN" --prefix "$PREFIX" --netns "$HOST" -- "$ORVELCTL_EXE" show 10.10.9.9 2>&1 | tr -d '\r') ||
    status=$?
[[ $status -eq 3 ]] || fail "orvelctl.exe show 10.10.9.9 exited $status: $refused"
grep -Eq '^orvelctl: cannot send to 10\.10\.9\.9: .+' <<<"$refused" ||
    fail "orvelctl.exe did not name the address and the reason: $refused"
grep -q "no answer" <<<"$refused" && fail "orvelctl.exe waited for an answer to a request that never left: $refused"
echo "orvelctl.exe tells an unreachable address with the system's reason: $refused"

# A batch file whose folder and name hold letters outside any single-byte
# code page but Cyrillic's and Latin's own: the path reaches orvelctl.exe as
# the wide command line has it, and the file opens through the wide API.
BATCH_DIR="$ORVEL_LAB_ROOT/Настройки ℃ café"
mkdir -p "$BATCH_DIR"
printf 'command,address\nshow,10.10.1.21\nshow,10.10.2.31\n' > "$BATCH_DIR/устройства.txt"
windows_path="Z:$(tr / '\\' <<<"$BATCH_DIR/устройства.txt")"
batch=$(LC_ALL=C.UTF-8 "$WINE_RUN" --prefix "$PREFIX" --netns "$HOST" -- "$ORVELCTL_EXE" batch "$windows_path" 2>&1 |
    tr -d '\r') || fail "orvelctl.exe batch with a Cyrillic path failed: $batch"
echo "$batch"
for address in 10.10.1.21 10.10.2.31; do
    grep -q "$address" <<<"$batch" || fail "the batch from $windows_path did not show $address"
done
echo "orvelctl.exe runs a batch file from a path in Cyrillic"
