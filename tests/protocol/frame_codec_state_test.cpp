// SPDX-License-Identifier: MIT
// Every transition of the decoder's state machine, one DecodeByte at a time.
#include "protocol/frame_codec.h"

#include <gtest/gtest.h>

#include <vector>

#include "bytes.h"

namespace orvel {
namespace {

// Sets a codec's fields directly, gives DecodeByte one byte and compares the result, the next
// state, the store slot and the counters with a table row. Eleven rows for the control values are
// written by hand and AllTransitions adds four for each of the other 253 values. The slot is
// filled with kUntouched before the call, so a store that should not happen shows up. Two further
// tests set fields to non-default values and check what Init and Reset clear and what they keep.
constexpr std::uint8_t kUntouched = 0xEE;

// State, escapePending and byte are the input and the rest is the outcome. WAIT_START with an
// escape pending is a real combination: it arises when an end or a stray start directly follows an
// escape.
struct Transition {
    const char* description;
    std::uint8_t state;
    std::uint8_t escapePending;
    std::uint8_t byte;
    std::uint8_t nextState;
    std::uint8_t nextEscapePending;
    // BYTE_IGNORED only says that there is nothing to store. It also covers start and escape bytes
    // that change the state, so a stray start is told apart by its counter.
    DecodeResult result;
    std::uint8_t stored;  // kUntouched when nothing may be stored
    int strayStarts;      // rise of strayStartCount
};

// Control bytes get their own rows; "any other" rows are expanded over every
// non-control value below.
constexpr Transition kControlRows[] = {
    {"start while waiting", WAIT_START, 0, 0x01, IN_FRAME, 0, BYTE_IGNORED, kUntouched, 0},
    {"start while waiting clears a left-over escape", WAIT_START, 1, 0x01, IN_FRAME, 0, BYTE_IGNORED, kUntouched, 0},
    {"end while waiting", WAIT_START, 0, 0x03, WAIT_START, 0, BYTE_IGNORED, kUntouched, 0},
    {"escape while waiting", WAIT_START, 0, 0x1A, WAIT_START, 0, BYTE_IGNORED, kUntouched, 0},
    {"escape while waiting leaves a pending escape", WAIT_START, 1, 0x1A, WAIT_START, 1, BYTE_IGNORED, kUntouched, 0},
    {"stray start", IN_FRAME, 0, 0x01, WAIT_START, 0, BYTE_IGNORED, kUntouched, 1},
    {"stray start right after an escape", IN_FRAME, 1, 0x01, WAIT_START, 1, BYTE_IGNORED, kUntouched, 1},
    {"end", IN_FRAME, 0, 0x03, WAIT_START, 0, FRAME_COMPLETE, kUntouched, 0},
    {"end right after an escape still ends", IN_FRAME, 1, 0x03, WAIT_START, 1, FRAME_COMPLETE, kUntouched, 0},
    {"escape", IN_FRAME, 0, 0x1A, IN_FRAME, 1, BYTE_IGNORED, kUntouched, 0},
    {"second escape stays pending", IN_FRAME, 1, 0x1A, IN_FRAME, 1, BYTE_IGNORED, kUntouched, 0},
};

bool IsControl(int b)
{
    return b == 0x01 || b == 0x03 || b == 0x1A;
}

// 253 values times four rows plus the eleven above make 1023. While waiting, an ordinary byte
// leaves a pending escape as it is; inside a frame it uses the escape up.
std::vector<Transition> AllTransitions()
{
    std::vector<Transition> rows(std::begin(kControlRows), std::end(kControlRows));
    for (int value = 0; value < 256; ++value) {
        if (IsControl(value))
            continue;
        const auto b = static_cast<std::uint8_t>(value);
        // For example 0x41 gives 0x01, and 0x20 gives -0x20, which the cast turns into 0xE0.
        const auto unescaped = static_cast<std::uint8_t>(value - 0x40);  // modulo 256
        rows.push_back({"other byte while waiting", WAIT_START, 0, b, WAIT_START, 0, BYTE_IGNORED, kUntouched, 0});
        rows.push_back(
            {"other byte while waiting, escape left", WAIT_START, 1, b, WAIT_START, 1, BYTE_IGNORED, kUntouched, 0});
        rows.push_back({"plain byte in frame", IN_FRAME, 0, b, IN_FRAME, 0, BYTE_STORED, b, 0});
        rows.push_back({"escaped byte in frame", IN_FRAME, 1, b, IN_FRAME, 0, BYTE_STORED, unescaped, 0});
    }
    return rows;
}

TEST(FrameCodecStateTest, EveryTransitionOfTheDecoderTable)
{
    for (const Transition& t : AllTransitions()) {
        // The byte is widened to int because a stream would print a uint8_t as a character.
        SCOPED_TRACE(testing::Message() << t.description << ", byte 0x" << std::hex << int{t.byte});
        FrameCodec codec = test::InitializedCodec();
        // Set after initialization, which would otherwise put the state back to WAIT_START.
        codec.decodeState = t.state;
        codec.escapePending = t.escapePending;
        // The counters start at two different nonzero values, so clearing one or raising the wrong
        // one is noticed.
        codec.overflowCount = 7;
        codec.strayStartCount = 5;
        std::uint8_t store = kUntouched;

        EXPECT_EQ(codec.DecodeByte(t.byte, &store), t.result);
        EXPECT_EQ(codec.decodeState, t.nextState);
        EXPECT_EQ(codec.escapePending, t.nextEscapePending);
        EXPECT_EQ(store, t.stored);
        EXPECT_EQ(codec.strayStartCount, 5 + t.strayStarts);
        // DecodeByte does not count overflows, not even when it reports a stored byte.
        EXPECT_EQ(codec.overflowCount, 7);
    }
}

// Sanity of the expansion above: a value that stores kUntouched itself would
// hide a missing store.
TEST(FrameCodecStateTest, SentinelIsDistinguishableFromStoredBytes)
{
    FrameCodec codec = test::InitializedCodec();
    codec.decodeState = IN_FRAME;
    // Starting from 0x00 makes the write of 0xEE visible, which a slot already filled with 0xEE
    // could not show.
    std::uint8_t store = 0x00;
    ASSERT_EQ(codec.DecodeByte(kUntouched, &store), BYTE_STORED);
    EXPECT_EQ(store, kUntouched);
}

TEST(FrameCodecStateTest, InitZeroesCountersAndWaitsForAStart)
{
    FrameCodec codec;
    // These values are set before Init, so the zeros below must come from Init and not from how
    // the object was created.
    codec.decodeState = IN_FRAME;
    codec.decodeCount = 40;
    codec.overflowCount = 3;
    codec.strayStartCount = 4;
    codec.Init();
    EXPECT_EQ(codec.framingEnabled, 1);
    EXPECT_EQ(codec.overflowCount, 0);
    EXPECT_EQ(codec.strayStartCount, 0);
    EXPECT_EQ(codec.decodeState, WAIT_START);
    EXPECT_EQ(codec.decodeCount, 0);
}

TEST(FrameCodecStateTest, ResetKeepsCountersAndPendingEscape)
{
    FrameCodec codec = test::InitializedCodec();
    codec.decodeState = IN_FRAME;
    codec.decodeCount = 40;
    codec.escapePending = 1;
    codec.overflowCount = 3;
    codec.strayStartCount = 4;
    codec.Reset();
    EXPECT_EQ(codec.decodeState, WAIT_START);
    EXPECT_EQ(codec.decodeCount, 0);
    // A left-over escape does no harm here: it is not applied while waiting, and the next start
    // byte clears it, as the table's second row shows.
    EXPECT_EQ(codec.escapePending, 1);
    // The counters cover the codec's whole life since Init, so dropping a half-read frame must not
    // lose them.
    EXPECT_EQ(codec.overflowCount, 3);
    EXPECT_EQ(codec.strayStartCount, 4);
    EXPECT_EQ(codec.framingEnabled, 1);
}

}  // namespace
}  // namespace orvel
