// SPDX-License-Identifier: MIT
#include "stock_receive_buffer.h"

#include <algorithm>

namespace orvel::bench {

// Lowers a requested receive buffer to the cap before the base class sets it; smaller requests and
// other options pass unchanged.
int StockReceiveBufferSys::SetOption(sys::SocketHandle socket, sys::SocketOption option, int value)
{
    if (option == sys::SocketOption::ReceiveBuffer)
        value = std::min(value, m_capBytes);
    return Sys::SetOption(socket, option, value);
}

}  // namespace orvel::bench
