// SPDX-License-Identifier: MIT
#include "address_readings.h"

#include <charconv>
#include <cstdio>

#include "address_characters.h"
#include "dotted_quad.h"

namespace orvel {

namespace {

constexpr std::int64_t kMagnitudeLimit = std::int64_t{1} << 31;  // |INT32_MIN|
constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::int32_t ParseInteger(std::string_view text, int base)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // strtol takes the prefix only when a hex digit follows it; "0x" alone reads as 0.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2], 16) >= 0)
        i += 2;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        // Past the limit every value saturates the same way; stop growing there.
        if (magnitude <= kMagnitudeLimit)
            magnitude = magnitude * base + digit;
    }
    if (negative)
        return magnitude >= kMagnitudeLimit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    return magnitude >= kMagnitudeLimit ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

}  // namespace

bool ParseIpv4(std::string_view text, Octets* out, std::string* error)
{
    const std::string prefix = Quoted(text) + " is not an IPv4 address: ";
    if (text.empty()) {
        *error = "an IPv4 address is missing (expected a.b.c.d)";
        return false;
    }
    Octets value{};
    std::size_t part = 0;
    std::size_t i = 0;
    while (true) {
        if (part == 4) {
            *error = prefix + "it has more than 4 parts";
            return false;
        }
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        const std::string_view digits = text.substr(start, i - start);
        if (digits.empty()) {
            if (i < text.size() && text[i] != '.')
                *error = prefix + "unexpected character '" + std::string(1, text[i]) + "'";
            else
                *error = prefix + "part " + std::to_string(part + 1) + " is empty";
            return false;
        }
        if (digits.size() > 1 && digits[0] == '0') {
            *error = prefix + "part " + Quoted(digits) + " has a leading zero";
            return false;
        }
        if (digits.size() > 3 || std::stoi(std::string(digits)) > 255) {
            *error = prefix + Quoted(digits) + " is above 255";
            return false;
        }
        value[part++] = static_cast<std::uint8_t>(std::stoi(std::string(digits)));
        if (i == text.size())
            break;
        if (text[i] != '.') {
            *error = prefix + "unexpected character '" + std::string(1, text[i]) + "'";
            return false;
        }
        ++i;
    }
    if (part != 4) {
        *error = prefix + "it has " + std::to_string(part) + " parts, an address has 4 (a.b.c.d)";
        return false;
    }
    *out = value;
    return true;
}

bool ParseMac(std::string_view text, MacBytes* out, std::string* error)
{
    const std::string prefix = Quoted(text) + " is not a MAC address: ";
    if (text.size() != 17) {
        *error = prefix + "expected six pairs of hexadecimal digits such as 02:00:5e:10:00:01";
        return false;
    }
    const char separator = text[2];
    if (separator != ':' && separator != '-') {
        *error = prefix + "the pairs must be separated by ':' or '-'";
        return false;
    }
    MacBytes mac{};
    for (std::size_t pair = 0; pair < mac.size(); ++pair) {
        const std::size_t at = pair * 3;
        const int high = DigitValue(text[at], 16);
        const int low = DigitValue(text[at + 1], 16);
        if (high < 0 || low < 0) {
            *error = prefix + Quoted(text.substr(at, 2)) + " is not a hexadecimal pair";
            return false;
        }
        if (pair + 1 < mac.size() && text[at + 2] != separator) {
            *error =
                prefix + "the pairs must be separated by one kind of separator, '" + std::string(1, separator) + "'";
            return false;
        }
        mac[pair] = static_cast<std::uint8_t>(high << 4 | low);
    }
    *out = mac;
    return true;
}

std::optional<Octets> ParseIpv4(std::string_view text)
{
    Octets address{};
    std::string ignored;
    if (!ParseIpv4(text, &address, &ignored))
        return std::nullopt;
    return address;
}

bool ParseIpv4Prefix(std::string_view text, Octets* address, std::optional<int>* prefix)
{
    const std::size_t slash = text.find('/');
    std::optional<int> length;
    if (slash != std::string_view::npos) {
        int value = 0;
        const std::string_view digits = text.substr(slash + 1);
        const auto [end, rc] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || digits[0] == '+' || rc != std::errc() || end != digits.data() + digits.size() ||
            value < 1 || value > 32)
            return false;
        length = value;
        text = text.substr(0, slash);
    }
    const std::optional<Octets> parsed = ParseIpv4(text);
    if (!parsed)
        return false;
    *address = *parsed;
    if (length)
        *prefix = length;
    return true;
}

std::int32_t StrtolHex(std::string_view text)
{
    return ParseInteger(text, 16);
}

std::int32_t Atoi(std::string_view text)
{
    return ParseInteger(text, 10);
}

std::uint32_t InetAddr(const char* text)
{
    std::uint64_t parts[4] = {};
    int count = 0;
    const char* p = text;
    for (;;) {
        if (!IsDigit(*p))
            return kNoAddress;
        int base = 10;
        if (*p == '0') {
            ++p;
            base = 8;
            if (*p == 'x' || *p == 'X') {
                base = 16;
                ++p;
                if (DigitValue(*p, base) < 0)
                    return kNoAddress;
            }
        }
        std::uint64_t value = 0;
        for (int digit = 0; (digit = DigitValue(*p, base)) >= 0 || IsDigit(*p); ++p) {
            if (digit < 0)  // 8 or 9 in an octal number
                return kNoAddress;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            if (value > kNoAddress)
                return kNoAddress;
        }
        parts[count++] = value;
        if (*p != '.')
            break;
        if (count == 4 || value > 0xFF)
            return kNoAddress;
        ++p;
    }
    if (*p != '\0' && !IsBlank(*p))
        return kNoAddress;
    // The last number fills the bytes that the earlier ones left.
    const std::uint64_t last = parts[count - 1];
    const std::uint64_t limit = count == 1 ? kNoAddress : (std::uint64_t{1} << (8 * (5 - count))) - 1;
    if (last > limit)
        return kNoAddress;
    std::uint32_t number = 0;  // first octet in the top byte, as the text reads
    for (int i = 0; i < count - 1; ++i)
        number |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
    number |= static_cast<std::uint32_t>(last);
    return DottedQuadOf(AddressFromValue(number));
}

std::string FormatIpv4(const Octets& address)
{
    char text[16];
    return FormatDottedQuad(text, DottedQuadOf(address));
}

std::string FormatMac(const MacBytes& mac)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace orvel
