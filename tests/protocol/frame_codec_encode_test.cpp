// SPDX-License-Identifier: MIT
#include "protocol/frame_codec.h"

#include <gtest/gtest.h>

#include "bytes.h"
#include "protocol/app_messages.h"

namespace orvel {
namespace {

using test::Bytes;
using test::Concat;
using test::Repeat;

// Compares what FrameCodec's encoder writes with exact bytes, from EncodeByte over all 256 values
// up to whole frames from Encode. The expected values are literals, so they do not follow a change
// in the codec's constants. Encode returns a pointer to the codec's own encodeBuffer and reports
// the length separately, so each frame is checked before the next one is encoded. The last two
// tests cover what Encode must leave alone: its outputs when a message is too long, and a frame
// the decoder has half read.
bool IsControl(std::uint8_t b)
{
    return b == 0x01 || b == 0x03 || b == 0x1A;
}

TEST(FrameCodecEncodeTest, EncodeByteEscapesExactlyTheThreeControlValues)
{
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int value = 0; value < 256; ++value) {
        const auto b = static_cast<std::uint8_t>(value);
        // The filler makes a write beyond the reported count visible.
        std::uint8_t out[3] = {0xEE, 0xEE, 0xEE};
        const int written = FrameCodec::EncodeByte(b, out);
        if (IsControl(b)) {
            ASSERT_EQ(written, 2) << "byte " << value;
            EXPECT_EQ(out[0], 0x1A);
            // For example 0x1A becomes 0x1A 0x5A. The decoder takes the 0x40 off again.
            EXPECT_EQ(out[1], b + 0x40);
        } else {
            ASSERT_EQ(written, 1) << "byte " << value;
            EXPECT_EQ(out[0], b);
            EXPECT_EQ(out[1], 0xEE) << "wrote past its one byte";
        }
    }
}

struct EncodeCase {
    const char* description;
    Bytes message;
    Bytes frame;
};

// The bytes 0x41, 0x43 and 0x5A have a special meaning only after 0x1A, so they are sent
// unescaped. The discover message is 0x10 and 103 zeros, none of which needs an escape.
std::vector<EncodeCase> EncodeCases()
{
    const AppDiscoverMessage discover = MakeAppDiscover();
    return {
        {"empty message", {}, {0x01, 0x03}},
        {"to-settings request", {0x18}, {0x01, 0x18, 0x03}},
        {"every control value and a plain byte",
         {0x01, 0x03, 0x1A, 0x41},
         {0x01, 0x1A, 0x41, 0x1A, 0x43, 0x1A, 0x5A, 0x41, 0x03}},
        {"the escaped forms themselves are plain", {0x41, 0x43, 0x5A}, {0x01, 0x41, 0x43, 0x5A, 0x03}},
        {"128 escape bytes, the largest frame", Repeat(0x1A, 128),
         Concat({{0x01},
                 [] {
                     // 128 pairs make 256 bytes, and the start and end bytes bring the frame to
                     // 258.
                     Bytes pairs;
                     for (int i = 0; i < 128; ++i)
                         pairs.insert(pairs.end(), {0x1A, 0x5A});
                     return pairs;
                 }(),
                 {0x03}})},
        {"discover", Bytes(discover.begin(), discover.end()), Concat({{0x01, 0x10}, Repeat(0x00, 103), {0x03}})},
    };
}

TEST(FrameCodecEncodeTest, EncodeVectors)
{
    // One codec serves all rows, so a frame is also written over a longer one: discover's 106
    // bytes follow the 258 of the row before.
    FrameCodec codec = test::InitializedCodec();
    for (const EncodeCase& c : EncodeCases()) {
        SCOPED_TRACE(c.description);
        std::int32_t length = -1;
        const std::uint8_t* frame = codec.Encode(c.message.data(), test::Size(c.message), &length);
        ASSERT_EQ(frame, codec.encodeBuffer);
        // Must hold before the next line, which reads length bytes from the frame.
        ASSERT_EQ(length, test::Size(c.frame));
        EXPECT_EQ(Bytes(frame, frame + length), c.frame);
    }
}

TEST(FrameCodecEncodeTest, LengthsOfTheNamedFrames)
{
    FrameCodec codec = test::InitializedCodec();
    const AppDiscoverMessage discover = MakeAppDiscover();
    const Bytes controls = Repeat(0x1A, 128);
    std::int32_t length = 0;
    ASSERT_NE(codec.Encode(discover.data(), APP_DISCOVER_SIZE, &length), nullptr);
    // 104 message bytes plus start and end.
    EXPECT_EQ(length, 106);
    ASSERT_NE(codec.Encode(controls.data(), 128, &length), nullptr);
    EXPECT_EQ(length, FRAME_MAX_SIZE);
    // The constant is checked above and its value here, so changing FRAME_MAX_SIZE fails the test.
    EXPECT_EQ(length, 258);
}

TEST(FrameCodecEncodeTest, MessageOver128BytesGivesNoFrameAndLeavesLengthAndBufferAlone)
{
    FrameCodec codec = test::InitializedCodec();
    // Puts a known frame into the buffer first, so that a refused message has something to damage.
    const Bytes previous = {0x18};
    std::int32_t length = 0;
    ASSERT_NE(codec.Encode(previous.data(), 1, &length), nullptr);

    // The limit is on the message, not the frame: 129 plain bytes would need only 131 on the wire,
    // well below FRAME_MAX_SIZE, and are still refused.
    for (const Bytes& tooLong : {Repeat(0x41, 129), Repeat(0x1A, 129), Repeat(0x00, 1000)}) {
        std::int32_t untouched = 12345;
        EXPECT_EQ(codec.Encode(tooLong.data(), test::Size(tooLong), &untouched), nullptr);
        EXPECT_EQ(untouched, 12345);
    }
    // The last frame stays readable.
    EXPECT_EQ(Bytes(codec.encodeBuffer, codec.encodeBuffer + 3), (Bytes{0x01, 0x18, 0x03}));
}

TEST(FrameCodecEncodeTest, EncodingLeavesTheDecoderAlone)
{
    FrameCodec codec = test::InitializedCodec();
    const Bytes partial = {0x01, 0x11, 0x22};
    std::int32_t position = 0;
    ASSERT_FALSE(test::DecodeFrom(codec, partial, &position).has_value());

    // Every byte is escaped, so Encode writes its largest frame while the decoder holds 0x11 0x22.
    // Those two must still lead the message below.
    const Bytes message = Repeat(0x03, 128);
    std::int32_t length = 0;
    ASSERT_NE(codec.Encode(message.data(), 128, &length), nullptr);

    const Bytes rest = {0x33, 0x03};
    position = 0;
    EXPECT_EQ(test::DecodeFrom(codec, rest, &position), (Bytes{0x11, 0x22, 0x33}));
}

}  // namespace
}  // namespace orvel
