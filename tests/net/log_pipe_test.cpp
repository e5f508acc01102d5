// SPDX-License-Identifier: MIT
// The log on a real pipe whose reader stays but stops reading, as
// `orvel_config | less` left unscrolled: the thread that logs goes on, and
// once the reader reads again it gets the lines before the stall, one line
// with the count of those dropped, and the lines logged just before the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/flooded_log.h"

extern char** environ;

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void CloseWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

// Reads fd until it ends, until text ends with until (when given), or until
// the deadline; what came is returned.
std::string ReadFor(int fd, int timeoutMs, const std::string& until = std::string())
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return got;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            return got;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<std::size_t>(n));
        if (!until.empty() && got.size() >= until.size() &&
            got.compare(got.size() - until.size(), until.size(), until) == 0)
            return got;
    }
}

TEST(LogPipe, AStalledReaderCostsDroppedLinesOnlyAndIsToldHowMany)
{
    // Far more than the pipe and the backlog hold together.
    constexpr int kLines = 40000;
    Pipe out;
    Pipe err;
    Pipe in;
    ASSERT_TRUE(out.read >= 0 && err.read >= 0 && in.read >= 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    const std::string count = std::to_string(kLines);
    char* argv[] = {const_cast<char*>(ORVEL_LOG_CHILD), const_cast<char*>(count.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, ORVEL_LOG_CHILD, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    out.CloseWrite();
    err.CloseWrite();
    in.CloseRead();

    // Nothing reads standard output meanwhile: a log that waited for the
    // reader would never get its thread to the end.
    const bool posted = ReadFor(err.read, 30000, "posted\n") == "posted\n";
    std::string written;
    if (posted && ::write(in.write, "go\n", 3) == 3)
        written = ReadFor(out.read, 30000);
    EXPECT_TRUE(posted) << "logging waited for the reader";
    int status = -1;
    for (int waited = 0; waited < 100 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        ::usleep(100 * 1000);
    if (status == -1) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    EXPECT_EQ(orvel::test::CheckFloodedLog(written, kLines), "");
}

}  // namespace
