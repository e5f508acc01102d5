// SPDX-License-Identifier: MIT
// Mode changes and the application-mode side: discovery and announcements.
#include <gtest/gtest.h>

#include "device_replies.h"
#include "engine_fixture.h"
#include "protocol/ports.h"

namespace orvel::devsim::test {
namespace {

TEST(Announcement, IsFramedWithControlOctetsEscaped)
{
    // 10.3.1.26: the octets 26, 1 and 3 all travel escaped.
    const Bytes expected{0x01, 0x11, 0x00, 0x1A, 0x5A, 0x1A, 0x41, 0x1A, 0x43, 0x0A, 0x03};
    // The address goes last octet first, and each control octet becomes 0x1A followed by its value
    // plus 0x40: 26 gives 0x5A, 1 gives 0x41 and 3 gives 0x43. 10 is not escaped.
    EXPECT_EQ(MakeAnnounceFrame(Ip("10.3.1.26")), expected);
    // Here 1 is the only octet to need an escape; 20, 168 and 192 travel as they are.
    EXPECT_EQ(MakeAnnounceFrame(Ip("192.168.1.20")), (Bytes{0x01, 0x11, 0x00, 0x14, 0x1A, 0x41, 0xA8, 0xC0, 0x03}));
}

TEST(Announcement, DecodesToTheDeviceAddress)
{
    // An address with two escaped octets, 26 and 1, so the decoder has to undo the escapes to get
    // back to the plain message length.
    const Bytes frame = MakeAnnounceFrame(Ip("10.10.1.26"));
    FrameCodec codec;
    codec.Init();
    std::int32_t position = 0;
    std::int32_t length = 0;
    const std::uint8_t* message =
        codec.Decode(frame.data(), &position, static_cast<std::int32_t>(frame.size()), &length);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(length, APP_ANNOUNCE_MIN_SIZE);
    EXPECT_EQ(DecodeAppAnnounce(message, length).ip, Ip("10.10.1.26"));
}

TEST(AppDiscovery, AnswersWithAnAnnouncementToPort50025)
{
    // Both devices are in the broadcast's subnet. The second is in settings mode, so it is
    // addressed but only counts the request as wrongMode.
    EngineDriver driver({Device("ip=10.10.1.22/24,mode=app"), Device("ip=10.10.1.21/24")});
    const Outcome outcome = driver.App("10.10.1.255", DiscoverFrame());
    ASSERT_EQ(outcome.replies.size(), 1u);
    EXPECT_EQ(outcome.replies[0].device, 0);
    EXPECT_EQ(outcome.replies[0].to, WORKSTATION);
    EXPECT_EQ(outcome.replies[0].port, PORT_APP_HOST);
    EXPECT_EQ(outcome.replies[0].bytes, MakeAnnounceFrame(Ip("10.10.1.22")));
    EXPECT_EQ(driver.At(1).counters.wrongMode, 1u);
}

// Pairs a device with a request meant for the mode it is not in. The device is kept as text and
// parsed inside the test.
struct WrongModeCase {
    const char* device;  // its description
    Channel channel;
    Bytes request;
    const char* what;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it, failures would print the raw bytes of the struct.
void PrintTo(const WrongModeCase& c, std::ostream* out)
{
    *out << c.what;
}

class WrongMode : public testing::TestWithParam<WrongModeCase> {};

TEST_P(WrongMode, RequestsOfTheOtherModeAreIgnored)
{
    // With both delays at zero, a mode change accepted by mistake would show at once and not hide
    // behind a deadline.
    EngineDriver driver({Device(GetParam().device)}, Timing{0, 0});
    // A copy, so the comparison after the request is with the earlier state.
    const SimDevice before = driver.At(0);
    const Outcome outcome = driver.Send(GetParam().channel, "10.10.1.21", GetParam().request, false);
    EXPECT_TRUE(outcome.replies.empty()) << GetParam().what;
    EXPECT_EQ(driver.At(0).mode, before.mode) << GetParam().what;
    // Matters for the "set" case, where a request that got through would leave a staged value
    // behind.
    EXPECT_FALSE(driver.At(0).HasStaged());
    EXPECT_EQ(driver.At(0).counters.wrongMode, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WrongMode,
    testing::Values(
        WrongModeCase{"ip=10.10.1.21,mode=app", Channel::Boot, Packet(MakeConfigRequest(OP_GET_CONFIG)), "get"},
        WrongModeCase{"ip=10.10.1.21,mode=app", Channel::Boot, Packet(MakeConfigRequest(OP_PRESENCE)), "presence"},
        WrongModeCase{"ip=10.10.1.21,mode=app", Channel::Boot, Packet(MakeConfigRequest(OP_TO_APP)), "to app"},
        WrongModeCase{"ip=10.10.1.21,mode=app", Channel::Boot, Packet(MakeSetCanSpeedRequest(26)), "set"},
        WrongModeCase{"ip=10.10.1.21", Channel::App, DiscoverFrame(), "discover"},
        WrongModeCase{"ip=10.10.1.21", Channel::App, ToSettingsFrame(), "to settings"}));

TEST(ModeChange, ToAppWithoutDelayIsImmediate)
{
    EngineDriver driver({Device("ip=10.10.1.21/24")});
    const Outcome outcome = driver.Boot("10.10.1.21", MakeConfigRequest(OP_TO_APP));
    EXPECT_TRUE(outcome.replies.empty());
    EXPECT_EQ(driver.At(0).mode, Mode::App);
    // An immediate change leaves nothing scheduled, so there is no deadline to wake up for.
    EXPECT_FALSE(driver.engine.NextDeadline());
    EXPECT_EQ(driver.App("10.10.1.21", DiscoverFrame()).replies.size(), 1u);
    EXPECT_TRUE(driver.Boot("10.10.1.21", MakeConfigRequest(OP_GET_CONFIG)).replies.empty());
}

TEST(ModeChange, ToSettingsTakesEffectAfterItsDelay)
{
    // The second Timing value is the delay towards settings mode, the first the one towards
    // application mode. The clock starts at 1000, so the change is due at 2500.
    EngineDriver driver({Device("ip=10.10.1.22/24,mode=app")}, Timing{0, 1500});
    driver.App("10.10.1.22", ToSettingsFrame());
    EXPECT_EQ(driver.engine.NextDeadline(), driver.nowMs + 1500);

    // Stops at 2499, one millisecond short; the Advance(1) further down lands exactly on the
    // deadline, which already counts as due.
    EXPECT_FALSE(driver.Advance(1499).stateChanged);
    EXPECT_EQ(driver.At(0).mode, Mode::App);
    EXPECT_EQ(driver.App("10.10.1.22", DiscoverFrame()).replies.size(), 1u) << "still in application mode";

    EXPECT_TRUE(driver.Advance(1).stateChanged);
    EXPECT_EQ(driver.At(0).mode, Mode::Settings);
    EXPECT_FALSE(driver.engine.NextDeadline());
    EXPECT_EQ(driver.Boot("10.10.1.22", MakeConfigRequest(OP_GET_CONFIG)).replies.size(), 1u);
}

TEST(ModeChange, RepeatedRequestDoesNotPushTheChangeOut)
{
    EngineDriver driver({Device("ip=10.10.1.22/24,mode=app")}, Timing{0, 1000});
    driver.App("10.10.1.22", ToSettingsFrame());
    // Moves the clock without a tick. The first request set the deadline to 2000 and the repeat
    // comes at 1600. Had it restarted the delay, the change would wait until 2600, but
    // Advance(400) at 2000 must already find it done.
    driver.nowMs += 600;
    driver.App("10.10.1.22", ToSettingsFrame());
    driver.Advance(400);
    EXPECT_EQ(driver.At(0).mode, Mode::Settings);
}

TEST(ModeChange, DelayedToAppKeepsAnsweringInSettingsModeMeanwhile)
{
    // The second device gets no request and serves as the control: the broadcast draws two replies
    // until the 300 ms are over and one afterwards.
    EngineDriver driver({Device("ip=10.10.1.21/24"), Device("ip=10.10.1.23/24")}, Timing{300, 1500});
    driver.Boot("10.10.1.21", MakeConfigRequest(OP_TO_APP));
    EXPECT_EQ(driver.Boot("10.10.1.255", MakeConfigRequest(OP_PRESENCE)).replies.size(), 2u);
    driver.Advance(300);
    EXPECT_EQ(driver.At(0).mode, Mode::App);
    EXPECT_EQ(driver.At(1).mode, Mode::Settings);
    EXPECT_EQ(driver.Boot("10.10.1.255", MakeConfigRequest(OP_PRESENCE)).replies.size(), 1u);
}

TEST(ModeChange, RoundTripThroughBothModes)
{
    // Zero delays in both directions let each request take effect within its own call, with no
    // Advance between them.
    EngineDriver driver({Device("ip=10.10.1.21/24")}, Timing{0, 0});
    driver.Boot("10.10.1.21", MakeConfigRequest(OP_TO_APP));
    ASSERT_EQ(driver.At(0).mode, Mode::App);
    driver.App("10.10.1.21", ToSettingsFrame());
    EXPECT_EQ(driver.At(0).mode, Mode::Settings);
}

}  // namespace
}  // namespace orvel::devsim::test
