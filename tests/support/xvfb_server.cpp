// SPDX-License-Identifier: MIT
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/support/program_in_path.h"

namespace orvel::test {
namespace {

// Runs an Xvfb child process and hands back the display it chose. Start forks the server, reads
// the display number from a pipe and, if none comes, reports the exit status and error output
// instead. m_pid links the methods: it is positive while there is a child to reap, which Ended
// does without blocking and the destructor does after SIGTERM.
constexpr int kStartTimeoutMs = 15000;
constexpr std::size_t kMessageBytes = 2000;

// What the server wrote to its error output, from the start.
std::string ReadMessages(int fd)
{
    std::string text(kMessageBytes, '\0');
    // The server's writes move the file offset it shares with this descriptor, so the read names
    // offset 0 explicitly.
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "(no messages)" : text;
}

std::string EndedHow(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

bool XvfbServer::Installed()
{
    return ProgramInPath("Xvfb");
}

XvfbServer::~XvfbServer()
{
    // kill with -1 would signal every process it may reach, and 0 the caller's own group.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool XvfbServer::Ended()
{
    // WNOHANG yields 0 while the server runs. Once it is reaped, its pid may be reused, so m_pid
    // is cleared to keep the destructor from signalling a stranger.
    if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        m_pid = -1;
    return m_pid <= 0;
}

std::string XvfbServer::Start(std::string* why, WhenIdle whenIdle, const std::string& authorityFile)
{
    // Made before the fork: the child only calls exec.
    std::vector<const char*> arguments{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
    if (whenIdle == WhenIdle::KeepState)
        arguments.push_back("-noreset");
    if (!authorityFile.empty()) {
        arguments.push_back("-auth");
        arguments.push_back(authorityFile.c_str());
    }
    arguments.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        *why = "pipe failed";
        return {};
    }
    // The server's error output, read back when it does not start.
    char messagesPath[] = "/tmp/orvel-xvfb-XXXXXX";
    // The name is unlinked right away; the open descriptor keeps the file readable, and nothing
    // stays behind in /tmp.
    const int messages = ::mkstemp(messagesPath);
    if (messages < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        *why = "mkstemp failed";
        return {};
    }
    ::unlink(messagesPath);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // -displayfd: Xvfb picks a free display and writes its number here.
        ::dup2(pipeFds[1], 3);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(messages, 2);
        ::execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (m_pid < 0) {
        ::close(pipeFds[0]);
        ::close(messages);
        *why = "fork failed";
        return {};
    }
    std::string number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    char c = 0;
    int ready = 0;
    // Reads a byte at a time up to the line feed, so "99\n" becomes ":99". The parent has closed
    // its write end, so a server that dies early, or a failed exec, shows up as end of file rather
    // than a full timeout. The timeout applies to each wait, not to the whole loop.
    while ((ready = ::poll(&wait, 1, kStartTimeoutMs)) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeFds[0]);
    if (number.empty()) {
        int status = 0;
        // Zero means poll timed out with the server possibly still running, so it is killed first;
        // otherwise waitpid could block forever.
        if (ready == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            *why = "Xvfb gave no display number within " + std::to_string(kStartTimeoutMs / 1000) +
                   " s; its messages: " + ReadMessages(messages);
        } else {
            ::waitpid(m_pid, &status, 0);
            *why = "Xvfb ended (" + EndedHow(status) + ") before it took a display: " + ReadMessages(messages);
        }
        m_pid = -1;
        ::close(messages);
        return {};
    }
    ::close(messages);
    return ":" + number;
}

}  // namespace orvel::test
