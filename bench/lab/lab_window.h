// SPDX-License-Identifier: MIT
// The main window in a benchmark's lab: started with its real transport,
// and its event loop run until something holds.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>

#include "net/udps.h"
#include "ui/orvel_configdlg.h"

namespace orvel::bench {

/// Serves events (waking as each arrives, at least every 10 ms) until done()
/// or timeoutMs have passed; whether done() held.
template <typename Done>
bool SpinUntil(Done done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

/// The offscreen platform unless QT_QPA_PLATFORM names one; before the QApplication.
inline void DefaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// Creates and shows the window as the program does (Fusion style, the real
/// transport) and lets it start; true when the transport found the lab's
/// one network.
inline bool ShowWithTransport(COrvel_configDlg& dlg)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    dlg.Create();
    dlg.show();
    SpinUntil([] { return false; }, 200);
    return g_pUdp != nullptr && g_pUdp->m_nAddrCount == 1;
}

}  // namespace orvel::bench
