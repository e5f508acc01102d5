// SPDX-License-Identifier: MIT
// The commands with devices behind a router: the workstation's one network is
// 10.0.0.0/24, the devices sit on 10.90.1.0/24 one router away.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "commands.h"
#include "fake_devices.h"
#include "tests/support/fake_sys.h"

namespace orvel::ctl {
namespace {

using orvel::test::FakeEvent;
using test::AppDevice;
using test::FakeDevices;
using test::SettingsDevice;

constexpr Octets REMOTE_SETTINGS = {10, 90, 1, 21};
constexpr Octets REMOTE_APP = {10, 90, 1, 22};
constexpr Octets LOCAL_DEVICE = {10, 0, 0, 5};

// 10.90.1.0/29: six addresses, two with devices.
SearchPlan Sweep29(bool local = true)
{
    SearchPlan plan;
    plan.localNetworks = local;
    // The range covers .16 to .23. Without its first and last address, .17 to .22 are left to ask,
    // and both remote devices, .21 and .22, are among them.
    plan.ranges = {AddressRange{{10, 90, 1, 16}, 29}};
    plan.rate = SWEEP_RATE_MAX;
    return plan;
}

class RoutedCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One settings device and one application device are behind the router. The third device
        // is on the workstation's own network, so a test can set the broadcast path against the
        // unicast one.
        link.devices = {SettingsDevice(REMOTE_SETTINGS), AppDevice(REMOTE_APP), SettingsDevice(LOCAL_DEVICE)};
    }

    std::size_t CountSent(const std::function<bool(const std::string&)>& test) const
    {
        const auto sent = link.Sent();
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), test));
    }
    // Matches on the word alone, so it covers both channels: "config broadcast AB" as well as "app
    // broadcast 10".
    static bool IsBroadcast(const std::string& note)
    {
        return note.find("broadcast") != std::string::npos;
    }
    // Counts processes started, which is how a test sees whether a commit ran the ARP command.
    std::size_t Spawns() const
    {
        const auto events = sys.Events();
        return static_cast<std::size_t>(std::count_if(
            events.begin(), events.end(), [](const FakeEvent& event) { return event.kind == FakeEvent::Kind::Spawn; }));
    }

    // Members are constructed in the order declared: the link needs the collector and the fake
    // system, and the session needs the link, the collector and both streams. Keep the session
    // last.
    orvel::test::FakeSys sys;
    orvel::test::ScopedFakeSys useFakeSys{sys};
    ReplyCollector replies;
    FakeDevices link{replies, sys};
    std::ostringstream out;
    std::ostringstream err;
    Session session{link, replies, out, err, Timing{1000, 5, 100, 150}};
};

// An application-mode device hears no broadcast of ours behind a router: it
// is asked by unicast, in both channels, and answers.
TEST_F(RoutedCommandsTest, ShowFindsARemoteDeviceOfEitherModeByUnicastOnly)
{
    EXPECT_EQ(RunShow(session, REMOTE_APP, OutputFormat::Csv), EXIT_DONE) << err.str();
    EXPECT_EQ(out.str(), "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address\n"
                         "10.90.1.22,application,,,,,,false\n");
    EXPECT_EQ(RunShow(session, REMOTE_SETTINGS, OutputFormat::Table), EXIT_DONE) << err.str();
    EXPECT_NE(out.str().find("mac:       02:00:0a:5a:01:15\n"), std::string::npos) << out.str();
    EXPECT_EQ(CountSent(IsBroadcast), 0u) << "no broadcast for a device on no local network";
    EXPECT_GE(CountSent([](const std::string& n) { return n == "app 10.90.1.22 10"; }), 1u);
    EXPECT_GE(CountSent([](const std::string& n) { return n == "config 10.90.1.22 AB"; }), 1u);

    // The local device is still looked for by broadcast as well.
    EXPECT_EQ(RunShow(session, LOCAL_DEVICE, OutputFormat::Table), EXIT_DONE) << err.str();
    // No broadcast had been noted up to the check above, so one found here comes from the search
    // for the local device.
    EXPECT_GE(CountSent([](const std::string& n) { return n == "app broadcast 10"; }), 1u);
}

// Behind a router the workstation's neighbour entry is the router's: the
// commit runs without the ARP command, and the confirmation goes by unicast.
TEST_F(RoutedCommandsTest, ARemoteSetIsCommittedAndConfirmedWithoutNeighbourEntryOrBroadcast)
{
    const struct {
        const char* name;
        Octets device;
        std::function<int(Session&, const Octets&)> run;
        const char* confirmed;
        std::size_t spawns;
    } cases[] = {
        {"set-can remote", REMOTE_SETTINGS, [](Session& s, const Octets& d) { return RunSetCan(s, d, 26); },
         "CAN speed changed to 1000: confirmed by the device\n", 0},
        {"set-net remote to a network of no range", REMOTE_SETTINGS,
         [](Session& s, const Octets& d) {
             // The new address is neither on the workstation's network nor on the device's old
             // one, so the confirmation has to follow the device to another remote network.
             return RunSetNet(s, d, {{10, 93, 7, 40}, {255, 255, 255, 0}, {10, 93, 7, 1}});
         },
         "IP changed to 10.93.7.40 (mask 255.255.255.0, gateway 10.93.7.1): confirmed by the device\n", 0},
        {"set-mac local", LOCAL_DEVICE,
         [](Session& s, const Octets& d) {
             return RunSetMac(s, d, {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
         },
         "MAC changed to 02:aa:bb:cc:dd:ee: confirmed by the device\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        err.str("");
        // Both counts include what earlier cases did, so each case is judged by the difference.
        const std::size_t spawnsBefore = Spawns();
        const std::size_t broadcastsBefore = CountSent(IsBroadcast);
        EXPECT_EQ(c.run(session, c.device), EXIT_DONE) << err.str();
        EXPECT_EQ(out.str(), c.confirmed);
        EXPECT_EQ(err.str(), "") << "no note: the device stays behind the router";
        EXPECT_EQ(Spawns() - spawnsBefore, c.spawns);
        // The cases without a spawn are the remote ones. The local case is left out because a
        // device on the workstation's network may be looked for by broadcast.
        if (c.spawns == 0) {
            EXPECT_EQ(CountSent(IsBroadcast), broadcastsBefore);
        }
    }
    EXPECT_GE(CountSent([](const std::string& n) { return n == "config 10.93.7.40 AB"; }), 1u)
        << "the new address is asked where it is";
}

TEST_F(RoutedCommandsTest, ModeSwitchesOfARemoteDeviceAreConfirmedByUnicast)
{
    // The order matters: the device starts in application mode, and the second command switches
    // back what the first one changed. The output is not cleared in between, so both confirmations
    // are compared together.
    EXPECT_EQ(RunToSettings(session, REMOTE_APP), EXIT_DONE) << err.str();
    EXPECT_EQ(RunToApp(session, REMOTE_APP), EXIT_DONE) << err.str();
    EXPECT_EQ(out.str(), "10.90.1.22 switched to settings mode: confirmed by the device\n"
                         "10.90.1.22 switched to application mode: confirmed by the device\n");
    EXPECT_EQ(CountSent(IsBroadcast), 0u);
}

// The sweep asks each address of the range in both channels; a round that
// lost answers asks again, but only the addresses that gave none.
TEST_F(RoutedCommandsTest, DiscoverSweepsTheRangeAndAsksAgainOnlyWhatGaveNoAnswer)
{
    link.dropsPerBroadcast = {1};  // the local device's first answer is dropped, and counted
    EXPECT_EQ(RunDiscover(session, OutputFormat::Csv, Sweep29()), EXIT_DONE) << err.str();
    EXPECT_EQ(out.str(), "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address,found_via\n"
                         "10.0.0.5,settings,02:00:0a:00:00:05,255.255.255.0,10.0.0.1,500,28,false,10.0.0.0/24\n"
                         "10.90.1.21,settings,02:00:0a:5a:01:15,255.255.255.0,10.90.1.1,500,28,false,10.90.1.16/29\n"
                         "10.90.1.22,application,,,,,,false,10.90.1.16/29\n");
    for (int host = 17; host <= 22; ++host) {
        const std::string address = "10.90.1." + std::to_string(host);
        // The dropped answer of the local device brings a second round. By then .21 and .22 have
        // answered, so they are asked once in each channel, while the silent .17 to .20 are asked
        // twice.
        const std::size_t times = host == 21 || host == 22 ? 1 : 2;
        EXPECT_EQ(CountSent([&](const std::string& n) { return n == "config " + address + " AB"; }), times) << address;
        EXPECT_EQ(CountSent([&](const std::string& n) { return n == "app " + address + " 10"; }), times) << address;
    }
    EXPECT_EQ(
        CountSent([](const std::string& n) { return n == "config 10.90.1.16 AB" || n == "config 10.90.1.23 AB"; }), 0u)
        << "not the network's own address nor its broadcast";
}

TEST_F(RoutedCommandsTest, DiscoverRefusesTheWorkstationsOwnNetworkAndSendsNothing)
{
    SearchPlan plan = Sweep29();
    plan.ranges.push_back(AddressRange{{10, 0, 0, 0}, 25});
    EXPECT_EQ(RunDiscover(session, OutputFormat::Table, plan), EXIT_USAGE);
    EXPECT_EQ(err.str(), "orvelctl: --network 10.0.0.0/25 overlaps this workstation's own network 10.0.0.0/24, which "
                         "discover searches by broadcast: give only networks behind a router: nothing was sent\n");
    EXPECT_TRUE(link.Sent().empty());
}

TEST_F(RoutedCommandsTest, ABroadcastToARemoteNetworkFindsItsDevicesOnlyWhereTheRouterForwardsIt)
{
    SearchPlan plan;
    plan.localNetworks = false;
    plan.broadcastTo = {{10, 90, 1, 255}};
    const char* const NOTHING = "orvelctl: no device answered the broadcast to 10.90.1.255: none is there, or the "
                                "router does not forward directed broadcasts, as most do not (search behind it with "
                                "--network)\n";
    EXPECT_EQ(RunDiscover(session, OutputFormat::Table, plan), EXIT_NOT_DONE);
    // Two lines are expected: one about the broadcast address that brought nothing, then one about
    // the search as a whole.
    EXPECT_EQ(err.str(), std::string(NOTHING) + "no device answered within 0.1 s\n");

    // The plan stays the same; only the router's forwarding changes, so the different result comes
    // from that alone.
    link.forwardsBroadcasts = true;
    out.str("");
    err.str("");
    EXPECT_EQ(RunDiscover(session, OutputFormat::Table, plan), EXIT_DONE) << err.str();
    EXPECT_EQ(out.str(), "ADDRESS     MODE         MAC                MASK           GATEWAY    CAN  VIA\n"
                         "10.90.1.21  settings     02:00:0a:5a:01:15  255.255.255.0  10.90.1.1  500  10.90.1.255\n"
                         "10.90.1.22  application  -                  -              -          -    10.90.1.255\n");
    EXPECT_EQ(err.str(), "");
    // This count covers both runs. With local networks switched off, neither may send the general
    // broadcast.
    EXPECT_EQ(CountSent([](const std::string& n) { return n == "config broadcast AB"; }), 0u) << "--only";
}

// No route to the range: told once with the system's reason, not address by address.
TEST_F(RoutedCommandsTest, ARangeTheSystemCannotReachIsToldOnceAndLeft)
{
    // Only the first address of the range is refused, which is enough to give up the other five.
    link.unreachable = {{10, 90, 1, 17}};
    EXPECT_EQ(RunDiscover(session, OutputFormat::Table, Sweep29(false)), EXIT_TRANSPORT);
    EXPECT_EQ(err.str(), "orvelctl: cannot send to 10.90.1.17: Network is unreachable\n"
                         "orvelctl: 10.90.1.16/29 was not searched further\n");
    // Both channels of .17 are tried and nothing follows for .18 to .22. Local networks are off in
    // this plan, so the list can be compared whole with no broadcasts in it.
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{"config 10.90.1.17 AB", "app 10.90.1.17 10"}));
}

// On a terminal a sweep that takes a while shows how far it is, on one line
// it rewrites and leaves clean; elsewhere it shows nothing.
TEST_F(RoutedCommandsTest, ALongSweepShowsItsProgressOnlyOnATerminal)
{
    SearchPlan plan;
    plan.localNetworks = false;
    plan.ranges = {AddressRange{{10, 90, 1, 0}, 27}};  // 30 addresses, 60 datagrams
    // The sweep must last longer than ProgressLine::QUIET, or the terminal case would show
    // nothing. Raising the rate or shrinking the range can break this test.
    plan.rate = 30;                                    // two seconds
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "no terminal");
        err.str("");
        session.SetShowsProgress(terminal);
        EXPECT_EQ(RunDiscover(session, OutputFormat::Csv, plan), EXIT_DONE);
        const std::string told = err.str();
        // One comparison serves both cases: the text must be there on a terminal and must be
        // missing elsewhere.
        EXPECT_EQ(told.find("\rasked ") != std::string::npos, terminal) << told;
        if (terminal) {
            // Progress is counted in addresses, so the total is 30 and not the 60 datagrams sent.
            EXPECT_NE(told.find(" of 30 addresses, "), std::string::npos) << told;
            EXPECT_NE(told.find(" devices found"), std::string::npos) << told;
            EXPECT_EQ(told.back(), '\r') << "the line is erased at the end";
        }
    }
}

}  // namespace
}  // namespace orvel::ctl
