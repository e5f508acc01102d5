// SPDX-License-Identifier: MIT
#include "app_messages.h"

#include "frame_codec.h"
#include "wire_address.h"

namespace orvel {
namespace {

constexpr std::size_t ANNOUNCE_IP_AT = 2;
static_assert(ANNOUNCE_IP_AT + 4 == APP_ANNOUNCE_MIN_SIZE);

}  // namespace

AppDiscoverMessage MakeAppDiscover()
{
    AppDiscoverMessage message{};
    message[0] = MSG_APP_DISCOVER;
    return message;
}

bool StartsAnnounceFrame(const std::uint8_t* datagram, int length)
{
    // No type is a frame control value, so the type stands unescaped behind the start.
    return datagram != nullptr && length >= 2 && datagram[0] == FRAME_START && datagram[1] == MSG_APP_ANNOUNCE;
}

AppAnnounce DecodeAppAnnounce(const std::uint8_t* message, int length)
{
    // A short announcement is handed on all the same; its missing address
    // bytes read as zero rather than as whatever lies behind the message.
    std::uint8_t wire[4] = {};
    for (std::size_t i = 0; i < sizeof wire && static_cast<int>(ANNOUNCE_IP_AT + i) < length; ++i)
        wire[i] = message[ANNOUNCE_IP_AT + i];
    return AppAnnounce{ReadWireAddress(wire)};
}

AppAnnounceMessage EncodeAppAnnounce(const AppAnnounce& announce)
{
    AppAnnounceMessage message{};
    message[0] = MSG_APP_ANNOUNCE;
    WriteWireAddress(&message[ANNOUNCE_IP_AT], announce.ip);
    return message;
}

}  // namespace orvel
