// SPDX-License-Identifier: MIT
#include "device_request.h"

#include <algorithm>
#include <cstdio>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/app_messages.h"
#include "protocol/can_speed.h"
#include "protocol/frame_codec.h"

namespace orvel::devsim {
namespace {

// Turns one received datagram into a request, or into a refusal with its reason; either way it
// carries a phrase for the log. Settings-port packets have one fixed size and are told apart by
// their first byte, and the set requests for network and CAN speed also have their values checked.
// Application-port datagrams must first unframe cleanly, then the first message byte decides. No
// state is kept between calls, so each datagram is judged alone.
DeviceRequest Bad(BadReason reason, std::string meaning)
{
    DeviceRequest request;
    // kind stays at its default, RequestKind::Bad, so a refusal can never pass for a request.
    request.bad = reason;
    request.meaning = std::move(meaning);
    return request;
}

DeviceRequest Ok(RequestKind kind, std::string meaning)
{
    DeviceRequest request;
    request.kind = kind;
    request.meaning = std::move(meaning);
    return request;
}

std::string Hex(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

DeviceRequest ParseSetNet(const ConfigPacket& packet)
{
    const NetSettings net = DecodeSetNetRequest(packet);
    // Built before the checks so that a refused request is logged with its values too.
    const std::string text =
        "OP_SET_NET ip=" + FormatIpv4(net.ip) + " mask=" + FormatIpv4(net.mask) + " gw=" + FormatIpv4(net.gateway);
    const std::optional<int> prefix = PrefixOfMask(net.mask);
    if (!prefix || *prefix == 0)
        return Bad(BadReason::Value, text + " (mask not contiguous)");
    if (!IsAssignable(net.ip))
        return Bad(BadReason::Value, text + " (not a host address)");
    if (*prefix < 31 && (net.ip == DirectedBroadcast(net.ip, net.mask) ||
                         AddressValue(net.ip) == (AddressValue(net.ip) & AddressValue(net.mask))))
        return Bad(BadReason::Value, text + " (network or broadcast address)");
    DeviceRequest request = Ok(RequestKind::SetNet, text);
    request.net = net;
    return request;
}

}  // namespace

const char* BadReasonName(BadReason reason)
{
    switch (reason) {
    case BadReason::None:
        return "none";
    case BadReason::Length:
        return "length";
    case BadReason::Opcode:
        return "opcode";
    case BadReason::Frame:
        return "frame";
    case BadReason::Value:
        return "value";
    }
    // Reached only by a value outside the enumerators. Without a default label, a compiler can
    // warn when a new reason is not handled above.
    return "?";
}

DeviceRequest ParseBootRequest(const std::uint8_t* data, int length, bool truncated)
{
    // The size must match before the copy below, which reads a whole packet from data. The
    // truncated flag is tested as well because a cut datagram reports the buffer's size, which
    // could happen to be the right one; the log marks it with a "+".
    if (truncated || length != CONFIG_PACKET_SIZE)
        return Bad(BadReason::Length, "bad length " + std::to_string(length) + (truncated ? "+" : ""));
    ConfigPacket packet;
    std::copy_n(data, packet.size(), packet.begin());
    switch (packet[0]) {
    case OP_GET_CONFIG:
        return Ok(RequestKind::GetConfig, "OP_GET_CONFIG");
    case OP_PRESENCE:
        return Ok(RequestKind::Presence, "OP_PRESENCE");
    case OP_TO_APP:
        return Ok(RequestKind::ToApp, "OP_TO_APP");
    case OP_COMMIT:
        return Ok(RequestKind::Commit, "OP_COMMIT");
    case OP_SET_MAC: {
        DeviceRequest request = Ok(RequestKind::SetMac, "");
        request.mac = DecodeSetMacRequest(packet);
        request.meaning = "OP_SET_MAC " + FormatMac(request.mac);
        return request;
    }
    case OP_SET_NET:
        return ParseSetNet(packet);
    case OP_SET_CAN_SPEED: {
        const std::uint8_t code = DecodeSetCanSpeedRequest(packet);
        std::string text = "OP_SET_CAN_SPEED " + std::to_string(code);
        if (code < CAN_SPEED_FIRST_CODE || code > CAN_SPEED_LAST_CODE)
            return Bad(BadReason::Value, text + " (unknown speed code)");
        // The range check comes first, so the speed is only looked up for a known code.
        DeviceRequest request = Ok(RequestKind::SetCanSpeed, text + " (" + std::string(CanSpeedText(code)) + ")");
        request.canSpeedCode = code;
        return request;
    }
    default:
        return Bad(BadReason::Opcode, "unknown opcode " + Hex(packet[0]));
    }
}

DeviceRequest ParseAppRequest(const std::uint8_t* data, int length, bool truncated)
{
    if (truncated)
        return Bad(BadReason::Length, "bad length " + std::to_string(length) + "+");
    // A fresh decoder per datagram: a broken datagram must not leave
    // anything behind for the next one.
    FrameCodec codec;
    codec.Init();
    std::int32_t position = 0;
    std::int32_t messageLength = 0;
    const std::uint8_t* message = nullptr;
    // The length test keeps an empty datagram from being read; message then stays null and it is
    // refused as a broken frame.
    if (length > 0 && data[0] == FRAME_START)
        message = codec.Decode(data, &position, length, &messageLength);
    // The decoder must stop exactly at the end of the datagram, so bytes after a complete frame,
    // even a second frame, refuse the whole datagram.
    if (message == nullptr || position != length)
        return Bad(BadReason::Frame, "broken frame of " + std::to_string(length) + " bytes");
    // A frame can be intact and still carry nothing; the type byte below needs at least one byte.
    if (messageLength == 0)
        return Bad(BadReason::Length, "empty message");

    const std::uint8_t type = message[0];
    if (type == MSG_APP_DISCOVER) {
        if (messageLength != APP_DISCOVER_SIZE)
            return Bad(BadReason::Length, "MSG_APP_DISCOVER of bad length " + std::to_string(messageLength));
        return Ok(RequestKind::AppDiscover, "MSG_APP_DISCOVER");
    }
    if (type == MSG_APP_TO_SETTINGS) {
        if (messageLength != 1)
            return Bad(BadReason::Length, "MSG_APP_TO_SETTINGS of bad length " + std::to_string(messageLength));
        return Ok(RequestKind::AppToSettings, "MSG_APP_TO_SETTINGS");
    }
    return Bad(BadReason::Opcode, "unknown message type " + Hex(type));
}

}  // namespace orvel::devsim
