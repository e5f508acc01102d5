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
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/log_writer.h"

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
        if (!until.empty() && got.size() >= until.size() && got.compare(got.size() - until.size(), until.size(), until) == 0)
            return got;
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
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
    const std::string posted = ReadFor(err.read, 30000, "posted\n");
    if (posted != "posted\n")
        ::kill(child, SIGKILL);
    EXPECT_EQ(posted, "posted\n") << "logging waited for the reader";
    ASSERT_EQ(::write(in.write, "go\n", 3), 3);
    const std::string written = ReadFor(out.read, 30000);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // Lines also go while the writer falls behind the thread that logs, not
    // only while the reader stalls: wherever lines are missing, the count
    // of exactly those stands in their place.
    const std::string told = "Can't write log, output not read. Lines dropped = ";
    std::vector<std::string> lines = Lines(written);
    std::vector<std::string> after;
    for (int i = 0; i < 1000; ++i)
        after.push_back("after " + std::to_string(i));
    ASSERT_GE(lines.size(), after.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(after.size()), lines.end()), after)
        << "the lines logged just before the end did not all come";
    lines.resize(lines.size() - after.size());
    long long next = 0;  // the flood line that comes next when none is missing
    long long dropped = 0;
    long long counts = 0;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (line->rfind(told, 0) == 0) {
            dropped += std::stoll(line->substr(told.size()));
            ++counts;
            continue;
        }
        ASSERT_EQ(*line, "flood " + std::to_string(next + dropped)) << "torn, reordered or missing uncounted";
        next += dropped + 1;
        dropped = 0;
    }
    EXPECT_EQ(next + dropped, kLines) << "lines at the end missing uncounted";
    EXPECT_GT(counts, 0) << "nothing dropped: the pipe took everything";
    EXPECT_EQ(std::string(orvel::sys::DroppedLinesText(7)), told + "7\n");
}

}  // namespace
