// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/sys/posix/argv_pointers.h"

// Starts external programs inside a network namespace and collects their output and exit status.
// StartInNamespace looks the program up, forks and execs; RunInNamespace puts a pipe around it and
// reads until the output ends; WaitChild reaps the child and turns its end into one number. A
// caller of StartInNamespace has to reap the pid itself, or a zombie remains. The program inherits
// the caller's environment through environ.
extern char** environ;

namespace orvel::test {
namespace {

// `ip` lives in /usr/sbin, which a plain user's PATH may lack.
std::string FindProgram(const std::string& program)
{
    // A name with a slash is not checked here; if it cannot be run, the child exits with 127.
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    // Appended at the end, so a match in the caller's own PATH wins.
    dirs += ":/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // The last entry has no colon after it: find gives npos, min turns that into the size, and
        // start then moves past the end and stops the loop.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        // An empty entry, which by tradition means the current directory, is skipped.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string Joined(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& arg : argv)
        text += (text.empty() ? "" : " ") + arg;
    return text;
}

}  // namespace

// Returns as soon as the fork is made. What goes wrong in the child later shows only in its exit
// status: 126 when the setup fails, 127 when execve does.
pid_t StartInNamespace(int nsFd, const std::vector<std::string>& argv, int outFd, std::string* error)
{
    if (argv.empty()) {
        *error = "empty command";
        return -1;
    }
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) {
        *error = argv[0] + ": not found";
        return -1;
    }
    // Everything the child needs is prepared here: after fork only
    // async-signal-safe calls are allowed.
    std::vector<char*> args = orvel::sys::posix::ArgvPointers(argv);
    // Taken before the fork so that the child can compare: if the parent ended before the death
    // signal was set up, getppid() differs and the child quits, since that signal would never
    // come.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        if (nsFd >= 0 && ::setns(nsFd, CLONE_NEWNET) != 0)
            ::_exit(126);
        // Dies with its parent, so it cannot keep a namespace alive.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(126);
        // dup2 clears close-on-exec on the copies, so the output survives execve even though the
        // pipe was opened with O_CLOEXEC.
        if (outFd >= 0 && (::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(outFd, STDERR_FILENO) < 0))
            ::_exit(126);
        // A program starts with SIGPIPE as a shell gives it, whatever the test
        // runner ignores: what the program does with it is its own business.
        ::signal(SIGPIPE, SIG_DFL);
        ::close_range(3, ~0u, 0);
        ::execve(program.c_str(), args.data(), environ);
        ::_exit(127);
    }
    return pid;
}

// With no reader left, a write raises SIGPIPE, or fails with EPIPE where that signal is ignored.
// The caller closes the descriptor.
int ReaderlessPipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ::close(fds[0]);
    return fds[1];
}

int WaitChild(pid_t pid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // An exit with 3 gives 3, and a death by SIGKILL gives 128 + 9 = 137.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 && errno != EINTR)
            return 128 + SIGKILL;  // not ours, or reaped already
        // Checked after waitpid, so a timeoutMs of 0 still polls once. On -1 the child has not
        // been reaped.
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool RunInNamespace(int nsFd, const std::vector<std::string>& argv, int timeoutMs, std::string* output)
{
    output->clear();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *output = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The parent closes its copy of the write end right after this; while it stayed open, read
    // could never report the end of the output. If the start fails, the reason is already in
    // *output.
    const pid_t pid = StartInNamespace(nsFd, argv, pipeFds[1], output);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        char chunk[512];
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        // End of output: every copy of the write end is closed, including those held by processes
        // the program started.
        if (n == 0)
            break;
        if (n > 0)
            output->append(chunk, static_cast<std::size_t>(n));
        else if (errno != EINTR && errno != EAGAIN)
            break;
    }
    ::close(pipeFds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    // The end of output is not the end of the program, so it is still waited for and reaped here.
    // After a SIGKILL one second is allowed.
    const int status = WaitChild(pid, timedOut ? 1000 : timeoutMs);
    // A failure puts the command and the reason in front of the output, as in "ip link: exit 1: "
    // and then the program's own text.
    if (status != 0)
        *output = Joined(argv) + ": " + (timedOut ? "timed out" : "exit " + std::to_string(status)) + ": " + *output;
    return status == 0;
}

}  // namespace orvel::test
