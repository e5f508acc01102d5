// SPDX-License-Identifier: MIT
#include "frame_codec.h"

namespace orvel {
namespace {

// Wraps a message of up to 128 bytes between a start and an end byte and takes such frames apart
// again. Encode escapes control values inside the message through EncodeByte, so a bare one marks
// structure. Decode feeds DecodeByte one byte at a time; the state and count kept between calls
// let a frame arrive split over several inputs. Init sets the counters and, through Reset, the
// decoder to their start.
constexpr bool IsControl(std::uint8_t b)
{
    return b == FRAME_START || b == FRAME_END || b == FRAME_ESCAPE;
}

}  // namespace

void FrameCodec::Init()
{
    framingEnabled = 1;
    overflowCount = 0;
    strayStartCount = 0;
    Reset();
}

void FrameCodec::Reset()
{
    decodeState = WAIT_START;
    decodeCount = 0;
}

// 0x03 becomes 1A 43, so out needs room for two bytes.
int FrameCodec::EncodeByte(std::uint8_t b, std::uint8_t* out)
{
    if (IsControl(b)) {
        out[0] = FRAME_ESCAPE;
        out[1] = static_cast<std::uint8_t>(b + FRAME_ESCAPE_OFFSET);
        return 2;
    }
    out[0] = b;
    return 1;
}

const std::uint8_t* FrameCodec::Encode(const std::uint8_t* message, std::int32_t length, std::int32_t* frameLength)
{
    // Checked before any write, so the largest frame, 2 + 2 * 128 = 258 bytes, fits encodeBuffer.
    if (length > FRAME_MAX_PAYLOAD)
        return nullptr;
    std::int32_t k = 0;
    encodeBuffer[k++] = FRAME_START;
    for (std::int32_t i = 0; i < length; ++i)
        k += EncodeByte(message[i], &encodeBuffer[k]);
    encodeBuffer[k++] = FRAME_END;
    *frameLength = k;
    return encodeBuffer;
}

DecodeResult FrameCodec::DecodeByte(std::uint8_t b, std::uint8_t* store)
{
    switch (decodeState) {
    case WAIT_START:
        if (b == FRAME_START) {
            // Drops an escape left over from a frame that broke off right after its escape byte.
            escapePending = 0;
            decodeState = IN_FRAME;
        }
        return BYTE_IGNORED;

    case IN_FRAME:
        switch (b) {
        case FRAME_START:
            // A start inside a frame cuts it off; what it collected is
            // dropped too, or it would prefix the next frame's message.
            ++strayStartCount;
            decodeState = WAIT_START;
            decodeCount = 0;
            return BYTE_IGNORED;
        case FRAME_END:
            decodeState = WAIT_START;
            return FRAME_COMPLETE;
        case FRAME_ESCAPE:
            escapePending = 1;
            return BYTE_IGNORED;
        default:
            if (escapePending) {
                *store = static_cast<std::uint8_t>(b - FRAME_ESCAPE_OFFSET);
                escapePending = 0;
            } else {
                *store = b;
            }
            return BYTE_STORED;
        }
    }
    // Unreachable for the two named states; a corrupted state restarts cleanly.
    Reset();
    return BYTE_IGNORED;
}

const std::uint8_t* FrameCodec::Decode(const std::uint8_t* data, std::int32_t* position, std::int32_t length,
                                       std::int32_t* messageLength)
{
    for (std::int32_t i = *position; i < length; ++i) {
        // decodeBuffer has room for the 129th byte that triggers the overflow rule.
        const DecodeResult r = DecodeByte(data[i], &decodeBuffer[decodeCount]);
        if (r == BYTE_STORED) {
            // The 129th byte discards the message, and the rest of its frame is ignored until a
            // start byte.
            if (++decodeCount > FRAME_MAX_PAYLOAD) {
                Reset();
                ++overflowCount;
            }
        } else if (r == FRAME_COMPLETE) {
            *messageLength = decodeCount;
            *position = i + 1;
            decodeCount = 0;
            return decodeBuffer;
        }
    }
    // *position stays as it was; the partial message is kept for the next call.
    return nullptr;
}

}  // namespace orvel
