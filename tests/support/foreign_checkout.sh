# Sourced by tests of the checks that ask git about a checkout: makes a small
# committed git tree in a folder and gives it to another owner, as a
# checkout looks to root who runs su in it.
#   orvel_foreign_checkout DIR   the files already in DIR, committed, then
#                                all of DIR owned by uid and gid 54321
orvel_foreign_checkout() {
    git -C "$1" init -q
    git -C "$1" add -A
    git -C "$1" -c user.name=Tester -c user.email=tester@orvel.invalid commit -q -m "a tree of another owner"
    chown -R 54321:54321 "$1"
}
