#!/usr/bin/env bash
# Builds what is published, from the tree this script is in, into a folder:
#   build_release.sh [--linux | --windows] OUT
# OUT then holds the Debian package orvel-config_VERSION_ARCH.deb, the
# Windows programs orvel_config.exe and orvelctl.exe, the installer
# orvel-config-VERSION-setup.exe, the portable
# orvel-config-VERSION-windows-x64.zip, the Windows Installer package
# orvel-config-VERSION-x64.msi, and SHA256SUMS of them; the build
# folders are OUT/build/linux and OUT/build/windows (each with a SHA256SUMS of
# its own), and BUILDINFO.txt the commit they were built from and the
# versions of the tools that made them.
# --linux or --windows builds only that side.
#
# The same commit gives the same bytes wherever and whenever it is built
# (docs/packaging.md): every time is SOURCE_DATE_EPOCH, the caller's or else
# the last commit's; the umask is 022, as dpkg-buildpackage sets it (the
# package's modes no longer depend on it, cmake/OrvelDebModes.cmake sees to
# that, but nothing else is to either). JOBS=N parallel jobs.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
die() { echo "build_release.sh: $*" >&2; exit 2; }

sides=(linux windows)
case ${1:-} in
    --linux) sides=(linux); shift ;;
    --windows) sides=(windows); shift ;;
esac
[[ $# -eq 1 ]] || die "usage: build_release.sh [--linux | --windows] OUT"
mkdir -p "$1"
OUT=$(cd "$1" && pwd)

umask 022
# cmake takes SOURCE_DATE_EPOCH from the caller or from the last commit and says which.
describe=$(git -c "safe.directory=$ROOT" -C "$ROOT" describe --always --dirty 2>/dev/null || echo "no git history")
echo "build_release.sh: $describe${SOURCE_DATE_EPOCH:+, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH}"
configure() { cmake "$@" | { grep -E '^-- source date' || true; }; }

version=$(sed -n 's/^project(orvel_config VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[[ -n $version ]] || die "no version in CMakeLists.txt"
artefacts=()
rm -f "$OUT"/*.deb "$OUT"/*.exe "$OUT"/*.zip "$OUT"/*.msi "$OUT/SHA256SUMS"

for side in "${sides[@]}"; do
    build=$OUT/build/$side
    case $side in
        linux)
            # No build type: the packaged Release build; the programs alone.
            configure -S "$ROOT" -B "$build" -G Ninja -DORVEL_WERROR=ON -DBUILD_TESTING=OFF
            cmake --build "$build" -j "$JOBS" --target package
            arch=$(dpkg --print-architecture)
            cp "$build/orvel-config_${version}_${arch}.deb" "$OUT/"
            artefacts+=("$OUT/orvel-config_${version}_${arch}.deb")
            ;;
        windows)
            configure -S "$ROOT" --preset windows -B "$build" -DBUILD_TESTING=OFF
            cmake --build "$build" -j "$JOBS" --target orvel_windows_packages
            # The programs as the packages hold them: signed when the build
            # was given a key (docs/packaging.md), else the build's own.
            for file in windows-stage/orvel_config.exe windows-stage/orvelctl.exe "orvel-config-$version-setup.exe" \
                "orvel-config-$version-windows-x64.zip" "orvel-config-$version-x64.msi"; do
                cp "$build/$file" "$OUT/"
                artefacts+=("$OUT/$(basename "$file")")
            done
            ;;
    esac
done

cmake -DDIR="$OUT" -P "$ROOT/cmake/OrvelChecksums.cmake" "${artefacts[@]}"
# The commit first, since the repository keeps no tags: a rebuild checks it
# out. Then the tools: other versions of these give other bytes, so a rebuild
# that is to match installs the same (docs/packaging.md).
commit=$(git -c "safe.directory=$ROOT" -C "$ROOT" rev-parse --verify -q HEAD 2>/dev/null) || commit=""
if [[ -z $commit ]]; then
    commit="unknown (no git history)"
elif [[ -n $(git -c "safe.directory=$ROOT" -C "$ROOT" status --porcelain --untracked-files=no 2>/dev/null) ]]; then
    commit+=" with changes not committed"
fi
{
    echo "commit $commit"
    dpkg-query -W -f='${Package} ${Version}\n' cmake ninja-build gcc-12 g++-12 binutils libc6-dev libstdc++-12-dev \
        qt6-base-dev qt6-base-dev-tools libqt6widgets6 libxcb1-dev fonts-dejavu-extra dpkg-dev gzip \
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
        nsis zip wixl msitools faketime osslsigncode python3 2>/dev/null | LC_ALL=C sort || true
} > "$OUT/BUILDINFO.txt"
echo "build_release.sh: $OUT/SHA256SUMS"
cat "$OUT/SHA256SUMS"
