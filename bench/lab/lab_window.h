// SPDX-License-Identifier: MIT
// The main window in a benchmark's lab: started with its real transport,
// and its event loop run until something holds.
#pragma once

#include <QApplication>

#include <cstdio>

#include "net/udps.h"
#include "tests/support/widget_access.h"
#include "platform/sys/sys.h"
#include "tests/support/spin_until.h"
#include "tests/support/window_harness.h"
#include "ui/orvel_configdlg.h"

namespace orvel::bench {

using test::SpinUntil;

/// The offscreen platform unless QT_QPA_PLATFORM names one; before the QApplication.
inline void DefaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// Creates and shows the window as the program does (Fusion style, the real
/// transport) and lets it start; null unless the transport found the lab's
/// one network.
inline COrvel_configDlg* ShowWithTransport(test::WindowHarness& harness)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    COrvel_configDlg* dlg = harness.Start(sys::Current(), [](ReplySink* sink) { return std::make_unique<UDPs>(sink); });
    dialog::qt::DialogWidget(*dlg)->show();
    SpinUntil([] { return false; }, 200);
    return g_pUdp != nullptr && g_pUdp->m_nAddrCount == 1 ? dlg : nullptr;
}

/// A benchmark's application and its window, shown by ShowWithTransport on the
/// offscreen platform unless QT_QPA_PLATFORM names one.
class ShownWindow {
public:
    ShownWindow(int& argc, char** argv, const char* program)
        : m_application((DefaultToOffscreen(), argc), argv), m_window(ShowWithTransport(m_harness))
    {
        if (m_window == nullptr)
            std::fprintf(stderr, "%s: the transport did not find the lab's one network\n", program);
    }

    /// Null unless the transport found the lab's one network.
    COrvel_configDlg* window() const
    {
        return m_window;
    }

private:
    QApplication m_application;
    test::WindowHarness m_harness;
    COrvel_configDlg* m_window;
};

}  // namespace orvel::bench
