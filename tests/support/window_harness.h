// SPDX-License-Identifier: MIT
// The main window made for a test or a benchmark, on whatever window backend
// is in use (Qt offscreen, or the fake one): a transport factory of the
// test's choosing (by default one that counts and makes none), every message
// box recorded and answered at once, device answers built from their fields,
// and the window's members and controls read back as texts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog/message_box.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/orvel_configdlg.h"

namespace orvel::sys {
class Sys;
}

namespace orvel::test {

using ConfigReply = ConfigPacket;
using Announce = AppAnnounceMessage;
using Quad = Octets;

struct ReplyFields {
    Quad ip{10, 0, 0, 1};
    std::uint8_t modeFlag = 1;
    MacBytes mac{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    Quad mask{255, 255, 255, 0};
    Quad gateway{10, 0, 0, 254};
    std::uint8_t canCode = 28;
};

/// A configuration reply (opcode 0xAB) with the fields.
ConfigReply MakeReply(const ReplyFields& fields);
/// What a reply decodes to, as the window is given it.
DeviceConfig Decoded(const ConfigReply& reply);
/// An announcement (type 0x11) from ip, before framing.
Announce MakeAnnounce(const Quad& ip);
/// The list line of a device at ip.
std::string LineOf(const Quad& ip, bool isApp);

class WindowHarness {
public:
    using TransportFactory = COrvel_configDlg::TransportFactory;

    WindowHarness();
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    /// Makes and initialises a window (as DoModal does, without the modal
    /// loop) on os; Window may be a subclass with the same constructor. An
    /// empty factory makes no transport and counts the calls.
    template <typename Window = COrvel_configDlg>
    Window* Start(sys::Sys& os, TransportFactory makeTransport = {})
    {
        Prepare();
        auto* window = new Window(Factory(std::move(makeTransport)), os);
        m_window.reset(window);
        window->Create();
        return window;
    }
    /// The same on the process's Sys.
    template <typename Window = COrvel_configDlg>
    Window* Start()
    {
        return Start<Window>(DefaultSys());
    }
    /// Destroys the window and unpublishes it (no modal run ended to do so).
    void Stop();

    COrvel_configDlg& Window() const
    {
        return *m_window;
    }
    bool Running() const
    {
        return m_window != nullptr;
    }
    /// Text of the control id (label or edit), UTF-8.
    std::string Text(int id) const;
    /// Lines of the device list, in order, UTF-8.
    std::vector<std::string> Lines() const;
    /// The 24 value members, in the order of the member table, UTF-8.
    std::vector<std::string> ValueMembers() const;

    /// Boxes shown so far; onBox, when set, sees each one too.
    std::vector<dialog::MessageBoxCall> boxes;
    std::function<void(const dialog::MessageBoxCall&)> onBox;
    int transportsMade = 0;
    ReplySink* sink = nullptr;  // what the transport was given; goes with the window
    UDPs* transport = nullptr;  // what the factory made; the window owns it

private:
    static sys::Sys& DefaultSys();
    void Prepare();
    TransportFactory Factory(TransportFactory makeTransport);

    std::unique_ptr<COrvel_configDlg> m_window;
};

}  // namespace orvel::test
