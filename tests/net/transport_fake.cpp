// SPDX-License-Identifier: MIT
#include "transport_fake.h"

#include <algorithm>
#include <cstring>

#include "net/dotted_quad.h"

namespace orvel::test {

// Records what the transport asks of the system, plays back scripted datagrams and fails a chosen
// call. The hook set here counts calls by name from construction on and returns the fault's code
// when the count equals n, otherwise 0 for no fault. With {2, 98} set for "Bind", the second bind
// alone fails with 98. The overrides keep their records and leave the result to FakeSys, except
// for queued datagrams.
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
    // One fault per name: a second one replaces the first.
    m_faults[call] = {n, code};
}

void TransportFake::RunThread(std::size_t index)
{
    threads.at(index).routine(threads.at(index).arg);
}

int TransportFake::Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local)
{
    const int result = FakeSys::Bind(socket, local);
    // Successful binds alone are kept, whereas SetOption records refused attempts too.
    if (result == 0) {
        char text[16];
        binds.push_back(Bound{socket, FormatDottedQuad(text, local.address), local.port});
    }
    return result;
}

int TransportFake::SetOption(sys::SocketHandle socket, sys::SocketOption option, int value)
{
    options.push_back(Option{socket, option, value});
    return FakeSys::SetOption(socket, option, value);
}

int TransportFake::ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count)
{
    receiveSockets.push_back(socket);
    if (m_incoming.empty())
        return FakeSys::ReceiveBatch(socket, slots, count);
    int filled = 0;
    for (; filled < count && !m_incoming.empty(); ++filled) {
        const std::vector<std::uint8_t> datagram = std::move(m_incoming.front());
        m_incoming.pop_front();
        // Like the kernel: the slot takes what fits, the length tells the whole.
        sys::Datagram& slot = slots[filled];
        // With room for 256 bytes, a datagram of 300 copies 256 and reports 300.
        const std::size_t copied = std::min(slot.capacity, datagram.size());
        if (copied > 0)
            std::memcpy(slot.data, datagram.data(), copied);
        slot.length = datagram.size();
        slot.from = sys::Ipv4Endpoint{};
    }
    return filled;
}

bool TransportFake::StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle,
                                std::uint32_t* threadId)
{
    // A failed start adds no entry, so RunThread's index counts started routines.
    if (!FakeSys::StartThread(routine, arg, handle, threadId))
        return false;
    threads.push_back(Thread{routine, arg});
    return true;
}

}  // namespace orvel::test
