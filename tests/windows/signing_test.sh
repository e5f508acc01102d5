#!/usr/bin/env bash
# Signing, end to end, with a throwaway certificate made here: a Windows
# build given a certificate, a key and the key's password in a file signs the
# programs before they are packed, the NSIS installer and the uninstaller it
# writes, and the MSI, each with SHA-256; every signature verifies against
# the throwaway authority and none against another. With the signatures
# removed, every program, whichever package it came out of, is byte for byte
# the program of the unsigned build of the same commit: signing hides
# nothing of what the source produced. The build without a key signs nothing.
#   signing_test.sh SOURCE_DIR UNSIGNED_CONFIG UNSIGNED_CTL UNSIGNED_SETUP UNSIGNED_MSI SOURCE_DATE_EPOCH
#                   WINE_RUN PREFIX NETSH_STUB
set -euo pipefail
SRC=${1:?} UNSIGNED_CONFIG=${2:?} UNSIGNED_CTL=${3:?} UNSIGNED_SETUP=${4:?} UNSIGNED_MSI=${5:?}
EPOCH=${6?} WINE_RUN=${7:?} PREFIX=${8:?} NETSH_STUB=${9:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
JOBS=${JOBS:-$(nproc)}

# The throwaway authority, and a code-signing certificate it issued, whose
# key is kept encrypted under a password in a file of its own.
K=$WORK/keys
mkdir -m 700 "$K"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvel throwaway test CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign \
    -keyout "$K/ca.key" -out "$K/ca.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Someone else" \
    -addext basicConstraints=critical,CA:TRUE -keyout "$K/other.key" -out "$K/other.pem" 2>/dev/null
(umask 077 && openssl rand -hex 16 >"$K/password")
openssl req -newkey rsa:2048 -subj "/CN=Orvel throwaway test signer" -passout "file:$K/password" \
    -keyout "$K/signer.key" -out "$K/signer.csr" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$K/ext"
openssl x509 -req -in "$K/signer.csr" -CA "$K/ca.pem" -CAkey "$K/ca.key" -CAcreateserial -days 2 \
    -extfile "$K/ext" -out "$K/signer.pem" 2>/dev/null

signed() { osslsigncode verify -CAfile "$K/ca.pem" -in "$1" >"$WORK/verify.txt" 2>&1; }
check_signed() {
    signed "$1" || fail "$2: the signature does not verify: $(tail -n 3 "$WORK/verify.txt")"
    grep -q 'Message digest algorithm *: SHA256' "$WORK/verify.txt" || fail "$2: not signed with SHA-256"
    osslsigncode verify -CAfile "$K/other.pem" -in "$1" >/dev/null 2>&1 && fail "$2 verifies against another authority"
    return 0
}
# The program without its signature against the unsigned build's.
check_program() {
    check_signed "$1" "$3"
    rm -f "$WORK/unsigned.exe"
    osslsigncode remove-signature -in "$1" -out "$WORK/unsigned.exe" >/dev/null || fail "$3: the signature could not be removed"
    cmp "$WORK/unsigned.exe" "$2" || fail "$3 without its signature is not the unsigned build's $(basename "$2")"
}

# Without a key nothing is signed.
for file in "$UNSIGNED_CONFIG" "$UNSIGNED_CTL" "$UNSIGNED_SETUP" "$UNSIGNED_MSI"; do
    osslsigncode extract-signature -in "$file" -out "$WORK/none.sig" >/dev/null 2>&1 &&
        fail "the build without a key signed $(basename "$file")"
done

B=$WORK/build
env ORVEL_SIGN_CERT="$K/signer.pem" ORVEL_SIGN_KEY="$K/signer.key" ORVEL_SIGN_PASSWORD_FILE="$K/password" \
    ${EPOCH:+SOURCE_DATE_EPOCH=$EPOCH} \
    cmake -S "$SRC" --preset windows -B "$B" >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; fail "configure"; }
grep -q 'signed with' "$WORK/configure.log" || fail "the build did not take the key"
# The password is never on a command line the build runs.
password=$(cat "$K/password")
grep -rqF "$password" "$B/build.ninja" "$B/orvel-sign" "$B/CMakeCache.txt" && fail "the password is in the build's commands"
cmake --build "$B" -j "$JOBS" --target orvel_windows_packages >"$WORK/build.log" 2>&1 || { tail -n 30 "$WORK/build.log"; fail "build"; }

SETUP=$(echo "$B"/orvel-config-*-setup.exe)
MSI=$(echo "$B"/orvel-config-*-x64.msi)
ZIP=$(echo "$B"/orvel-config-*-windows-x64.zip)
check_program "$B/windows-stage/orvel_config.exe" "$UNSIGNED_CONFIG" "the staged orvel_config.exe"
check_program "$B/windows-stage/orvelctl.exe" "$UNSIGNED_CTL" "the staged orvelctl.exe"
check_signed "$SETUP" "the installer"
check_signed "$MSI" "the MSI"

mkdir "$WORK/zip"
unzip -q "$ZIP" -d "$WORK/zip"
check_program "$WORK/zip/orvel_config.exe" "$UNSIGNED_CONFIG" "orvel_config.exe from the zip"
check_program "$WORK/zip/orvelctl.exe" "$UNSIGNED_CTL" "orvelctl.exe from the zip"

mkdir "$WORK/msi"
(cd "$WORK/msi" && msiextract "$MSI" >/dev/null) || fail "msiextract"
for program in orvel_config orvelctl; do
    found=$(find "$WORK/msi" -name "$program.exe" | head -n 1)
    [[ -n $found ]] || fail "$program.exe is not in the MSI"
    unsigned=$UNSIGNED_CONFIG
    [[ $program == orvelctl ]] && unsigned=$UNSIGNED_CTL
    check_program "$found" "$unsigned" "$program.exe from the MSI"
done

# The installer installs what it signed, and the uninstaller it wrote is signed.
export ORVEL_WINE_OVERRIDES="netsh.exe=n"
rm -rf "$PREFIX"
"$WINE_RUN" --prefix "$PREFIX" -- cmd /c exit 0 >/dev/null
cp "$NETSH_STUB" "$PREFIX/drive_c/windows/system32/netsh.exe"
"$WINE_RUN" --prefix "$PREFIX" --wait-all -- "$SETUP" /S || fail "the signed installer did not install"
DIR="$PREFIX/drive_c/Program Files/Orvel configurator"
check_signed "$DIR/uninstall.exe" "the installed uninstaller"
check_program "$DIR/orvel_config.exe" "$UNSIGNED_CONFIG" "the installed orvel_config.exe"
check_program "$DIR/orvelctl.exe" "$UNSIGNED_CTL" "the installed orvelctl.exe"
"$WINE_RUN" --prefix "$PREFIX" --wait-all -- "C:\\Program Files\\Orvel configurator\\uninstall.exe" /S ||
    fail "the signed uninstaller failed"
[[ ! -e $DIR ]] || fail "the signed uninstaller left $DIR"
rm -rf "$PREFIX"
echo "programs, installer, uninstaller and MSI signed (SHA-256) and verified; without signatures the programs are the unsigned build's"
