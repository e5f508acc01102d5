// SPDX-License-Identifier: MIT
#include "app_messages.h"

namespace orvel {

AppDiscoverMessage MakeAppDiscover()
{
    AppDiscoverMessage message{};
    message[0] = MSG_APP_DISCOVER;
    return message;
}

AppAnnounce DecodeAppAnnounce(const std::uint8_t* message, int /*length*/)
{
    return AppAnnounce{ReadWireAddress(&message[2])};
}

}  // namespace orvel
