// SPDX-License-Identifier: MIT
#include "app_messages.h"

namespace orvel {

AppDiscoverMessage MakeAppDiscover()
{
    AppDiscoverMessage message{};
    message[0] = MSG_APP_DISCOVER;
    return message;
}

AppAnnounce DecodeAppAnnounce(const std::uint8_t* message, int length)
{
    // A short announcement is handed on all the same; its missing address
    // bytes read as zero rather than as whatever lies behind the message.
    std::uint8_t wire[4] = {};
    for (int i = 0; i < 4 && 2 + i < length; ++i)
        wire[i] = message[2 + i];
    return AppAnnounce{ReadWireAddress(wire)};
}

}  // namespace orvel
