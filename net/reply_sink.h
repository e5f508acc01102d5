// SPDX-License-Identifier: MIT
// What the receive threads hand their datagrams to. The window implements it;
// tests implement it with a recorder. Called on the receive threads.
#pragma once

#include <cstdint>

namespace orvel {

class ReplySink {
public:
    virtual ~ReplySink() = default;
    /// A datagram of 24..256 bytes whose byte 0 is OP_GET_CONFIG. The buffer
    /// is reused for the next datagram once this returns.
    virtual void OnConfigDatagram(const std::uint8_t* reply, int length) = 0;
    /// The first message decoded from a datagram that began 01 11, at least
    /// 6 bytes, a view of the codec's buffer valid until this returns. Its
    /// own first byte is not checked: a start byte inside the datagram
    /// begins the frame that is decoded.
    virtual void OnAppAnnounce(const std::uint8_t* message, int length) = 0;

    enum class Channel {
        Boot,
        App
    };
    /// The thread of the channel has handed on every datagram of the batch it
    /// took and looks for the next: a sink that gathers per batch passes on
    /// what it holds here.
    virtual void OnBatchEnd(Channel /*channel*/) {}
    /// The channel's queue has stayed empty for a while and its thread is
    /// about to block, or to stop: a sink that holds answers back past a
    /// batch end passes them on here.
    virtual void OnQuiet(Channel /*channel*/) {}
};

}  // namespace orvel
