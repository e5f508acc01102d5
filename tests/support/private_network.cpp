// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "child_process.h"
#include "netns_lab.h"

namespace orvel::test {
namespace {

// Moves the process into its own network namespace and confirms that it worked.
// EnterPrivateNetwork goes on only with exactly one thread (an uncountable -1 is refused too),
// unshares, compares the result with process 1's namespace and then raises loopback. The first
// step that fails ends it with false and a reason in why.
int ThreadCount()
{
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

// Inode and device number together identify a namespace, so both have to match.
bool SameNamespaceAsInit()
{
    struct stat own {};
    struct stat init {};
    return ::stat("/proc/self/ns/net", &own) == 0 && ::stat("/proc/1/ns/net", &init) == 0 &&
           own.st_ino == init.st_ino && own.st_dev == init.st_dev;
}

}  // namespace

bool LacksNamespacePrivilege()
{
    return ::geteuid() != 0;
}

bool EnterPrivateNetwork(std::string* why)
{
    // unshare moves only the calling thread; a thread started earlier would
    // stay in the machine's namespace.
    if (ThreadCount() != 1) {
        *why = "EnterPrivateNetwork must run before any thread is started";
        return false;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        *why = std::string("unshare(CLONE_NEWNET) failed: ") + std::strerror(errno) +
               "; network namespaces need root (CAP_SYS_ADMIN)";
        return false;
    }
    if (SameNamespaceAsInit()) {
        *why = "still in the machine's network namespace after unshare";
        return false;
    }
    std::string output;
    // A new network namespace starts with lo down; without this step, loopback traffic between the
    // tests' sockets would fail.
    if (!RunInNamespace(-1, {"ip", "link", "set", "lo", "up"}, 10000, &output)) {
        *why = "cannot bring lo up in the private namespace: " + output;
        return false;
    }
    return true;
}

}  // namespace orvel::test
