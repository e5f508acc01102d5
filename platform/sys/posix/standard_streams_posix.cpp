// SPDX-License-Identifier: MIT
#include "platform/sys/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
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

bool WriteStandardOutput(const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, text, length);
        if (written >= 0) {
            text += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR)
            continue;
        // An output that another program made non-blocking is waited for here.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wait{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&wait, 1, -1);
            continue;
        }
        return false;
    }
    return true;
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
