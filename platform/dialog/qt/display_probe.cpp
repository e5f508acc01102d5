// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/display_probe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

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

// Whether a server listens on a display of this machine (":N", "unix:N")
// whose connection set-up failed: then it refused, most often for want of
// the authority it expects. Asks the socket only, abstract name first as
// libxcb does. A display over TCP is not asked again.
bool LocalXServerListens(const std::string& display)
{
    char* host = nullptr;
    int number = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, nullptr) == 0)
        return false;
    const bool local = host == nullptr || *host == '\0' || std::strcmp(host, "unix") == 0;
    std::free(host);
    if (!local)
        return false;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const std::size_t skip : {std::size_t{1}, std::size_t{0}}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (skip + path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path + skip, path.data(), path.size());
        // The abstract name without its trailing NUL, the path with it: one length.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        ::close(fd);
        if (connected)
            return true;
    }
    return false;
}

// The authority libxcb offered, by the same rule: XAUTHORITY, else ~/.Xauthority.
std::string AuthorityOffered()
{
    const std::string file = Environment("XAUTHORITY");
    if (!file.empty())
        return "the authority in \"" + file + "\" (XAUTHORITY)";
    const std::string home = Environment("HOME");
    if (home.empty())
        return "no authority (neither XAUTHORITY nor HOME is set)";
    return "the authority in \"" + home + "/.Xauthority\" (XAUTHORITY is not set)";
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
    const std::string first = platforms.substr(0, platforms.find_first_of(";:"));
    if (!first.empty() && first != "xcb" && first.rfind("wayland", 0) != 0)
        return {};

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
    const std::string waylandName = "the Wayland display \"" + wayland + "\" (WAYLAND_DISPLAY)";
    if (!x.empty() && LocalXServerListens(x)) {
        std::string problem = "cannot open the window: the X display \"" + x +
                              "\" (DISPLAY) refuses the connection with " + AuthorityOffered();
        return wayland.empty() ? problem : problem + ", and " + waylandName + " does not answer";
    }
    std::string which;
    if (!x.empty())
        which = "the X display \"" + x + "\" (DISPLAY)";
    if (!wayland.empty())
        which += (which.empty() ? "" : " and ") + waylandName;
    return "cannot open the window: " + which + (x.empty() || wayland.empty() ? " does" : " do") + " not answer";
}

}  // namespace orvel::dialog::qt
