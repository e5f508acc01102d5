// SPDX-License-Identifier: MIT
// Whatever anyone on the network sends to the two ports: each bad datagram
// goes to both, and a valid reply and announcement after it must render as
// if it had never come. One effect is the design's and asserted as such: a
// datagram that ends inside a frame leaves the decoder open (it is never
// reset between datagrams), so the next announcement's start byte counts as
// a stray start and that announcement is lost; the one after it decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <set>

#include "net/udps.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"
#include "ui/resource_ids.h"
#include "window_lab.h"

namespace orvel::test {
namespace {

enum class App {
    Nothing,
    Lists,  // anything else is dropped, also a datagram that ends inside a frame
};

struct BadCase {
    std::string name;
    Bytes bytes;
    bool bootLists = false;  // the BOOT port takes it as a reply of `device`
    App app = App::Nothing;
    std::optional<Quad> device;  // the device it names, when it names one
};

// Every case names its own devices: 10.79.<case>.5 the bad datagram's,
// .6 and .7 the valid ones after it. No octet is a frame control value.
Quad Named(int index, std::uint8_t last)
{
    return {10, 79, static_cast<std::uint8_t>(40 + index), last};
}

Bytes Filled(Bytes bytes, std::size_t size, std::uint8_t fill)
{
    bytes.resize(size, fill);
    return bytes;
}

std::vector<BadCase> Cases()
{
    std::vector<BadCase> cases;
    auto add = [&](std::string name, auto make) {
        const Quad d = Named(static_cast<int>(cases.size()), 5);
        BadCase c = make(d);
        c.name = std::move(name);
        cases.push_back(std::move(c));
    };
    for (const std::size_t n : {0u, 1u, 2u, 23u, 24u, 103u, 104u, 257u, 65507u}) {
        // A reply cut or padded to n bytes: a reply from 24 bytes on (the
        // bytes read), up to the 256-byte buffer; longer ones are dropped.
        add("reply of " + std::to_string(n) + " bytes", [n](const Quad& d) {
            const bool taken = n >= CONFIG_REPLY_MIN_SIZE && n <= UDPS_RECEIVE_BUFFER_SIZE;
            return BadCase{"", Filled(Reply(d), n, 0x00), taken, App::Nothing, d};
        });
        // A frame of n bytes. Up to 2 bytes: the start of an announcement
        // (2 bytes open a frame); from 23 on an announcement padded with
        // zeros before its end byte; past 256 bytes escape bytes (never
        // stored) fill the frame, so a receiver that decoded the first 256
        // bytes of it would leave the frame open: the drop leaves the decoder alone.
        add("frame of " + std::to_string(n) + " bytes", [n](const Quad& d) {
            if (n <= 2) {
                const Bytes head = AnnouncementHead(d);
                return BadCase{"", Bytes(head.begin(), head.begin() + static_cast<long>(n)), false, App::Nothing,
                               std::nullopt};
            }
            const std::uint8_t fill = n > UDPS_RECEIVE_BUFFER_SIZE ? FRAME_ESCAPE : 0x00;
            const bool taken = n <= UDPS_RECEIVE_BUFFER_SIZE;
            return BadCase{"", Filled(AnnouncementHead(d), n - 1, fill) + Bytes{FRAME_END}, false,
                           taken ? App::Lists : App::Nothing, d};
        });
    }
    add("frame without an end byte", [](const Quad& d) {
        return BadCase{"", AnnouncementHead(d), false, App::Nothing, std::nullopt};
    });
    // A start byte inside a frame cuts it off and opens none: nothing stays open.
    add("frame cut off by a start byte at its end", [](const Quad& d) {
        return BadCase{"", AnnouncementHead(d) + Bytes{FRAME_START}, false, App::Nothing, std::nullopt};
    });
    add("stray start, then a whole announcement", [](const Quad& d) {
        return BadCase{"", Bytes{FRAME_START, MSG_APP_ANNOUNCE, 0x00, FRAME_START} + Announcement(d), false, App::Lists,
                       d};
    });
    add("two stray starts around an empty frame", [](const Quad&) {
        return BadCase{"",
                       {FRAME_START, MSG_APP_ANNOUNCE, FRAME_START, FRAME_START, FRAME_END},
                       false,
                       App::Nothing,
                       std::nullopt};
    });
    add("escape as the last byte", [](const Quad& d) {
        return BadCase{"", AnnouncementHead(d) + Bytes{FRAME_ESCAPE}, false, App::Nothing, std::nullopt};
    });
    // 0x03 ends the frame even right after an escape; the pending escape is
    // cleared by the next frame's start.
    add("escape right before the end byte", [](const Quad& d) {
        return BadCase{"", AnnouncementHead(d) + Bytes{FRAME_ESCAPE, FRAME_END}, false, App::Lists, d};
    });
    add("escaped non-control address bytes", [](const Quad& d) {
        Bytes frame{FRAME_START, MSG_APP_ANNOUNCE, 0x00};
        for (int i = 3; i >= 0; --i)
            frame = frame + Bytes{FRAME_ESCAPE, static_cast<std::uint8_t>(d[static_cast<std::size_t>(i)] + 0x40)};
        return BadCase{"", frame + Bytes{FRAME_END}, false, App::Lists, d};
    });
    // An escaped byte below 0x40 wraps: 0x20 stands for 0xE0.
    add("escape of a byte below 0x40", [](const Quad& d) {
        Bytes frame = AnnouncementHead(d);
        frame[3] = FRAME_ESCAPE;
        frame.insert(frame.begin() + 4, 0x20);
        return BadCase{"", frame + Bytes{FRAME_END}, false, App::Lists, Quad{d[0], d[1], d[2], 0xE0}};
    });
    add("announcement of 3 message bytes", [](const Quad& d) {
        return BadCase{"", {FRAME_START, MSG_APP_ANNOUNCE, 0x00, d[3], FRAME_END}, false, App::Nothing, std::nullopt};
    });
    add("frame of 140 message bytes", [](const Quad& d) {
        return BadCase{"", Filled(AnnouncementHead(d), 141, 0x00) + Bytes{FRAME_END}, false, App::Nothing,
                       std::nullopt};
    });
    add("two announcements in one datagram", [](const Quad& d) {
        return BadCase{"", Announcement(d) + Announcement({d[0], d[1], d[2], 9}), false, App::Lists, d};
    });
    for (const int type : {0x00, 0x10, 0x12, 0x18, 0xFF}) {
        add("frame of type " + std::to_string(type), [type](const Quad& d) {
            Bytes frame = Announcement(d);
            frame[1] = static_cast<std::uint8_t>(type);
            return BadCase{"", frame, false, App::Nothing, std::nullopt};
        });
    }
    // Not fed to the decoder at all, so it leaves no frame open.
    add("open frame of type 0x12", [](const Quad& d) {
        Bytes frame = AnnouncementHead(d);
        frame[1] = 0x12;
        return BadCase{"", frame, false, App::Nothing, std::nullopt};
    });
    add("announcement without its start byte", [](const Quad& d) {
        const Bytes frame = Announcement(d);
        return BadCase{"", Bytes(frame.begin() + 1, frame.end()), false, App::Nothing, std::nullopt};
    });
    for (const int opcode : {0x00, 0xA1, 0xA2, 0xA4, 0xAA, 0xAC, 0xAD, 0xFF}) {
        add("reply with opcode " + std::to_string(opcode), [opcode](const Quad& d) {
            Bytes reply = Reply(d);
            reply[0] = static_cast<std::uint8_t>(opcode);
            return BadCase{"", reply, false, App::Nothing, std::nullopt};
        });
    }
    return cases;
}

class BadInput : public WindowLab {
protected:
    void SetUp() override
    {
        WindowLab::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartWindow();
    }

    void SendToBoth(const Bytes& bytes)
    {
        ASSERT_TRUE(Send(PORT_BOOT_HOST, bytes));
        ASSERT_TRUE(Send(PORT_APP_HOST, bytes));
        ASSERT_TRUE(WaitHandled(PORT_BOOT_HOST));
        ASSERT_TRUE(WaitHandled(PORT_APP_HOST));
        Render();
    }

    // A valid reply and announcement after a bad datagram render in full,
    // also after one that ended inside a frame: each datagram is decoded on
    // its own, so no start byte of the next one is taken for a stray.
    void ExpectValidAfter(int index)
    {
        const Quad reply = Named(index, 6);
        ASSERT_TRUE(Send(PORT_BOOT_HOST, Reply(reply)));
        ASSERT_TRUE(WaitHandled(PORT_BOOT_HOST));
        Render();
        expected.insert(SettingsLine(reply));
        EXPECT_EQ(Shown(), ShownFor(reply));
        ExpectLines();

        const std::int32_t strayBefore = Transport()->m_codec.strayStartCount;
        const Quad announced = Named(index, 7);
        ASSERT_TRUE(Send(PORT_APP_HOST, Announcement(announced)));
        ASSERT_TRUE(WaitHandled(PORT_APP_HOST));
        Render();
        EXPECT_EQ(Transport()->m_codec.strayStartCount, strayBefore);
        expected.insert(ApplicationLine(announced));
        EXPECT_EQ(Window().m_strMode.ToUtf8(), "Приложение");
        ExpectLines();
        // The members stay those of the reply: an announcement renders only its line.
        ShownReply shown = ShownFor(reply);
        shown.mode = "Приложение";
        EXPECT_EQ(Shown(), shown);
    }

    void ExpectLines()
    {
        std::vector<std::string> lines = Lines();
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << "a line twice";
        EXPECT_EQ(lines, std::vector<std::string>(expected.begin(), expected.end()));
    }

    std::multiset<std::string> expected;
};

TEST_F(BadInput, EachBadDatagramOnBothPortsLeavesTheNextValidOnesIntact)
{
    const std::vector<BadCase> cases = Cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BadCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const ShownReply before = Shown();
        SendToBoth(c.bytes);
        if (c.bootLists)
            expected.insert(SettingsLine(*c.device));
        if (c.app == App::Lists)
            expected.insert(ApplicationLine(*c.device));
        ExpectLines();
        if (c.bootLists) {
            EXPECT_EQ(Shown(), ShownFor(*c.device));
        } else if (c.app == App::Lists) {
            ShownReply shown = before;
            shown.mode = "Приложение";
            EXPECT_EQ(Shown(), shown);
        } else {
            EXPECT_EQ(Shown(), before) << "a dropped datagram changed the members";
        }
        ExpectValidAfter(static_cast<int>(i));
        if (HasFatalFailure())
            return;
    }
    // The refresh tick shows the last rendering in the controls.
    Tick();
    EXPECT_EQ(Text(IDC_STATIC_IP), Shown().ip);
    EXPECT_EQ(Text(IDC_STATIC_MODE), "Приложение");
}

TEST_F(BadInput, ReplyWithAnUnknownModeFlagListsTheDeviceAndLeavesTheMembers)
{
    const Quad first{10, 79, 200, 5};
    const Quad odd{10, 79, 200, 6};
    SendToBoth(Reply(first));
    const ShownReply before = Shown();
    ASSERT_EQ(before, ShownFor(first));
    SendToBoth(Reply(odd, 28, 2));
    expected = {SettingsLine(first), SettingsLine(odd)};
    ExpectLines();
    // Its new line sets the application word, as every new line does; the
    // rendering that would set the settings word again is skipped for the flag.
    ShownReply shown = before;
    shown.mode = "Приложение";
    EXPECT_EQ(Shown(), shown);
    ExpectValidAfter(201);
}

// Random datagrams of 0 to 300 bytes (a quarter of them begin like a reply
// or an announcement); what they may list is predicted by a model of the
// receive threads' rules on a codec of its own, reset for every datagram.
TEST_F(BadInput, RandomDatagramsListOnlyWhatTheyNameAndLeaveTheNextValidOnesIntact)
{
    std::mt19937 random(20261222);
    FrameCodec model;
    model.Init();
    std::set<std::string> bootNamed;
    std::set<std::string> appNamed;
    for (int k = 0; k < 400; ++k) {
        const bool boot = k % 2 == 0;
        Bytes bytes(random() % 301);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        if (random() % 4 == 0 && bytes.size() >= 2) {
            bytes[0] = boot ? OP_GET_CONFIG : FRAME_START;
            bytes[1] = boot ? bytes[1] : MSG_APP_ANNOUNCE;
        }
        const auto n = static_cast<std::int32_t>(bytes.size());
        if (boot && n >= CONFIG_REPLY_MIN_SIZE && n <= UDPS_RECEIVE_BUFFER_SIZE && bytes[0] == OP_GET_CONFIG) {
            bootNamed.insert(Dotted(DecodeReplyAddress(bytes.data(), n).value()));
        }
        if (!boot && n <= UDPS_RECEIVE_BUFFER_SIZE && StartsAnnounceFrame(bytes.data(), n)) {
            std::int32_t position = 0;
            std::int32_t length = 0;
            model.Reset();
            const std::uint8_t* message = model.Decode(bytes.data(), &position, n, &length);
            if (message != nullptr && length >= APP_ANNOUNCE_MIN_SIZE)
                appNamed.insert(Dotted(DecodeAppAnnounce(message, length).ip));
        }
        ASSERT_TRUE(Send(boot ? PORT_BOOT_HOST : PORT_APP_HOST, bytes));
        ASSERT_TRUE(WaitHandled(boot ? PORT_BOOT_HOST : PORT_APP_HOST));
    }
    Render();
    // A line per named address: the settings line when a reply named it first.
    std::set<std::string> addresses;
    for (const std::string& line : Lines())
        addresses.insert(line.substr(0, line.find(' ')));
    std::set<std::string> named = bootNamed;
    named.insert(appNamed.begin(), appNamed.end());
    EXPECT_EQ(addresses, named);
    EXPECT_EQ(Lines().size(), named.size());
    std::printf("random: %zu addresses named by replies, %zu by announcements\n", bootNamed.size(), appNamed.size());
    for (const std::string& line : Lines())
        expected.insert(line);
    ExpectValidAfter(202);
}

}  // namespace
}  // namespace orvel::test
