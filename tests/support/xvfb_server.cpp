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

namespace orvel::test {
namespace {

constexpr int kStartTimeoutMs = 15000;

}  // namespace

XvfbServer::~XvfbServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool XvfbServer::Ended()
{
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
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // -displayfd: Xvfb picks a free display and writes its number here.
        ::dup2(pipeFds[1], 3);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (m_pid < 0) {
        ::close(pipeFds[0]);
        *why = "fork failed";
        return {};
    }
    std::string number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, kStartTimeoutMs) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeFds[0]);
    if (number.empty()) {
        *why = "Xvfb did not start (is the xvfb package installed?)";
        return {};
    }
    return ":" + number;
}

}  // namespace orvel::test
