// SPDX-License-Identifier: MIT
// Whether the window system Qt is about to use answers. Asked before Qt
// starts: without a display Qt aborts the process from inside its start-up.
#pragma once

#include <string>

struct xcb_connection_t;

namespace orvel::dialog::qt {

/// Asks once, when made. An X display that answered stays connected while
/// the probe lives: a server whose last client leaves resets itself, and a
/// connection Qt makes meanwhile waits for the reset or fails. Keep the probe
/// until Qt's application object exists.
class DisplayProbe {
public:
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    /// Empty when an X display (DISPLAY) or a Wayland display (WAYLAND_DISPLAY)
    /// answers, or when QT_QPA_PLATFORM asks for a platform that needs neither;
    /// otherwise why the window cannot open, as one sentence.
    const std::string& Problem() const
    {
        return m_problem;
    }

private:
    std::string Ask();

    xcb_connection_t* m_connection = nullptr;
    std::string m_problem;
};

}  // namespace orvel::dialog::qt
