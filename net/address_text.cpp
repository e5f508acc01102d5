// SPDX-License-Identifier: MIT
#include "address_text.h"

#include <charconv>
#include <cstdio>

#include "dotted_quad.h"

namespace orvel {

namespace {

// Converts IPv4 and MAC addresses between text and bytes, and takes a text only as a whole, with
// nothing before or after the address. The two parsers that report an error build their result in
// a local array and copy it out once the last character has passed, so a refused text sets *error
// and leaves *out as it was. The other IPv4 parsers go through the first of these and drop its
// sentence. The formatters fill a stack buffer sized for the longest result and return it as a
// string.
std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// Each pass reads one run of digits and the dot behind it. The loop ends only where the text ends
// right after a part, so "1.2.3." goes round once more and fails with part 4 empty.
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
        // Tested before a part is stored, which keeps the index into value below 4; "1.2.3.4."
        // stops here too.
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
        // The length is tested first: std::stoi throws on a number too large for int, and three
        // digits always fit.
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
    // Reached with fewer than four parts, as "10.1" does with 2.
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
        const int high = HexDigitValue(text[at]);
        const int low = HexDigitValue(text[at + 1]);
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
        // std::from_chars takes no blank or plus sign, but it does take a minus, which the range
        // test then refuses. Comparing end refuses trailing characters as in "/24x"; leading zeros
        // pass, so "/024" is 24.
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
    // Without a "/len" *prefix keeps what the caller had in it.
    if (length)
        *prefix = length;
    return true;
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
