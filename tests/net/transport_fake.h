// SPDX-License-Identifier: MIT
// FakeSys with what the transport's tests look at besides sends and logs:
// the binds and socket options, the started thread routines (run by the test
// on its own thread, so nothing runs behind its back), scripted datagrams for
// ReceiveBatch, and a fault on the n-th call of a kind.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_sys.h"

namespace orvel::test {

class TransportFake : public FakeSys {
public:
    struct Bound {
        sys::SocketHandle socket;
        std::string address;
        std::uint16_t port;
    };
    struct Option {
        sys::SocketHandle socket;
        sys::SocketOption option;
        int value;
    };
    struct Thread {
        sys::ThreadRoutine routine;
        void* arg;
    };

    TransportFake();

    /// The n-th (from 1) call of `call` ("OpenUdpSocket", "Bind",
    /// "SetOption", "SendTo", "StartThread") fails with code.
    void FailNth(const std::string& call, int n, int code);
    /// Datagrams ReceiveBatch hands out in order, as many as a batch takes;
    /// it fails once they are gone.
    void Queue(std::vector<std::uint8_t> datagram)
    {
        m_incoming.push_back(std::move(datagram));
    }
    /// Runs started routine `index` to its end on the calling thread.
    void RunThread(std::size_t index);

    int Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local) override;
    int SetOption(sys::SocketHandle socket, sys::SocketOption option, int value) override;
    int ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count) override;
    bool StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle,
                     std::uint32_t* threadId) override;

    std::vector<Bound> binds;
    std::vector<Option> options;
    std::vector<Thread> threads;
    std::vector<sys::SocketHandle> receiveSockets;  // one entry per ReceiveBatch call

private:
    std::map<std::string, int> m_calls;
    std::map<std::string, std::pair<int, int>> m_faults;  // call -> (n, code)
    std::deque<std::vector<std::uint8_t>> m_incoming;
};

}  // namespace orvel::test
