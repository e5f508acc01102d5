// SPDX-License-Identifier: MIT
// Encode -> decode over every message length, whole, byte by byte and in
// random chunks.
#include "protocol/frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bytes.h"

namespace orvel {
namespace {

using test::Bytes;

// Generates messages, encodes them and expects the decoder to return the same bytes, so no frame
// is written out by hand. All three tests draw on MessagesOfEveryLength and pass each message
// through the local Encode, which checks the frame's length and returns a copy. Within a test one
// codec decodes many frames in a row, so anything a frame leaves behind would show in a later one.
// The random generators have fixed seeds, which lets a failure be repeated.
constexpr std::uint8_t kControls[] = {0x01, 0x03, 0x1A};

Bytes RandomMessage(std::mt19937& random, int length)
{
    // Drawn as int because the standard does not allow an 8-bit type for this distribution. Both
    // bounds are inclusive.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes message(static_cast<std::size_t>(length));
    for (std::uint8_t& b : message)
        b = static_cast<std::uint8_t>(byte(random));
    return message;
}

// Cycles through the three values, so length 4 gives 0x01 0x03 0x1A 0x01. Every byte needs an
// escape, and the frame takes 2 * length + 2 bytes.
Bytes ControlMessage(int length)
{
    Bytes message(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = kControls[i % 3];
    return message;
}

// Random bytes biased towards the control values and their escaped forms, where
// the codec's edges are.
Bytes EdgeHeavyMessage(std::mt19937& random, int length)
{
    constexpr std::uint8_t kEdges[] = {0x01, 0x03, 0x1A, 0x41, 0x43, 0x5A, 0x00, 0xFF, 0x40};
    // The upper bound is inclusive, so without the -1 the pick could index one past the array.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kEdges) - 1);
    Bytes message(static_cast<std::size_t>(length));
    for (std::uint8_t& b : message)
        b = kEdges[pick(random)];
    return message;
}

Bytes Encode(FrameCodec& codec, const Bytes& message)
{
    std::int32_t length = -1;
    const std::uint8_t* frame = codec.Encode(message.data(), test::Size(message), &length);
    // ASSERT_NE would not compile in a function that returns a value, so the failure is recorded
    // here and the null case returns by hand.
    EXPECT_NE(frame, nullptr);
    if (frame == nullptr)
        return {};
    const auto controls = std::count_if(message.begin(), message.end(),
                                        [](std::uint8_t b) { return b == 0x01 || b == 0x03 || b == 0x1A; });
    // Each control value costs one extra byte: 0x01 0x41 gives 2 + 2 + 1 = 5.
    EXPECT_EQ(length, test::Size(message) + 2 + controls);
    EXPECT_LE(length, FRAME_MAX_SIZE);
    // Copied because the next Encode on this codec reuses the buffer behind the pointer.
    return Bytes(frame, frame + length);
}

std::vector<Bytes> MessagesOfEveryLength()
{
    // The generator is local with a fixed seed, so each call returns the same list. One more draw
    // anywhere in the loop changes all random messages after it.
    std::mt19937 random(20261222);
    std::vector<Bytes> messages;
    // Nine messages per length, both ends included. At length 0 all nine are empty.
    for (int length = 0; length <= FRAME_MAX_PAYLOAD; ++length) {
        for (int i = 0; i < 4; ++i)
            messages.push_back(RandomMessage(random, length));
        messages.push_back(EdgeHeavyMessage(random, length));
        messages.push_back(ControlMessage(length));
        for (std::uint8_t control : kControls)
            messages.push_back(test::Repeat(control, static_cast<std::size_t>(length)));
    }
    return messages;
}

TEST(FrameCodecRoundTripTest, EveryLengthDecodesToItself)
{
    FrameCodec codec = test::InitializedCodec();
    for (const Bytes& message : MessagesOfEveryLength()) {
        const Bytes frame = Encode(codec, message);
        std::int32_t position = 0;
        ASSERT_EQ(test::DecodeFrom(codec, frame, &position), message) << "length " << message.size();
        ASSERT_EQ(position, test::Size(frame));
    }
    // The counters add up over the whole run, so one check at the end covers every frame.
    EXPECT_EQ(codec.overflowCount, 0);
    EXPECT_EQ(codec.strayStartCount, 0);
}

TEST(FrameCodecRoundTripTest, OneByteAtATime)
{
    FrameCodec codec = test::InitializedCodec();
    for (const Bytes& message : MessagesOfEveryLength()) {
        const Bytes frame = Encode(codec, message);
        for (std::int32_t i = 0; i < test::Size(frame); ++i) {
            // The third argument of Decode is an end index, not a count: position i with end i + 1
            // offers exactly one byte.
            std::int32_t position = i;
            std::int32_t length = -1;
            const std::uint8_t* decoded = codec.Decode(frame.data(), &position, i + 1, &length);
            if (i + 1 < test::Size(frame)) {
                // End bytes inside the message are escaped, so only the last byte of the frame may
                // complete it. Until then position must not move, although the byte has been taken
                // in.
                ASSERT_EQ(decoded, nullptr) << "early message at byte " << i << " of " << frame.size();
                ASSERT_EQ(position, i);
                continue;
            }
            ASSERT_EQ(decoded, codec.decodeBuffer);
            ASSERT_EQ(Bytes(decoded, decoded + length), message);
            ASSERT_EQ(position, i + 1);
        }
    }
}

// All frames back to back in one stream, fed in random chunks: every message
// comes out once and in order, whichever byte a chunk ends on.
TEST(FrameCodecRoundTripTest, StreamInRandomChunks)
{
    const std::vector<Bytes> messages = MessagesOfEveryLength();
    FrameCodec encoder = test::InitializedCodec();
    Bytes stream;
    for (const Bytes& message : messages) {
        const Bytes frame = Encode(encoder, message);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }

    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        // The sizes run from a single byte to more than the largest frame of 258, so a chunk may
        // hold a fragment or several whole frames.
        std::uniform_int_distribution<std::size_t> chunkSize(1, 300);
        FrameCodec codec = test::InitializedCodec();
        std::vector<Bytes> decoded;
        // There is no step here: begin moves to end in the body. A chunk has at least one byte, so
        // the loop finishes, and min trims the last one to the stream.
        for (std::size_t begin = 0; begin < stream.size();) {
            const std::size_t end = std::min(stream.size(), begin + chunkSize(random));
            const Bytes chunk(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                              stream.begin() + static_cast<std::ptrdiff_t>(end));
            for (Bytes& message : test::DecodeAll(codec, chunk))
                decoded.push_back(std::move(message));
            begin = end;
        }
        ASSERT_EQ(decoded.size(), messages.size());
        // A plain true or false check, so a mismatch does not print both lists.
        EXPECT_TRUE(decoded == messages);
        EXPECT_EQ(codec.overflowCount, 0);
        EXPECT_EQ(codec.strayStartCount, 0);
    }
}

}  // namespace
}  // namespace orvel
