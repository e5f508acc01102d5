// SPDX-License-Identifier: MIT
// The Qt event loop served until something holds.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>

namespace orvel::test {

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

}  // namespace orvel::test
