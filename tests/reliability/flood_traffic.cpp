// SPDX-License-Identifier: MIT
#include "flood_traffic.h"

#include "net/udps.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"

namespace orvel::test {

// Builds the datagrams for a flood of simulated devices and tallies which of them the receive
// rules accept. A device's number maps to its address and back, so Tally can decode an address
// from a datagram and use the number as an index into its counters. ValidAnswers and Tally must
// agree on the split at kFloodDevices / 2: lower numbers send replies to PORT_BOOT_HOST, the
// others announcements to PORT_APP_HOST. Addresses run in blocks of 250, so device 999 gets
// 10.80.13.253.
Quad DeviceAddress(int d)
{
    return {10, 80, static_cast<std::uint8_t>(10 + d / 250), static_cast<std::uint8_t>(4 + d % 250)};
}

int DeviceOf(const Quad& ip)
{
    if (ip[0] != 10 || ip[1] != 80 || ip[2] < 10 || ip[3] < 4)
        return -1;
    const int d = (ip[2] - 10) * 250 + (ip[3] - 4);
    return d < kFloodDevices && ip[3] < 254 ? d : -1;
}

std::vector<Datagram> Garbage()
{
    std::vector<Datagram> g;
    std::uint64_t seed = 7;
    // The seed is fixed, so every run sends the same noise. The product wraps modulo 2^64, and the
    // upper 31 bits are returned because the low bits of such a generator repeat after short
    // periods.
    auto random = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL, seed >> 33; };
    const Bytes reply = Reply(DeviceAddress(3));
    const Bytes announcement = Announcement(DeviceAddress(kFloodDevices - 3));
    const Bytes head = AnnouncementHead({10, 80, 11, 5});
    for (std::uint16_t port : {PORT_BOOT_HOST, PORT_APP_HOST}) {
        g.push_back({port, {}});
        // Prefixes of 1, 4, 7 and so on bytes keep the first byte of a real reply, so on the boot
        // port only the length can rule them out.
        for (std::size_t n = 1; n < CONFIG_REPLY_MIN_SIZE; n += 3)
            g.push_back({port, Bytes(reply.begin(), reply.begin() + static_cast<long>(n))});
        for (const int opcode : {0x00, 0xA1, 0xA2, 0xA4, 0xAA, 0xAC, 0xAD, 0xFF}) {
            Bytes other = reply;
            other[0] = static_cast<std::uint8_t>(opcode);
            g.push_back({port, other});
        }
        // 257 is one byte past the longest reply accepted; the first byte stays intact, so again
        // the length has to decide.
        for (std::size_t n : {257u, 600u, 1472u}) {
            Bytes big = reply;
            big.resize(n, 0x1A);
            g.push_back({port, big});
        }
        g.push_back({port, {FRAME_START}});
        g.push_back({port, {FRAME_START, MSG_APP_ANNOUNCE}});
        g.push_back({port, head});                                                    // no end byte
        g.push_back({port, head + Bytes{FRAME_ESCAPE}});                              // escape as the last byte
        g.push_back({port, {FRAME_START, MSG_APP_ANNOUNCE, 0x00, 0x05, FRAME_END}});  // too short
        Bytes overlong = head;
        overlong.resize(143, 0x00);
        overlong.push_back(FRAME_END);
        g.push_back({port, overlong});
        // With its end byte this is 301 bytes, more than the receive buffer holds, so the size
        // test drops it before any decoding.
        Bytes oversized = head;
        oversized.resize(300, FRAME_ESCAPE);
        oversized.push_back(FRAME_END);
        g.push_back({port, oversized});
        for (const int type : {0x00, 0x10, 0x12, 0x18, 0xFF}) {
            Bytes other = announcement;
            other[1] = static_cast<std::uint8_t>(type);
            g.push_back({port, other});
        }
        for (int k = 0; k < 64; ++k) {
            // Between 1 and 300 bytes, so noise[0] below exists.
            Bytes noise(1 + random() % 300);
            for (std::uint8_t& b : noise)
                b = static_cast<std::uint8_t>(random());
            // Noise that began like a reply or a frame might be accepted by chance and break the
            // rule that garbage names no device.
            if (noise[0] == OP_GET_CONFIG || noise[0] == FRAME_START)
                noise[0] = 0x55;
            g.push_back({port, noise});
        }
    }
    g.push_back({PORT_BOOT_HOST, announcement});  // answers to the wrong port
    g.push_back({PORT_APP_HOST, reply});
    return g;
}

std::vector<Datagram> ValidAnswers()
{
    std::vector<Datagram> valid;
    valid.reserve(kFloodDevices);
    // Entry d of the result is the answer of device d.
    for (int d = 0; d < kFloodDevices; ++d)
        valid.push_back(d < kFloodDevices / 2 ? Datagram{PORT_BOOT_HOST, Reply(DeviceAddress(d))}
                                              : Datagram{PORT_APP_HOST, Announcement(DeviceAddress(d))});
    return valid;
}

std::vector<Datagram> Huge()
{
    Bytes reply = Reply(DeviceAddress(0));
    reply.resize(65507, 0x00);
    Bytes frame = Announcement(DeviceAddress(kFloodDevices - 1));
    // The padding goes in behind the start and type bytes, so the end byte stays last and the
    // frame is still closed.
    frame.insert(frame.begin() + 2, 65507 - frame.size(), 0x00);
    return {{PORT_BOOT_HOST, reply}, {PORT_APP_HOST, frame}};
}

Tally::Tally()
{
    m_alone.Init();
}

// The counters are atomic because receive threads call this. m_alone has no lock: only datagrams
// for ports other than PORT_BOOT_HOST reach it, and they must come from one thread.
void Tally::OnReceived(std::uint16_t port, const std::uint8_t* data, std::size_t length)
{
    const auto n = static_cast<std::int32_t>(length);
    if (port == PORT_BOOT_HOST) {
        // The lower limit is tested first, so data[0] is not read from an empty datagram.
        if (n < CONFIG_REPLY_MIN_SIZE || n > UDPS_RECEIVE_BUFFER_SIZE || data[0] != OP_GET_CONFIG)
            return;
        const int d = DeviceOf(DecodeReplyAddress(data, n).value());
        // Both -1 and a number from the announcing half count as strangers here.
        if (d >= 0 && d < kFloodDevices / 2) {
            ++reached[static_cast<std::size_t>(d)];
            ++replies[static_cast<std::size_t>(d)];
        } else {
            ++strangers;
        }
        return;
    }
    // length may exceed the bytes that data really holds, so the size test has to come before the
    // decoder gets n.
    if (n > UDPS_RECEIVE_BUFFER_SIZE || !StartsAnnounceFrame(data, n))
        return;
    // Decoded on its own, as the APP thread decodes every datagram.
    std::int32_t position = 0;
    std::int32_t messageLength = 0;
    m_alone.Reset();
    const std::uint8_t* message = m_alone.Decode(data, &position, n, &messageLength);
    if (message == nullptr || messageLength < APP_ANNOUNCE_MIN_SIZE)
        return;
    const int d = DeviceOf(DecodeAppAnnounce(message, messageLength).ip);
    if (d >= kFloodDevices / 2) {
        ++reached[static_cast<std::size_t>(d)];
        ++announcements[static_cast<std::size_t>(d)];
    } else {
        ++strangers;
    }
}

}  // namespace orvel::test
