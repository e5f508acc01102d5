// SPDX-License-Identifier: MIT
// The four sends. Each opens its own unbound socket and closes it again, so
// that answers can only come back to the two receive ports.
#include "net/address_readings.h"
#include "udps.h"

namespace orvel {
namespace {

// The error code is taken before the log line, whose writing may change it.
int Refused(sys::Sys& os, UDPs::SendRefusals* refusals, std::uint32_t to)
{
    const int error = os.LastError();
    if (refusals->count < UDPS_MAX_ADDRESSES)
        refusals->list[refusals->count++] = {to, error};
    return error;
}

// Every send opens its socket first: its refusals begin here.
sys::UdpSocket OpenSendSocket(sys::Sys& os, UDPs::SendRefusals* refusals, std::uint32_t to)
{
    *refusals = {};
    sys::UdpSocket socket = sys::UdpSocket::Open(os);
    if (!socket.valid())
        sys::LogF("Can't create udp socket. Error code = %d", Refused(os, refusals, to));
    return socket;
}

sys::UdpSocket OpenBroadcastSocket(sys::Sys& os, const char* sendName, UDPs::SendRefusals* refusals)
{
    sys::UdpSocket socket = OpenSendSocket(os, refusals, 0);
    if (socket.valid() && socket.SetOption(sys::SocketOption::Broadcast, 1) != 0) {
        Refused(os, refusals, 0);
        sys::LogF("Can't set  SO_BROADCAST in func UDPs::%s\n", sendName);
        return sys::UdpSocket();
    }
    return socket;
}

// The text goes through inet_addr unchecked: a text that is no address gives
// 255.255.255.255, which a socket without the broadcast permission is refused.
bool SendDatagram(sys::Sys& os, const sys::UdpSocket& socket, const char* sendName, const char* addressText,
                  std::uint16_t port, const std::uint8_t* data, std::int32_t length, UDPs::SendRefusals* refusals)
{
    const sys::Ipv4Endpoint to{InetAddr(addressText), port};
    if (socket.SendTo(data, static_cast<std::size_t>(length), to) >= 0)
        return true;
    sys::LogF("Can't send message in func UDPs::%s. ErrNo=%d\n", sendName, Refused(os, refusals, to.address));
    return false;
}

}  // namespace

int UDPs::SendDatagrams(const sys::UdpSocket& socket, const char* sendName, const char* addressText, std::uint16_t port,
                        const std::uint8_t* data, std::int32_t length)
{
    if (addressText != nullptr)
        return SendDatagram(m_os, socket, sendName, addressText, port, data, length, &m_refusals) ? 0 : -1;
    // A broadcast has gone out when one network took it; with no network at
    // all there was nothing to fail.
    bool anyTaken = m_nAddrCount == 0;
    for (std::int32_t j = 0; j < m_nAddrCount; ++j)
        anyTaken =
            SendDatagram(m_os, socket, sendName, m_bcastAddrText[j], port, data, length, &m_refusals) || anyTaken;
    return anyTaken ? 0 : -1;
}

int UDPs::SendFrame(const sys::UdpSocket& socket, const char* sendName, const char* addressText,
                    const std::uint8_t* message, std::int32_t length)
{
    std::int32_t frameLength = 0;
    const std::uint8_t* frame = m_codec.Encode(message, length, &frameLength);
    if (frame == nullptr) {
        // Kept word for word, slips and all: the line operators and their
        // log readers have always seen for a message too long to frame.
        sys::LogF("MirkSocket::Send: Can't transpare message\n");
        return -1;
    }
    return SendDatagrams(socket, sendName, addressText, PORT_APP_DEVICE, frame, frameLength);
}

int UDPs::SendBroadcastRequest(const ConfigPacket& packet)
{
    const char* const name = "SendBroadcastRequest";
    const sys::UdpSocket socket = OpenBroadcastSocket(m_os, name, &m_refusals);
    return socket.valid() ? SendDatagrams(socket, name, nullptr, PORT_BOOT_DEVICE, packet.data(), CONFIG_PACKET_SIZE)
                          : -1;
}

int UDPs::SendRequest(const char* addressText, const ConfigPacket& packet)
{
    const sys::UdpSocket socket = OpenSendSocket(m_os, &m_refusals, InetAddr(addressText));
    return socket.valid()
               ? SendDatagrams(socket, "SendRequest", addressText, PORT_BOOT_DEVICE, packet.data(), CONFIG_PACKET_SIZE)
               : -1;
}

int UDPs::SendAppBroadcast(const std::uint8_t* message, std::int32_t length)
{
    const char* const name = "SendAppBroadcast";
    const sys::UdpSocket socket = OpenBroadcastSocket(m_os, name, &m_refusals);
    return socket.valid() ? SendFrame(socket, name, nullptr, message, length) : -1;
}

int UDPs::SendAppRequest(const char* addressText, const std::uint8_t* message, std::int32_t length)
{
    const sys::UdpSocket socket = OpenSendSocket(m_os, &m_refusals, InetAddr(addressText));
    return socket.valid() ? SendFrame(socket, "SendAppRequest", addressText, message, length) : -1;
}

}  // namespace orvel
