// SPDX-License-Identifier: MIT
// The window benchmarks' clock: the performance counter, in milliseconds.
#pragma once

#include "platform/dialog/win32/windows_api.h"

namespace orvel::bench {

inline double NowMs()
{
    static const double perMs = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMs;
}

}  // namespace orvel::bench
