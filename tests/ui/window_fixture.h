// SPDX-License-Identifier: MIT
// The main window made for a test: no transport, every message box recorded
// and answered at once, and device answers built byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/dialog/message_box.h"
#include "ui/orvel_configdlg.h"

namespace orvel::test {

using Reply = std::array<std::uint8_t, 104>;
using Announce = std::array<std::uint8_t, 6>;
using Quad = std::array<std::uint8_t, 4>;

struct ReplyFields {
    Quad ip{10, 0, 0, 1};
    std::uint8_t modeFlag = 1;
    std::array<std::uint8_t, 6> mac{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    Quad mask{255, 255, 255, 0};
    Quad gateway{10, 0, 0, 254};
    std::uint8_t canCode = 28;
};

/// A configuration reply (opcode 0xAB) with the fields at their wire places.
Reply MakeReply(const ReplyFields& fields);
/// An announcement (type 0x11) from ip.
Announce MakeAnnounce(const Quad& ip);

class WindowFixture {
public:
    /// Makes and initialises a window (as DoModal does, without the modal
    /// loop); Window may be a subclass of the test.
    template <typename Window = COrvel_configDlg>
    Window* Start()
    {
        Prepare();
        auto* window = new Window();
        m_window.reset(window);
        window->Create();
        return window;
    }
    void Stop();

    COrvel_configDlg& Window() const
    {
        return *m_window;
    }
    /// Text of the control id (label or edit).
    QString Text(int id) const;
    /// Lines of the device list, in order.
    QStringList Lines() const;
    /// The 24 value members, in the order of the member table.
    std::vector<QString> ValueMembers() const;

    std::vector<dialog::MessageBoxCall> boxes;
    int transportsMade = 0;
    ReplySink* sink = nullptr;  // what the transport would have been given

private:
    void Prepare();

    std::unique_ptr<COrvel_configDlg> m_window;
};

}  // namespace orvel::test
