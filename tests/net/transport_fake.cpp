// SPDX-License-Identifier: MIT
#include "transport_fake.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvel::test {

TransportFake::TransportFake()
{
    inject = [this](std::string_view call) {
        const std::string name(call);
        const int n = ++m_calls[name];
        const auto fault = m_faults.find(name);
        return fault != m_faults.end() && fault->second.first == n ? fault->second.second : 0;
    };
}

void TransportFake::FailNth(const std::string& call, int n, int code)
{
    m_faults[call] = {n, code};
}

void TransportFake::RunThread(std::size_t index)
{
    threads.at(index).routine(threads.at(index).arg);
}

int TransportFake::Bind(int fd, const sockaddr* address, socklen_t length)
{
    const int result = FakeSys::Bind(fd, address, length);
    if (result == 0) {
        sockaddr_in in{};
        std::memcpy(&in, address, std::min<std::size_t>(length, sizeof in));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        binds.push_back(Bound{fd, text, ntohs(in.sin_port)});
    }
    return result;
}

int TransportFake::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length)
{
    options.push_back(Option{fd, level, name});
    return FakeSys::SetSockOpt(fd, level, name, value, length);
}

ssize_t TransportFake::Recv(int fd, void* buffer, std::size_t length, int flags)
{
    recvFds.push_back(fd);
    recvFlags.push_back(flags);
    if (m_incoming.empty())
        return FakeSys::Recv(fd, buffer, length, flags);
    const std::vector<std::uint8_t> datagram = std::move(m_incoming.front());
    m_incoming.pop_front();
    // Like the kernel: the buffer takes what fits, MSG_TRUNC reports the whole.
    const std::size_t copied = std::min(length, datagram.size());
    if (copied > 0)
        std::memcpy(buffer, datagram.data(), copied);
    return static_cast<ssize_t>((flags & MSG_TRUNC) != 0 ? datagram.size() : copied);
}

bool TransportFake::StartThread(sys::ThreadRoutine routine, void* arg, std::uint32_t* threadId)
{
    if (!FakeSys::StartThread(routine, arg, threadId))
        return false;
    threads.push_back(Thread{routine, arg});
    return true;
}

}  // namespace orvel::test
