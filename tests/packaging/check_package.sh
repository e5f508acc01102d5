#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks what it
# holds and declares against Debian's rules (lintian, AppStream, desktop
# entry, hardening) and that packing under another umask gives the same
# bytes, then runs what can run without a network from the
# unpacked tree. Touches no installed package and sends nothing: the window
# opens only inside a network namespace of its own.
#   check_package.sh BUILD_DIR VERSION ARCHITECTURE WITH_GUI(ON|OFF) DOCS_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1 version=$2 arch=$3 gui=$4 docs=$5

# Informational lintian tags that stay, each explained in docs/packaging.md.
# Errors, warnings and every other tag fail.
lintian_allowed=()

# Where Debian's Wireshark looks for Lua plugins: asked from tshark when it is
# there, otherwise the multiarch folder it uses.
if command -v tshark > /dev/null; then
    folders=$(tshark -G folders 2>&1) || { echo "FAIL: tshark -G folders: $folders"; exit 1; }
    luadir=$(sed -n 's/^Global Lua Plugins:[[:space:]]*//p' <<<"$folders")
    [ -n "$luadir" ] || { echo "FAIL: tshark -G folders names no Lua plugin folder: $folders"; exit 1; }
else
    luadir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)/wireshark/plugins
fi
luadir=${luadir#/usr/}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# pack UMASK OUT: the package as cpack makes it under that umask.
pack() {
    (cd "$build" && umask "$1" && cpack -G DEB -B "$2" > "$2.log" 2>&1) || { cat "$2.log"; exit 1; }
    [ -f "$2/orvel-config_${version}_${arch}.deb" ] || { ls -l "$2"; echo "FAIL: no package in $2"; exit 1; }
}
# 022, as dpkg-buildpackage and build_release.sh pack.
pack 022 "$work/out"
deb="$work/out/orvel-config_${version}_${arch}.deb"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
# The same bytes under a desktop's umask and a strict one.
for mask in 002 077; do
    pack "$mask" "$work/umask$mask"
    cmp -s "$deb" "$work/umask$mask/$(basename "$deb")" ||
        fail "packed under umask $mask, the package differs: $(cmp "$deb" "$work/umask$mask/$(basename "$deb")")"
done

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
        ./usr/share/man/man1/orvelctl.1.gz ./usr/share/man/man1/orvel_devsim.1.gz
        ./usr/share/doc/orvel-config/copyright ./usr/share/doc/orvel-config/changelog.gz)
if [ "$gui" = ON ]; then
    expect+=(./usr/bin/orvel_config ./usr/share/applications/orvel-config.desktop
             ./usr/share/icons/hicolor/48x48/apps/orvel-config.png ./usr/share/man/man1/orvel_config.1.gz)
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
for program in "$root"/usr/bin/*; do
    name=$(basename "$program")
    page="$root/usr/share/man/man1/$name.1.gz"
    [ -f "$page" ] || { fail "no man page for $name"; continue; }
    gzip -dc "$page" | grep -q "^\.TH ${name^^} 1" || fail "man page header of $name"
done

# Debian's changelog: the package's version on top, the maintainer at the end.
changelog=$(gzip -dc "$root/usr/share/doc/orvel-config/changelog.gz")
[ "$(head -n1 <<<"$changelog")" = "orvel-config ($version) unstable; urgency=medium" ] ||
    fail "changelog starts '$(head -n1 <<<"$changelog")', not version $version"
grep -q "^ -- $(field Maintainer)  " <<<"$changelog" || fail "changelog entry not signed by the maintainer"

# A machine-readable copyright file naming the embedded font with its licence.
copyright="$root/usr/share/doc/orvel-config/copyright"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
for license in MIT Bitstream-Vera Arev; do
    grep -qx "License: $license" "$copyright" || fail "copyright lacks the $license licence text"
done
grep -qx 'Files: DejaVuSansCondensed.ttf' "$copyright" || fail "copyright does not name the embedded font"

# The distribution's hardening in every program: relro with immediate binding,
# a position-independent executable, the stack protector, fortified calls,
# no executable stack.
for program in "$root"/usr/bin/*; do
    name=$(basename "$program")
    dynamic=$(readelf -dW "$program") headers=$(readelf -lW "$program") symbols=$(readelf --dyn-syms -W "$program")
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$name: not linked with -z now"
    grep -q 'GNU_RELRO' <<<"$headers" || fail "$name: no relro"
    grep -q 'Flags:.* PIE' <<<"$dynamic" || fail "$name: not a PIE"
    grep -Eq 'GNU_STACK.* RW ' <<<"$headers" || fail "$name: executable stack"
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$name: no stack protector"
    grep -Eq ' __[a-z]+_chk(@| |$)' <<<"$symbols" || fail "$name: no fortified function"
    ! readelf -SW "$program" | grep -q '\.comment' || fail "$name: .comment left in the stripped program"
done

bash "$here/run_lintian.sh" "$deb" "$docs" "${lintian_allowed[@]}" || fail "lintian"
if [ "$gui" = ON ]; then
    desktop="$root/usr/share/applications/orvel-config.desktop"
    exec_name=$(sed -n 's/^Exec=//p' "$desktop")
    [ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which the package lacks"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".* > /dev/null 2>&1 || fail "no icon named $icon"
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate"
    else
        fail "desktop-file-validate is missing (scripts/deps/tools.txt)"
    fi

    metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
    if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
        fail "expected one AppStream metainfo file, found: ${metainfo[*]}"
    elif command -v appstreamcli > /dev/null; then
        appstreamcli validate --no-net --pedantic "${metainfo[0]}" || fail "appstreamcli validate"
        launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${metainfo[0]}")
        [ "$launchable" = "$(basename "$desktop")" ] || fail "metainfo launches '$launchable', not $(basename "$desktop")"
        grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "metainfo has no release $version"
        grep -q '<screenshot type="default">' "${metainfo[0]}" || fail "metainfo has no screenshot"
    else
        fail "appstreamcli is missing (scripts/deps/tools.txt)"
    fi

    # The window's class must be the one the desktop entry names, so that a
    # desktop groups the running window under its launcher.
    wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    if [ "$(id -u)" -ne 0 ] || ! unshare -n true 2> /dev/null; then
        echo "note: window class not checked: opening the window needs a network namespace of its own (root)"
    elif ! command -v Xvfb > /dev/null || ! command -v xprop > /dev/null; then
        fail "window class not checked: Xvfb or xprop missing (scripts/deps/tools.txt)"
    else
        props=$(unshare -n bash "$here/window_class.sh" "$root/usr/bin/orvel_config" "Orvel конфигуратор") ||
            fail "the packaged window did not open: $props"
        class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$props")
        [ -n "$wmclass" ] && [ "$class" = "$wmclass" ] ||
            fail "window class '$class' is not the desktop entry's StartupWMClass '$wmclass'"
        echo "window class: $class"
    fi
fi
if command -v tshark > /dev/null; then
    tshark -G protocols -X "lua_script:$root/usr/$luadir/orvel.lua" 2>/dev/null | grep -q "^Orvel device configuration protocol" ||
        fail "tshark does not load the packaged dissector"
else
    fail "tshark is missing (scripts/deps/tools.txt): the packaged dissector is not checked"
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
