// SPDX-License-Identifier: MIT
// DecodeConfigReply and the CAN speed texts on arbitrary received datagrams
// of at least the 24 bytes the receiver hands on.
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "protocol/can_speed.h"
#include "protocol/config_packet.h"

namespace {

// Each field checked against the wire layout, byte for byte.
void CheckFields(const orvel::DeviceConfig& config, const std::uint8_t* data)
{
    for (std::size_t i = 0; i < config.mac.size(); ++i)
        FUZZ_CHECK(config.mac[i] == data[1 + i]);
    for (std::size_t i = 0; i < 4; ++i) {
        FUZZ_CHECK(config.mask[i] == data[10 - i]);
        FUZZ_CHECK(config.gateway[i] == data[14 - i]);
        FUZZ_CHECK(config.ip[i] == data[23 - i]);
    }
    FUZZ_CHECK(config.canSpeedCode == data[15]);
    FUZZ_CHECK(config.modeFlag == data[16]);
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

    if (size < static_cast<std::size_t>(orvel::CONFIG_REPLY_MIN_SIZE))
        return 0;
    // libFuzzer's buffer is exactly size bytes: a read past it is caught.
    const orvel::DeviceConfig config = orvel::DecodeConfigReply(data, static_cast<int>(size));
    CheckFields(config, data);
    CheckSpeedText(config.canSpeedCode);
    return 0;
}
