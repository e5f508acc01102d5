// SPDX-License-Identifier: MIT
// FrameCodec::Decode fed arbitrary bytes in arbitrary chunks.
//
// Input: byte 0 gives the number k (0..7) of chunk bytes that follow; the rest
// is the received stream. Chunk byte c cuts the next (c & 0x7F) + 1 bytes off
// the stream, and with bit 7 set the scan of that chunk starts at position 1;
// the chunk bytes are used in turn. k = 0 feeds the whole stream at once.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "protocol/app_messages.h"
#include "protocol/frame_codec.h"

namespace {

using orvel::FrameCodec;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kCanary = 0xC5;

struct Outcome {
    std::vector<Bytes> messages;
    std::int32_t overflows = 0;
    std::int32_t strayStarts = 0;
};

bool IsControl(std::uint8_t b)
{
    return b == orvel::FRAME_START || b == orvel::FRAME_END || b == orvel::FRAME_ESCAPE;
}

// The decoder's table written out independently, stray start discarding the
// collected bytes: what every way of feeding the stream must agree with.
Outcome ReferenceDecode(const Bytes& stream)
{
    Outcome out;
    bool inFrame = false;
    bool escape = false;
    Bytes message;
    for (std::uint8_t b : stream) {
        if (!inFrame) {
            if (b == 0x01) {
                inFrame = true;
                escape = false;
                message.clear();
            }
        } else if (b == 0x01) {
            ++out.strayStarts;
            inFrame = false;
        } else if (b == 0x03) {
            out.messages.push_back(message);
            inFrame = false;
        } else if (b == 0x1A) {
            escape = true;
        } else {
            message.push_back(static_cast<std::uint8_t>(escape ? b - 0x40 : b));
            escape = false;
            if (message.size() > 128) {
                ++out.overflows;
                inFrame = false;
            }
        }
    }
    return out;
}

void CheckDecoderInvariants(const FrameCodec& codec)
{
    FUZZ_CHECK(codec.decodeState == orvel::WAIT_START || codec.decodeState == orvel::IN_FRAME);
    FUZZ_CHECK(codec.escapePending == 0 || codec.escapePending == 1);
    FUZZ_CHECK(codec.decodeCount >= 0 && codec.decodeCount <= orvel::FRAME_MAX_PAYLOAD);
    // At most 129 bytes are ever written: the last byte of the buffer never is.
    FUZZ_CHECK(codec.decodeBuffer[orvel::FRAME_DECODE_BUFFER_SIZE - 1] == kCanary);
    FUZZ_CHECK(codec.framingEnabled == 1);
}

// One chunk, decoded the way a caller wanting every frame does: again from the
// returned position until no message comes.
void FeedChunk(FrameCodec& codec, const Bytes& chunk, std::int32_t start, Outcome& out)
{
    std::int32_t position = start;
    const auto length = static_cast<std::int32_t>(chunk.size());
    for (;;) {
        const std::int32_t before = position;
        const std::int32_t overflowsBefore = codec.overflowCount;
        const std::int32_t straysBefore = codec.strayStartCount;
        std::int32_t messageLength = -7;
        const std::uint8_t* message = codec.Decode(chunk.data(), &position, length, &messageLength);

        CheckDecoderInvariants(codec);
        FUZZ_CHECK(codec.overflowCount >= overflowsBefore && codec.strayStartCount >= straysBefore);
        FUZZ_CHECK(codec.overflowCount - overflowsBefore <= length - before);
        FUZZ_CHECK(codec.strayStartCount - straysBefore <= length - before);
        if (message == nullptr) {
            FUZZ_CHECK(position == before && messageLength == -7);
            return;
        }
        FUZZ_CHECK(message == codec.decodeBuffer);
        FUZZ_CHECK(messageLength >= 0 && messageLength <= orvel::FRAME_MAX_PAYLOAD);
        FUZZ_CHECK(position > before && position <= length);
        FUZZ_CHECK(chunk[static_cast<std::size_t>(position - 1)] == orvel::FRAME_END);
        FUZZ_CHECK(codec.decodeState == orvel::WAIT_START && codec.decodeCount == 0);
        out.messages.emplace_back(message, message + messageLength);
    }
}

// Every decoded message survives encode -> decode, and as an announcement its
// decoder reads no byte beyond the message (the copy is exactly its size).
void CheckMessage(const Bytes& message)
{
    const auto length = static_cast<std::int32_t>(message.size());
    const orvel::AppAnnounce announce = orvel::DecodeAppAnnounce(message.data(), length);
    for (int i = 0; i < 4; ++i) {
        const int at = 5 - i;
        FUZZ_CHECK(announce.ip[static_cast<std::size_t>(i)] ==
                   (at < length ? message[static_cast<std::size_t>(at)] : 0));
    }

    static FrameCodec codec;  // the encoder keeps nothing between messages
    codec.Init();
    std::int32_t frameLength = -1;
    const std::uint8_t* frame = codec.Encode(message.data(), length, &frameLength);
    FUZZ_CHECK(frame == codec.encodeBuffer);
    std::int32_t controls = 0;
    for (std::uint8_t b : message)
        controls += IsControl(b) ? 1 : 0;
    FUZZ_CHECK(frameLength == length + 2 + controls && frameLength <= orvel::FRAME_MAX_SIZE);
    const Bytes copy(frame, frame + frameLength);
    std::int32_t position = 0;
    std::int32_t decodedLength = -1;
    const std::uint8_t* decoded = codec.Decode(copy.data(), &position, frameLength, &decodedLength);
    FUZZ_CHECK(decoded != nullptr && position == frameLength && decodedLength == length);
    FUZZ_CHECK(Bytes(decoded, decoded + decodedLength) == message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunkBytes = std::min<std::size_t>(data[0] % 8, size - 1);
    const std::uint8_t* chunkSizes = data + 1;
    const std::uint8_t* stream = chunkSizes + chunkBytes;
    const std::size_t streamSize = size - 1 - chunkBytes;

    FrameCodec codec;
    codec.Init();
    codec.decodeBuffer[orvel::FRAME_DECODE_BUFFER_SIZE - 1] = kCanary;
    Outcome chunked;
    Bytes fed;  // the bytes the decoder actually scanned, in order
    std::size_t at = 0;
    for (std::size_t n = 0; at < streamSize; ++n) {
        const std::uint8_t c = chunkBytes == 0 ? 0xFF : chunkSizes[n % chunkBytes];
        const std::size_t take = chunkBytes == 0 ? streamSize : std::min<std::size_t>((c & 0x7Fu) + 1, streamSize - at);
        // An exactly sized copy, so that a read past the length is caught.
        const Bytes chunk(stream + at, stream + at + take);
        const std::int32_t start = (chunkBytes != 0 && (c & 0x80) != 0) ? 1 : 0;
        if (static_cast<std::size_t>(start) < chunk.size())
            fed.insert(fed.end(), chunk.begin() + start, chunk.end());
        FeedChunk(codec, chunk, start, chunked);
        at += take;
    }
    chunked.overflows = codec.overflowCount;
    chunked.strayStarts = codec.strayStartCount;

    const Outcome expected = ReferenceDecode(fed);
    FUZZ_CHECK(chunked.messages == expected.messages);
    FUZZ_CHECK(chunked.overflows == expected.overflows);
    FUZZ_CHECK(chunked.strayStarts == expected.strayStarts);

    for (const Bytes& message : chunked.messages)
        CheckMessage(message);
    return 0;
}
