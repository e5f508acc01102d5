#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/deps/*.txt (or in the lists
# given as arguments) that are missing.
#
#   scripts/install_deps.sh [LIST.txt...]
#
# Installing needs root: as another user it uses sudo when there is one, and
# otherwise says which packages are missing and the command to run as root.
# Exit status 0: every package is there (or now installed); 1: packages are
# missing and could not be installed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
say() { echo "install_deps: $*"; }

lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=("$ROOT"/scripts/deps/*.txt)
if ! command -v dpkg-query > /dev/null || ! command -v apt-get > /dev/null; then
    say "needs a Debian-based system (dpkg-query and apt-get); install the packages named in ${lists[*]} by hand"
    exit 1
fi

mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && { say "all ${#wanted[@]} packages present"; exit 0; }

# What to run again afterwards: the script of ours that called this one
# (test.sh, demo.sh), as its user started it, or else this one.
again=$0
mapfile -d '' -t caller < <(cat "/proc/$PPID/cmdline" 2>/dev/null || true)
if [ ${#caller[@]} -ge 2 ] && [[ ${caller[0]##*/} =~ ^(ba)?sh$ ]] && [[ ${caller[1]} == *.sh ]] &&
    [ "$(basename "${caller[1]}")" != install_deps.sh ] && [ -f "$ROOT/scripts/$(basename "${caller[1]}")" ]; then
    again=$(printf '%q ' "${caller[@]:1}")
    again=${again% }
fi

command=(apt-get install -y -q --no-install-recommends "${missing[@]}")
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
        say "${#missing[@]} of ${#wanted[@]} packages are missing: ${missing[*]}"
        say "installing them needs root, and sudo is not installed. As root (for example with su), run:"
        echo "    apt-get update && ${command[*]}"
        say "then run $again again."
        exit 1
    fi
    say "installing needs root: asking sudo"
    SUDO=(sudo)
fi

say "installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" "${command[@]}"
