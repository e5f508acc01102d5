// SPDX-License-Identifier: MIT
// A private X server of our own: for start-up figures under a real window
// system, and for tests of what a server does.
#pragma once

#include <sys/types.h>

#include <string>

namespace orvel::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// What the server does when its last client leaves.
    enum class WhenIdle {
        Reset,     // as Xvfb does by default: a client that comes then waits or is refused
        KeepState  // as on a desktop, where other clients stay connected
    };

    /// Starts Xvfb on a free display, without TCP; ":N", or empty with why:
    /// Xvfb's own messages when it ended, or how long it was waited for.
    /// With an authority file, the server takes only the clients that bring
    /// one of its keys, as a desktop's server does.
    std::string Start(std::string* why, WhenIdle whenIdle = WhenIdle::Reset, const std::string& authorityFile = {});

    /// Whether an Xvfb program is in PATH: a failed start is no reason to
    /// skip where it is.
    static bool Installed();

    /// Whether the server has ended (Xvfb ends when its reset fails, e.g.
    /// when the keymap can't be compiled again on a busy machine).
    bool Ended();

private:
    pid_t m_pid = -1;
};

}  // namespace orvel::test
