// SPDX-License-Identifier: MIT
#include "udps.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <vector>

#include "net/dotted_quad.h"
#include "platform/sys/sys.h"

namespace orvel {
namespace {

// Any local address: the port answers on every adapter, and broadcasts reach it too.
int BindAnyAddress(sys::Sys& os, int fd, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return os.Bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// The default receive buffer (about 200 KiB) holds a few hundred replies;
// a search answered by thousands of devices at once overflows it before the
// thread has drained it. 1 MiB (the kernel doubles it, up to rmem_max) took a
// burst of 10,000 replies without loss. The option is best effort: where it
// is refused the default buffer stays, and nothing is logged.
constexpr int kReceiveBufferBytes = 1 << 20;

int OpenReceiveSocket(sys::Sys& os)
{
    const int fd = os.Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd != INVALID_SOCKET_FD)
        os.SetSockOpt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    return fd;
}

}  // namespace

UDPs::UDPs(ReplySink* sink) : m_sink(sink)
{
    sys::Sys& os = sys::Current();
    m_codec.Init();
    LoadLocalAddresses();

    // No address reuse: a second copy of the program fails to bind and leaves
    // the replies to the first.
    m_sockBoot = OpenReceiveSocket(os);
    if (m_sockBoot == INVALID_SOCKET_FD) {
        sys::LogF("Can't create udp BOOT socket. Error code = %d", os.LastError());
        return;
    }
    if (BindAnyAddress(os, m_sockBoot, PORT_BOOT_HOST) != 0) {
        sys::LogF("Can't bind udp BOOT socket. Error code = %d", os.LastError());
        return;
    }
    if (!os.StartThread(&UDPs::BootReceiveThread, this, &m_dwBootThreadId)) {
        sys::LogF("Error Creating BOOT Thread in UDPs::UDPs\n");
        return;
    }

    m_sockApp = OpenReceiveSocket(os);
    if (m_sockApp == INVALID_SOCKET_FD) {
        sys::LogF("Can't create udp APP socket. Error code = %d", os.LastError());
        return;
    }
    if (BindAnyAddress(os, m_sockApp, PORT_APP_HOST) != 0) {
        sys::LogF("Can't bind udp APP socket. Error code = %d", os.LastError());
        return;
    }
    if (!os.StartThread(&UDPs::AppReceiveThread, this, &m_dwAppThreadId)) {
        sys::LogF("Error Creating APP Thread in UDPs::UDPs\n");
        return;
    }
}

UDPs::~UDPs()
{
    sys::Sys& os = sys::Current();
    if (m_sockBoot != INVALID_SOCKET_FD)
        os.Close(m_sockBoot);
    if (m_sockApp != INVALID_SOCKET_FD)
        os.Close(m_sockApp);
}

void UDPs::LoadLocalAddresses()
{
    std::vector<sys::AdapterAddress> adapters;
    if (!sys::Current().AdapterAddresses(&adapters))
        return;
    // A workstation with more than UDPS_MAX_ADDRESSES addresses is served on
    // the first ones in adapter order; the rest are not searched.
    std::int32_t i = 0;
    for (const sys::AdapterAddress& entry : adapters) {
        if (i == UDPS_MAX_ADDRESSES)
            break;
        std::snprintf(m_localAddrText[i], sizeof m_localAddrText[i], "%s", entry.address.c_str());
        m_localAddr[i] = ParseDottedQuad(m_localAddrText[i]);
        const auto mask = static_cast<std::uint32_t>(ParseDottedQuad(entry.mask.c_str()));
        const std::uint32_t broadcast = static_cast<std::uint32_t>(m_localAddr[i]) | ~mask;
        m_bcastAddr[i] = static_cast<std::int32_t>(broadcast);
        FormatDottedQuad(m_bcastAddrText[i], broadcast);
        ++i;
    }
    m_nAddrCount = i;
}

}  // namespace orvel
