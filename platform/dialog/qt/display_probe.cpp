// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/display_probe.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace orvel::dialog::qt {

namespace {

// Works out from the environment which display Qt would use and tries it. The constructor runs Ask
// once; it reads QT_QPA_PLATFORM to choose X, Wayland, both or neither, connects to X first, and
// looks for the Wayland socket only if that gave no connection. The sentence it returns is kept as
// the problem, and a good X connection is held until the destructor.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Qt's own rule: a relative name lies in XDG_RUNTIME_DIR.
bool WaylandAnswers(const std::string& display)
{
    std::string path = display;
    if (path.empty())
        return false;
    if (path.front() != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + path;
    }
    struct stat status {};
    // A socket at the path counts as an answer; no connection is made to it.
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// A whole connection set-up, authorisation included, as Qt's xcb plugin
// makes it; the connection when it answered, else null.
xcb_connection_t* ConnectX()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0)
        return connection;
    // xcb_connect returns an object even when it fails, and that one must be released too.
    xcb_disconnect(connection);
    return nullptr;
}

}  // namespace

// Ask sets m_connection while m_problem is being initialised, so m_connection must stay declared
// before m_problem; the other way round its null initialiser would run afterwards and lose the
// connection.
DisplayProbe::DisplayProbe() : m_problem(Ask()) {}

DisplayProbe::~DisplayProbe()
{
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

std::string DisplayProbe::Ask()
{
    // "offscreen", "vnc:size=..." and the like need no display server.
    const std::string platforms = Environment("QT_QPA_PLATFORM");
    // The name ends at the first ';' or ':', so "vnc:size=800x600" gives "vnc" and needs no
    // display, while "wayland;xcb" gives "wayland" and goes on.
    const std::string first = platforms.substr(0, platforms.find_first_of(";:"));
    if (!first.empty() && first != "xcb" && first.rfind("wayland", 0) != 0)
        return {};

    // The whole list is searched, not just its first name: "wayland;xcb" has both displays tried.
    const bool xcb = platforms.empty() || platforms.find("xcb") != std::string::npos;
    const bool anyWayland = platforms.empty() || platforms.find("wayland") != std::string::npos;
    const std::string x = xcb ? Environment("DISPLAY") : "";
    const std::string wayland = anyWayland ? Environment("WAYLAND_DISPLAY") : "";
    if (x.empty() && wayland.empty()) {
        if (xcb && anyWayland)
            return "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return xcb ? "no display to open the window on: DISPLAY is not set"
                   : "no display to open the window on: WAYLAND_DISPLAY is not set";
    }
    if (!x.empty())
        m_connection = ConnectX();
    if (m_connection != nullptr || WaylandAnswers(wayland))
        return {};
    std::string which;
    if (!x.empty())
        which = "the X display \"" + x + "\" (DISPLAY)";
    if (!wayland.empty())
        which +=
            (which.empty() ? "" : " and ") + std::string("the Wayland display \"") + wayland + "\" (WAYLAND_DISPLAY)";
    return "cannot open the window: " + which + (x.empty() || wayland.empty() ? " does" : " do") + " not answer";
}

}  // namespace orvel::dialog::qt
