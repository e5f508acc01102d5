// SPDX-License-Identifier: MIT
// The in-process window with the real transport on a private network:
//   "host"   h0 10.78.0.1/24  the window's thread works here while a test runs
//   "device" d0 10.78.0.2/24  the test's sender
// Each test gets new namespaces and a Sys of its own (the real OS, watched),
// so its transport binds both ports afresh; the transport goes with its
// window at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datagrams.h"
#include "net/reply_sink.h"
#include "tests/support/fake_sys.h"
#include "tests/support/netns_lab.h"
#include "tests/support/udp_endpoint.h"
#include "tests/support/window_harness.h"
#include "ui/orvel_configdlg.h"
#include "ui/render_queue.h"

namespace orvel::test {

/// Why the process could not enter a private network; empty when it did.
std::string& NoPrivateNetwork();

/// Between the transport and the window's mailbox: counts what the receive
/// threads hand on and keeps a second queue fed with the same pushes, so a
/// test sees how large the window's pending batch has grown.
class RelaySink : public ReplySink {
public:
    explicit RelaySink(ReplySink* window) : m_window(window)
    {
        m_shadow.Open();
    }
    void OnConfigDatagram(const std::uint8_t* reply, int length) override;
    void OnAppAnnounce(const std::uint8_t* message, int length) override;

    std::uint64_t Replies() const
    {
        return m_replies.load();
    }
    std::uint64_t Announcements() const
    {
        return m_announcements.load();
    }
    /// What the shadow queue holds, and a fresh start for it.
    RenderBatch TakeShadow()
    {
        return m_shadow.Take();
    }

private:
    ReplySink* const m_window;
    RenderQueue m_shadow;
    std::atomic<std::uint64_t> m_replies{0};
    std::atomic<std::uint64_t> m_announcements{0};
};

class WindowLab : public testing::Test {
protected:
    static constexpr const char* kHost = "10.78.0.1";
    static constexpr Quad kDevice{10, 78, 0, 2};

    WindowLab();
    void SetUp() override;
    void TearDown() override;

    /// Initialises a window whose transport is a real UDPs made in host.
    void StartWindow();
    COrvel_configDlg& Window() const
    {
        return m_harness.Window();
    }
    UDPs* Transport() const
    {
        return m_transport;
    }
    RelaySink& Relay()
    {
        return *m_relay;
    }
    FakeSys& Os()
    {
        return m_os;
    }

    /// One datagram from device to host:port; false when the kernel refused it.
    bool Send(std::uint16_t port, const Bytes& bytes);
    /// Waits until the port's thread is done with the datagrams sent so far.
    bool WaitHandled(std::uint16_t port);
    /// Renders what the receive threads handed over, as the event loop does.
    void Render();

    std::vector<std::string> Lines() const;
    std::string Text(int id) const;
    ShownReply Shown() const;
    /// A tick of the refresh timer.
    void Tick();

    NetnsLab lab;
    int host = -1;
    int device = -1;
    std::unique_ptr<UdpEndpoint> peer;  // in device
    int sender = -1;                    // its socket, for sends in bulk
    std::uint64_t sent[2] = {0, 0};     // to PORT_BOOT_HOST, PORT_APP_HOST
    std::vector<std::string> boxes;

private:
    FakeSys m_os;
    ScopedFakeSys m_installed{m_os};
    std::unique_ptr<RelaySink> m_relay;  // outlives the window's transport, which calls it
    WindowHarness m_harness;
    UDPs* m_transport = nullptr;
    int m_homeNs = -1;
};

std::ostream& operator<<(std::ostream& out, const ShownReply& shown);
bool operator==(const ShownReply& a, const ShownReply& b);

}  // namespace orvel::test
