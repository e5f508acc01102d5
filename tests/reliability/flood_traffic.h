// SPDX-License-Identifier: MIT
// The flood's traffic: the devices and their answers, garbage of every kind,
// and a tally of what the receive threads took, kept by replaying their rules.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "datagrams.h"
#include "tests/support/fake_sys.h"
#include "protocol/frame_codec.h"

namespace orvel::test {

/// The first half answer in settings mode, the second half announce.
inline constexpr int kFloodDevices = 1000;

/// 10.80.10.4 onwards, 250 a block.
Quad DeviceAddress(int d);
/// The device that has this address, or -1.
int DeviceOf(const Quad& ip);

struct Datagram {
    std::uint16_t port;
    Bytes bytes;
};

/// Each device's answer to its port: a reply to 50027 or an announcement to 50025.
std::vector<Datagram> ValidAnswers();
/// Garbage for either port; none of it is a reply (0xAB, 24..256 bytes) or
/// decodes to an announcement, so it can name no device.
std::vector<Datagram> Garbage();
/// The largest datagram UDP carries, a reply and a frame: 45 fragments each.
std::vector<Datagram> Huge();

/// Replays the receive threads' rules on what they read, on a codec of its
/// own: which devices' answers were taken, and whether anything else was.
class Tally : public DatagramObserver {
public:
    Tally();
    void OnReceived(std::uint16_t port, const std::uint8_t* data, std::size_t length) override;

    std::array<std::atomic<std::uint32_t>, kFloodDevices> reached{};  // an answer of the device was read
    std::array<std::atomic<std::uint32_t>, kFloodDevices> replies{};
    std::array<std::atomic<std::uint32_t>, kFloodDevices> announcements{};
    std::atomic<std::uint64_t> strangers{0};

private:
    FrameCodec m_alone;  // reset for every datagram
};

}  // namespace orvel::test
