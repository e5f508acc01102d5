// SPDX-License-Identifier: MIT
// The one transport: the interface table, the two receive sockets with their
// threads, and the four sends.
#pragma once

#include <cstdint>

#include "net/drop_tally.h"
#include "platform/sys/sys.h"
#include "platform/sys/udp_socket.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"
#include "protocol/ports.h"

namespace orvel {

class ReplySink;

inline constexpr int UDPS_MAX_ADDRESSES = 10;
inline constexpr int UDPS_ADDRESS_TEXT_SIZE = 32;
inline constexpr int UDPS_RECEIVE_BUFFER_SIZE = 256;

class UDPs {
public:
    /// Builds the table, binds both receive sockets and starts both threads
    /// through sys::Current(); a failing step logs one line and skips the
    /// rest. sink may be null; it must outlive the object.
    explicit UDPs(ReplySink* sink);
    /// Wakes both receive threads, waits for them to end, then closes the
    /// sockets: safe at any moment, also while datagrams pour in.
    virtual ~UDPs();
    UDPs(const UDPs&) = delete;
    UDPs& operator=(const UDPs&) = delete;

    // Each returns 0 once the datagram went out, -1 when nothing was sent
    // (a broadcast: when no entry of a non-empty table took it).
    int SendBroadcastRequest(const ConfigPacket& packet);
    int SendRequest(const char* addressText, const ConfigPacket& packet);
    int SendAppBroadcast(const std::uint8_t* message, std::int32_t length);
    int SendAppRequest(const char* addressText, const std::uint8_t* message, std::int32_t length);

    /// How many answers the system dropped on the two receive sockets so far
    /// (a full receive buffer): 0, or -1 where it does not tell. The count
    /// only grows, also past the system's own 32-bit counters; one thread reads it.
    int ReceiveDrops(std::uint64_t* count) const;

    /// What the system refused of the latest send, in the order sent: each
    /// refused datagram (every network of a broadcast that was refused) with
    /// where to (a dotted-quad value; 0 for a broadcast whose socket could not
    /// be made ready) and the system's error code. Each send begins it anew;
    /// there is one refusal at most for each network, or one for the socket.
    struct SendRefusal {
        std::uint32_t to = 0;
        int error = 0;
    };
    struct SendRefusals {
        SendRefusal list[UDPS_MAX_ADDRESSES] = {};
        std::int32_t count = 0;
    };
    SendRefusals m_refusals;

    sys::UdpSocket m_sockBoot;
    sys::UdpSocket m_sockApp;
    std::uint32_t m_dwAppThreadId = 0;
    std::uint32_t m_dwBootThreadId = 0;
    FrameCodec m_codec;
    std::int32_t m_localAddr[UDPS_MAX_ADDRESSES] = {};
    char m_localAddrText[UDPS_MAX_ADDRESSES][UDPS_ADDRESS_TEXT_SIZE] = {};
    std::int32_t m_localMask[UDPS_MAX_ADDRESSES] = {};  // the network's mask, a dotted-quad value
    std::int32_t m_bcastAddr[UDPS_MAX_ADDRESSES] = {};
    char m_bcastAddrText[UDPS_MAX_ADDRESSES][UDPS_ADDRESS_TEXT_SIZE] = {};
    std::int32_t m_nAddrCount = 0;

private:
    void LoadLocalAddresses();
    /// Sends to addressText, or to every table entry when it is null; a
    /// failed single send is logged under sendName and skipped. 0 when the
    /// datagram went out (to at least one entry, or the table is empty), -1
    /// when nothing took it.
    int SendDatagrams(const sys::UdpSocket& socket, const char* sendName, const char* addressText, std::uint16_t port,
                      const std::uint8_t* data, std::int32_t length);
    /// Frames the message with m_codec and sends it as SendDatagrams does.
    int SendFrame(const sys::UdpSocket& socket, const char* sendName, const char* addressText,
                  const std::uint8_t* message, std::int32_t length);
    static void BootReceiveThread(void* self);
    static void AppReceiveThread(void* self);

    sys::Sys& m_os;
    ReplySink* m_sink;
    mutable DropTally m_bootDrops;
    mutable DropTally m_appDrops;
    sys::ThreadHandle m_hBootThread = 0;
    sys::ThreadHandle m_hAppThread = 0;
};

}  // namespace orvel
