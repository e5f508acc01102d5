// SPDX-License-Identifier: MIT
#include "net/inet_addr.h"

namespace orvel {
namespace {

// Reads an address text number by number, each in the base its prefix selects, and collects up to
// four of them. The last number is then checked against the bytes left for it, the parts are
// joined with the first on top, and the bytes are swapped into dotted-quad order.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, int base)
{
    if (IsDigit(c))
        return c - '0' < base ? c - '0' : -1;
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::uint32_t InetAddr(const char* text)
{
    std::uint64_t parts[4] = {};
    int count = 0;
    const char* p = text;
    for (;;) {
        if (!IsDigit(*p))
            return kNone;
        int base = 10;
        if (*p == '0') {
            ++p;
            base = 8;
            if (*p == 'x' || *p == 'X') {
                base = 16;
                ++p;
                // At least one digit must follow, or "0x" alone would read as 0.
                if (DigitValue(*p, base) < 0)
                    return kNone;
            }
        }
        std::uint64_t value = 0;
        for (int digit = 0; (digit = DigitValue(*p, base)) >= 0 || IsDigit(*p); ++p) {
            if (digit < 0)  // 8 or 9 in an octal number
                return kNone;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            // Tested after every digit, so the 64-bit value cannot overflow however long the
            // number is.
            if (value > kNone)
                return kNone;
        }
        parts[count++] = value;
        if (*p != '.')
            break;
        // A dot after the fourth number is refused here, before parts could be overrun.
        if (count == 4 || value > 0xFF)
            return kNone;
        ++p;
    }
    // White space ends the address, and what follows it is not looked at.
    if (*p != '\0' && !IsSpace(*p))
        return kNone;
    // The last number fills the bytes that the earlier ones left.
    const std::uint64_t last = parts[count - 1];
    // Two numbers leave 24 bits for the last, a limit of 0xFFFFFF; four leave 8.
    const std::uint64_t limit = count == 1 ? kNone : (std::uint64_t{1} << (8 * (5 - count))) - 1;
    if (last > limit)
        return kNone;
    std::uint32_t host = 0;  // first octet in the top byte, as the text reads
    for (int i = 0; i < count - 1; ++i)
        host |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
    host |= static_cast<std::uint32_t>(last);
    // "10.1" is 0x0A000001 here and returns as 0x0100000A, which is 10.0.0.1.
    return (host >> 24) | ((host >> 8) & 0xFF00u) | ((host << 8) & 0xFF0000u) | (host << 24);
}

}  // namespace orvel
