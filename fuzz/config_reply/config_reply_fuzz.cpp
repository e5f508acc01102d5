// SPDX-License-Identifier: MIT
// DecodeConfigReply and the CAN speed texts on arbitrary received datagrams.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "protocol/can_speed.h"
#include "protocol/config_packet.h"

namespace {

bool SameConfig(const orvel::DeviceConfig& a, const orvel::DeviceConfig& b)
{
    return a.mac == b.mac && a.mask == b.mask && a.gateway == b.gateway && a.canSpeedCode == b.canSpeedCode &&
           a.modeFlag == b.modeFlag && a.ip == b.ip;
}

// Decoder and encoder agree on the layout without this file knowing it:
// every byte the encoder writes differently from the datagram must be one
// the decoder ignores, and the encoded reply decodes back to the record.
void CheckAgainstEncoder(const orvel::DeviceConfig& config, const std::uint8_t* data, std::size_t size)
{
    const orvel::ConfigPacket encoded = orvel::EncodeConfigReply(config);
    const std::optional<orvel::DeviceConfig> again =
        orvel::DecodeConfigReply(encoded.data(), orvel::CONFIG_PACKET_SIZE);
    FUZZ_CHECK(again.has_value() && SameConfig(*again, config));
    const std::size_t compared = std::min(size, encoded.size());
    std::vector<std::uint8_t> changed(data, data + size);
    for (std::size_t i = 0; i < compared; ++i) {
        if (encoded[i] == data[i])
            continue;
        changed[i] = static_cast<std::uint8_t>(~data[i]);
        const std::optional<orvel::DeviceConfig> other =
            orvel::DecodeConfigReply(changed.data(), static_cast<int>(changed.size()));
        FUZZ_CHECK(other.has_value() && SameConfig(*other, config));
        changed[i] = data[i];
    }
}

void CheckSpeedText(std::uint8_t code)
{
    const std::string_view text = orvel::CanSpeedText(code);
    FUZZ_CHECK(!text.empty());
    const std::optional<std::uint8_t> back = orvel::CanSpeedCode(text);
    if (code >= orvel::CAN_SPEED_FIRST_CODE && code <= orvel::CAN_SPEED_LAST_CODE)
        FUZZ_CHECK(back == code);
    else
        FUZZ_CHECK(!back.has_value() && text == "Неизвестная");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole input doubles as a speed text typed by the operator.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::uint8_t> code = orvel::CanSpeedCode(text))
        FUZZ_CHECK(orvel::CanSpeedText(*code) == text);

    // libFuzzer's buffer is exactly size bytes: a read past it is caught.
    const std::optional<orvel::DeviceConfig> config = orvel::DecodeConfigReply(data, static_cast<int>(size));
    FUZZ_CHECK(config.has_value() == (size >= static_cast<std::size_t>(orvel::CONFIG_REPLY_MIN_SIZE)));
    if (!config)
        return 0;
    CheckAgainstEncoder(*config, data, size);
    CheckSpeedText(config->canSpeedCode);
    return 0;
}
