# Sourced by scripts that write into the checkout and may run as root (su,
# sudo) in a checkout that belongs to another user: what they wrote there
# goes back to that user, whose next build and test run must overwrite it.
#   orvel_tree_owner ROOT          uid:gid of the checkout ROOT
#   orvel_give_back ROOT PATH...   as root: PATHs inside ROOT, with all they
#                                  hold, to ROOT's owner; otherwise nothing

orvel_tree_owner() { stat -c %u:%g "$1"; }

orvel_give_back() {
    local root owner path
    root=$(realpath -m "$1")
    shift
    [ "$(id -u)" -eq 0 ] || return 0
    owner=$(orvel_tree_owner "$root") || return 0
    [ "${owner%%:*}" -ne 0 ] || return 0
    for path in "$@"; do
        path=$(realpath -m "$path")
        # A build folder elsewhere is not the checkout's.
        [[ $path == "$root"/* ]] || continue
        [ ! -e "$path" ] || chown -R -h "$owner" "$path"
    done
}
