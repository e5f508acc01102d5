#!/usr/bin/env bash
# The MSI under Wine's msiexec, silently, in a prefix of its own, as a
# management tool would run it: an older version installs, the build's
# version replaces it (one entry under Settings > Apps, the new files, the
# firewall rules made again), the older one then refuses to go over it, and
# the removal by product code leaves nothing behind. The rollback actions
# are scheduled as rollback actions, each before the action it undoes; and a
# package that differs only by an action that fails when a property asks for
# it shows an installation failing after the rules were added drop them
# again. netsh is a stand-in that records its command line and refuses, as a
# firewall that says no.
#   msi_test.sh WINE_RUN PREFIX MSI NETSH_STUB MSI_SCRIPT WXS WIXL MSIBUILD ICON STAGE
set -euo pipefail
WINE_RUN=${1:?} PREFIX=${2:?} MSI=${3:?} NETSH_STUB=${4:?} MSI_SCRIPT=${5:?} WXS=${6:?} WIXL=${7:?}
MSIBUILD=${8:?} ICON=${9:?} STAGE=${10:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$WINE_RUN" --prefix "$PREFIX" "$@"; }
export ORVEL_WINE_OVERRIDES="netsh.exe=n"

C=$PREFIX/drive_c
DIR="$C/Program Files/Orvel configurator"
CALLS=$C/netsh_calls.txt
RULE='name="Orvel configurator (UDP 50025, 50027)"'
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

leftovers() {
    find "$C" -iname '*orvel*' -not -path "$C/msi-test/*" 2>/dev/null
    grep -il 'orvel' "$PREFIX"/*.reg 2>/dev/null || true
}
# The uninstall entries (Settings > Apps) of our product: "version" a line.
entries() {
    awk '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\/ { key = 1; name = ""; version = ""; next }
         /^\[/ { key = 0 }
         key && /^"DisplayName"="Orvel configurator"$/ { name = 1 }
         key && /^"DisplayVersion"=/ { version = $0; sub(/^"DisplayVersion"="/, "", version); sub(/"$/, "", version) }
         key && name && version != "" { print version; name = 0 }' "$PREFIX/system.reg"
}
msiexec() { run --wait-all -- msiexec "$@" /qn; }

# The older version: other programs and another licence text, so the test
# sees which version's files are in place.
mkdir -p "$WORK/old"
cp "$STAGE"/* "$WORK/old/"
cp "$NETSH_STUB" "$WORK/old/orvelctl.exe"
echo "old licence" >>"$WORK/old/LICENSE.txt"
cmake -DSTAGE="$WORK/old" -DICON="$ICON" -DWXS="$WXS" -DOUT="$WORK/old.msi" -DVERSION=0.9.0 -DWIXL="$WIXL" \
    -DMSIBUILD="$MSIBUILD" -P "$MSI_SCRIPT" || fail "could not build the older package"
product=$(msiinfo export "$MSI" Property | tr -d "\r" | awk -F'\t' '$1 == "ProductCode" { print $2 }')
[[ $product =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "no product code in $MSI: '$product'"

if [[ -d $C && -n $(leftovers) ]]; then
    rm -rf "$PREFIX"
fi
[[ -f $PREFIX/system.reg ]] || run -- cmd /c exit 0 >/dev/null
cp "$NETSH_STUB" "$C/windows/system32/netsh.exe"
mkdir -p "$C/msi-test"
cp "$WORK/old.msi" "$C/msi-test/old.msi"
cp "$MSI" "$C/msi-test/new.msi"
[[ -z $(leftovers) ]] || fail "the prefix holds our files before the install: $(leftovers)"

msiexec /i 'C:\msi-test\old.msi' || fail "the older package did not install"
cmp -s "$DIR/orvelctl.exe" "$WORK/old/orvelctl.exe" || fail "the older package's files are not in place"
[[ $(entries) == 0.9.0 ]] || fail "after the older package: entries '$(entries)'"

rm -f "$CALLS"
msiexec /i 'C:\msi-test\new.msi' || fail "the new package did not install over the older one"
for file in orvel_config.exe orvelctl.exe LICENSE.txt; do
    cmp -s "$DIR/$file" "$STAGE/$file" || fail "$file is not the new version's after the upgrade"
done
[[ $(entries) == 1.0.0 ]] || fail "after the upgrade: entries '$(entries)' (one, 1.0.0, expected)"
menu=$(find "$C" -path '*Start Menu/Programs/Orvel configurator/Orvel configurator.lnk')
[[ -n $menu ]] || fail "no Start-menu entry"
# Whatever the older version's removal drops (Wine's msiexec runs its
# removal without UPGRADINGPRODUCTCODE), the rules are made afresh after it:
# the calls end with one delete and the two adds.
expected="C:\\windows\\system32\\netsh.exe advfirewall firewall delete rule $RULE
C:\\windows\\system32\\netsh.exe advfirewall firewall add rule $RULE dir=in action=allow protocol=UDP localport=50025,50027 program=\"C:\\Program Files\\Orvel configurator\\orvel_config.exe\" enable=yes
C:\\windows\\system32\\netsh.exe advfirewall firewall add rule $RULE dir=in action=allow protocol=UDP localport=50025,50027 program=\"C:\\Program Files\\Orvel configurator\\orvelctl.exe\" enable=yes"
got=$(tr -d '\r' <"$CALLS" 2>/dev/null | tail -n 3 || true)
[[ $got == "$expected" ]] || fail "netsh calls of the upgrade:
$(cat "$CALLS" 2>/dev/null)
expected them to end with:
$expected"
[[ $(grep -c ' add rule ' "$CALLS") == 2 ]] || fail "the upgrade added other than two rules: $(cat "$CALLS")"

if msiexec /i 'C:\msi-test\old.msi'; then
    fail "the older package installed over the newer one"
fi
cmp -s "$DIR/orvelctl.exe" "$STAGE/orvelctl.exe" || fail "the refused downgrade changed the files"
[[ $(entries) == 1.0.0 ]] || fail "after the refused downgrade: entries '$(entries)'"

rm -f "$CALLS"
msiexec /x "$product" || fail "the removal by product code $product failed"
grep -qF "advfirewall firewall delete rule $RULE" "$CALLS" || fail "the removal did not drop the firewall rules"
left=$(leftovers)
[[ -z $left ]] || fail "left after the removal: $left"
[[ -z $(entries) ]] || fail "an uninstall entry is left: $(entries)"

# Each rollback action (0x100, and 0x400: in the script) comes before the
# action it undoes, the next other one in the sequence, under its condition:
# so it is in the rollback script exactly when that action ran. wixl writes
# rollback actions as immediate ones unless the build mends their type.
types=$(msiinfo export "$MSI" CustomAction | tr -d '\r' | awk -F'\t' 'NR > 3 { print $1 "\t" $2 }')
sequence=$(msiinfo export "$MSI" InstallExecuteSequence | tr -d '\r' | awk -F'\t' 'NR > 3' | sort -t$'\t' -k3,3n)
rollbacks=$(awk -F'\t' 'int($2 / 256) % 2 == 1 { print $1 }' <<<"$types")
[[ -n $rollbacks ]] || fail "no rollback action in $MSI: $types"
for action in $rollbacks; do
    type=$(awk -F'\t' -v a="$action" '$1 == a { print $2 }' <<<"$types")
    (((type & 0x400) != 0)) || fail "rollback action $action (type $type) is not in the script"
    # The first action after it that is not a rollback action, and the conditions.
    read -r condition undone undone_condition < <(awk -F'\t' -v a="$action" -v list="$rollbacks" '
        BEGIN { n = split(list, r, "\n"); for (i = 1; i <= n; i++) rollback[r[i]] = 1 }
        $1 == a { found = 1; mine = $2; next }
        found && !($1 in rollback) { gsub(/ /, "_", mine); c = $2; gsub(/ /, "_", c); print mine, $1, c; exit }' \
        <<<"$sequence") || true
    [[ -n ${undone:-} ]] || fail "rollback action $action is not in the sequence before another action"
    [[ $condition == "$undone_condition" ]] ||
        fail "rollback action $action runs under '$condition', the action after it, $undone, under '$undone_condition'"
    echo "rollback $action before $undone, under ${condition//_/ }"
done

# The same package but for an action after the rules that fails when
# ORVEL_TEST_FAIL=install is given: the installation fails after the rules
# were added, and its rollback must drop them again (backwards: the last
# rule's undoing runs first).
sed -e 's#^    </InstallExecuteSequence>#      <Custom Action="FailInstall" Sequence="4010">NOT Installed AND ORVEL_TEST_FAIL="install"</Custom>\n&#' \
    -e 's#^    <InstallExecuteSequence>#    <CustomAction Id="FailInstall" Property="NETSH" Execute="deferred" Impersonate="no" ExeCommand="fail after the rules"/>\n&#' \
    "$WXS" >"$WORK/failing.wxs"
[[ $(grep -c 'FailInstall' "$WORK/failing.wxs") == 2 ]] || fail "the failing action did not go into the WiX source"
cmake -DSTAGE="$STAGE" -DICON="$ICON" -DWXS="$WORK/failing.wxs" -DOUT="$WORK/failing.msi" -DVERSION=1.0.0 -DWIXL="$WIXL" \
    -DMSIBUILD="$MSIBUILD" -P "$MSI_SCRIPT" || fail "could not build the failing package"
cp "$WORK/failing.msi" "$C/msi-test/failing.msi"
NETSH='C:\windows\system32\netsh.exe'
marker="$NETSH fail after the rules"
expected="$NETSH advfirewall firewall delete rule $RULE program=\"C:\\Program Files\\Orvel configurator\\orvelctl.exe\"
$NETSH advfirewall firewall delete rule $RULE program=\"C:\\Program Files\\Orvel configurator\\orvel_config.exe\""

rm -f "$CALLS"
if msiexec /i 'C:\msi-test\failing.msi' ORVEL_TEST_FAIL=install; then
    fail "the installation made to fail succeeded"
fi
calls=$(tr -d '\r' <"$CALLS" 2>/dev/null || true)
grep -qxF "$marker" <<<"$calls" || fail "the failing action did not run; netsh calls:
$calls"
[[ $(grep -c ' add rule ' <<<"$calls") == 2 ]] || fail "the failing installation did not add both rules first:
$calls"
# The marker through the environment: awk -v would take its backslashes as escapes.
after=$(MARKER=$marker awk 'seen { print } $0 == ENVIRON["MARKER"] { seen = 1 }' <<<"$calls")
[[ $after == "$expected" ]] || fail "netsh calls after the failure:
$after
expected the rollback's:
$expected"
# An undoing run out of turn (as an immediate action would) shows before the failure.
before=$(MARKER=$marker awk '$0 == ENVIRON["MARKER"] { exit } { print }' <<<"$calls")
! grep -q ' delete rule .* program=' <<<"$before" || fail "a rule was dropped by program before the failure:
$before"
[[ -z $(leftovers) ]] || fail "left after the failed installation: $(leftovers)"
[[ -z $(entries) ]] || fail "an uninstall entry is left after the failed installation: $(entries)"
echo "0.9.0 installed, 1.0.0 over it (one entry, new files), downgrade refused, removed; nothing left; a failed installation dropped its rules"
