#!/usr/bin/env bash
# scripts/test.sh run by a user without root (nobody) ends with how many
# tests each run skipped and the command that runs them too, as root; run as
# root (as CI runs it), where every test can run, it fails, naming each
# skipped test with its reason; and in nobody's checkout it leaves the build
# folders nobody's. A copy
# of the scripts runs with cmake a stand-in and ctest running a small project
# of the test's own, whose tests skip as the namespace tests do without root;
# in a network namespace of its own. Exits 77 (skipped) without root, which
# the switch to nobody needs.
#   check_test_summary.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../support/check_common.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root to run as nobody"; exit 77; }
command -v setpriv > /dev/null || { echo "SKIPPED: setpriv missing (util-linux)"; exit 77; }
unshare -n true 2> /dev/null || { echo "SKIPPED: no network namespace of its own can be made"; exit 77; }

work_folder test-summary

# Five tests, two of which skip.
mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(summary NONE)
enable_testing()
foreach(name IN ITEMS plain other third)
  add_test(NAME ${name} COMMAND true)
endforeach()
foreach(name IN ITEMS needs_namespace needs_namespace_too)
  add_test(NAME ${name} COMMAND sh -c "echo 'SKIPPED: needs root'; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
CMAKE
cmake -S "$work/project" -B "$work/project-build" > /dev/null

mkdir "$work/bin"
# cmake: a configure leaves a cache in the build folder, nothing else.
cat > "$work/bin/cmake" <<'CMAKE'
#!/bin/sh
while [ $# -gt 0 ] && [ "$1" != -B ]; do shift; done
[ $# -lt 2 ] || { mkdir -p "$2" && : > "$2/CMakeCache.txt"; }
CMAKE
# ctest: the project's tests, its results kept where test.sh asks.
cat > "$work/bin/ctest" <<CTEST
#!/bin/sh
junit=
while [ \$# -gt 0 ]; do
    [ "\$1" != --output-junit ] || junit=\$2
    shift
done
exec $(command -v ctest) --test-dir $work/project-build \${junit:+--output-junit "\$junit"}
CTEST
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$work/bin/dpkg-query"
chmod 755 "$work"/bin/*

tree=$work/tree
mkdir "$tree"
cp -R "$1/scripts" "$tree/"
chown -R nobody "$tree" "$work/project-build"

if command -v sudo > /dev/null; then
    again="    sudo env JOBS=2 ORVEL_QUICK=1 bash $tree/scripts/test.sh"
else
    again="    su -c 'env JOBS=2 ORVEL_QUICK=1 bash $tree/scripts/test.sh'"
fi
not_root="Not root: the tests that need private network namespaces were skipped. To run them too, as root:"

root_run="Root run: every test and step can run here, so none may be skipped or left out; each above says why it was."
reasons=("    needs_namespace: needs root" "    needs_namespace_too: needs root")
no_skips="ORVEL_NO_SKIPS=1: no test or step may be skipped or left out; each above says why it was."
# user | environment | exit status | the last lines of the output, in this order ('' a line that must not be there: the next one)
cases=(
    "nobody|ORVEL_NO_SKIPS=1|1|main build: 2 of 5 tests skipped|${reasons[0]}|${reasons[1]}|Windows build: 2 of 5 tests skipped|${reasons[0]}|${reasons[1]}|$no_skips||$not_root"
    "nobody||0|main build: 2 of 5 tests skipped||${reasons[0]}|Windows build: 2 of 5 tests skipped|$not_root|$again||$root_run"
    "root||1|main build: 2 of 5 tests skipped|${reasons[0]}|${reasons[1]}|Windows build: 2 of 5 tests skipped|${reasons[0]}|${reasons[1]}|$root_run||$not_root"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -a want <<<"$entry"
    user=${want[0]} environment=${want[1]} want_status=${want[2]}
    want=("${want[@]:3}")
    as=()
    [ "$user" = root ] || as=(setpriv --reuid="$user" --regid=nogroup --clear-groups --reset-env)
    rm -rf "$tree/build" "$tree/build-windows"
    status=0
    # shellcheck disable=SC2086 # the environment is words on purpose
    output=$(unshare -n "${as[@]}" env -i PATH="$work/bin:/usr/sbin:/usr/bin:/sbin:/bin" HOME="$work" TERM=dumb \
        JOBS=2 ORVEL_QUICK=1 $environment bash "$tree/scripts/test.sh" 2>&1) || status=$?
    user="$user${environment:+ with $environment}"
    [ "$status" -eq "$want_status" ] || fail "as $user: test.sh exits $status, not $want_status"
    tail=$(tail -n 12 <<<"$output")
    at=0 absent=0
    for line in "${want[@]}"; do
        if [ -z "$line" ]; then
            absent=1
            continue
        fi
        # The first line that says it after the one before; anywhere for a line that must not be there.
        after=$at
        [ "$absent" = 0 ] || after=0
        found=$(grep -nxF -- "$line" <<<"$tail" | cut -d: -f1 | awk -v after="$after" '$1 > after' | head -n 1 || true)
        if [ "$absent" = 1 ]; then
            [ -z "$found" ] || fail "as $user: test.sh says: $line"
        elif [ -z "$found" ]; then
            fail "as $user: the end of test.sh's output does not say, in its place: $line"
        else
            at=$found
        fi
        absent=0
    done
    # As root in nobody's checkout, the build folders stay nobody's.
    foreign=$(find "$tree" ! -user nobody -printf '%u %P\n' | head -n 5)
    [ -z "$foreign" ] || fail "as $user: left in nobody's checkout, not nobody's: $foreign"
    [ -e "$tree/build/CMakeCache.txt" ] || fail "as $user: no build folder was made"
    echo "--- as $user: the end of test.sh's output"
    echo "$tail"
done
end_checks "test.sh ends with what it skipped (${#cases[@]} cases)"
