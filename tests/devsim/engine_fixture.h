// SPDX-License-Identifier: MIT
// Drives a DeviceEngine the way the socket loop does, in virtual time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_engine.h"
#include "net/address_readings.h"
#include "net/subnet.h"
#include "options.h"
#include "protocol/app_messages.h"
#include "protocol/frame_codec.h"

namespace orvel::devsim::test {

using Bytes = std::vector<std::uint8_t>;

// The sender of every datagram the driver delivers, hence the address replies are expected to go
// to.
inline const Octets WORKSTATION{10, 10, 1, 1};

// A malformed address throws from value(), so a typo in a test fails it.
inline Octets Ip(const char* text)
{
    return ParseIpv4(text).value();
}

/// A device from the same description the command line takes.
inline SimDevice Device(const std::string& description)
{
    // The parser's message is dropped; a bad description shows up as the exception from value().
    std::string error;
    return ParseDeviceDescription(description, &error).value();
}

inline Bytes Packet(const ConfigPacket& packet)
{
    return Bytes(packet.begin(), packet.end());
}

// The bytes are copied out while the codec that produced them is still in scope.
inline Bytes Frame(const Bytes& message)
{
    FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    const std::uint8_t* frame = codec.Encode(message.data(), static_cast<std::int32_t>(message.size()), &length);
    return Bytes(frame, frame + length);
}

inline Bytes DiscoverFrame()
{
    const AppDiscoverMessage message = MakeAppDiscover();
    return Frame(Bytes(message.begin(), message.end()));
}

inline Bytes ToSettingsFrame()
{
    return Frame(Bytes{MSG_APP_TO_SETTINGS});
}

// Time stands still between calls and moves only when a test says so, which lets deadlines be
// checked to the millisecond without sleeping.
class EngineDriver {
public:
    explicit EngineDriver(std::vector<SimDevice> devices, Timing timing = {}, int crowd = 0)
        : engine(std::move(devices), timing, crowd)
    {
    }

    Outcome Boot(const char* destination, const Bytes& bytes, bool truncated = false)
    {
        return Send(Channel::Boot, destination, bytes, truncated);
    }
    Outcome Boot(const char* destination, const ConfigPacket& packet)
    {
        return Boot(destination, Packet(packet));
    }
    Outcome App(const char* destination, const Bytes& bytes)
    {
        return Send(Channel::App, destination, bytes, false);
    }

    Outcome Send(Channel channel, const char* destination, const Bytes& bytes, bool truncated)
    {
        // The source port 40000 is none of the protocol's, so a reply sent back to the asking port
        // would be noticed. The record points into bytes and is used only during this call.
        Incoming in{channel,  WORKSTATION, 40000, Ip(destination), bytes.data(), static_cast<int>(bytes.size()),
                    truncated};
        return engine.Receive(in, nowMs);
    }

    // Moves the clock first, so a change due exactly at the new time is carried out. Adding to
    // nowMs directly passes time without a tick.
    Outcome Advance(std::int64_t ms)
    {
        nowMs += ms;
        return engine.Tick(nowMs);
    }

    const SimDevice& At(std::size_t i) const
    {
        return engine.Devices().at(i);
    }

    DeviceEngine engine;
    std::int64_t nowMs = 1000;
};

}  // namespace orvel::devsim::test
