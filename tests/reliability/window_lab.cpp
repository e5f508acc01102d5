// SPDX-License-Identifier: MIT
#include "window_lab.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <ostream>
#include <thread>

#include "net/udps.h"
#include "platform/dialog/message_box.h"
#include "platform/sys/sys.h"

namespace orvel::test {
// Runs a real window and its UDP transport against a sender in another network namespace. SetUp
// builds both namespaces and moves the test's thread into the host one; StartWindow then creates
// the transport there, with a RelaySink between it and the window's mailbox. A test calls Send,
// WaitHandled and Render in that order before it looks at the window. TearDown stops the window
// first and then takes the thread back to the namespace it came from.
std::string& NoPrivateNetwork()
{
    static std::string why;
    return why;
}

void RelaySink::OnConfigDatagram(const std::uint8_t* reply, int length)
{
    ++m_replies;
    m_shadow.PushConfigReply(reply, length);
    m_window->OnConfigDatagram(reply, length);
}

void RelaySink::OnAppAnnounce(const std::uint8_t* message, int length)
{
    ++m_announcements;
    m_shadow.PushAnnounce(message, length);
    m_window->OnAppAnnounce(message, length);
}

void WindowLab::SetUp()
{
    if (!NoPrivateNetwork().empty())
        GTEST_SKIP() << "socket tests skipped: " << NoPrivateNetwork();
    host = lab.AddNamespace("host");
    device = lab.AddNamespace("device");
    ASSERT_GE(device, 0) << lab.Error();
    // Both ends share one /24, so they reach each other without any added route.
    ASSERT_TRUE(lab.Link(host, "h0", std::string(kHost) + "/24", device, "d0", Dotted(kDevice) + "/24")) << lab.Error();
    peer = std::make_unique<UdpEndpoint>(lab, device, 0);
    ASSERT_TRUE(peer->Ok()) << peer->Error();
    sender = peer->Fd();
    // The window's thread joins host, so its transport and its sends live there.
    m_homeNs = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(m_homeNs, 0);
    const int target = ::open(lab.Path(host).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(target, 0);
    // setns moves the calling thread alone, which is why the way back was opened through
    // thread-self and before this call. Threads started from here on inherit the namespace, and a
    // socket stays in the one where it was created.
    ASSERT_EQ(::setns(target, CLONE_NEWNET), 0);
    ::close(target);
}

WindowLab::WindowLab()
{
    m_os.realSockets = true;
    m_os.SetVirtual(false);
}

void WindowLab::TearDown()
{
    // The window takes its transport with it, threads joined, before the relay they call goes.
    if (m_harness.Running())
        m_harness.Stop();
    // The window owned the transport, so after Stop this pointer would dangle.
    m_transport = nullptr;
    m_relay.reset();
    // GoogleTest calls TearDown after a skipped or failed SetUp too, when there may be no
    // namespace to return to.
    if (m_homeNs >= 0) {
        ::setns(m_homeNs, CLONE_NEWNET);
        ::close(m_homeNs);
    }
}

void WindowLab::StartWindow()
{
    m_harness.onBox = [this](const dialog::MessageBoxCall& call) { boxes.push_back(call.text.ToUtf8()); };
    // The relay is made before the transport, which keeps a plain pointer to it. The window takes
    // ownership of the transport; m_transport only looks at it.
    m_harness.Start(m_os, [this](ReplySink* mailbox) {
        m_relay = std::make_unique<RelaySink>(mailbox);
        auto transport = std::make_unique<UDPs>(m_relay.get());
        m_transport = transport.get();
        return transport;
    });
    ASSERT_NE(m_harness.Window().Backend(), nullptr);
}

bool WindowLab::Send(std::uint16_t port, const Bytes& bytes)
{
    if (!peer->SendTo(kHost, port, bytes))
        return false;
    // Only datagrams the kernel took are counted; a refused one would make WaitHandled wait for
    // something that cannot arrive.
    ++sent[port == PORT_BOOT_HOST ? 0 : 1];
    return true;
}

bool WindowLab::WaitHandled(std::uint16_t port)
{
    // The target is the total since the test began: after 3 sends and then 2 more it is 5.
    // Datagrams sent directly through the sender socket are not in sent unless the test adds them.
    return Os().WaitDone(port, sent[port == PORT_BOOT_HOST ? 0 : 1], 5000);
}

void WindowLab::Render()
{
    // One pass always runs, and further passes follow as long as renderings are waiting.
    do {
        QCoreApplication::processEvents();
        Window().ApplyPendingRenderings();
    } while (Window().RenderingsWaiting());
}

std::vector<std::string> WindowLab::Lines() const
{
    return m_harness.Lines();
}

std::string WindowLab::Text(int id) const
{
    return m_harness.Text(id);
}

// Reads the window's member strings, not the text of its controls.
ShownReply WindowLab::Shown() const
{
    const COrvel_configDlg& w = m_harness.Window();
    return {w.m_strMac.ToUtf8(),     w.m_strIp.ToUtf8(),       w.m_strMask.ToUtf8(),
            w.m_strGateway.ToUtf8(), w.m_strCanSpeed.ToUtf8(), w.m_strMode.ToUtf8()};
}

void WindowLab::Tick()
{
    Window().OnTimer(Window().m_nTimer);
}

// GoogleTest prints with this when a comparison of two replies fails.
std::ostream& operator<<(std::ostream& out, const ShownReply& s)
{
    return out << "{mac '" << s.mac << "', ip " << s.ip << ", mask " << s.mask << ", gateway " << s.gateway << ", can "
               << s.canSpeed << ", mode " << s.mode << "}";
}

// A field added to ShownReply has to be added here as well, or a difference in it goes unnoticed.
bool operator==(const ShownReply& a, const ShownReply& b)
{
    return a.mac == b.mac && a.ip == b.ip && a.mask == b.mask && a.gateway == b.gateway && a.canSpeed == b.canSpeed &&
           a.mode == b.mode;
}

}  // namespace orvel::test
