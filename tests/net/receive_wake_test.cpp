// SPDX-License-Identifier: MIT
// The OS backend's batch receive and its stop, on loopback inside the test's
// private network namespace: real lengths, several datagrams a call, a look
// that never waits, and a stop that wakes a blocked receiver for good,
// queued datagrams or not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/sys/udp_socket.h"

namespace orvel::sys {
namespace {

using Clock = std::chrono::steady_clock;

// Stored with the first octet in the lowest byte: 7F = 127 is the low byte and 01 the high one.
constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1
// The receiver of each test binds this port, and the last test counts on it being taken.
constexpr std::uint16_t kPort = 47001;

// Memory for one batch call: slot i points into buffer i, so the object must outlive any receive
// using it. A copy would still point into the original's buffers.
struct Slots {
    explicit Slots(int count, std::size_t capacity = 256)
        : buffers(static_cast<std::size_t>(count), std::vector<std::uint8_t>(capacity)),
          slots(static_cast<std::size_t>(count))
    {
        // Length and sender start out empty; the tests read them only for slots a receive reported
        // as filled.
        for (std::size_t i = 0; i < slots.size(); ++i)
            slots[i] = Datagram{buffers[i].data(), capacity, 0, {}};
    }
    int Count() const
    {
        return static_cast<int>(slots.size());
    }
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<Datagram> slots;
};

// Gives each test a receiver bound to the loopback port and a sender left unbound, so the system
// picks the sender's port at its first send.
class ReceiveWake : public testing::Test {
protected:
    void SetUp() override
    {
        receiver = UdpSocket::Open(os);
        sender = UdpSocket::Open(os);
        // A fatal failure in SetUp keeps the test body from running on sockets that don't work.
        ASSERT_TRUE(receiver.valid() && sender.valid()) << os.LastError();
        ASSERT_EQ(receiver.Bind({kLoopback, kPort}), 0) << os.LastError();
    }

    void Send(std::size_t length, std::uint8_t fill)
    {
        const std::vector<std::uint8_t> bytes(length, fill);
        // An empty datagram is a success too: the expected result is then 0. A failure here leaves
        // only Send, and the calling test goes on.
        ASSERT_EQ(sender.SendTo(bytes.data(), bytes.size(), {kLoopback, kPort}), static_cast<int>(length))
            << os.LastError();
    }

    // Declared before the sockets opened through it, so it is destroyed after them.
    Sys os;
    UdpSocket receiver;
    UdpSocket sender;
};

TEST_F(ReceiveWake, ABatchTakesWhatIsQueuedWithRealLengthsAndSenders)
{
    Send(104, 0xAB);
    Send(300, 0x11);  // longer than its slot
    Send(0, 0x00);
    Slots slots(8);
    // The empty datagram takes a slot of its own and counts towards the 3; a return of 0 is what
    // the tests below expect after a stop.
    ASSERT_EQ(receiver.ReceiveBatch(slots.slots.data(), slots.Count()), 3);
    EXPECT_EQ(slots.slots[0].length, 104u);
    EXPECT_EQ(slots.slots[0].data[103], 0xAB);
    EXPECT_EQ(slots.slots[1].length, 300u) << "a cut-off datagram tells its real length";
    // Index 255 is the last byte of a 256-byte slot: the cut-off datagram filled it to the end.
    EXPECT_EQ(slots.slots[1].data[255], 0x11);
    EXPECT_EQ(slots.slots[2].length, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slots.slots[static_cast<std::size_t>(i)].from.address, kLoopback);
        // The sender never bound a port, so only that it has one can be checked.
        EXPECT_NE(slots.slots[static_cast<std::size_t>(i)].from.port, 0u);
    }
}

// What a full receive buffer drops is counted on the socket, datagram for
// datagram, also when nothing arrives after the drops.
TEST_F(ReceiveWake, TheSocketCountsWhatItsFullBufferDropped)
{
    // Starts at 1 so that the 0 expected below proves the call wrote the count.
    std::uint64_t before = 1;
    ASSERT_EQ(receiver.ReceiveDrops(&before), 0) << os.LastError();
    EXPECT_EQ(before, 0u);
    // Must come before the sends, so that the burst meets the small buffer.
    ASSERT_EQ(receiver.SetOption(SocketOption::ReceiveBuffer, 1), 0) << os.LastError();  // the kernel's least
    constexpr int kSent = 200;
    // The sends succeed even when the receiver drops the datagram, as UDP doesn't report that to
    // the sender.
    for (int i = 0; i < kSent; ++i)
        Send(104, 0xAB);
    int taken = 0;
    Slots slots(64);
    // Drains the queue with the call that doesn't wait; a blocking receive would hang once the
    // queue is empty. The slots are reused, as only the number taken matters.
    for (int n = 0; (n = receiver.TryReceiveBatch(slots.slots.data(), slots.Count())) > 0;)
        taken += n;
    std::uint64_t dropped = 0;
    ASSERT_EQ(receiver.ReceiveDrops(&dropped), 0) << os.LastError();
    EXPECT_GT(dropped, 0u) << "a buffer of a few datagrams took " << taken;
    // Each datagram was either taken or dropped: with 3 taken, for example, the count must be 197.
    EXPECT_EQ(dropped + static_cast<std::uint64_t>(taken), static_cast<std::uint64_t>(kSent));
}

TEST_F(ReceiveWake, ABatchLargerThanTheQueueDoesNotWaitForMore)
{
    Send(10, 1);
    Slots slots(64);
    const auto start = Clock::now();
    // One filled slot of 64 is enough to return. The time limit catches a wait for more that gives
    // up by itself.
    EXPECT_EQ(receiver.ReceiveBatch(slots.slots.data(), slots.Count()), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ReceiveWake, StopWakesABlockedReceiverAndEveryLaterReceiveGivesZero)
{
    // Declared before the future, whose destructor waits for the async call, so the slots outlive
    // the receive that writes to them.
    Slots slots(4);
    std::promise<void> entered;
    auto blocked = std::async(std::launch::async, [&] {
        // Set before the receive, so it tells only that the thread runs, not that it is blocked
        // yet; the timed wait below covers the rest.
        entered.set_value();
        return receiver.ReceiveBatch(slots.slots.data(), slots.Count());
    });
    entered.get_future().wait();
    // Long enough for the receiver to be asleep in the kernel; were it not
    // yet, the stop must hold for the call that follows all the same.
    ASSERT_EQ(blocked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "returned with nothing sent";
    // Taken before the shutdown, so the printed time includes the call itself.
    const auto stop = Clock::now();
    EXPECT_EQ(receiver.ShutdownReceive(), 0) << os.LastError();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the stop woke nothing";
    const auto woken = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - stop).count();
    // A stop gives 0, which sets it apart from a batch of datagrams with its positive count.
    EXPECT_EQ(blocked.get(), 0);
    std::printf("a blocked receive ended %lld us after the stop\n", static_cast<long long>(woken));

    Send(20, 2);
    EXPECT_EQ(receiver.ReceiveBatch(slots.slots.data(), slots.Count()), 0) << "a datagram after the stop";
    EXPECT_EQ(receiver.Close(), 0);
}

TEST_F(ReceiveWake, StopHoldsWhileDatagramsWaitInTheQueue)
{
    // A flood never leaves the queue empty: the stop must win over it.
    for (int i = 0; i < 50; ++i)
        Send(104, 0xAB);
    EXPECT_EQ(receiver.ShutdownReceive(), 0);
    Slots slots(8);
    EXPECT_EQ(receiver.ReceiveBatch(slots.slots.data(), slots.Count()), 0);
    // Asked twice, because the stop must be a lasting state and not a single wake-up used up by
    // the first call.
    EXPECT_EQ(receiver.ReceiveBatch(slots.slots.data(), slots.Count()), 0);
}

TEST_F(ReceiveWake, ALookTakesWhatIsQueuedAndNeverWaits)
{
    Slots slots(8);
    // An empty queue gives 0 here, while a blocking receive would wait.
    EXPECT_EQ(receiver.TryReceiveBatch(slots.slots.data(), slots.Count()), 0) << "nothing queued yet";
    Send(104, 0xAB);
    Send(300, 0x11);
    ASSERT_EQ(receiver.TryReceiveBatch(slots.slots.data(), slots.Count()), 2);
    EXPECT_EQ(slots.slots[0].length, 104u);
    EXPECT_EQ(slots.slots[1].length, 300u) << "a cut-off datagram tells its real length";
    EXPECT_EQ(slots.slots[1].data[255], 0x11);
    EXPECT_EQ(slots.slots[1].from.address, kLoopback);
    EXPECT_EQ(receiver.TryReceiveBatch(slots.slots.data(), slots.Count()), 0) << "the queue is empty again";
}

TEST_F(ReceiveWake, ALookAfterTheStopFindsNothingThoughDatagramsWait)
{
    for (int i = 0; i < 50; ++i)
        Send(104, 0xAB);
    EXPECT_EQ(receiver.ShutdownReceive(), 0);
    Slots slots(8);
    // From a look, 0 means either an empty queue or a stop. Only the blocking receive tells them
    // apart, so a loop that drains with looks has to return to it to notice the stop.
    EXPECT_EQ(receiver.TryReceiveBatch(slots.slots.data(), slots.Count()), 0);
    EXPECT_EQ(receiver.ReceiveBatch(slots.slots.data(), slots.Count()), 0) << "and the receive after it tells the stop";
}

TEST_F(ReceiveWake, ASecondSocketCannotBindTheSamePort)
{
    UdpSocket second = UdpSocket::Open(os);
    ASSERT_TRUE(second.valid());
    EXPECT_EQ(second.SetOption(SocketOption::ExclusiveAddressUse, 1), 0) << "accepted, and nothing else needed";
    // Address 0 stands for all local addresses and so overlaps the loopback address the fixture's
    // receiver holds on this port.
    EXPECT_EQ(second.Bind({0, kPort}), -1);
}

}  // namespace
}  // namespace orvel::sys
