// SPDX-License-Identifier: MIT
// One shown main window without a transport, on whatever Qt platform is in
// use (offscreen in the benchmarks), with the tools the window benchmarks
// share: made-up device answers, a list of a given length, and a count of
// the paint events that reach the bound controls.
#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

#include "protocol/config_packet.h"
#include "tests/support/window_harness.h"
#include "ui/orvel_configdlg.h"

namespace orvel::bench {

/// A settings-mode configuration reply of the device at address, with a MAC
/// and gateway made from the address and the mask 255.0.0.0.
ConfigPacket ReplyFrom(const Octets& address);
/// The same with every field given.
ConfigPacket ReplyFrom(const Octets& address, const MacBytes& mac, const Octets& mask, const Octets& gateway,
                       std::uint8_t canCode);
/// A decoded announcement message of the device at address (6 bytes).
std::vector<std::uint8_t> AnnounceFrom(const Octets& address);
/// The list line of a device at address.
orvel::dialog::CString LineOf(const Octets& address, bool isApp);

/// Counts the paint events of a set of widgets while armed.
class PaintCounter : public QObject {
public:
    void Watch(QWidget* widget);
    void Arm(bool armed)
    {
        m_armed = armed;
    }
    std::int64_t Count() const
    {
        return m_count;
    }
    void Clear()
    {
        m_count = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_armed = false;
    std::int64_t m_count = 0;
};

class WindowFixture {
public:
    /// Creates and shows the window; call once a QApplication exists.
    WindowFixture();

    COrvel_configDlg& Dlg()
    {
        return m_dlg;
    }
    ReplySink& Sink()
    {
        return m_dlg;
    }
    /// Paints of the 27 controls with a text binding.
    PaintCounter& BoundPaints()
    {
        return m_boundPaints;
    }
    /// Paints of the device list's viewport.
    PaintCounter& ListPaints()
    {
        return m_listPaints;
    }

    /// Empties the list and lists `count` settings-mode devices, at addresses
    /// spread over 10.0.0.0/8 so that new lines land all over the sorted list.
    void ListDevices(int count);
    /// Addresses of devices not listed by ListDevices, in random order.
    const std::vector<Octets>& Newcomers() const
    {
        return m_newcomers;
    }
    const std::vector<Octets>& Listed() const
    {
        return m_listed;
    }
    /// Removes the line of the device at address; false if absent.
    bool RemoveLine(const Octets& address, bool isApp);
    /// Runs the event loop until nothing is left to do now.
    static void Settle();

private:
    test::WindowHarness m_harness;
    COrvel_configDlg& m_dlg;
    PaintCounter m_boundPaints;
    PaintCounter m_listPaints;
    std::vector<Octets> m_listed;
    std::vector<Octets> m_newcomers;
};

}  // namespace orvel::bench
