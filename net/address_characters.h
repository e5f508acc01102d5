// SPDX-License-Identifier: MIT
// The characters every reading of an address or number text looks at, with
// the C locale's meaning whatever the process locale.
#pragma once

namespace orvel {

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The C locale's isspace set.
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// The value of c as a digit of base 8, 10 or 16 (either case), or -1.
constexpr int DigitValue(char c, int base)
{
    int value = base;
    if (IsDigit(c))
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

}  // namespace orvel
