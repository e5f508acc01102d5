// SPDX-License-Identifier: MIT
#include "wire_address.h"

namespace orvel {

void WriteWireAddress(std::uint8_t* at, const Octets& address)
{
    for (std::size_t i = 0; i < address.size(); ++i)
        at[3 - i] = address[i];
}

Octets ReadWireAddress(const std::uint8_t* at)
{
    return Octets{at[3], at[2], at[1], at[0]};
}

}  // namespace orvel
