#!/usr/bin/env bash
# Same commit, same bytes: builds what is published (scripts/build_release.sh)
# twice from copies of this tree, the second time in another folder (with a
# space in its path), later, as another user (when run as root), with another
# umask, locale, time zone, number of jobs and home, and with the commit time
# taken from git instead of from the caller; then compares every artefact byte
# for byte and shows, for one that differs, where (diffoscope, or cmp). Also
# checks that the times the artefacts carry are the commit's, not the clock's.
#   check_reproducible.sh SOURCE_DIR
set -euo pipefail
SRC=$(cd "${1:?}" && pwd)
SKIP=77
# shellcheck source=../support/git_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/git_checkout.sh"
status=0
orvel_git_checkout "$SRC" || status=$?
[ "$status" -eq 0 ] || exit "$status"
for tool in cmake ninja cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool missing"; exit $SKIP; }
done
sides=()
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v makensis >/dev/null ||
    ! command -v zip >/dev/null; then
    sides=(--linux)
    echo "note: no MinGW-w64, makensis or zip: the Debian package only"
fi
JOBS=${JOBS:-3}

work=$(mktemp -d /tmp/orvel-repro-XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The tree as it is now, committed or not; the copy gets the time of copying,
# as a fresh clone does.
copy_tree() {
    mkdir -p "$1"
    orvel_git "$SRC" ls-files -z --cached --others --exclude-standard > "$work/files" ||
        fail "git does not list the files of $SRC"
    (cd "$SRC" && while IFS= read -r -d '' path; do [[ -e $path ]] && printf '%s\0' "$path"; done < "$work/files" |
        xargs -0 cp --parents --no-preserve=all -t "$1")
    chmod -R u+rwX,go+rX "$1"
    chmod +x "$1"/scripts/*.sh
}

epoch=$(orvel_git "$SRC" log -1 --format=%ct)

# First: the commit time given by the caller, root's umask 022, UTC, the C locale.
one=$work/one/orvel
copy_tree "$one"
echo "=== first build in $one"
(cd "$one" && umask 022 && env -i PATH="$PATH" HOME="$work/one" USER=root LOGNAME=root TZ=UTC LC_ALL=C \
    SOURCE_DATE_EPOCH="$epoch" JOBS="$JOBS" bash scripts/build_release.sh "${sides[@]}" "$work/one/out") \
    > "$work/one.log" 2>&1 || { tail -n 40 "$work/one.log"; fail "the first build failed"; }
grep -E 'build_release.sh:|source date' "$work/one.log" | head -n 3

# Second: in a git history of its own whose commit has the same time (so the
# build takes it from git), a Turkish locale made here, a time zone 13:45
# ahead, umask 077, and, as root, a user id of its own with no name.
two="$work/two/a folder with spaces/orvel"
copy_tree "$two"
mkdir -p "$work/locales" "$work/two/home"
locale_env=(LC_ALL=C.UTF-8)
if command -v localedef >/dev/null && localedef -i tr_TR -f UTF-8 "$work/locales/tr_TR.UTF-8" 2>/dev/null; then
    locale_env=(LOCPATH="$work/locales" LC_ALL=tr_TR.UTF-8 LANG=tr_TR.UTF-8)
    chmod -R go+rX "$work/locales"
fi
(cd "$two" && git init -q && git add -A &&
    GIT_COMMITTER_DATE="@$epoch +1345" git -c user.name=Builder -c user.email=builder@orvel.invalid \
        commit -q --date="@$epoch +1345" -m "the tree under test")
as_user=()
user=$(id -un)
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
    chown -R 54321:54321 "$work/two"
    as_user=(setpriv --reuid=54321 --regid=54321 --clear-groups)
    user=builder2
fi
echo "=== second build in $two as $user ($(id -u "$user" 2>/dev/null || echo 54321)), ${locale_env[*]}, TZ=Pacific/Chatham, umask 077"
(cd "$two" && umask 077 && "${as_user[@]}" env -i PATH="$PATH" HOME="$work/two/home" USER="$user" LOGNAME="$user" \
    TZ=Pacific/Chatham "${locale_env[@]}" JOBS=$((JOBS > 1 ? JOBS - 1 : 1)) \
    bash scripts/build_release.sh "${sides[@]}" "$work/two/out") \
    > "$work/two.log" 2>&1 || { tail -n 40 "$work/two.log"; fail "the second build failed"; }
grep -E 'build_release.sh:|source date' "$work/two.log" | head -n 3
grep -q "source date .*($epoch) from the last commit" "$work/two.log" ||
    fail "the second build did not take its time from the commit"

# Byte for byte, each artefact; where one differs, where.
differ=0
names=$(cd "$work/one/out" && ls -1 | grep -v '^build$')
[[ $names == "$(cd "$work/two/out" && ls -1 | grep -v '^build$')" ]] ||
    fail "the builds made different files: $(ls "$work/one/out") / $(ls "$work/two/out")"
# BUILDINFO.txt names each tree's own commit (the first has no history):
# the rest of it, the tools, must be the same.
head=$(git -c "safe.directory=$two" -C "$two" rev-parse HEAD)
[[ $(head -n 1 "$work/two/out/BUILDINFO.txt") == "commit $head" ]] ||
    fail "BUILDINFO.txt does not begin with the commit $head: $(head -n 1 "$work/two/out/BUILDINFO.txt")"
[[ $(head -n 1 "$work/one/out/BUILDINFO.txt") == "commit unknown (no git history)" ]] ||
    fail "BUILDINFO.txt of the tree without history names a commit: $(head -n 1 "$work/one/out/BUILDINFO.txt")"
for side in one two; do
    sed 1d "$work/$side/out/BUILDINFO.txt" >"$work/$side.buildinfo"
done
for name in $names; do
    one_file=$work/one/out/$name two_file=$work/two/out/$name
    if [[ $name == BUILDINFO.txt ]]; then
        one_file=$work/one.buildinfo two_file=$work/two.buildinfo
    fi
    if cmp -s "$one_file" "$two_file"; then
        echo "same: $name ($(stat -c %s "$work/one/out/$name") bytes)"
        continue
    fi
    differ=1
    echo "DIFFERS: $name"
    if command -v diffoscope >/dev/null; then
        timeout 300 diffoscope --no-progress --text - "$one_file" "$two_file" | head -n 150 || true
    else
        cmp -l "$one_file" "$two_file" | head -n 20 || true
    fi
done
[[ $differ == 0 ]] || fail "the two builds of one commit differ"
(cd "$work/one/out" && sha256sum -c --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files beside it"

# The times the artefacts carry are the commit's.
out=$work/one/out
want=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
deb=$(ls "$out"/*.deb)
times=$( { dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc; dpkg-deb --ctrl-tarfile "$deb" | tar -tv --full-time --utc; } |
    awk '{print $4, $5}' | sort -u)
[[ $times == "$want" ]] || fail "the .deb's members carry $(tr '\n' ' ' <<<"$times"), not the commit's $want"
echo "the .deb's members: $want"
if [[ ${#sides[@]} -eq 0 ]]; then
    # The zip's DOS times have two-second steps; zip rounds an odd second up.
    want_zip=$(date -u -d "@$(((epoch + 1) / 2 * 2))" '+%Y%m%d.%H%M%S')
    zip_times=$(TZ=UTC0 zipinfo -T "$out"/*.zip | awk '/^-/ {print $7}' | sort -u)
    [[ $zip_times == "$want_zip" ]] || fail "the zip's members carry $zip_times, not the commit's $want_zip"
    echo "the zip's members: $want_zip"
    for exe in orvel_config.exe orvelctl.exe; do
        # The PE header's time stamp: 4 bytes, 8 after the header's start (at 0x3c).
        header=$(od -An -tu4 -j 60 -N 4 "$out/$exe" | tr -d ' ')
        stamp=$(od -An -tu4 -j $((header + 8)) -N 4 "$out/$exe" | tr -d ' ')
        [[ $stamp == "$epoch" ]] || fail "$exe is stamped $stamp, not the commit's $epoch"
    done
    echo "the programs' PE time stamps: $epoch"
fi
echo "two builds of one commit, bytes alike: $(tr '\n' ' ' <<<"$names")"
