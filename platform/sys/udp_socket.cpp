// SPDX-License-Identifier: MIT
#include "platform/sys/udp_socket.h"

#include <utility>

namespace orvel::sys {

// Gives a handle obtained from a Sys one owner at a time: Open acquires it, a move passes it on,
// and the destructor closes it through the same Sys. A moved-from, released or closed object holds
// kInvalidSocket; socket calls on it return -1 without reaching the Sys, so LastError says nothing
// about them.
UdpSocket UdpSocket::Open(Sys& os)
{
    return UdpSocket(os, os.OpenUdpSocket());
}

UdpSocket::~UdpSocket()
{
    Close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : m_os(other.m_os), m_handle(std::exchange(other.m_handle, kInvalidSocket))
{
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    // Without this test a self-move would close the very handle it should keep.
    if (this != &other) {
        Close();
        m_os = other.m_os;
        m_handle = std::exchange(other.m_handle, kInvalidSocket);
    }
    return *this;
}

SocketHandle UdpSocket::release()
{
    return std::exchange(m_handle, kInvalidSocket);
}

int UdpSocket::Bind(const Ipv4Endpoint& local) const
{
    return valid() ? m_os->Bind(m_handle, local) : -1;
}

int UdpSocket::SetOption(SocketOption option, int value) const
{
    return valid() ? m_os->SetOption(m_handle, option, value) : -1;
}

int UdpSocket::SendTo(const std::uint8_t* data, std::size_t length, const Ipv4Endpoint& to) const
{
    return valid() ? m_os->SendTo(m_handle, data, length, to) : -1;
}

int UdpSocket::ReceiveBatch(Datagram* slots, int count) const
{
    return valid() ? m_os->ReceiveBatch(m_handle, slots, count) : -1;
}

int UdpSocket::TryReceiveBatch(Datagram* slots, int count) const
{
    return valid() ? m_os->TryReceiveBatch(m_handle, slots, count) : -1;
}

int UdpSocket::ReceiveBufferSize(int* bytes) const
{
    return valid() ? m_os->ReceiveBufferSize(m_handle, bytes) : -1;
}

int UdpSocket::ReceiveDrops(std::uint64_t* count) const
{
    return valid() ? m_os->ReceiveDrops(m_handle, count) : -1;
}

int UdpSocket::ShutdownReceive() const
{
    return valid() ? m_os->ShutdownReceive(m_handle) : -1;
}

int UdpSocket::Close()
{
    if (!valid())
        return 0;
    // The handle is cleared as it is passed on, so a later Close or the destructor cannot close a
    // reused descriptor.
    return m_os->Close(std::exchange(m_handle, kInvalidSocket));
}

}  // namespace orvel::sys
