// SPDX-License-Identifier: MIT
// The command line: device descriptions with their defaults, and what is refused.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace orvel::devsim::test {
namespace {

// Checks how text becomes configuration at two levels: one device description into the fields of a
// SimDevice, and a whole argument list into Options. Each level has tables or tests of accepted
// input and a table of refused input, where the result must be empty and an error text must be
// present. A row here pairs one description with the fields it should produce; its addresses are
// kept as text and go through Ip only when they are compared.
struct DescribedDevice {
    const char* description;
    const char* ip;
    const char* mask;
    const char* gateway;
    MacBytes mac;
    Mode mode;
    int canSpeedCode;
    bool ignoreSets;
    const char* what;
};

// Prints the row's own label when a case fails; it is looked up through the namespace of
// DescribedDevice.
void PrintTo(const DescribedDevice& c, std::ostream* out)
{
    *out << c.what;
}

class DeviceDescription : public testing::TestWithParam<DescribedDevice> {};

// Parses once and checks with EXPECT, so a bad row reports every field that is wrong and not just
// the first.
TEST_P(DeviceDescription, LandsInTheDevicesFields)
{
    const DescribedDevice& c = GetParam();
    const SimDevice d = Device(c.description);
    EXPECT_EQ(d.net.ip, Ip(c.ip));
    EXPECT_EQ(d.net.mask, Ip(c.mask));
    EXPECT_EQ(d.net.gateway, Ip(c.gateway));
    EXPECT_EQ(d.mac, c.mac);
    EXPECT_EQ(d.mode, c.mode);
    EXPECT_EQ(d.canSpeedCode, c.canSpeedCode);
    EXPECT_EQ(d.ignoreSets, c.ignoreSets);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, DeviceDescription,
    testing::Values(
        DescribedDevice{"ip=10.10.1.21/24,mode=app,mac=02:00:00:00:01:21,gw=10.10.1.254,can=1000,ignore-sets",
                        "10.10.1.21", "255.255.255.0", "10.10.1.254", MacBytes{0x02, 0x00, 0x00, 0x00, 0x01, 0x21},
                        Mode::App, 26, true, "every key in its field"},
        DescribedDevice{"ip=172.16.5.4/20", "172.16.5.4", "255.255.240.0", "172.16.0.1",
                        MacBytes{0x02, 0x00, 172, 16, 5, 4}, Mode::Settings, 28, false,
                        "defaults that follow the address"}));

// A mask may come from the prefix or from its own key, with /24 when neither is given. can-code is
// stored without being matched to a known rate: 99 passes, while the refusals below show that 256
// does not.
TEST(DeviceDescriptionKeys, MaskDefaultsToTwentyFourBitsAndCanCodeIsTakenAsItIs)
{
    EXPECT_EQ(Device("ip=10.0.0.5").net.mask, Ip("255.255.255.0"));
    EXPECT_EQ(Device("ip=10.0.0.5,mask=255.0.0.0").net.mask, Ip("255.0.0.0"));
    EXPECT_EQ(Device("ip=10.0.0.5,can-code=99").canSpeedCode, 99);
}

class BadDeviceDescription : public testing::TestWithParam<const char*> {};

TEST_P(BadDeviceDescription, IsRefusedWithAReason)
{
    std::string error;
    EXPECT_FALSE(ParseDeviceDescription(GetParam(), &error)) << GetParam();
    EXPECT_FALSE(error.empty());
}

// The near misses matter most here: a leading zero in an address or a rate, a trailing space, a
// mask with a gap in its bits, a five-byte MAC, a repeated key, a key without its value, an empty
// item between commas, and a value given to the flag ignore-sets.
INSTANTIATE_TEST_SUITE_P(Descriptions, BadDeviceDescription,
                         testing::Values("", "mode=app", "ip=10.10.1", "ip=10.10.1.256", "ip=010.10.1.1", "ip=0.0.0.0",
                                         "ip=224.0.0.1", "ip=10.10.1.21/33", "ip=10.10.1.21/0",
                                         "ip=10.10.1.21,mask=255.0.255.0", "ip=10.10.1.21,mac=02:00:00:00:01",
                                         "ip=10.10.1.21,mac=02-00-00-00-01-21", "ip=10.10.1.21,mode=boot",
                                         "ip=10.10.1.21,can=500 ", "ip=10.10.1.21,can=0500",
                                         "ip=10.10.1.21,can-code=256", "ip=10.10.1.21,colour=red",
                                         "ip=10.10.1.21,ip=10.10.1.22", "ip=10.10.1.21,gw", "ip=10.10.1.21,,",
                                         "ip=10.10.1.21,ignore-sets=1"));

TEST(CommandLine, ReadsEveryOption)
{
    const ParsedOptions parsed = ParseOptions({"--device", "ip=10.10.1.21", "--iface", "eth0", "--to-app-delay", "250",
                                               "--to-settings-delay", "0", "--many", "1000", "--many-base",
                                               "10.30.0.1/12", "--log", "/tmp/x.log", "--state", "/tmp/x.state"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const Options& o = *parsed.options;
    // The crowd is not expanded while parsing: --many 1000 is kept as a count, a base and a
    // prefix, and devices holds only the one described explicitly.
    EXPECT_EQ(o.devices.size(), 1u);
    EXPECT_EQ(o.iface, "eth0");
    EXPECT_EQ(o.timing.toAppDelayMs, 250);
    // An explicit 0 must survive, as the default for this delay is 1500.
    EXPECT_EQ(o.timing.toSettingsDelayMs, 0);
    EXPECT_EQ(o.crowd.count, 1000);
    EXPECT_EQ(o.crowd.base, Ip("10.30.0.1"));
    EXPECT_EQ(o.crowd.prefix, 12);
    EXPECT_EQ(o.logPath, "/tmp/x.log");
    EXPECT_EQ(o.statePath, "/tmp/x.state");
}

TEST(CommandLine, DefaultDelays)
{
    const ParsedOptions parsed = ParseOptions({"--device", "ip=10.10.1.21"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->timing.toAppDelayMs, 0);
    EXPECT_EQ(parsed.options->timing.toSettingsDelayMs, 1500);
    EXPECT_EQ(parsed.options->crowd.count, 0);
}

// Help lifts the need for a device, which an empty command line is refused for.
TEST(CommandLine, HelpNeedsNothingElse)
{
    const ParsedOptions parsed = ParseOptions({"--help"});
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->help);
}

// The parameters are views into string literals, which live as long as the program, so keeping
// them in the test's parameter is sound.
class BadCommandLine : public testing::TestWithParam<std::vector<std::string_view>> {};

TEST_P(BadCommandLine, IsRefused)
{
    const ParsedOptions parsed = ParseOptions(GetParam());
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLine,
    testing::Values(std::vector<std::string_view>{}, std::vector<std::string_view>{"--iface", "eth0"},
                    std::vector<std::string_view>{"--device"},
                    std::vector<std::string_view>{"--device", "ip=10.10.1.21", "--bogus", "1"},
                    std::vector<std::string_view>{"--device", "ip=10.10.1.21", "stray"},
                    std::vector<std::string_view>{"--many", "0"}, std::vector<std::string_view>{"--many", "100001"},
                    std::vector<std::string_view>{"--many", "10", "--many-base", "223.255.255.250"},
                    std::vector<std::string_view>{"--device", "ip=10.10.1.21", "--to-settings-delay", "-1"},
                    std::vector<std::string_view>{"--device", "ip=10.10.1.21", "--to-app-delay", "600001"},
                    std::vector<std::string_view>{"--device", "ip=10.10.1.21", "--iface", "a/b"}));

}  // namespace
}  // namespace orvel::devsim::test
