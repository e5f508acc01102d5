#!/usr/bin/env bash
# scripts/demo.sh run as root (su) in a checkout that belongs to another user
# (nobody): what it writes there, the build and the screenshots, belongs to
# that user afterwards; the window gets the user's X authority; it asks for
# the packages it builds and runs with, not the whole toolchain of the tests.
# A copy of the scripts runs with a stand-in lab (no namespace, nothing sent)
# and stand-ins for cmake, the package tools and the user's passwd entry, in
# a network namespace of its own. Exits 77 (skipped) without root.
#   check_demo_as_root.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../support/check_common.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root, as the demo run by su"; exit 77; }
id nobody > /dev/null 2>&1 || { echo "SKIPPED: no user nobody"; exit 77; }
unshare -n true 2> /dev/null || { echo "SKIPPED: no network namespace of its own can be made"; exit 77; }

work_folder demo-root

mkdir "$work/bin" "$work/home"
# cmake: a configure leaves a cache, a build the two programs.
cat > "$work/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "\$*" >> "$work/cmake.log"
if [ "\$1" = --build ]; then
    mkdir -p "\$2/app" "\$2/tools/devsim"
    : > "\$2/app/orvel_config"
    : > "\$2/tools/devsim/orvel_devsim"
else
    while [ "\$1" != -B ]; do shift; done
    mkdir -p "\$2/CMakeFiles"
    : > "\$2/CMakeCache.txt"
fi
EOF
# Every package asked for is there; none is installed.
cat > "$work/bin/dpkg-query" <<EOF
#!/usr/bin/env bash
echo "\${@: -1}" >> "$work/asked"
printf 'install ok installed'
EOF
printf '#!/bin/sh\necho "apt-get must not run here" >&2\nexit 1\n' > "$work/bin/apt-get"
# The checkout's owner, with a home of the test's.
cat > "$work/bin/getent" <<EOF
#!/bin/sh
[ "\$1" = passwd ] && [ "\$2" = "$(id -u nobody)" ] || exec /usr/bin/getent "\$@"
echo "nobody:x:$(id -u nobody):$(id -g nobody):nobody:$work/home:/usr/sbin/nologin"
EOF
chmod 755 "$work"/bin/*
: > "$work/home/.Xauthority"
: > "$work/session-authority"

# Each case a fresh checkout of nobody's; the lab a stand-in that keeps the
# window's command line and, for the tour, writes one screenshot.
# name | environment | the XAUTHORITY the window must get ('' for the tour)
cases=(
    "no display: the tour||"
    "su from the user's X session|DISPLAY=:97|XAUTHORITY=$work/home/.Xauthority"
    "su with the session's own authority|DISPLAY=:97 XAUTHORITY=$work/session-authority|XAUTHORITY=$work/session-authority"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name environment authority <<<"$entry"
    tree=$work/tree
    rm -rf "$tree" "$work/lab" "$work/asked" "$work/cmake.log"
    mkdir -p "$tree" "$work/lab"
    cp -R "$1/scripts" "$tree/"
    cat > "$tree/scripts/lab.sh" <<EOF
orvel_lab_dir() { echo "$work/lab/\$1"; }
orvel_lab_down() { :; }
orvel_lab_up() { mkdir -p "$work/lab/\$1"; }
orvel_lab_status() { :; }
orvel_lab_env() { echo "ORVEL_LAB_DIR=$work/lab/\$1"; }
orvel_lab_run_stoppable() {
    shift
    printf '%s\n' "\$@" > "$work/lab/window"
    while [ \$# -gt 1 ]; do
        [ "\$1" != --out ] || echo png > "\$2/01-search.png"
        shift
    done
}
EOF
    chown -R nobody:"$(id -gn nobody)" "$tree"
    status=0
    # shellcheck disable=SC2086 # the environment is words on purpose
    output=$(unshare -n env -i PATH="$work/bin:/usr/sbin:/usr/bin:/sbin:/bin" HOME=/root TERM=dumb $environment \
        bash "$tree/scripts/demo.sh" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$name: exits $status: $output"
    foreign=$(find "$tree" ! -user nobody -printf '%u %P\n' | head -n 5)
    [ -z "$foreign" ] || fail "$name: left in the user's checkout, not the user's: $foreign"
    [ -n "$authority" ] || [ -f "$tree/build/demo-screenshots/01-search.png" ] ||
        fail "$name: no screenshot in build/demo-screenshots: $output"
    [ -z "$authority" ] || grep -qxF -- "$authority" "$work/lab/window" ||
        fail "$name: the window does not get $authority: $(tr '\n' ' ' < "$work/lab/window" 2> /dev/null)"
    grep -q -- "-DBUILD_TESTING=OFF" "$work/cmake.log" || fail "$name: a new build/ wants the tests' tools: $(cat "$work/cmake.log")"
    echo "--- $name ($status)"
done

# Once: what the demo asks for.
for package in build-essential cmake qt6-base-dev iproute2 xvfb; do
    grep -qx -- "$package" "$work/asked" || fail "the demo does not ask for $package"
done
for package in wine g++-mingw-w64-x86-64-posix nsis clang cppcheck lintian libgtest-dev libbenchmark-dev; do
    ! grep -qx -- "$package" "$work/asked" || fail "the demo asks for $package, which it does not use"
done
echo "the demo asks for $(sort -u "$work/asked" | wc -l) packages"

end_checks "as root in a user's checkout: everything the user's, the user's X authority (${#cases[@]} cases)"
