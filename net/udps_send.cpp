// SPDX-License-Identifier: MIT
// The four sends. Each opens its own unbound socket and closes it again, so
// that answers can only come back to the two receive ports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/sys/sys.h"
#include "udps.h"

namespace orvel {
namespace {

int OpenSendSocket(sys::Sys& os)
{
    const int fd = os.Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd == INVALID_SOCKET_FD)
        sys::LogF("Can't create udp socket. Error code = %d", os.LastError());
    return fd;
}

int OpenBroadcastSocket(sys::Sys& os)
{
    const int fd = OpenSendSocket(os);
    if (fd == INVALID_SOCKET_FD)
        return fd;
    const int on = 1;
    if (os.SetSockOpt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        sys::LogF("Can't set  SO_BROADCAST in func UDPs::SendBroadcastRequest\n");
        os.Close(fd);
        return INVALID_SOCKET_FD;
    }
    return fd;
}

// The text goes through inet_addr unchecked: a text that is no address gives
// 255.255.255.255, which a socket without SO_BROADCAST is refused.
void SendDatagram(sys::Sys& os, int fd, const char* addressText, std::uint16_t port, const std::uint8_t* data,
                  std::int32_t length)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ::inet_addr(addressText);
    to.sin_port = htons(port);
    if (os.SendTo(fd, data, static_cast<std::size_t>(length), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        sys::LogF("Can't send message in func UDPs::SendBroadcastRequest. ErrNo=%d\n", os.LastError());
}

}  // namespace

int UDPs::SendAndClose(int fd, const char* addressText, std::uint16_t port, const std::uint8_t* data,
                       std::int32_t length)
{
    sys::Sys& os = sys::Current();
    if (addressText != nullptr) {
        SendDatagram(os, fd, addressText, port, data, length);
    } else {
        for (std::int32_t j = 0; j < m_nAddrCount; ++j)
            SendDatagram(os, fd, m_bcastAddrText[j], port, data, length);
    }
    os.Close(fd);
    return 0;
}

int UDPs::SendFrameAndClose(int fd, const char* addressText, const std::uint8_t* message, std::int32_t length)
{
    std::int32_t frameLength = 0;
    const std::uint8_t* frame = m_codec.Encode(message, length, &frameLength);
    if (frame == nullptr) {
        sys::LogF("MirkSocket::Send: Can't transpare message\n");
        sys::Current().Close(fd);
        return -1;
    }
    return SendAndClose(fd, addressText, PORT_APP_DEVICE, frame, frameLength);
}

int UDPs::SendBroadcastRequest(const ConfigPacket& packet)
{
    const int fd = OpenBroadcastSocket(sys::Current());
    return fd == INVALID_SOCKET_FD ? -1
                                   : SendAndClose(fd, nullptr, PORT_BOOT_DEVICE, packet.data(), CONFIG_PACKET_SIZE);
}

int UDPs::SendRequest(const char* addressText, const ConfigPacket& packet)
{
    const int fd = OpenSendSocket(sys::Current());
    return fd == INVALID_SOCKET_FD ? -1
                                   : SendAndClose(fd, addressText, PORT_BOOT_DEVICE, packet.data(), CONFIG_PACKET_SIZE);
}

int UDPs::SendAppBroadcast(const std::uint8_t* message, std::int32_t length)
{
    const int fd = OpenBroadcastSocket(sys::Current());
    return fd == INVALID_SOCKET_FD ? -1 : SendFrameAndClose(fd, nullptr, message, length);
}

int UDPs::SendAppRequest(const char* addressText, const std::uint8_t* message, std::int32_t length)
{
    const int fd = OpenSendSocket(sys::Current());
    return fd == INVALID_SOCKET_FD ? -1 : SendFrameAndClose(fd, addressText, message, length);
}

}  // namespace orvel
