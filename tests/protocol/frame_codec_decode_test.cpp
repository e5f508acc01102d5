// SPDX-License-Identifier: MIT
#include "protocol/frame_codec.h"

#include <gtest/gtest.h>

#include "bytes.h"

namespace orvel {
namespace {

using test::Bytes;
using test::Concat;
using test::DecodeAll;
using test::Repeat;

// Feeds hand-written wire bytes to FrameCodec's decoder and checks the messages, the read position
// and the counters for overflows and stray starts. The table runs through DecodeAll, which gathers
// the messages of a buffer, while the other tests call Decode or DecodeFrom with a position they
// keep themselves. The codec remembers an open frame between calls, so tests that split or break a
// frame depend on the order of their calls. Each table row and each test therefore starts with its
// own codec from InitializedCodec.
struct DecodeCase {
    const char* description;
    Bytes input;
    std::vector<Bytes> messages;  // every message the input completes, in order
    // Both counts are totals after the whole input, starting from zero in a new codec.
    int overflows;
    int strayStarts;
};

// In the expected messages, {{}} is one empty message and {} is no message at all. An escaped byte
// has 0x40 taken off modulo 256: 0x41 gives 0x01, 0x20 gives 0xE0 and 0x00 gives 0xC0.
std::vector<DecodeCase> DecodeCases()
{
    // A start byte inside a frame closes it and opens none, so a second start is needed before
    // bytes count again. In "two stray starts" the third byte is stray, the fourth opens, the
    // sixth is stray and the seventh opens the frame that yields 0x44. An overflow also leaves the
    // decoder waiting, so the start byte after it, as in "two overflows", is not a stray one.
    return {
        {"empty frame", {0x01, 0x03}, {{}}, 0, 0},
        {"escaped start", {0x01, 0x1A, 0x41, 0x03}, {{0x01}}, 0, 0},
        {"escaped end and escape", {0x01, 0x1A, 0x43, 0x1A, 0x5A, 0x03}, {{0x03, 0x1A}}, 0, 0},
        {"escape of a non-control value", {0x01, 0x1A, 0x20, 0x03}, {{0xE0}}, 0, 0},
        {"escape of 0x00 wraps modulo 256", {0x01, 0x1A, 0x00, 0x03}, {{0xC0}}, 0, 0},
        {"double escape counts once", {0x01, 0x1A, 0x1A, 0x41, 0x03}, {{0x01}}, 0, 0},
        {"escape before the end byte: end still ends",
         {0x01, 0x41, 0x1A, 0x03, 0x01, 0x42, 0x03},
         {{0x41}, {0x42}},
         0,
         0},
        {"escape before a start byte: a stray start", {0x01, 0x11, 0x1A, 0x01, 0x22, 0x03}, {}, 0, 1},
        {"escape left pending by an empty frame is cleared by the next start",
         {0x01, 0x1A, 0x03, 0x01, 0x42, 0x03},
         {{}, {0x42}},
         0,
         0},
        {"bytes before the start and after the end are ignored",
         {0x05, 0x03, 0x1A, 0x01, 0x11, 0x03, 0x22, 0x1A},
         {{0x11}},
         0,
         0},
        {"three frames in one buffer", {0x05, 0x01, 0x11, 0x22, 0x03, 0x01, 0x33, 0x03}, {{0x11, 0x22}, {0x33}}, 0, 0},
        {"stray start cuts the frame off", {0x01, 0x11, 0x01, 0x22, 0x03}, {}, 0, 1},
        {"after a stray start the next start begins a clean frame",
         {0x01, 0x11, 0x01, 0x22, 0x03, 0x01, 0x33, 0x03},
         {{0x33}},
         0,
         1},
        {"two stray starts", {0x01, 0x11, 0x01, 0x01, 0x22, 0x01, 0x01, 0x44, 0x03}, {{0x44}}, 0, 2},
        {"128 message bytes decode", Concat({{0x01}, Repeat(0x41, 128), {0x03}}), {Repeat(0x41, 128)}, 0, 0},
        {"128 escaped message bytes decode",
         Concat({{0x01},
                 [] {
                     // The limit applies to bytes after unescaping: these 256 wire bytes store
                     // only 128, so the frame fits.
                     Bytes b;
                     for (int i = 0; i < 128; ++i)
                         b.insert(b.end(), {0x1A, 0x43});
                     return b;
                 }(),
                 {0x03}}),
         {Repeat(0x03, 128)},
         0,
         0},
        {"129 message bytes overflow, then a good frame decodes",
         Concat({{0x01}, Repeat(0x41, 129), {0x03, 0x01, 0x42, 0x03}}),
         {{0x42}},
         1,
         0},
        {"the rest of an overflowed frame is ignored up to the next start",
         Concat({{0x01}, Repeat(0x41, 200), {0x03, 0x55, 0x03, 0x01, 0x42, 0x03}}),
         {{0x42}},
         1,
         0},
        {"two overflows", Concat({{0x01}, Repeat(0x41, 129), {0x01}, Repeat(0x00, 129), {0x03}}), {}, 2, 0},
    };
}

TEST(FrameCodecDecodeTest, DecodeVectors)
{
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.description);
        // A new codec per row keeps the counters of one row out of the next.
        FrameCodec codec = test::InitializedCodec();
        EXPECT_EQ(DecodeAll(codec, c.input), c.messages);
        EXPECT_EQ(codec.overflowCount, c.overflows);
        EXPECT_EQ(codec.strayStartCount, c.strayStarts);
    }
}

TEST(FrameCodecDecodeTest, PositionAdvancesPastEachEndByte)
{
    FrameCodec codec = test::InitializedCodec();
    const Bytes data = {0x05, 0x01, 0x11, 0x22, 0x03, 0x01, 0x33, 0x03};
    std::int32_t position = 0;
    std::int32_t length = -1;

    const std::uint8_t* message = codec.Decode(data.data(), &position, test::Size(data), &length);
    ASSERT_EQ(message, codec.decodeBuffer);
    // The message lies in the codec's own buffer, which the next frame overwrites, so it is copied
    // and compared before Decode runs again.
    EXPECT_EQ(Bytes(message, message + length), (Bytes{0x11, 0x22}));
    // The frame's end byte is at index 4, and position lands one past it, where the next call
    // resumes.
    EXPECT_EQ(position, 5);

    message = codec.Decode(data.data(), &position, test::Size(data), &length);
    ASSERT_EQ(message, codec.decodeBuffer);
    EXPECT_EQ(Bytes(message, message + length), (Bytes{0x33}));
    EXPECT_EQ(position, 8);

    // An arbitrary value that shows any write to length. With position already at the end of the
    // data, the call has nothing to read.
    length = 777;
    EXPECT_EQ(codec.Decode(data.data(), &position, test::Size(data), &length), nullptr);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(length, 777);
}

TEST(FrameCodecDecodeTest, NoMessageLeavesPositionAndLengthUntouched)
{
    FrameCodec codec = test::InitializedCodec();
    const Bytes data = {0x00, 0x01, 0x11, 0x22};
    std::int32_t position = 0;
    std::int32_t length = 777;
    EXPECT_EQ(codec.Decode(data.data(), &position, test::Size(data), &length), nullptr);
    // The bytes are consumed although position stays at 0, as the state and count below show. The
    // caller must go on with new data: feeding these bytes again would store 0x00 and then meet
    // 0x01 as a stray start.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(length, 777);
    EXPECT_EQ(codec.decodeState, IN_FRAME);
    EXPECT_EQ(codec.decodeCount, 2);
}

TEST(FrameCodecDecodeTest, StartsScanningAtThePosition)
{
    FrameCodec codec = test::InitializedCodec();
    // From position 3 the first frame's start is never seen.
    const Bytes data = {0x01, 0x11, 0x03, 0x22, 0x01, 0x33, 0x03};
    // Index 3 holds 0x22, which is ignored while waiting. The start at index 4 opens the frame and
    // the end at index 6 gives position 7.
    std::int32_t position = 3;
    EXPECT_EQ(test::DecodeFrom(codec, data, &position), (Bytes{0x33}));
    EXPECT_EQ(position, 7);
}

TEST(FrameCodecDecodeTest, FrameSplitAcrossCallsContinues)
{
    FrameCodec codec = test::InitializedCodec();
    std::int32_t position = 0;
    EXPECT_EQ(test::DecodeFrom(codec, {0x01, 0x11}, &position), std::nullopt);
    // Position is an index into the buffer of the current call, not into the stream, so the new
    // buffer starts at 0 and ends at 2, not 4.
    position = 0;
    EXPECT_EQ(test::DecodeFrom(codec, {0x22, 0x03}, &position), (Bytes{0x11, 0x22}));
    EXPECT_EQ(position, 2);
}

// A frame with escapes, cut at every point into two calls (the escape byte and
// its partner included), decodes as if fed whole.
TEST(FrameCodecDecodeTest, FrameSplitAtEveryPoint)
{
    // Eleven wire bytes for five message bytes: 0x11 and 0x20 are plain, 0x1A 0x41 gives 0x01,
    // 0x1A 0x1A 0x43 gives 0x03 and 0x1A 0x5A gives 0x1A.
    const Bytes frame = {0x01, 0x11, 0x1A, 0x41, 0x1A, 0x1A, 0x43, 0x20, 0x1A, 0x5A, 0x03};
    const Bytes expected = {0x11, 0x01, 0x03, 0x20, 0x1A};
    // The bounds include both ends, so an empty first piece and an empty second piece are tried
    // too. A cut at 3 leaves 0x1A as the last byte of the first call, so the pending escape has to
    // survive into the second.
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        FrameCodec codec = test::InitializedCodec();
        const Bytes first(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut));
        const Bytes second(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end());
        std::int32_t position = 0;
        std::optional<Bytes> message = test::DecodeFrom(codec, first, &position);
        // Here the first piece is the whole frame; the message is already out and nothing is left
        // to feed.
        if (cut == frame.size()) {
            EXPECT_EQ(message, expected);
            continue;
        }
        ASSERT_EQ(message, std::nullopt);
        position = 0;
        EXPECT_EQ(test::DecodeFrom(codec, second, &position), expected);
    }
}

TEST(FrameCodecDecodeTest, OverflowAtThe129thStoredByte)
{
    FrameCodec codec = test::InitializedCodec();
    // Fills the message to its limit without an end byte. Being full is not yet an overflow.
    const Bytes head = Concat({{0x01}, Repeat(0x41, 128)});
    std::int32_t position = 0;
    ASSERT_EQ(test::DecodeFrom(codec, head, &position), std::nullopt);
    EXPECT_EQ(codec.decodeCount, 128);
    EXPECT_EQ(codec.decodeState, IN_FRAME);
    EXPECT_EQ(codec.overflowCount, 0);

    position = 0;
    // One more byte drops the frame at once, without waiting for its end byte, and the collected
    // 128 go with it.
    ASSERT_EQ(test::DecodeFrom(codec, {0x42}, &position), std::nullopt);
    EXPECT_EQ(codec.overflowCount, 1);
    EXPECT_EQ(codec.decodeCount, 0);
    EXPECT_EQ(codec.decodeState, WAIT_START);

    // Its end byte is outside any frame now; the next frame is clean.
    position = 0;
    EXPECT_EQ(test::DecodeFrom(codec, {0x03, 0x01, 0x42, 0x03}, &position), (Bytes{0x42}));
    EXPECT_EQ(codec.overflowCount, 1);
}

// Our choice where the protocol leaves it open: a stray start discards what the
// cut-off frame collected, so no stale bytes are put in front of a later frame.
TEST(FrameCodecDecodeTest, StrayStartDiscardsCollectedBytes)
{
    FrameCodec codec = test::InitializedCodec();
    std::int32_t position = 0;
    // A datagram that ends inside a frame...
    ASSERT_EQ(test::DecodeFrom(codec, {0x01, 0x11, 0x22}, &position), std::nullopt);
    ASSERT_EQ(codec.decodeCount, 2);
    // ...then one that begins with its start byte: a stray start.
    position = 0;
    // 0x01 arrives inside the open frame and only closes it, so 0x33 and 0x03 are ignored and this
    // message is lost.
    EXPECT_EQ(test::DecodeFrom(codec, {0x01, 0x33, 0x03}, &position), std::nullopt);
    EXPECT_EQ(codec.strayStartCount, 1);
    EXPECT_EQ(codec.decodeCount, 0);

    position = 0;
    // Had the count stayed at 2, this would come out as 0x11 0x22 0x11 0x44.
    EXPECT_EQ(test::DecodeFrom(codec, {0x01, 0x11, 0x44, 0x03}, &position), (Bytes{0x11, 0x44}));
}

TEST(FrameCodecDecodeTest, StrayStartAfterALongFrameCausesNoOverflow)
{
    FrameCodec codec = test::InitializedCodec();
    // The first 0x01 in the middle is stray and the second opens the next frame. If the first 100
    // bytes were kept, the next 100 would bring the total to 200, over the limit of 128.
    const Bytes data = Concat({{0x01}, Repeat(0x41, 100), {0x01}, {0x01}, Repeat(0x42, 100), {0x03}});
    EXPECT_EQ(DecodeAll(codec, data), (std::vector<Bytes>{Repeat(0x42, 100)}));
    EXPECT_EQ(codec.strayStartCount, 1);
    EXPECT_EQ(codec.overflowCount, 0);
}

TEST(FrameCodecDecodeTest, CountersOnlyRiseAndCountEachEvent)
{
    FrameCodec codec = test::InitializedCodec();
    const Bytes overflow = Concat({{0x01}, Repeat(0x41, 129), {0x03}});
    const Bytes stray = {0x01, 0x11, 0x01};  // leaves the decoder waiting
    const Bytes good = {0x01, 0x11, 0x03};
    // Each part starts and ends with the decoder waiting, so its effect on the counters does not
    // depend on its neighbours, and the order can mix repeats and alternations freely.
    const Bytes sequence[] = {good, overflow, stray, good, stray, overflow, overflow, good, stray};

    int overflows = 0;
    int strays = 0;
    for (const Bytes& part : sequence) {
        DecodeAll(codec, part);
        // Parts are recognised by value, which works because the three byte strings differ.
        overflows += part == overflow ? 1 : 0;
        strays += part == stray ? 1 : 0;
        EXPECT_EQ(codec.overflowCount, overflows);
        EXPECT_EQ(codec.strayStartCount, strays);
    }
    // Confirms that the tally itself saw three of each, so the comparisons in the loop were not
    // all against zero.
    EXPECT_EQ(overflows, 3);
    EXPECT_EQ(strays, 3);

    // Neither Reset nor a good frame lowers them.
    codec.Reset();
    DecodeAll(codec, good);
    EXPECT_EQ(codec.overflowCount, 3);
    EXPECT_EQ(codec.strayStartCount, 3);
}

TEST(FrameCodecDecodeTest, ResetDropsAHalfFrame)
{
    FrameCodec codec = test::InitializedCodec();
    std::int32_t position = 0;
    ASSERT_EQ(test::DecodeFrom(codec, {0x01, 0x11, 0x22}, &position), std::nullopt);
    codec.Reset();
    position = 0;
    // Without the Reset, 0x33 0x03 would complete the message 0x11 0x22 0x33. After it they are
    // bytes outside a frame, and the first message is 0x44.
    EXPECT_EQ(test::DecodeFrom(codec, {0x33, 0x03, 0x01, 0x44, 0x03}, &position), (Bytes{0x44}));
}

}  // namespace
}  // namespace orvel
