// SPDX-License-Identifier: MIT
// The display probe on a private X server of its own, one that resets itself
// whenever its last client leaves, as a bare Xvfb or a session's first
// program meets it.
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dialog/qt/display_probe.h"
#include "tests/support/xvfb_server.h"

namespace {

using orvel::dialog::qt::DisplayProbe;

class PrivateXServer : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        m_display = m_server.Start(&why);
        if (m_display.empty())
            GTEST_SKIP() << why;
        ::setenv("DISPLAY", m_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }

    // A client that marks the root window and leaves.
    void MarkRootAndLeave() const
    {
        xcb_connection_t* connection = Connect();
        ASSERT_NE(connection, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t mark = Atom(connection);
        const char value[] = "kept";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, mark, XCB_ATOM_STRING, 8, sizeof value - 1, value);
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // done
        xcb_disconnect(connection);
    }

    // Whether the root window still has the mark: the server did not reset.
    bool RootMarked() const
    {
        xcb_connection_t* connection = Connect();
        if (connection == nullptr) {
            ADD_FAILURE() << "the server refused every connection";
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, Atom(connection), XCB_ATOM_STRING, 0, 16), nullptr);
        const bool marked = reply != nullptr && xcb_get_property_value_length(reply) == 4 &&
                            std::memcmp(xcb_get_property_value(reply), "kept", 4) == 0;
        free(reply);
        xcb_disconnect(connection);
        return marked;
    }

    // Whether the mark is gone: a reset. The close of the last client and a
    // new connection may reach the server in either order, so ask again for
    // a while before calling it kept.
    bool ServerReset() const
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (!RootMarked())
                return true;
            ::usleep(50 * 1000);
        }
        return false;
    }

    std::string m_display;

private:
    // A connection that meets the server while it resets is refused: try again for a while.
    xcb_connection_t* Connect() const
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
            if (xcb_connection_has_error(connection) == 0)
                return connection;
            xcb_disconnect(connection);
            ::usleep(50 * 1000);
        }
        return nullptr;
    }

    static xcb_atom_t Atom(xcb_connection_t* connection)
    {
        const char name[] = "ORVEL_TEST_MARK";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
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
    // Once nobody holds it, a client leaving resets it: what tells the two apart.
    MarkRootAndLeave();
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

}  // namespace
