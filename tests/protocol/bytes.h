// SPDX-License-Identifier: MIT
// Small helpers shared by the protocol tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "protocol/frame_codec.h"

namespace orvel::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Repeat(std::uint8_t value, std::size_t count)
{
    return Bytes(count, value);
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::int32_t Size(const Bytes& bytes)
{
    return static_cast<std::int32_t>(bytes.size());
}

/// One Decode call over the whole buffer from *position; the message copied, or none.
inline std::optional<Bytes> DecodeFrom(FrameCodec& codec, const Bytes& data, std::int32_t* position)
{
    std::int32_t length = -1;
    const std::uint8_t* message = codec.Decode(data.data(), position, Size(data), &length);
    if (message == nullptr)
        return std::nullopt;
    return Bytes(message, message + length);
}

/// Every message the buffer completes, calling Decode again until it returns none.
inline std::vector<Bytes> DecodeAll(FrameCodec& codec, const Bytes& data)
{
    std::vector<Bytes> messages;
    std::int32_t position = 0;
    while (std::optional<Bytes> message = DecodeFrom(codec, data, &position))
        messages.push_back(*message);
    return messages;
}

inline FrameCodec InitializedCodec()
{
    FrameCodec codec;
    codec.Init();
    return codec;
}

}  // namespace orvel::test
