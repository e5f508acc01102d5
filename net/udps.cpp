// SPDX-License-Identifier: MIT
#include "udps.h"

#include <cstdio>
#include <vector>

#include "net/dotted_quad.h"
#include "net/subnet.h"

namespace orvel {
namespace {

// The default receive buffer (about 200 KiB) holds a few hundred replies;
// a search answered by thousands of devices at once overflows it before the
// thread has drained it. 8 MiB holds a /16's answers in one channel (65,534
// of 104 bytes, 6.8 MB): Windows grants that without privilege; Linux gives
// at most rmem_max (doubled). The option is best effort: where it is refused
// the default buffer stays, and nothing is logged.
constexpr int kReceiveBufferBytes = 8 << 20;

sys::UdpSocket OpenReceiveSocket(sys::Sys& os)
{
    sys::UdpSocket socket = sys::UdpSocket::Open(os);
    if (socket.valid()) {
        socket.SetOption(sys::SocketOption::ReceiveBuffer, kReceiveBufferBytes);
        // No address reuse: a second copy of the program fails to bind and
        // leaves the replies to the first.
        socket.SetOption(sys::SocketOption::ExclusiveAddressUse, 1);
    }
    return socket;
}

// Where the system keeps no drop count (Windows Sockets), a buffer smaller
// than asked is what may lose answers unseen: said once, at start.
void ExplainUncountedLoss(const sys::UdpSocket& socket)
{
    std::uint64_t drops = 0;
    int given = 0;
    if (socket.ReceiveDrops(&drops) == 0 || socket.ReceiveBufferSize(&given) != 0 || given >= kReceiveBufferBytes)
        return;
    sys::LogF("Udp receive buffer is %d bytes of %d asked; answers beyond it are lost uncounted\n", given,
              kReceiveBufferBytes);
}

// Any local address: the port answers on every adapter, and broadcasts reach it too.
sys::Ipv4Endpoint AnyAddress(std::uint16_t port)
{
    return sys::Ipv4Endpoint{0, port};
}

}  // namespace

UDPs::UDPs(ReplySink* sink) : m_os(sys::Current()), m_sink(sink)
{
    m_codec.Init();
    LoadLocalAddresses();

    m_sockBoot = OpenReceiveSocket(m_os);
    if (!m_sockBoot.valid()) {
        sys::LogF("Can't create udp BOOT socket. Error code = %d", m_os.LastError());
        return;
    }
    if (m_sockBoot.Bind(AnyAddress(PORT_BOOT_HOST)) != 0) {
        sys::LogF("Can't bind udp BOOT socket. Error code = %d", m_os.LastError());
        return;
    }
    ExplainUncountedLoss(m_sockBoot);
    if (!m_os.StartThread(&UDPs::BootReceiveThread, this, &m_hBootThread, &m_dwBootThreadId)) {
        sys::LogF("Error Creating BOOT Thread in UDPs::UDPs\n");
        return;
    }

    m_sockApp = OpenReceiveSocket(m_os);
    if (!m_sockApp.valid()) {
        sys::LogF("Can't create udp APP socket. Error code = %d", m_os.LastError());
        return;
    }
    if (m_sockApp.Bind(AnyAddress(PORT_APP_HOST)) != 0) {
        sys::LogF("Can't bind udp APP socket. Error code = %d", m_os.LastError());
        return;
    }
    if (!m_os.StartThread(&UDPs::AppReceiveThread, this, &m_hAppThread, &m_dwAppThreadId)) {
        sys::LogF("Error Creating APP Thread in UDPs::UDPs\n");
        return;
    }
}

UDPs::~UDPs()
{
    // Both woken first, so the two stops overlap; the sockets close once the
    // threads that read them are gone.
    if (m_hBootThread != 0)
        m_sockBoot.ShutdownReceive();
    if (m_hAppThread != 0)
        m_sockApp.ShutdownReceive();
    m_os.JoinThread(m_hBootThread);
    m_os.JoinThread(m_hAppThread);
    m_sockApp.Close();
    m_sockBoot.Close();
}

int UDPs::ReceiveDrops(std::uint64_t* count) const
{
    std::uint64_t boot = 0;
    std::uint64_t app = 0;
    if (m_sockBoot.ReceiveDrops(&boot) != 0 || m_sockApp.ReceiveDrops(&app) != 0)
        return -1;
    // Each system count is 32 bits, and each is tallied on its own: a sum
    // would wrap where neither does.
    *count = m_bootDrops.Add(static_cast<std::uint32_t>(boot)) + m_appDrops.Add(static_cast<std::uint32_t>(app));
    return 0;
}

void UDPs::LoadLocalAddresses()
{
    std::vector<sys::AdapterAddress> adapters;
    if (!m_os.AdapterAddresses(&adapters))
        return;
    // A workstation with more than UDPS_MAX_ADDRESSES addresses is served on
    // the first ones in adapter order; the rest are not searched.
    std::int32_t i = 0;
    for (const sys::AdapterAddress& entry : adapters) {
        if (i == UDPS_MAX_ADDRESSES)
            break;
        std::snprintf(m_localAddrText[i], sizeof m_localAddrText[i], "%s", entry.address.c_str());
        m_localAddr[i] = ParseDottedQuad(m_localAddrText[i]);
        m_localMask[i] = ParseDottedQuad(entry.mask.c_str());
        const std::uint32_t broadcast =
            DottedQuadOf(DirectedBroadcast(OctetsOf(static_cast<std::uint32_t>(m_localAddr[i])),
                                           OctetsOf(static_cast<std::uint32_t>(m_localMask[i]))));
        m_bcastAddr[i] = static_cast<std::int32_t>(broadcast);
        FormatDottedQuad(m_bcastAddrText[i], broadcast);
        ++i;
    }
    m_nAddrCount = i;
}

}  // namespace orvel
