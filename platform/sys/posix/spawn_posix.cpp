// SPDX-License-Identifier: MIT
#include "platform/sys/sys.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "argv_pointers.h"

extern char** environ;

namespace orvel::sys {

int Sys::SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return EINVAL;
    std::vector<char*> args = posix::ArgvPointers(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child inherits no descriptor of ours. Our sockets are close-on-exec
    // already; this also covers whatever a library opened without the flag.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Nor our standard streams: what the command prints (arp reports a
    // missing entry or a refused deletion) must not run into the diagnostic
    // log on our standard output, nor wait for our input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return rc;

    // Nobody waits for the command, but it must not stay behind as a zombie.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a reaper the child lingers as a zombie until we exit; harmless.
    }
    return 0;
}

}  // namespace orvel::sys
