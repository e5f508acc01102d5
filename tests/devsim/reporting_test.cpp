// SPDX-License-Identifier: MIT
// What the simulator tells the outside: the state dump, the log line and the
// commands that move an address.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>

#include "engine_fixture.h"
#include "interface_addresser.h"
#include "state_dump.h"
#include "traffic_log.h"

namespace orvel::devsim::test {
namespace {

// Checks the simulator's outward text and commands: the state dump is rendered from a driven
// engine and parsed back into a map, while log lines, request meanings and address-move commands
// are compared literally. The parser splits at the first equals sign and fails the test on a line
// without one or on a repeated key. Rendering takes the engine and a process number, so a test can
// change the engine between two dumps and compare them.
std::map<std::string, std::string> ParseDump(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << line;
        EXPECT_TRUE(values.emplace(line.substr(0, equals), line.substr(equals + 1)).second) << "twice: " << line;
    }
    return values;
}

TEST(StateDump, ShowsCommittedChangesAndCounters)
{
    EngineDriver driver({Device("ip=10.10.1.21/24"), Device("ip=10.10.1.22/24,mode=app")}, Timing{0, 1500});
    // The speed is set before the MAC, yet the dump lists "mac,can": the staged list has a fixed
    // order, not that of arrival. Staged values are not live, so can still reads 500.
    driver.Boot("10.10.1.21", MakeSetCanSpeedRequest(30));
    driver.Boot("10.10.1.21", MakeSetMacRequest({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01}));
    auto dump = ParseDump(RenderState(driver.engine, 42));
    EXPECT_EQ(dump["device0.staged"], "mac,can");
    EXPECT_EQ(dump["device0.can"], "500");

    // The new address is only staged, so the commit still has to go to 10.10.1.21.
    driver.Boot("10.10.1.21", MakeSetNetRequest(Ip("10.10.1.40"), Ip("255.255.0.0"), Ip("10.10.0.1")));
    driver.Boot("10.10.1.21", MakeConfigRequest(OP_COMMIT));
    driver.Boot("10.10.1.21", Bytes{1, 2, 3});
    driver.App("10.10.1.22", ToSettingsFrame());
    dump = ParseDump(RenderState(driver.engine, 42));
    const std::pair<const char*, const char*> expected[] = {
        {"pid", "42"},
        {"devices", "2"},
        {"bad_length", "1"},
        {"device0.ip", "10.10.1.40"},
        {"device0.mask", "255.255.0.0"},
        {"device0.gw", "10.10.0.1"},
        {"device0.mac", "aa:bb:cc:dd:ee:01"},
        {"device0.can_code", "30"},
        {"device0.can", "100"},
        {"device0.staged", "none"},
        {"device0.commits", "1"},
        {"device1.mode", "app"},
        {"device1.pending", "settings"},
    };
    // operator[] yields an empty string for a key the dump lacks; no expected value is empty, so a
    // missing key fails here.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(dump[key], value) << key;
    // The switch to settings was pending under the 1500 ms given in Timing; it takes effect once
    // the driver's clock has moved that far.
    driver.Advance(1500);
    EXPECT_EQ(ParseDump(RenderState(driver.engine, 42))["device1.mode"], "settings");
}

TEST(LogLine, NamesDirectionPeerLengthMeaningAndHex)
{
    const std::uint8_t bytes[] = {0x01, 0x18, 0x03};
    const LogEntry entry{true, Ip("10.10.1.1"), 50025, Ip("10.10.1.22"), 50024, bytes, 3, "MSG_APP_TO_SETTINGS"};
    EXPECT_EQ(FormatLogLine("T", entry),
              "T tx peer=10.10.1.1:50025 local=10.10.1.22:50024 len=3 meaning=\"MSG_APP_TO_SETTINGS\" hex=011803");
}

TEST(LogLine, RequestMeaningIsDecoded)
{
    EngineDriver driver({Device("ip=10.10.1.21/24")});
    // The meaning joins two parts with a semicolon: the decoded request, then what came of it.
    EXPECT_EQ(
        driver.Boot("10.10.1.21", MakeSetNetRequest(Ip("10.10.1.5"), Ip("255.255.255.0"), Ip("10.10.1.1"))).meaning,
        "OP_SET_NET ip=10.10.1.5 mask=255.255.255.0 gw=10.10.1.1; 10.10.1.21 staged the network settings");
    EXPECT_EQ(driver.Boot("10.10.1.21", MakeConfigRequest(0xA3)).meaning, "unknown opcode 0xA3; ignored, bad opcode");
}

TEST(MoveCommands, AddTheNewAddressBeforeDroppingTheOld)
{
    const AddressMove move{0, Ip("10.10.1.21"), 24, Ip("10.10.1.99"), 24, true};
    const std::vector<std::vector<std::string>> expected{
        {"ip", "-4", "addr", "replace", "10.10.1.99/24", "dev", "eth0"},
        {"ip", "-4", "addr", "del", "10.10.1.21/24", "dev", "eth0"}};
    EXPECT_EQ(MoveCommands("eth0", move), expected);

    // With dropOld false just the replace command remains, since deleting would take the address
    // from the device still using it.
    AddressMove shared = move;
    shared.dropOld = false;
    EXPECT_EQ(MoveCommands("eth0", shared).size(), 1u) << "another device keeps the old address";

    // Here the address stays and the prefix goes from 24 to 16, so the delete must name the old
    // /24.
    const AddressMove prefixOnly{0, Ip("10.10.1.21"), 24, Ip("10.10.1.21"), 16, true};
    EXPECT_EQ(MoveCommands("eth0", prefixOnly).back(),
              (std::vector<std::string>{"ip", "-4", "addr", "del", "10.10.1.21/24", "dev", "eth0"}));
}

TEST(RunCommand, ReportsTheExitStatus)
{
    EXPECT_EQ(RunCommand({"true"}), 0);
    EXPECT_EQ(RunCommand({"false"}), 1);
    // A program that cannot be started gives -1, which no exit status can be confused with.
    EXPECT_EQ(RunCommand({"/nonexistent/orvel-no-such-program"}), -1);
}

}  // namespace
}  // namespace orvel::devsim::test
