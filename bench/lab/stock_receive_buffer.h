// SPDX-License-Identifier: MIT
// A workstation's stock receive buffer in a benchmark's own process: this
// machine's kernel allows far larger buffers (net.core.rmem_max is global,
// so the host's setting stays), so the Sys below caps what the transport
// asks for at the stock limit, as a stock kernel would.
#pragma once

#include "platform/sys/sys.h"

namespace orvel::bench {

/// The stock net.core.rmem_max; the kernel doubles it for its bookkeeping.
inline constexpr int STOCK_RMEM_MAX = 212992;

class StockReceiveBufferSys : public sys::Sys {
public:
    explicit StockReceiveBufferSys(int capBytes = STOCK_RMEM_MAX) : m_capBytes(capBytes) {}
    int SetOption(sys::SocketHandle socket, sys::SocketOption option, int value) override;

private:
    int m_capBytes;
};

}  // namespace orvel::bench
