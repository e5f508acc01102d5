// SPDX-License-Identifier: MIT
// The display probe on a private X server of its own, one that resets itself
// whenever its last client leaves, as a bare Xvfb or a session's first
// program meets it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/dialog/qt/display_probe.h"
#include "tests/support/xvfb_server.h"

namespace {

using orvel::dialog::qt::DisplayProbe;

// What a client run in a child process found.
enum ClientResult {
    kDone = 0,
    kMarked = 0,
    kUnmarked = 1,
    kNoConnection = 2
};

xcb_atom_t MarkAtom(xcb_connection_t* connection)
{
    const char name[] = "ORVEL_TEST_MARK";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

// Connects, hands the connection and its root window to the client's work,
// and leaves; kNoConnection when the server does not take the connection.
template <typename Work>
int AsClient(const char* display, Work work)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return kNoConnection;
    }
    const int result = work(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    xcb_disconnect(connection);
    return result;
}

// A client that marks the root window and leaves.
int MarkRoot(const char* display)
{
    return AsClient(display, [](xcb_connection_t* connection, xcb_window_t root) {
        const char value[] = "kept";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, MarkAtom(connection), XCB_ATOM_STRING, 8,
                            sizeof value - 1, value);
        xcb_get_input_focus_reply_t* done =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const int result = done != nullptr ? kDone : kNoConnection;
        free(done);
        return result;
    });
}

// A client that reads whether the root window still has the mark.
int ReadMark(const char* display)
{
    return AsClient(display, [](xcb_connection_t* connection, xcb_window_t root) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, MarkAtom(connection), XCB_ATOM_STRING, 0, 16), nullptr);
        const int result =
            reply == nullptr ? kNoConnection
            : xcb_get_property_value_length(reply) == 4 && std::memcmp(xcb_get_property_value(reply), "kept", 4) == 0
                ? kMarked
                : kUnmarked;
        free(reply);
        return result;
    });
}

// Only a server that is not installed is a reason to skip; one that does
// not start fails the test with its reason.
constexpr const char* kNoXvfb = "Xvfb is not installed (Debian package xvfb)";

class PrivateXServer : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        m_display = m_server.Start(&why);
        if (m_display.empty()) {
            if (!orvel::test::XvfbServer::Installed())
                GTEST_SKIP() << kNoXvfb;
            FAIL() << why;
        }
        ::setenv("DISPLAY", m_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }

    void MarkRootAndLeave()
    {
        ASSERT_EQ(Client(MarkRoot), kDone)
            << "the server refused every connection" << (m_server.Ended() ? "; it has ended" : "; it runs");
    }

    // Whether the root window still has the mark: the server did not reset.
    bool RootMarked() const
    {
        const int result = Client(ReadMark);
        if (result == kNoConnection)
            ADD_FAILURE() << "the server refused every connection";
        return result == kMarked;
    }

    // Whether the mark is gone: a reset. The close of the last client and a
    // new connection may reach the server in either order, so ask again for
    // a while before calling it kept. A server that ended in its reset (Xvfb
    // compiles its keymap again there, which fails now and then on a busy
    // machine) has lost its state too.
    bool ServerReset()
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (m_server.Ended() || Client(ReadMark) == kUnmarked)
                return true;
            ::usleep(50 * 1000);
        }
        return false;
    }

    std::string m_display;

private:
    // Runs the client in a child process, again while it finds no server. A
    // connection that meets the server in its reset may be refused or never
    // answered (libxcb then waits for ever), so each try has a deadline and
    // a child past it is ended.
    int Client(int (*client)(const char*)) const
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(client(m_display.c_str()));
            if (child < 0)
                return kNoConnection;
            int status = 0;
            pid_t ended = 0;
            for (int waited = 0; waited < 100 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++waited)
                ::usleep(20 * 1000);
            if (ended == 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
            } else if (WIFEXITED(status) && WEXITSTATUS(status) != kNoConnection) {
                return WEXITSTATUS(status);
            }
            ::usleep(50 * 1000);
        }
        return kNoConnection;
    }

    orvel::test::XvfbServer m_server;
};

TEST_F(PrivateXServer, TheServerKeepsItsStateWhileAProbeThatFoundItLives)
{
    {
        // The server's first client: no reset is under way.
        const DisplayProbe probe;
        EXPECT_EQ(probe.Problem(), "");
        MarkRootAndLeave();
        EXPECT_TRUE(RootMarked());  // a client that came and went left no reset behind
    }
    // Once the probe, its last client, has left, it resets: what tells the two apart.
    EXPECT_TRUE(ServerReset());
}

TEST_F(PrivateXServer, AServerThatDoesNotAnswerIsAProblemAndHoldsNothing)
{
    const std::string silent = m_display + "9";  // no server there
    ::setenv("DISPLAY", silent.c_str(), 1);
    {
        const DisplayProbe probe;
        EXPECT_EQ(probe.Problem(),
                  "cannot open the window: the X display \"" + silent + "\" (DISPLAY) does not answer");
    }
    MarkRootAndLeave();
    EXPECT_TRUE(ServerReset());
}

// An authority file of one key that any display and address take (family
// "wild", empty address and number), in the format libXau reads.
void WriteAuthority(const std::string& path, const std::string& key)
{
    auto field = [](const std::string& text) {
        return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xff)} + text;
    };
    std::ofstream(path, std::ios::binary)
        << "\xff\xff" << field("") << field("") << field("MIT-MAGIC-COOKIE-1") << field(key);
}

// A server that takes only the clients that bring its key, as a desktop's
// does: one that refuses is there, and the probe says so, with the authority
// it offered; with the key it opens. A program run by su, without XAUTHORITY,
// offers root's own file.
TEST(DisplayProbeAuthority, AServerThatRefusesIsToldApartFromOneThatIsNotThere)
{
    char folder[] = "/tmp/orvel-probe-authority.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string serverKeys = dir + "/server", otherKey = dir + "/other";
    WriteAuthority(serverKeys, std::string(16, '\x5a'));
    WriteAuthority(otherKey, std::string(16, '\x33'));
    orvel::test::XvfbServer server;
    std::string why;
    const std::string display = server.Start(&why, orvel::test::XvfbServer::WhenIdle::KeepState, serverKeys);
    if (display.empty()) {
        if (!orvel::test::XvfbServer::Installed())
            GTEST_SKIP() << kNoXvfb;
        FAIL() << why;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("HOME", dir.c_str(), 1);
    const std::string refused =
        "cannot open the window: the X display \"" + display + "\" (DISPLAY) refuses the connection";

    struct Case {
        const char* name;
        std::string authority;  // XAUTHORITY; empty: unset
        std::string wayland;    // WAYLAND_DISPLAY; empty: unset
        std::string problem;
    };
    const Case cases[] = {
        {"another key", otherKey, "", refused + " with the authority in \"" + otherKey + "\" (XAUTHORITY)"},
        {"no XAUTHORITY, as under su", "", "",
         refused + " with the authority in \"" + dir + "/.Xauthority\" (XAUTHORITY is not set)"},
        {"another key, and a Wayland display that is not there", otherKey, "wayland-orvel-none",
         refused + " with the authority in \"" + otherKey +
             "\" (XAUTHORITY), and the Wayland display \"wayland-orvel-none\" (WAYLAND_DISPLAY) does not answer"},
        {"the server's key", serverKeys, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.authority.empty())
            ::unsetenv("XAUTHORITY");
        else
            ::setenv("XAUTHORITY", c.authority.c_str(), 1);
        if (c.wayland.empty())
            ::unsetenv("WAYLAND_DISPLAY");
        else
            ::setenv("WAYLAND_DISPLAY", c.wayland.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", c.wayland.empty() ? "xcb" : "xcb;wayland", 1);
        const DisplayProbe probe;
        EXPECT_EQ(probe.Problem(), c.problem);
    }
    ::unsetenv("XAUTHORITY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::remove(serverKeys.c_str());
    std::remove(otherKey.c_str());
    ::rmdir(folder);
}

}  // namespace
