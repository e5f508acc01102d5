// SPDX-License-Identifier: MIT
#include "platform/sys/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

namespace orvel::sys {

void GuardStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
    // Without this the first socket or file opened would become the missing
    // stream, and log lines would be written into it.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::ostream& Utf8Out()
{
    return std::cout;
}

std::ostream& Utf8Err()
{
    return std::cerr;
}

}  // namespace orvel::sys
