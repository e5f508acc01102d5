#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks what it
# holds and declares, then runs what can run without a network from the
# unpacked tree. Touches no installed package and sends nothing.
#   check_package.sh BUILD_DIR VERSION ARCHITECTURE WITH_GUI(ON|OFF)
set -euo pipefail
build=$1 version=$2 arch=$3 gui=$4

# Where Debian's Wireshark looks for Lua plugins: asked from tshark when it is
# there, otherwise the multiarch folder it uses.
if command -v tshark > /dev/null; then
    luadir=$(tshark -G folders 2>/dev/null | sed -n 's/^Global Lua Plugins:[[:space:]]*//p')
else
    luadir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)/wireshark/plugins
fi
luadir=${luadir#/usr/}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$work/out/orvel-config_${version}_${arch}.deb"
[ -f "$deb" ] || { ls -l "$work/out"; echo "FAIL: no $deb"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvel-config ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: '$depends'" ;; esac
if [ "$gui" = ON ]; then
    case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks libqt6widgets6: '$depends'" ;; esac
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expect=(./usr/bin/orvelctl ./usr/bin/orvel_devsim "./usr/$luadir/orvel.lua"
        ./usr/share/man/man1/orvelctl.1.gz ./usr/share/doc/orvel-config/copyright)
if [ "$gui" = ON ]; then
    expect+=(./usr/bin/orvel_config ./usr/share/applications/orvel-config.desktop
             ./usr/share/icons/hicolor/48x48/apps/orvel-config.png)
fi
for path in "${expect[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

root="$work/root"
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/orvelctl" --help | grep -q "set-net ADDR IP MASK GW" || fail "orvelctl --help"
status=0
"$root/usr/bin/orvelctl" show 1.2.3 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "orvelctl show 1.2.3 exits $status, not 2"
"$root/usr/bin/orvel_devsim" --help | grep -q -- "--device" || fail "orvel_devsim --help"
gzip -dc "$root/usr/share/man/man1/orvelctl.1.gz" | grep -q '^\.TH ORVELCTL 1' || fail "man page header"
if [ "$gui" = ON ]; then
    desktop="$root/usr/share/applications/orvel-config.desktop"
    exec_name=$(sed -n 's/^Exec=//p' "$desktop")
    [ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which the package lacks"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".* > /dev/null 2>&1 || fail "no icon named $icon"
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate"
    fi
fi
if command -v tshark > /dev/null; then
    tshark -G protocols -X "lua_script:$root/usr/$luadir/orvel.lua" 2>/dev/null | grep -q "^Orvel device configuration protocol" ||
        fail "tshark does not load the packaged dissector"
fi
# Every dependency must be satisfiable here; nothing is installed.
if command -v apt-get > /dev/null; then
    apt-get install -s -o Debug::NoLocking=1 "$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install -s"; }
fi

# The same layout from a plain install into a prefix of one's choice.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
for path in "${expect[@]}"; do
    [ -e "$prefix/${path#./usr/}" ] || fail "cmake --install lacks ${path#./usr/}"
done

echo "contents:"
sed 's/^/  /' <<<"$contents" | grep -v '/$'
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
