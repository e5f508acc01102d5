// SPDX-License-Identifier: MIT
// The owning socket type over the fake: one close for each socket opened,
// whatever moves it went through.
#include "platform/sys/udp_socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_sys.h"

namespace orvel::sys {
namespace {

// Checks that a UdpSocket closes the socket it owns exactly once, and that an empty one does
// nothing. The fixture hooks the fake's calls to count closes, and the tests compare that count
// and the number of open sockets after moves, release, early close and a failed open.
class UdpSocketOwnership : public testing::Test {
protected:
    UdpSocketOwnership()
    {
        fake.inject = [this](std::string_view call) {
            if (call == "Close")
                ++closes;
            // Counts without disturbing: 0 lets the call succeed.
            return 0;
        };
    }

    test::FakeSys fake;
    int closes = 0;
};

TEST_F(UdpSocketOwnership, ClosesOnceThroughMovesAndAnEarlyClose)
{
    {
        // The inner block ends before the last count, so the destructors are part of the test.
        UdpSocket a = UdpSocket::Open(fake);
        ASSERT_TRUE(a.valid());
        const SocketHandle handle = a.handle();
        UdpSocket b(std::move(a));
        EXPECT_FALSE(a.valid());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
        EXPECT_EQ(b.handle(), handle);
        UdpSocket c = UdpSocket::Open(fake);
        c = std::move(b);  // closes c's own socket, takes b's
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(c.handle(), handle);
        EXPECT_EQ(c.Close(), 0);
        EXPECT_EQ(c.Close(), 0) << "a second close does nothing";
        EXPECT_EQ(closes, 2);
        UdpSocket d = UdpSocket::Open(fake);
        ASSERT_TRUE(d.valid());
    }
    // Only d still owned a socket at the end of the block: a and b were moved from and c was
    // closed by hand, so its destructor adds one to the two before.
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(fake.OpenSockets(), 0u);
}

TEST_F(UdpSocketOwnership, ReleasedSocketIsLeftToItsNewOwner)
{
    SocketHandle handle = kInvalidSocket;
    {
        UdpSocket a = UdpSocket::Open(fake);
        handle = a.release();
        EXPECT_FALSE(a.valid());
    }
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(fake.OpenSockets(), 1u);
    // Adopting the bare handle makes this object responsible for the close that release() gave up.
    UdpSocket adopted(fake, handle);
    EXPECT_EQ(adopted.Close(), 0);
    EXPECT_EQ(fake.OpenSockets(), 0u);
}

TEST_F(UdpSocketOwnership, AFailedOpenOwnsNothingAndRefusesEveryCall)
{
    // Takes the place of the fixture's counting hook, so closes stays 0 in this test.
    fake.inject = [](std::string_view call) { return call == "OpenUdpSocket" ? EMFILE : 0; };
    UdpSocket failed = UdpSocket::Open(fake);
    EXPECT_FALSE(failed.valid());
    EXPECT_EQ(fake.LastError(), EMFILE);
    const std::uint8_t byte = 0;
    Datagram slot{};
    EXPECT_EQ(failed.Bind({}), -1);
    EXPECT_EQ(failed.SetOption(SocketOption::Broadcast, 1), -1);
    EXPECT_EQ(failed.SendTo(&byte, 1, {}), -1);
    EXPECT_EQ(failed.ReceiveBatch(&slot, 1), -1);
    EXPECT_EQ(failed.ShutdownReceive(), -1);
    // Closing nothing counts as success, unlike the calls above, which need a socket and give -1.
    EXPECT_EQ(failed.Close(), 0);
    EXPECT_TRUE(fake.Sends().empty());
}

}  // namespace
}  // namespace orvel::sys
