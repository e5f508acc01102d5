// SPDX-License-Identifier: MIT
// Byte-stuffing framer of the application-mode channel. One instance serves
// one encoding thread and one decoding thread: the two halves share no field.
#pragma once

#include <cstdint>

namespace orvel {

inline constexpr std::uint8_t FRAME_START = 0x01;   // begins a frame
inline constexpr std::uint8_t FRAME_END = 0x03;     // ends a frame
inline constexpr std::uint8_t FRAME_ESCAPE = 0x1A;  // next byte is a message byte plus 0x40
inline constexpr std::uint8_t FRAME_ESCAPE_OFFSET = 0x40;

inline constexpr int FRAME_MAX_PAYLOAD = 128;
inline constexpr int FRAME_MAX_SIZE = 2 + 2 * FRAME_MAX_PAYLOAD;  // 258
// Each buffer keeps one byte past what can ever be written (the payload and
// the byte that trips the overflow rule; the largest frame), so the fixed
// sizes stay 130 and 259.
inline constexpr int FRAME_DECODE_BUFFER_SIZE = FRAME_MAX_PAYLOAD + 1 + 1;
inline constexpr int FRAME_ENCODE_BUFFER_SIZE = FRAME_MAX_SIZE + 1;
static_assert(FRAME_DECODE_BUFFER_SIZE == 130 && FRAME_ENCODE_BUFFER_SIZE == 259);

enum DecodeState : std::uint8_t {
    WAIT_START = 0,
    IN_FRAME = 1,
};

enum DecodeResult : int {
    BYTE_IGNORED = 0,
    BYTE_STORED = 1,
    FRAME_COMPLETE = 2,
};

struct FrameCodec {
    std::uint8_t decodeState = WAIT_START;
    std::uint8_t escapePending = 0;
    std::uint8_t decodeBuffer[FRAME_DECODE_BUFFER_SIZE] = {};
    std::int32_t decodeCount = 0;
    std::uint8_t encodeBuffer[FRAME_ENCODE_BUFFER_SIZE] = {};
    std::int32_t overflowCount = 0;
    std::uint8_t framingEnabled = 0;
    std::int32_t strayStartCount = 0;

    void Init();
    void Reset();

    /// Writes b, escaped when it is a control value; returns 1 or 2.
    static int EncodeByte(std::uint8_t b, std::uint8_t* out);
    /// The frame as a view of encodeBuffer, valid until the next Encode;
    /// nullptr (frameLength untouched) for a message over 128 bytes.
    const std::uint8_t* Encode(const std::uint8_t* message, std::int32_t length, std::int32_t* frameLength);

    /// One step of the decoder; a message byte goes to *store.
    DecodeResult DecodeByte(std::uint8_t b, std::uint8_t* store);
    /// First message completed from *position on, as a view of decodeBuffer
    /// valid until the next Decode; nullptr when the scan ends inside a frame.
    const std::uint8_t* Decode(const std::uint8_t* data, std::int32_t* position, std::int32_t length,
                               std::int32_t* messageLength);
};

}  // namespace orvel
