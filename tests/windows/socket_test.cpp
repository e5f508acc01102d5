// SPDX-License-Identifier: MIT
// Windows Sockets through the seam, on loopback: receiving, the wake of a
// blocked receive, exclusive binding, and a second transport on the ports
// of a first.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "platform/sys/udp_socket.h"

namespace {

using orvel::sys::Datagram;
using orvel::sys::Ipv4Endpoint;
using orvel::sys::SocketOption;
using orvel::sys::Sys;
using orvel::sys::UdpSocket;

// On a little-endian machine the value lies in memory as 7F 00 00 01, which is the network order
// of the address.
constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1, first octet lowest

class SocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Winsock counts its startups. This one keeps it up for the whole suite, so a test that
        // starts it again must clean up once itself and leaves the others working.
        WSADATA data{};
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    static void TearDownTestSuite()
    {
        ::WSACleanup();
    }
    // A socket bound to loopback on a port the system picks; its port.
    std::uint16_t BindAnyPort(const UdpSocket& socket)
    {
        // Port 0 asks the system for a free port, which is known only after the bind; getsockname
        // then reads it back.
        EXPECT_EQ(socket.Bind(Ipv4Endpoint{kLoopback, 0}), 0) << m_os.LastError();
        sockaddr_in address{};
        int length = sizeof address;
        ::getsockname(static_cast<SOCKET>(socket.handle()), reinterpret_cast<sockaddr*>(&address), &length);
        // sin_port is in network order: port 8080 (0x1F90) would read as 0x901F here without the
        // swap. Callers hand the result to Bind and SendTo as it is.
        return ::ntohs(address.sin_port);
    }
    // GoogleTest builds a new fixture for each test, so no test sees another's object.
    Sys m_os;
};

TEST_F(SocketTest, StartupSucceedsWhereVersionOneOneIsOffered)
{
    // Adds one to Winsock's startup count; the WSACleanup at the end of this test takes it off
    // again, and the suite's own startup stays.
    ASSERT_TRUE(m_os.SocketStartup());
    // Sockets work after it, as the transport's first step needs.
    UdpSocket socket = UdpSocket::Open(m_os);
    EXPECT_TRUE(socket.valid()) << m_os.LastError();
    socket.Close();
    ::WSACleanup();
}

TEST_F(SocketTest, ReceiveBatchTakesWhatIsQueuedWithRealLengthsAndSender)
{
    UdpSocket receiver = UdpSocket::Open(m_os);
    UdpSocket sender = UdpSocket::Open(m_os);
    ASSERT_TRUE(receiver.valid() && sender.valid());
    const std::uint16_t port = BindAnyPort(receiver);
    const std::uint16_t from = BindAnyPort(sender);

    // 300 bytes against slots of 256: the last 44 do not fit. The fill wraps at 256, so byte 255
    // is 0xFF and byte 256 is 0 again.
    std::vector<std::uint8_t> big(300);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t small[3] = {0x01, 0x18, 0x03};
    ASSERT_EQ(sender.SendTo(small, sizeof small, {kLoopback, port}), 3);
    ASSERT_EQ(sender.SendTo(big.data(), big.size(), {kLoopback, port}), 300);
    // An empty datagram is valid in UDP and has to arrive as one with length 0, not pass for the 0
    // that ReceiveBatch returns after a stop.
    ASSERT_EQ(sender.SendTo(small, 0, {kLoopback, port}), 0);

    std::uint8_t buffers[4][256] = {};
    Datagram slots[4];
    for (int i = 0; i < 4; ++i)
        slots[i] = Datagram{buffers[i], sizeof buffers[i], 0, {}};
    std::vector<std::size_t> lengths;
    // All three are queued on loopback by now, but a batch may end early.
    for (int calls = 0; calls < 3 && lengths.size() < 3; ++calls) {
        // A further batch goes behind what came before: after a first batch of 2 it starts at slot
        // 2 with room for 2, so the buffers checked below keep their datagrams.
        const int n = receiver.ReceiveBatch(slots + lengths.size(), 4 - static_cast<int>(lengths.size()));
        ASSERT_GT(n, 0) << m_os.LastError();
        for (int i = 0; i < n; ++i) {
            // lengths grows by one each round, so its size is also the index of the slot to look
            // at next.
            const Datagram& got = slots[lengths.size()];
            EXPECT_EQ(got.from.address, kLoopback);
            EXPECT_EQ(got.from.port, from);
            lengths.push_back(got.length);
        }
    }
    // Checks the order of sending as well: the 300 stands second although only 256 bytes of it
    // were stored.
    ASSERT_EQ(lengths, (std::vector<std::size_t>{3, 300, 0}));
    EXPECT_EQ(std::memcmp(buffers[0], small, 3), 0);
    // Cut off at the slot's capacity, but with its real length.
    EXPECT_EQ(std::memcmp(buffers[1], big.data(), 256), 0);
}

TEST_F(SocketTest, ShutdownWakesABlockedReceiveForGood)
{
    UdpSocket receiver = UdpSocket::Open(m_os);
    ASSERT_TRUE(receiver.valid());
    BindAnyPort(receiver);
    // -2 stands for "not returned yet"; a stopped receive gives 0, and a datagram would give 1.
    std::atomic<int> result{-2};
    std::thread waiter([&] {
        std::uint8_t buffer[256];
        Datagram slot{buffer, sizeof buffer, 0, {}};
        result = receiver.ReceiveBatch(&slot, 1);
    });
    // Gives the waiter time to get into its receive, so that the stop meets a blocked call and not
    // one still to come.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(result.load(), -2) << "returned without a datagram";
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.ShutdownReceive(), 0);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    // The bound tells a wake by the stop from a receive that came back much later for some other
    // reason.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));

    std::uint8_t buffer[256];
    Datagram slot{buffer, sizeof buffer, 0, {}};
    // The stop lasts: a second receive on the same socket also returns 0, where a stop used up by
    // the first would leave this call blocked.
    EXPECT_EQ(receiver.ReceiveBatch(&slot, 1), 0);
}

TEST_F(SocketTest, ShutdownWinsOverAFlood)
{
    UdpSocket receiver = UdpSocket::Open(m_os);
    UdpSocket sender = UdpSocket::Open(m_os);
    const std::uint16_t port = BindAnyPort(receiver);
    // Set only after the reader has ended, so the sender does not fall silent on account of the
    // stop and thereby help the reader to finish.
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const std::uint8_t byte = 0xAB;
        // Bounded: at most 200000 datagrams or until the receiver has stopped.
        for (int i = 0; i < 200000 && !stop; ++i)
            sender.SendTo(&byte, 1, {kLoopback, port});
    });
    std::atomic<int> last{-2};
    std::atomic<long> received{0};
    std::thread reader([&] {
        std::uint8_t buffers[8][16];
        Datagram slots[8];
        for (int i = 0; i < 8; ++i)
            slots[i] = Datagram{buffers[i], sizeof buffers[i], 0, {}};
        int n = 0;
        // Ends on 0 as well as on a negative result; last keeps which of the two it was, and only
        // 0 is the stop.
        while ((n = receiver.ReceiveBatch(slots, 8)) > 0)
            received += n;
        last = n;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(receiver.ShutdownReceive(), 0);
    reader.join();
    stop = true;
    flood.join();
    EXPECT_EQ(last.load(), 0);
    // Without this the test would also pass if the reader had never taken a datagram, and the stop
    // would have had no flood to win over.
    EXPECT_GT(received.load(), 0);
}

TEST_F(SocketTest, ALookTakesWhatIsQueuedAndNeverWaits)
{
    UdpSocket receiver = UdpSocket::Open(m_os);
    UdpSocket sender = UdpSocket::Open(m_os);
    ASSERT_TRUE(receiver.valid() && sender.valid());
    const std::uint16_t port = BindAnyPort(receiver);
    std::uint8_t buffers[4][256] = {};
    Datagram slots[4];
    for (int i = 0; i < 4; ++i)
        slots[i] = Datagram{buffers[i], sizeof buffers[i], 0, {}};
    // On an open socket 0 means that nothing is queued; a blocking receive would hang here.
    EXPECT_EQ(receiver.TryReceiveBatch(slots, 4), 0) << "nothing queued yet: " << m_os.LastError();

    std::vector<std::uint8_t> big(300, 0x11);
    const std::uint8_t small[3] = {0x01, 0x18, 0x03};
    ASSERT_EQ(sender.SendTo(small, sizeof small, {kLoopback, port}), 3);
    ASSERT_EQ(sender.SendTo(big.data(), big.size(), {kLoopback, port}), 300);
    std::vector<std::size_t> lengths;
    // Loopback may queue them a moment later: looks until both came, bounded.
    for (int looks = 0; looks < 2000 && lengths.size() < 2; ++looks) {
        // Starts at slot 0 on each look, since only the lengths are kept. The room shrinks with
        // what has come: 4 at first, 3 after one datagram.
        const int n = receiver.TryReceiveBatch(slots, 4 - static_cast<int>(lengths.size()));
        ASSERT_GE(n, 0) << m_os.LastError();
        for (int i = 0; i < n; ++i)
            lengths.push_back(slots[i].length);
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{3, 300})) << "the cut-off one with its real length";
    EXPECT_EQ(receiver.TryReceiveBatch(slots, 4), 0) << "the queue is empty again";
}

TEST_F(SocketTest, ALookAfterTheStopFindsNothingThoughDatagramsWait)
{
    UdpSocket receiver = UdpSocket::Open(m_os);
    UdpSocket sender = UdpSocket::Open(m_os);
    const std::uint16_t port = BindAnyPort(receiver);
    std::uint8_t buffer[256];
    Datagram slot{buffer, sizeof buffer, 0, {}};
    const std::uint8_t byte = 0xAB;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(sender.SendTo(&byte, 1, {kLoopback, port}), 1);
    // Lets loopback queue the datagrams before the stop, so the looks below have something they
    // must pass over.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(receiver.ShutdownReceive(), 0);
    // Up to 20 datagrams wait, yet the result is 0: the stop goes before the queue. A look gives
    // the same 0 for an empty queue, so the receive after it is what tells the two apart.
    EXPECT_EQ(receiver.TryReceiveBatch(&slot, 1), 0);
    EXPECT_EQ(receiver.ReceiveBatch(&slot, 1), 0) << "and the receive after it tells the stop";
}

// A receive thread keeps its socket's wait; a socket closed and a new one
// given the same value must not find the old, stopped wait.
TEST_F(SocketTest, ANewSocketWithAClosedOnesValueReceivesAfterThatOnesStop)
{
    UdpSocket old = UdpSocket::Open(m_os);
    ASSERT_TRUE(old.valid());
    BindAnyPort(old);
    std::uint8_t buffer[256];
    Datagram slot{buffer, sizeof buffer, 0, {}};
    EXPECT_EQ(old.ShutdownReceive(), 0);
    // Has to run on this thread, the one that receives at the end: it is this thread's wait for
    // the old value that is stopped here.
    ASSERT_EQ(old.ReceiveBatch(&slot, 1), 0) << "stopped";
    const orvel::sys::SocketHandle oldValue = old.handle();
    ASSERT_EQ(old.Close(), 0);

    // The system hands a freed value out again soon; a few opens find it.
    UdpSocket receiver = UdpSocket::Open(m_os);
    // Each round closes before it opens, so that a freed value can be handed out again; after 16
    // tries the search gives up.
    for (int i = 0; i < 16 && receiver.valid() && receiver.handle() != oldValue; ++i) {
        receiver.Close();
        receiver = UdpSocket::Open(m_os);
    }
    ASSERT_TRUE(receiver.valid());
    // An EXPECT, so the receive below is still tried on a socket with another value, but the test
    // fails.
    EXPECT_EQ(receiver.handle(), oldValue) << "no new socket took the old value: the case is not met";
    UdpSocket sender = UdpSocket::Open(m_os);
    const std::uint16_t port = BindAnyPort(receiver);
    const std::uint8_t byte = 0x5A;
    ASSERT_EQ(sender.SendTo(&byte, 1, {kLoopback, port}), 1);
    // A stopped wait found again under the reused value would give 0 here instead of the one
    // datagram.
    EXPECT_EQ(receiver.ReceiveBatch(&slot, 1), 1) << m_os.LastError();
    EXPECT_EQ(buffer[0], byte);
}

TEST_F(SocketTest, APortBoundOnceRefusesASecondBind)
{
    UdpSocket first = UdpSocket::Open(m_os);
    const std::uint16_t port = BindAnyPort(first);
    UdpSocket second = UdpSocket::Open(m_os);
    // Neither socket has set an option, so this is the system's default for two binds to the same
    // address and port.
    EXPECT_EQ(second.Bind({kLoopback, port}), -1);
    EXPECT_EQ(m_os.LastError(), WSAEADDRINUSE);
}

TEST_F(SocketTest, ExclusiveUseRefusesEvenAnAddressReuser)
{
    UdpSocket first = UdpSocket::Open(m_os);
    // Has to be set before the bind; it then covers the port for as long as this socket holds it.
    ASSERT_EQ(first.SetOption(SocketOption::ExclusiveAddressUse, 1), 0) << m_os.LastError();
    const std::uint16_t port = BindAnyPort(first);

    UdpSocket thief = UdpSocket::Open(m_os);
    const BOOL yes = TRUE;
    // On Windows SO_REUSEADDR lets a socket bind to a port that another one already uses, unless
    // that one asked for exclusive use.
    ASSERT_EQ(::setsockopt(static_cast<SOCKET>(thief.handle()), SOL_SOCKET, SO_REUSEADDR,
                           reinterpret_cast<const char*>(&yes), sizeof yes),
              0);
    EXPECT_EQ(thief.Bind({kLoopback, port}), -1);
    // The refusal has a code of its own: access denied, not the WSAEADDRINUSE of a plain second
    // bind.
    EXPECT_EQ(m_os.LastError(), WSAEACCES);
}

// Collects the log lines of a transport.
class LogRecorder : public Sys {
public:
    void Log(const char* text) override
    {
        // Log and Lines take the same mutex, so a line logged on another thread cannot change the
        // vector while it is copied.
        std::lock_guard lock(m_mutex);
        // Stores a copy of the text, so the caller's buffer may change or go once Log returns.
        m_lines.emplace_back(text);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock; the caller compares it while further lines may still
        // be added.
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST_F(SocketTest, ASecondTransportCannotBindTheFirstOnesPorts)
{
    LogRecorder os;
    // Set before the first transport is built, so that what the constructors log lands in os. The
    // inner block destroys both transports before the pointer is cleared and os goes out of scope.
    orvel::sys::SetCurrent(&os);
    {
        orvel::UDPs first(nullptr);
        // Empty only if the first transport had nothing to log; a port held by another program
        // would show up here and not be blamed on the second.
        EXPECT_EQ(os.Lines(), std::vector<std::string>{});
        orvel::UDPs second(nullptr);
        // 10048 is WSAEADDRINUSE. The whole list is compared, so the second transport may log this
        // one line and no other.
        EXPECT_EQ(os.Lines(), std::vector<std::string>{"Can't bind udp BOOT socket. Error code = 10048"});
    }
    orvel::sys::SetCurrent(nullptr);
}

}  // namespace
