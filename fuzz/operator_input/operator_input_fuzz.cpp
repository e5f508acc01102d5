// SPDX-License-Identifier: MIT
// The operator's text-to-bytes conversions against the C library and their
// own truncation rules. The input is up to four texts separated by NUL bytes
// (the edits of one row), and the whole input is also one window text.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "protocol/can_speed.h"
#include "net/address_readings.h"
#include "ui/operator_input.h"

namespace {

// Length of the valid UTF-8 sequence at text[0], 0 if none starts there.
std::size_t Utf8Sequence(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value >= minimum && value <= 0x10FFFF && !surrogate ? length : 0;
}

bool IsUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = Utf8Sequence(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::int32_t Saturated(long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// text holds no NUL, so the C functions see all of it.
void CheckNumbers(std::string_view text)
{
    const std::string terminated(text);
    // With a 64-bit long, strtol's own saturation lies beyond the 32-bit one,
    // so clamping its result gives the 32-bit strtol's in every case.
    errno = 0;
    const long hex = std::strtol(terminated.c_str(), nullptr, 16);
    FUZZ_CHECK(orvel::StrtolHex(text) == Saturated(hex));
    FUZZ_CHECK(orvel::MacByte(text) == static_cast<std::uint8_t>(orvel::StrtolHex(text)));

    errno = 0;
    const long decimal = std::strtol(terminated.c_str(), nullptr, 10);
    const bool overflow = errno == ERANGE || decimal > INT_MAX || decimal < INT_MIN;
    FUZZ_CHECK(orvel::Atoi(text) == Saturated(decimal));
    // atoi is only defined where the value fits an int.
    if (!overflow)
        FUZZ_CHECK(orvel::Atoi(text) == std::atoi(terminated.c_str()));
    FUZZ_CHECK(orvel::OctetByte(text) == static_cast<std::uint8_t>(orvel::Atoi(text)));

    const std::optional<std::uint8_t> code = orvel::CanSpeedCode(text);
    std::optional<std::uint8_t> listed;
    for (int c = orvel::CAN_SPEED_FIRST_CODE; c <= orvel::CAN_SPEED_LAST_CODE; ++c)
        if (orvel::CanSpeedText(static_cast<std::uint8_t>(c)) == text)
            listed = static_cast<std::uint8_t>(c);
    FUZZ_CHECK(code == listed);
}

// out is what CopyDestinationText made of text.
void CheckDestinationText(std::string_view text, const char (&out)[orvel::ADDRESS_TEXT_SIZE])
{
    const void* end = std::memchr(out, '\0', sizeof out);
    FUZZ_CHECK(end != nullptr);
    const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - out);
    FUZZ_CHECK(length <= orvel::ADDRESS_TEXT_SIZE - 1 && length <= text.size());
    FUZZ_CHECK(std::memcmp(out, text.data(), length) == 0);
    const std::string_view kept(out, length);
    if (text.size() <= orvel::ADDRESS_TEXT_SIZE - 1) {
        // Fits: all of it, up to a NUL of its own.
        FUZZ_CHECK(kept == text.substr(0, text.find('\0')));
        return;
    }
    const std::string_view head = text.substr(0, orvel::ADDRESS_TEXT_SIZE - 1);
    if (head.find('\0') != std::string_view::npos) {
        FUZZ_CHECK(kept == head.substr(0, head.find('\0')));
        return;
    }
    // Cut in valid text (window texts are): at a character's start, no more
    // than one character's bytes dropped, so what is kept stays valid.
    if (IsUtf8(text)) {
        FUZZ_CHECK((static_cast<unsigned char>(text[length]) & 0xC0) != 0x80);
        FUZZ_CHECK(length + 3 >= orvel::ADDRESS_TEXT_SIZE - 1);
        FUZZ_CHECK(IsUtf8(kept));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    std::string_view parts[4];
    std::string_view rest = input;
    for (int k = 0; k < 4 && !rest.empty(); ++k) {
        const std::size_t cut = k < 3 ? rest.find('\0') : std::string_view::npos;
        parts[k] = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    for (const std::string_view& part : parts)
        CheckNumbers(part.substr(0, part.find('\0')));

    char out[orvel::ADDRESS_TEXT_SIZE];
    std::memset(out, 0x5A, sizeof out);
    orvel::CopyDestinationText(input, out);
    CheckDestinationText(input, out);
    const orvel::DestinationText address(input);
    FUZZ_CHECK(std::strcmp(address.c_str(), out) == 0);

    // The joined row equals the whole joined text cut the same way.
    const std::string joined =
        std::string(parts[0]) + '.' + std::string(parts[1]) + '.' + std::string(parts[2]) + '.' + std::string(parts[3]);
    char expected[orvel::ADDRESS_TEXT_SIZE];
    orvel::CopyDestinationText(joined, expected);
    char dotted[orvel::ADDRESS_TEXT_SIZE];
    std::memset(dotted, 0x5A, sizeof dotted);
    orvel::JoinDottedText(parts, dotted);
    CheckDestinationText(joined, dotted);
    FUZZ_CHECK(std::strcmp(dotted, expected) == 0);
    return 0;
}
