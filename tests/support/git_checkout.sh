# Sourced by the checks that ask git about a checkout. The checkout may
# belong to another user (root by su in one's own checkout): git then refuses
# it ("dubious ownership") unless told it is safe, and such a refusal must
# fail the check with git's message, not pass for "no git tree" or "nothing
# to check".
#   orvel_git ROOT ARG...   git ARG... on the checkout ROOT, trusted for this call
#   orvel_git_checkout ROOT
#       returns 0 when git reads ROOT; 77 with a line saying so when ROOT
#       holds no git tree (a source archive: there is nothing to ask); 1
#       with git's message when git fails on it

orvel_git() {
    local root
    root=$(cd "$1" && pwd -P) || return 1
    shift
    git -c "safe.directory=$root" -C "$root" "$@"
}

orvel_git_checkout() {
    local message
    if ! command -v git > /dev/null; then
        echo "SKIPPED: git is not installed"
        return 77
    fi
    if [ ! -e "$1/.git" ]; then
        echo "SKIPPED: $1 holds no git tree (.git)"
        return 77
    fi
    message=$(orvel_git "$1" rev-parse --git-dir 2>&1 > /dev/null) && return 0
    echo "FAIL: git does not read the checkout $1: $message"
    return 1
}
