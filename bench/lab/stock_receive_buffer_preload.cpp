// SPDX-License-Identifier: MIT
// Preloaded into a program the benchmark starts (orvelctl), does for it what
// StockReceiveBufferSys does in the benchmark's own process: a receive
// buffer asked for is capped at the stock net.core.rmem_max.
#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "stock_receive_buffer.h"

extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t length)
{
    using Real = int (*)(int, int, int, const void*, socklen_t);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "setsockopt"));
    if (level == SOL_SOCKET && name == SO_RCVBUF && length == sizeof(int)) {
        int asked = 0;
        std::memcpy(&asked, value, sizeof asked);
        const int capped = std::min(asked, orvel::bench::STOCK_RMEM_MAX);
        return real(fd, level, name, &capped, sizeof capped);
    }
    return real(fd, level, name, value, length);
}
