// SPDX-License-Identifier: MIT
#include "stock_receive_buffer.h"

#include <algorithm>
#include <cstring>

namespace orvel::bench {

int StockReceiveBufferSys::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length)
{
    if (level != SOL_SOCKET || name != SO_RCVBUF || length != sizeof(int))
        return Sys::SetSockOpt(fd, level, name, value, length);
    int asked = 0;
    std::memcpy(&asked, value, sizeof asked);
    const int capped = std::min(asked, m_capBytes);
    return Sys::SetSockOpt(fd, level, name, &capped, sizeof capped);
}

}  // namespace orvel::bench
