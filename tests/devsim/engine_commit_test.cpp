// SPDX-License-Identifier: MIT
// Set requests are staged and take effect on commit, and only then.
#include <gtest/gtest.h>

#include "device_replies.h"
#include "engine_fixture.h"

namespace orvel::devsim::test {
namespace {

// Follows set requests through the engine: a set stores a value on the device as staged, a commit
// applies what is staged, and leaving settings mode discards it. When a commit changes the address
// or prefix, the outcome also carries a move that tells the caller how to change the interface.
// The tests act through an EngineDriver and then look at the device itself or ask it for its
// configuration. After a move they have to use the new address, since the old one no longer
// answers. This description is the usual starting device; its can=500 reads back as speed code 28.
const char* const DEVICE = "ip=10.10.1.21/24,mac=02:00:00:00:01:21,gw=10.10.1.1,can=500";

// Uses EXPECT because ASSERT needs a function that returns void. With no reply it returns a
// default configuration, so the caller's comparisons fail instead of the code reading from an
// empty list.
DeviceConfig Query(EngineDriver& driver, const char* destination)
{
    const Outcome outcome = driver.Boot(destination, MakeConfigRequest(OP_GET_CONFIG));
    EXPECT_EQ(outcome.replies.size(), 1u) << "no single reply from " << destination;
    if (outcome.replies.empty())
        return DeviceConfig{};
    return DecodeConfigReply(outcome.replies[0].bytes.data(), static_cast<int>(outcome.replies[0].bytes.size()))
        .value_or(DeviceConfig{});
}

TEST(Staging, SetsChangeNothingUntilCommit)
{
    EngineDriver driver({Device(DEVICE)});
    driver.Boot("10.10.1.21", MakeSetMacRequest({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    driver.Boot("10.10.1.21", MakeSetCanSpeedRequest(26));
    driver.Boot("10.10.1.21", MakeSetNetRequest(Ip("10.10.1.99"), Ip("255.255.0.0"), Ip("10.10.0.1")));

    const DeviceConfig before = Query(driver, "10.10.1.21");
    EXPECT_EQ(before.mac, (MacBytes{0x02, 0, 0, 0, 0x01, 0x21}));
    EXPECT_EQ(before.canSpeedCode, 28);
    EXPECT_EQ(before.ip, Ip("10.10.1.21"));
    // The query above still showed the old values, so this confirms that the sets were stored and
    // not simply lost.
    EXPECT_TRUE(driver.At(0).HasStaged());

    const Outcome commit = driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    EXPECT_TRUE(commit.replies.empty());
    // The commit changed the address, so the query has to go to 10.10.1.99.
    const DeviceConfig after = Query(driver, "10.10.1.99");
    EXPECT_EQ(after.mac, (MacBytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(after.canSpeedCode, 26);
    EXPECT_EQ(after.ip, Ip("10.10.1.99"));
    EXPECT_EQ(after.mask, Ip("255.255.0.0"));
    EXPECT_EQ(after.gateway, Ip("10.10.0.1"));
    EXPECT_FALSE(driver.At(0).HasStaged());
    EXPECT_EQ(driver.At(0).counters.commits, 1u);
}

// Both sets write the same staged value, so 30 replaces 26 and a single commit applies it.
TEST(Staging, TheLastSetBeforeACommitWins)
{
    EngineDriver driver({Device(DEVICE)});
    driver.Boot("10.10.1.21", MakeSetCanSpeedRequest(26));
    driver.Boot("10.10.1.21", MakeSetCanSpeedRequest(30));
    driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    EXPECT_EQ(driver.At(0).canSpeedCode, 30);
}

TEST(Staging, SecondCommitWithNothingStagedIsHarmless)
{
    EngineDriver driver({Device(DEVICE)});
    driver.Boot("10.10.1.21", MakeSetNetRequest(Ip("10.10.1.50"), Ip("255.255.255.0"), Ip("10.10.1.1")));
    const Outcome first = driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    // The workstation sends its second commit to the address it knew.
    const Outcome second = driver.Boot("10.10.1.50", MakeConfigRequest(OP_COMMIT));
    EXPECT_EQ(first.moves.size(), 1u);
    EXPECT_TRUE(second.moves.empty());
    EXPECT_EQ(driver.At(0).net.ip, Ip("10.10.1.50"));
    // A commit that finds nothing staged is counted in emptyCommits and leaves commits alone.
    EXPECT_EQ(driver.At(0).counters.commits, 1u);
    EXPECT_EQ(driver.At(0).counters.emptyCommits, 1u);
}

TEST(Staging, NewAddressMovesTheDeviceAndTheOldOneFallsSilent)
{
    EngineDriver driver({Device(DEVICE)});
    driver.Boot("10.10.1.21", MakeSetNetRequest(Ip("10.10.1.77"), Ip("255.255.255.0"), Ip("10.10.1.1")));
    const Outcome commit = driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    ASSERT_EQ(commit.moves.size(), 1u);
    const AddressMove& move = commit.moves[0];
    EXPECT_EQ(move.oldIp, Ip("10.10.1.21"));
    EXPECT_EQ(move.oldPrefix, 24);
    EXPECT_EQ(move.newIp, Ip("10.10.1.77"));
    EXPECT_EQ(move.newPrefix, 24);
    EXPECT_TRUE(move.dropOld);

    EXPECT_TRUE(driver.Boot("10.10.1.21", MakeConfigRequest(OP_GET_CONFIG)).replies.empty());
    EXPECT_EQ(Query(driver, "10.10.1.77").ip, Ip("10.10.1.77"));
}

struct MoveCase {
    const char* from;
    const char* to;
    const char* mask;
    bool moves;
    // Read only when moves is true; in the first case the 24 merely repeats the unchanged prefix.
    int newPrefix;
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.from << " to " << c.to << " mask " << c.mask;
}

class AddressMoves : public testing::TestWithParam<MoveCase> {};

// Each case also sets the gateway to 10.10.1.254. In the first case address and prefix stay the
// same, so the gateway shows that the commit was applied although no move came out of it.
TEST_P(AddressMoves, OnlyAnAddressOrPrefixChangeMovesTheInterface)
{
    const MoveCase& c = GetParam();
    EngineDriver driver({Device(std::string("ip=") + c.from + "/24")});
    driver.Boot(c.from, MakeSetNetRequest(Ip(c.to), Ip(c.mask), Ip("10.10.1.254")));
    const Outcome commit = driver.Boot(c.from, MakeConfigRequest(OP_COMMIT));
    ASSERT_EQ(commit.moves.size(), c.moves ? 1u : 0u);
    if (c.moves) {
        EXPECT_EQ(commit.moves[0].newPrefix, c.newPrefix);
    }
    EXPECT_EQ(driver.At(0).net.gateway, Ip("10.10.1.254"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressMoves,
                         testing::Values(MoveCase{"10.10.1.21", "10.10.1.21", "255.255.255.0", false, 24},
                                         MoveCase{"10.10.1.21", "10.10.1.21", "255.255.0.0", true, 16},
                                         MoveCase{"10.10.1.21", "10.10.1.40", "255.255.255.0", true, 24},
                                         MoveCase{"10.10.1.21", "10.10.2.40", "255.255.255.128", true, 25}));

TEST(Staging, SharedOldAddressIsKeptForTheOtherDevice)
{
    EngineDriver driver({Device("ip=10.10.1.21/24"), Device("ip=10.10.1.21/24,mode=app")});
    driver.Boot("10.10.1.21", MakeSetNetRequest(Ip("10.10.1.60"), Ip("255.255.255.0"), Ip("10.10.1.1")));
    const Outcome commit = driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    ASSERT_EQ(commit.moves.size(), 1u);
    EXPECT_FALSE(commit.moves[0].dropOld);
}

TEST(Staging, LeavingSettingsModeDropsWhatWasStaged)
{
    EngineDriver driver({Device(DEVICE)});
    driver.Boot("10.10.1.21", MakeSetCanSpeedRequest(26));
    driver.Boot("10.10.1.21", MakeConfigRequest(OP_TO_APP));
    driver.App("10.10.1.21", ToSettingsFrame());
    // Long enough for the default delay to settings mode; the change takes place in this call's
    // tick, not when the frame arrives.
    driver.Advance(1500);
    ASSERT_EQ(driver.At(0).mode, Mode::Settings);
    driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    // The commit reached a device in settings mode again, so only the loss of the staged 26
    // explains the old code 28.
    EXPECT_EQ(driver.At(0).canSpeedCode, 28);
}

struct IgnoreCase {
    ConfigPacket request;
    const char* what;
};

void PrintTo(const IgnoreCase& c, std::ostream* out)
{
    *out << c.what;
}

class IgnoreSets : public testing::TestWithParam<IgnoreCase> {};

TEST_P(IgnoreSets, AppliesNothingAndStillAnswersQueries)
{
    EngineDriver driver({Device(std::string(DEVICE) + ",ignore-sets")});
    // A copy, because At returns a reference to the live device, which would follow any change and
    // make the comparisons below pass regardless.
    const SimDevice before = driver.At(0);
    const Outcome set = driver.Boot("10.10.1.21", GetParam().request);
    const Outcome commit = driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    EXPECT_TRUE(set.replies.empty());
    EXPECT_TRUE(commit.moves.empty()) << GetParam().what;
    EXPECT_FALSE(driver.At(0).HasStaged());
    EXPECT_EQ(driver.At(0).mac, before.mac);
    EXPECT_EQ(driver.At(0).net.ip, before.net.ip);
    EXPECT_EQ(driver.At(0).canSpeedCode, before.canSpeedCode);
    // The set and the commit are both counted as ignored, which makes two.
    EXPECT_EQ(driver.At(0).counters.ignoredSets, 2u);
    EXPECT_EQ(Query(driver, "10.10.1.21").ip, Ip("10.10.1.21"));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, IgnoreSets,
    testing::Values(IgnoreCase{MakeSetMacRequest({1, 2, 3, 4, 5, 6}), "mac"},
                    IgnoreCase{MakeSetNetRequest(Ip("10.10.1.70"), Ip("255.255.255.0"), Ip("10.10.1.1")), "net"},
                    IgnoreCase{MakeSetCanSpeedRequest(27), "can"}));

// The flag stands between the two devices on purpose: it must reach the one described before it as
// well as the one after.
TEST(IgnoreSets, CommandLineFlagReachesEveryDevice)
{
    const ParsedOptions parsed =
        ParseOptions({"--device", "ip=10.10.1.21", "--ignore-sets", "--device", "ip=10.10.1.22"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_EQ(parsed.options->devices.size(), 2u);
    EXPECT_TRUE(parsed.options->devices[0].ignoreSets);
    EXPECT_TRUE(parsed.options->devices[1].ignoreSets);
}

}  // namespace
}  // namespace orvel::devsim::test
