#!/usr/bin/env bash
# The MSI under Wine's msiexec, silently, in a prefix of its own, as a
# management tool would run it: an older version installs, the build's
# version replaces it (one entry under Settings > Apps, the new files, the
# firewall rules made again), the older one then refuses to go over it, and
# the removal by product code leaves nothing behind. netsh is a stand-in that
# records its command line and refuses, as a firewall that says no.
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
echo "0.9.0 installed, 1.0.0 over it (one entry, new files), downgrade refused, removed; nothing left"
