// SPDX-License-Identifier: MIT
#include "protocol/app_messages.h"

#include <gtest/gtest.h>

#include "bytes.h"

namespace orvel {
namespace {

using test::Bytes;

// Checks the discover and announce messages byte by byte, the announcement in both directions.
// Announcements are decoded from plain buffers, from cut ones, and at the end from a framed
// stream, where the codec first removes framing and escapes and the decoder then sees only the
// message.
TEST(AppMessagesTest, DiscoverIsTypeThen103Zeros)
{
    const AppDiscoverMessage message = MakeAppDiscover();
    ASSERT_EQ(message.size(), 104u);
    EXPECT_EQ(message[0], 0x10);
    for (std::size_t i = 1; i < message.size(); ++i)
        EXPECT_EQ(message[i], 0) << "byte " << i;
}

TEST(AppMessagesTest, AnnounceAddressIsLastOctetFirst)
{
    // The address comes from bytes 2 to 5 alone: byte 1 and the two trailing bytes are non-zero so
    // that a read from the wrong place shows.
    const Bytes message = {0x11, 0x99, 20, 1, 168, 192, 0x55, 0x66};
    EXPECT_EQ(DecodeAppAnnounce(message.data(), test::Size(message)).ip, (Octets{192, 168, 1, 20}));
}

TEST(AppMessagesTest, EncodedAnnounceIsTypeZeroAddressAndDecodesBack)
{
    const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{{192, 168, 1, 20}});
    EXPECT_EQ(Bytes(message.begin(), message.end()), (Bytes{0x11, 0x00, 20, 1, 168, 192}));
    EXPECT_EQ(DecodeAppAnnounce(message.data(), APP_ANNOUNCE_MIN_SIZE).ip, (Octets{192, 168, 1, 20}));
}

// The receiver hands short announcements on as well; what lies behind the
// message (here a previous frame's bytes) must not show up as its address.
TEST(AppMessagesTest, ShortAnnounceReadsMissingBytesAsZero)
{
    struct Case {
        int length;
        Octets ip;
    };
    // At length 5 the bytes 20, 1 and 168 count and the missing one reads as zero, giving
    // 0.168.1.20. Below length 3 no address byte is left.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},  {2, {0, 0, 0, 0}},    {3, {0, 0, 0, 20}},
        {4, {0, 0, 1, 20}}, {5, {0, 168, 1, 20}}, {6, {192, 168, 1, 20}},
    };
    const Bytes buffer = {0x11, 0x99, 20, 1, 168, 192};
    for (const Case& c : cases)
        EXPECT_EQ(DecodeAppAnnounce(buffer.data(), c.length).ip, c.ip) << "length " << c.length;
}

TEST(AppMessagesTest, OnlyAFrameOpeningWithTheAnnouncementTypeStartsOne)
{
    const Bytes frame = {0x01, 0x11, 0x00, 0x05, 0x00, 0x00, 0x0A, 0x03};
    EXPECT_TRUE(StartsAnnounceFrame(frame.data(), test::Size(frame)));
    EXPECT_TRUE(StartsAnnounceFrame(frame.data(), 2)) << "the rest is the decoder's business";
    EXPECT_FALSE(StartsAnnounceFrame(frame.data(), 1));
    EXPECT_FALSE(StartsAnnounceFrame(frame.data(), 0));
    EXPECT_FALSE(StartsAnnounceFrame(nullptr, 8));
    // Each of these breaks one condition: no 0x01 in front, another type behind it, or an extra
    // byte first, since the start is not searched for.
    for (const Bytes& other : {Bytes{0x11, 0x01}, Bytes{0x01, 0x10}, Bytes{0x01, 0x18}, Bytes{0x05, 0x01, 0x11}})
        EXPECT_FALSE(StartsAnnounceFrame(other.data(), test::Size(other)));
}

TEST(AppMessagesTest, AnnounceDecodesFromItsFrame)
{
    // An escaped octet follows 0x1A with 0x40 added: 0x43 stands for 0x03 and 0x41 for 0x01. The
    // address bytes are then 3, 1, 0, 10, which read as 10.0.1.3.
    FrameCodec codec = test::InitializedCodec();
    // 0x03 and 0x01 octets travel escaped.
    const Bytes frame = {0x01, 0x11, 0x00, 0x1A, 0x43, 0x1A, 0x41, 0x00, 0x0A, 0x03};
    std::int32_t position = 0;
    const std::optional<Bytes> message = test::DecodeFrom(codec, frame, &position);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(DecodeAppAnnounce(message->data(), test::Size(*message)).ip, (Octets{10, 0, 1, 3}));
}

}  // namespace
}  // namespace orvel
