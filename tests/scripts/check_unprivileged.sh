#!/usr/bin/env bash
# scripts/demo.sh and scripts/install_deps.sh run by a user without root and
# without sudo: each says what it needs and what to run, and exits 1, before
# it builds, installs or sends anything. Runs them as nobody with a PATH that
# holds every program of this machine but sudo. Exits 77 (skipped) without
# root, which the switch to nobody needs.
#   check_unprivileged.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../support/check_common.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root to run as nobody"; exit 77; }
command -v setpriv > /dev/null || { echo "SKIPPED: setpriv missing (util-linux)"; exit 77; }

# nobody may not enter the checkout (a clone in a mode-0700 folder, /root):
# it runs a copy of the scripts in /tmp, which every user can reach, whatever
# TMPDIR says.
work_folder unprivileged
source=$work/tree
mkdir "$source"
cp -R "$1/scripts" "$source/"
chmod -R a+rX "$source"

# Every program on the usual PATH, sudo left out, as a machine without it.
mkdir "$work/bin"
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
    [ -d "$dir" ] || continue
    for program in "$dir"/*; do
        name=$(basename "$program")
        [ "$name" = sudo ] || [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name"
    done
done
printf 'orvel-no-such-package-a\n# a comment\norvel-no-such-package-b coreutils\n' > "$work/deps.txt"
chmod 644 "$work/deps.txt"

as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
        env -i PATH="$work/bin" HOME="$work" TERM=dumb "$@"
}

# name, expected exit status, command, then the lines the output must hold.
check() {
    local name=$1 want=$2 output status=0
    shift 2
    local -a command=()
    while [ "$1" != -- ]; do
        command+=("$1")
        shift
    done
    shift
    output=$(as_nobody "${command[@]}" 2>&1) || status=$?
    [ "$status" -eq "$want" ] || fail "$name exits $status, not $want: $output"
    for line in "$@"; do
        grep -qF -- "$line" <<<"$output" || fail "$name does not say: $line"$'\n'"$output"
    done
    ! grep -qi -e 'sudo: not found' -e 'command not found' -e 'permission denied' <<<"$output" ||
        fail "$name fails on its own: $output"
    [ "$name" != demo.sh ] || ! grep -q -e '^install_deps:' -e '^-- ' <<<"$output" ||
        fail "demo.sh went on to install or build before saying what it needs"
    echo "--- $name ($status)"
    echo "$output"
}

check "install_deps.sh with missing packages" 1 bash "$source/scripts/install_deps.sh" "$work/deps.txt" -- \
    "2 of 3 packages are missing: orvel-no-such-package-a orvel-no-such-package-b" \
    "installing them needs root, and sudo is not installed. As root (for example with su), run:" \
    "apt-get update && apt-get install -y -q --no-install-recommends orvel-no-such-package-a orvel-no-such-package-b" \
    "install_deps: then run $source/scripts/install_deps.sh again."
# Started by another script (test.sh, the demo), it names that one to run again.
mkdir -p "$work/caller/scripts"
printf 'bash %q %q\n' "$source/scripts/install_deps.sh" "$work/deps.txt" > "$work/caller/scripts/test.sh"
chmod -R a+rX "$work/caller"
check "install_deps.sh started by test.sh" 1 bash "$work/caller/scripts/test.sh" -- \
    "2 of 3 packages are missing: orvel-no-such-package-a orvel-no-such-package-b" \
    "install_deps: then run $work/caller/scripts/test.sh again."
printf 'coreutils\n' > "$work/present.txt"
check "install_deps.sh with everything present" 0 bash "$source/scripts/install_deps.sh" "$work/present.txt" -- \
    "install_deps: all 1 packages present"
check "demo.sh" 1 bash "$source/scripts/demo.sh" -- \
    "network namespaces, which need root, and sudo is not installed" \
    "    bash $source/scripts/demo.sh"

end_checks "unprivileged runs say what to do"
