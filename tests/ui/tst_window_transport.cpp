// SPDX-License-Identifier: MIT
// The window with the real transport, inside a private network namespace
// (run_in_private_netns.sh): datagrams sent to loopback reach the list.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QtTest>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "platform/dialog/dialog_ids.h"
#include "tests/support/widget_access.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"

using orvel::test::MakeAnnounce;
using orvel::test::MakeReply;
using orvel::test::Quad;
using orvel::test::ReplyFields;
using orvel::test::WindowHarness;

namespace {

// Sends real UDP datagrams over loopback to a window that runs with the real transport, and checks
// that they turn into device list lines. Plain replies go to the boot port and codec frames to the
// application port; the test then waits for the list, stops the window and binds both ports itself
// to see that they were released. Ports and addresses are passed around in host order and swapped
// to network order only when the socket address is filled.
sockaddr_in Ipv4(std::uint16_t port, in_addr_t hostOrderAddress)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    return address;
}

bool SendToLoopback(std::uint16_t port, const std::uint8_t* data, std::size_t length)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in to = Ipv4(port, INADDR_LOOPBACK);
    const ssize_t sent = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
    // True means the whole datagram was handed to the kernel, not that a receiver got it.
    return sent == static_cast<ssize_t>(length);
}

// Whether the port is free on every local address.
bool BindsEveryAddress(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in at = Ipv4(port, INADDR_ANY);
    // No address reuse is set, so a socket still holding the port on even one local address makes
    // this bind fail.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return bound;
}

Quad At(int i)
{
    return {10, 7, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
}

}  // namespace

class TestWindowTransport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the test functions of the class as well.
        if (qEnvironmentVariable("ORVEL_PRIVATE_NETNS") != QStringLiteral("1"))
            QSKIP("runs only inside a private network namespace (run_in_private_netns.sh)");
    }

    void testDatagramsReachTheList()
    {
        WindowHarness fixture;
        // The real transport, on the window's mailbox, as the program makes it.
        COrvel_configDlg* window = fixture.Start(
            orvel::sys::Current(), [](orvel::ReplySink* sink) { return std::make_unique<orvel::UDPs>(sink); });
        QVERIFY(g_pUdp != nullptr);
        QCOMPARE(g_pUdp, fixture.transport);
        QVERIFY(g_pUdp->m_sockBoot.valid());
        QVERIFY(g_pUdp->m_sockApp.valid());

        constexpr int kEach = 200;
        orvel::FrameCodec codec;
        codec.Init();
        for (int i = 0; i < kEach; ++i) {
            const auto reply = MakeReply(ReplyFields{At(i)});
            QVERIFY(SendToLoopback(orvel::PORT_BOOT_HOST, reply.data(), reply.size()));
            // Announcements take indexes 200 to 399, so none repeats the address of a reply and
            // the list has to reach 400 lines.
            const auto announce = MakeAnnounce(At(kEach + i));
            std::int32_t frameLength = 0;
            const std::uint8_t* frame =
                codec.Encode(announce.data(), static_cast<std::int32_t>(announce.size()), &frameLength);
            QVERIFY(frame != nullptr);
            QVERIFY(SendToLoopback(orvel::PORT_APP_HOST, frame, static_cast<std::size_t>(frameLength)));
        }
        // Reception is asynchronous, so the count is polled while events are processed.
        QTRY_COMPARE(window->m_listDevices.GetCount(), 2 * kEach);
        QCOMPARE(window->m_strIp, QStringLiteral("10.7.0.199"));  // the last reply shown

        // The window goes while answers still arrive: its transport stops
        // its threads first and gives both ports back.
        const auto late = MakeReply(ReplyFields{At(999)});
        // No events are processed between this send and Stop(), so the answer can still be on its
        // way when the transport shuts down.
        QVERIFY(SendToLoopback(orvel::PORT_BOOT_HOST, late.data(), late.size()));
        fixture.Stop();
        QVERIFY(g_pUdp == nullptr);
        QVERIFY(BindsEveryAddress(orvel::PORT_BOOT_HOST));
        QVERIFY(BindsEveryAddress(orvel::PORT_APP_HOST));
    }
};

QTEST_MAIN(TestWindowTransport)
#include "tst_window_transport.moc"
