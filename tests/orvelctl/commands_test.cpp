// SPDX-License-Identifier: MIT
#include "commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "fake_devices.h"
#include "platform/sys/arp_command.h"
#include "tests/support/fake_sys.h"

namespace orvel::ctl {
namespace {

using orvel::test::FakeEvent;
using test::AppDevice;
using test::FakeDevices;
using test::SettingsDevice;

// Runs the orvelctl commands against simulated devices and compares exit codes, printed text and
// the packets sent. A test fills link.devices and calls a Run function with the session; the fake
// link acts on each packet at once and hands any answer to the reply collector that the session
// was given. A command first asks who is at the address, sends a change only when a single device
// answers there in the right mode, and asks again to confirm it. The tests check these steps
// through the recorded sends and through the messages for each way they can fail.
constexpr Octets DEVICE = {10, 0, 0, 5};

class CommandsTest : public testing::Test {
protected:
    // Members are built in this order and rely on it: link is given replies and sys, and session
    // is given link, replies and both streams.
    orvel::test::FakeSys sys;
    orvel::test::ScopedFakeSys useFakeSys{sys};  // pauses in virtual time, no real process start
    ReplyCollector replies;
    FakeDevices link{replies, sys};
    std::ostringstream out;
    std::ostringstream err;
    // The devices answer at once, so only the waits that end without an answer take real time.
    Session session{link, replies, out, err, Timing{1000, 5, 100, 150}};

    /// Sends, pauses and process starts in order, as "config 10.0.0.5 AD", "sleep 1000", "spawn ip ...".
    std::vector<std::string> Timeline() const
    {
        // The fake link notes its sends in the same FakeSys log as the sleeps and spawns, so one
        // pass gives their true order. Events of other kinds are left out.
        std::vector<std::string> lines;
        for (const FakeEvent& event : sys.Events()) {
            if (event.kind == FakeEvent::Kind::Note)
                lines.push_back(event.text);
            else if (event.kind == FakeEvent::Kind::Sleep)
                lines.push_back("sleep " + std::to_string(event.sleepMs));
            else if (event.kind == FakeEvent::Kind::Spawn) {
                std::string line = "spawn";
                for (const std::string& arg : event.argv)
                    line += " " + arg;
                lines.push_back(line);
            }
        }
        return lines;
    }

    bool WasSent(const std::string& note) const
    {
        // Sent() returns a copy, and holding it keeps begin() and end() in one vector. The record
        // is not cleared between commands, so a check covers each send since the test began.
        const auto sent = link.Sent();
        return std::find(sent.begin(), sent.end(), note) != sent.end();
    }
};

struct SetCase {
    const char* name;
    // Hides the different arguments of the three commands, so that one loop can run them all.
    std::function<int(Session&)> run;
    const char* opcode;
    const char* confirmed;
    // Expected stderr when the device ignores the change. set-net waits at the new address and
    // hears nothing, while the other two read the old value back from the same address.
    const char* notTaken;
};

const SetCase SET_CASES[] = {
    {"set-net",
     [](Session& s) {
         return RunSetNet(s, DEVICE, {{10, 0, 0, 50}, {255, 255, 255, 0}, {10, 0, 0, 1}});
     },
     "A2", "IP changed to 10.0.0.50 (mask 255.255.255.0, gateway 10.0.0.1): confirmed by the device\n",
     "no answer from 10.0.0.50 within 0.15 s: the change did not take effect (10.0.0.5 still answers with its old "
     "settings)\n"},
    {"set-mac",
     [](Session& s) {
         return RunSetMac(s, DEVICE, {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
     },
     "A1", "MAC changed to 02:aa:bb:cc:dd:ee: confirmed by the device\n",
     "10.0.0.5 still reports MAC 02:00:0a:00:00:05 after 0.15 s: the change did not take effect\n"},
    {"set-can", [](Session& s) { return RunSetCan(s, DEVICE, 29); }, "A4",
     "CAN speed changed to 250: confirmed by the device\n",
     "10.0.0.5 still reports CAN speed 500 after 0.15 s: the change did not take effect\n"},
};

TEST_F(CommandsTest, EachSetIsConfirmedWhenTheDeviceTakesIt)
{
    for (const SetCase& c : SET_CASES) {
        SCOPED_TRACE(c.name);
        link.devices = {SettingsDevice(DEVICE)};
        out.str("");
        err.str("");
        EXPECT_EQ(c.run(session), EXIT_DONE) << err.str();
        EXPECT_EQ(out.str(), c.confirmed);
        EXPECT_EQ(err.str(), "");
    }
}

TEST_F(CommandsTest, EachSetFailsWithExitOneWhenTheDeviceIgnoresIt)
{
    for (const SetCase& c : SET_CASES) {
        SCOPED_TRACE(c.name);
        link.devices = {SettingsDevice(DEVICE)};
        // The device still answers questions but drops the set request, so the commit that follows
        // finds nothing to apply. The command learns of this only by reading the old value until
        // 0.15 s have passed.
        link.devices[0].ignoreSets = true;
        out.str("");
        err.str("");
        EXPECT_EQ(c.run(session), EXIT_NOT_DONE);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), c.notTaken);
    }
}

TEST_F(CommandsTest, SetRequestIsCommittedTwiceWithPausesThenTheNewValueIsAskedFor)
{
    link.devices = {SettingsDevice(DEVICE)};
    ASSERT_EQ(RunSetNet(session, DEVICE, {{10, 0, 0, 50}, {255, 255, 255, 0}, {10, 0, 0, 1}}), EXIT_DONE);
    const auto timeline = Timeline();
    const auto set = std::find(timeline.begin(), timeline.end(), "config 10.0.0.5 A2");
    ASSERT_NE(set, timeline.end());
    // Seven entries cover the exchange from the set request to the first question at the new
    // address.
    const std::vector<std::string> after(set, std::min(set + 7, timeline.end()));
    // Built from ArpFlushArgv in the form Timeline() gives a spawn, so the expected text follows
    // whatever command that function returns.
    std::string flush = "spawn";
    for (const std::string& word : ArpFlushArgv("10.0.0.5"))
        flush += " " + word;
    const std::vector<std::string> expected = {
        "config 10.0.0.5 A2", "sleep 1000",         "config 10.0.0.5 AD",  flush,
        "sleep 1000",         "config 10.0.0.5 AD", "config 10.0.0.50 AB",
    };
    EXPECT_EQ(after, expected);
    // Counts only the questions before the set request; a second one would mean that the first
    // answer was missed.
    EXPECT_EQ(std::count(timeline.begin(), set, "config 10.0.0.5 AB"), 1) << "one question found the device";
}

TEST_F(CommandsTest, AMoveOffTheWorkstationsNetworksIsSentWithANote)
{
    link.devices = {SettingsDevice(DEVICE)};
    EXPECT_EQ(RunSetNet(session, DEVICE, {{10, 0, 1, 50}, {255, 255, 255, 0}, {10, 0, 1, 1}}), EXIT_DONE);
    EXPECT_EQ(err.str(),
              "note: 10.0.1.50 is on none of this workstation's networks: its answer can come only through a router\n");
    EXPECT_TRUE(WasSent("config 10.0.0.5 A2"));
}

TEST_F(CommandsTest, NothingIsSetOnADeviceThatDoesNotAnswerOrIsInApplicationMode)
{
    // No device exists yet. The send itself succeeds, so the command ends as not done after the
    // 0.1 s wait and not as a transport failure.
    EXPECT_EQ(RunSetCan(session, DEVICE, 29), EXIT_NOT_DONE);
    EXPECT_EQ(err.str(), "no answer from 10.0.0.5 within 0.1 s: nothing was sent\n");

    link.devices = {AppDevice(DEVICE)};
    err.str("");
    EXPECT_EQ(RunSetMac(session, DEVICE, {0x02, 0, 0, 0, 0, 1}), EXIT_NOT_DONE);
    EXPECT_EQ(err.str(), "10.0.0.5 is in application mode: settings can be changed only in settings mode (orvelctl "
                         "to-settings 10.0.0.5)\n");
    // Neither a set request nor a commit may leave. A2 is not in the list because set-net was not
    // run.
    for (const char* opcode : {"A1", "A4", "AD"})
        EXPECT_FALSE(WasSent(std::string("config 10.0.0.5 ") + opcode)) << opcode;
}

// One device goes through both switches, so the second command starts from the state the first one
// left. stderr is checked once at the end and covers both.
TEST_F(CommandsTest, ModeSwitchesAreConfirmedByTheDeviceInItsNewMode)
{
    link.devices = {AppDevice(DEVICE)};
    EXPECT_EQ(RunToSettings(session, DEVICE), EXIT_DONE);
    EXPECT_EQ(out.str(), "10.0.0.5 switched to settings mode: confirmed by the device\n");
    EXPECT_TRUE(WasSent("app 10.0.0.5 18"));

    out.str("");
    EXPECT_EQ(RunToApp(session, DEVICE), EXIT_DONE);
    EXPECT_EQ(out.str(), "10.0.0.5 switched to application mode: confirmed by the device\n");
    EXPECT_TRUE(WasSent("config 10.0.0.5 AC"));
    EXPECT_EQ(err.str(), "");
}

TEST_F(CommandsTest, ModeSwitchFailsWhenTheDeviceStaysAndIsSkippedWhenAlreadyThere)
{
    link.devices = {SettingsDevice(DEVICE)};
    // The device receives the AC packet but stays in settings mode, so no announcement in
    // application mode can come.
    link.devices[0].ignoreModeChanges = true;
    EXPECT_EQ(RunToApp(session, DEVICE), EXIT_NOT_DONE);
    EXPECT_EQ(err.str(), "no answer from 10.0.0.5 in application mode within 0.15 s: the change did not take effect\n");

    // The device never left settings mode, so this succeeds without sending the switch message.
    EXPECT_EQ(RunToSettings(session, DEVICE), EXIT_DONE);
    EXPECT_EQ(out.str(), "10.0.0.5 is already in settings mode\n");
    EXPECT_FALSE(WasSent("app 10.0.0.5 18"));
}

TEST_F(CommandsTest, DiscoverListsBothModesOnceEachSortedByAddress)
{
    link.devices = {SettingsDevice({10, 0, 0, 20}), AppDevice({10, 0, 0, 3}), SettingsDevice({10, 0, 0, 100}, 26),
                    SettingsDevice({10, 0, 0, 7})};
    link.devices[3].silent = true;
    EXPECT_EQ(RunDiscover(session, OutputFormat::Csv), EXIT_DONE);
    EXPECT_EQ(out.str(), "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address,found_via\n"
                         "10.0.0.3,application,,,,,,false,10.0.0.0/24\n"
                         "10.0.0.20,settings,02:00:0a:00:00:14,255.255.255.0,10.0.0.1,500,28,false,10.0.0.0/24\n"
                         "10.0.0.100,settings,02:00:0a:00:00:64,255.255.255.0,10.0.0.1,1000,26,false,10.0.0.0/24\n");
    EXPECT_TRUE(WasSent("config broadcast AB"));
    EXPECT_TRUE(WasSent("app broadcast 10"));
}

// Two devices fresh from the factory at one address, told apart by their MACs.
class SharedAddressTest : public CommandsTest {
protected:
    void SetUp() override
    {
        link.devices = {SettingsDevice(DEVICE), SettingsDevice(DEVICE), SettingsDevice({10, 0, 0, 6})};
        // SettingsDevice derives the MAC from the address, so both devices start with
        // 02:00:0a:00:00:05. Changing the last byte to 0x55 makes them two devices; with equal
        // MACs their answers would look like one device answering twice.
        link.devices[1].config.mac[5] = 0x55;
    }

    static constexpr const char* WARNING =
        "2 devices answer from 10.0.0.5 (settings mode, MAC 02:00:0a:00:00:05; settings mode, MAC "
        "02:00:0a:00:00:55): their answers cannot be told apart. Change one device at a time: leave only one of "
        "them connected, give it an address of its own (orvelctl set-net 10.0.0.5 IP MASK GW), then connect the "
        "next one.\n";
};

// A shared address does not make discovery fail: the list goes to stdout with a star on both rows,
// the warning goes to stderr, and the exit code stays EXIT_DONE.
TEST_F(SharedAddressTest, DiscoverListsBothMarksTheAddressAndSaysWhatToDo)
{
    EXPECT_EQ(RunDiscover(session, OutputFormat::Table), EXIT_DONE);
    EXPECT_EQ(out.str(), "ADDRESS    MODE      MAC                MASK           GATEWAY   CAN\n"
                         "10.0.0.5*  settings  02:00:0a:00:00:05  255.255.255.0  10.0.0.1  500\n"
                         "10.0.0.5*  settings  02:00:0a:00:00:55  255.255.255.0  10.0.0.1  500\n"
                         "10.0.0.6   settings  02:00:0a:00:00:06  255.255.255.0  10.0.0.1  500\n");
    EXPECT_EQ(err.str(), WARNING);
}

// A unicast reaches only the first device in the fake, so the second shows up only through a
// broadcast. Each command must find both before it sends anything that changes a device.
TEST_F(SharedAddressTest, ShowSetsAndSwitchesRefuseTheAddressWithExitFour)
{
    const std::pair<const char*, std::function<int(Session&)>> commands[] = {
        {"show", [](Session& s) { return RunShow(s, DEVICE, OutputFormat::Json); }},
        {"set-can", [](Session& s) { return RunSetCan(s, DEVICE, 29); }},
        {"set-mac",
         [](Session& s) {
             return RunSetMac(s, DEVICE, {0x02, 0, 0, 0, 0, 1});
         }},
        {"set-net",
         [](Session& s) {
             return RunSetNet(s, DEVICE, {{10, 0, 0, 9}, {255, 255, 255, 0}, {10, 0, 0, 1}});
         }},
        {"to-app", [](Session& s) { return RunToApp(s, DEVICE); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        out.str("");
        err.str("");
        EXPECT_EQ(run(session), EXIT_SHARED);
        // A refused show prints nothing on stdout, not even an empty JSON value.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), WARNING);
    }
    // The sends of all five commands are still on record here. AB is not in the list, since asking
    // is allowed.
    for (const char* opcode : {"A1", "A2", "A4", "AC", "AD"})
        EXPECT_FALSE(WasSent(std::string("config 10.0.0.5 ") + opcode)) << opcode;
    EXPECT_EQ(RunShow(session, {10, 0, 0, 6}, OutputFormat::Table), EXIT_DONE) << "the other address is alone";
}

TEST_F(SharedAddressTest, ADeviceInEachModeAtOneAddressIsSharedToo)
{
    // The announcement carries no MAC, so here the two devices are told apart by their modes
    // alone.
    link.devices[1] = AppDevice(DEVICE);
    EXPECT_EQ(RunSetCan(session, DEVICE, 29), EXIT_SHARED);
    EXPECT_NE(err.str().find("2 devices answer from 10.0.0.5 (application mode; settings mode, MAC "
                             "02:00:0a:00:00:05)"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(WasSent("config 10.0.0.5 A4"));
}

struct DiscoverLossCase {
    const char* name;
    std::vector<int> dropsPerBroadcast;  // two broadcasts a round
    bool countKnown;
    std::size_t kept;                     // the collector's window; 0: the program's own
    std::size_t broadcastsBeforeRefusal;  // four a round
    int exit;
    std::size_t broadcasts;  // configuration broadcasts sent or tried
    const char* err;
    const char* heard;  // the listed addresses
};

constexpr std::size_t NEVER = SIZE_MAX;

const DiscoverLossCase DISCOVER_LOSS_CASES[] = {
    {"nothing lost: one round", {}, true, 0, NEVER, EXIT_DONE, 2, "", "20 30 40"},
    {"round 1 loses the last device twice: asked until a round finds nothing new",
     {1, 1},
     true,
     0,
     NEVER,
     EXIT_DONE,
     6,
     "orvelctl: in round 1 the system dropped 2 answers (its receive buffer was full); asking again (round 2 of at "
     "most 4)\n"
     "orvelctl: round 2 found 1 more device; asking again (round 3 of at most 4)\n",
     "20 30 40"},
    {"round 1 loses one answer of a device heard all the same: one round more",
     {1},
     true,
     0,
     NEVER,
     EXIT_DONE,
     4,
     "orvelctl: in round 1 the system dropped 1 answer (its receive buffer was full); asking again (round 2 of at "
     "most 4)\n",
     "20 30 40"},
    {"every round loses: at most four, then the list may lack devices",
     {2, 2, 2, 2, 2, 2, 2, 2},
     true,
     0,
     NEVER,
     EXIT_NOT_DONE,
     8,
     "orvelctl: in round 1 the system dropped 4 answers (its receive buffer was full); asking again (round 2 of at "
     "most 4)\n"
     "orvelctl: in round 2 the system dropped 4 answers (its receive buffer was full); asking again (round 3 of at "
     "most 4)\n"
     "orvelctl: in round 3 the system dropped 4 answers (its receive buffer was full); asking again (round 4 of at "
     "most 4)\n"
     "orvelctl: in round 4 the system dropped 4 answers (its receive buffer was full), the last: the list may lack "
     "devices\n",
     "20"},
    {"no count kept: what is known is said",
     {1, 1},
     false,
     0,
     NEVER,
     EXIT_DONE,
     2,
     "orvelctl: this system keeps no count of the answers it drops for a full receive buffer: 2 devices heard; one "
     "that answered unheard cannot be told\n",
     "20 30"},
    // Three answers to each asking into a window of two: one lost each time,
    // told once, and the two kept taken in once.
    {"answers come faster than they are taken in: each loss told once",
     {},
     true,
     2,
     NEVER,
     EXIT_NOT_DONE,
     8,
     "orvelctl: in round 1 2 answers came faster than orvelctl took them in; asking again (round 2 of at most 4)\n"
     "orvelctl: in round 2 2 answers came faster than orvelctl took them in; asking again (round 3 of at most 4)\n"
     "orvelctl: in round 3 2 answers came faster than orvelctl took them in; asking again (round 4 of at most 4)\n"
     "orvelctl: in round 4 2 answers came faster than orvelctl took them in, the last: the list may lack devices\n",
     "30 40"},
    {"round 2 cannot be asked after round 1 lost a device: the list may lack devices",
     {1, 1},
     true,
     0,
     4,
     EXIT_NOT_DONE,
     3,
     "orvelctl: in round 1 the system dropped 2 answers (its receive buffer was full); asking again (round 2 of at "
     "most 4)\n"
     "orvelctl: cannot send to 10.0.0.255: Network is unreachable\n"
     "orvelctl: round 2 could not be asked: the list may lack devices\n",
     "20 30"},
    {"round 2 cannot be asked after round 1 lost every answer: the refusal explains the empty list",
     {3, 3},
     true,
     0,
     4,
     EXIT_TRANSPORT,
     3,
     "orvelctl: in round 1 the system dropped 6 answers (its receive buffer was full); asking again (round 2 of at "
     "most 4)\n"
     "orvelctl: cannot send to 10.0.0.255: Network is unreachable\n"
     "orvelctl: round 2 could not be asked: the list may lack devices\n"
     "no device answered within 0.1 s\n",
     ""},
};

// "10.0.0.20,settings,..." rows to "20 30".
std::string LastOctets(const std::string& csv)
{
    std::string heard;
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);  // the header
    while (std::getline(rows, row)) {
        const std::string address = row.substr(0, row.find(','));
        heard += (heard.empty() ? "" : " ") + address.substr(address.rfind('.') + 1);
    }
    return heard;
}

// An answer the system dropped, or one that came faster than it was taken
// in, is never lost in silence: discover says so and asks again, until a
// round adds no device and loses nothing; a list it knows to lack devices
// never ends with exit 0.
TEST_F(CommandsTest, DiscoverSaysWhatWasLostAndAsksAgain)
{
    for (const DiscoverLossCase& c : DISCOVER_LOSS_CASES) {
        SCOPED_TRACE(c.name);
        ReplyCollector caseReplies(c.kept == 0 ? ReplyCollector::REPLIES_KEPT : c.kept);
        FakeDevices lossy{caseReplies, sys};
        lossy.devices = {SettingsDevice({10, 0, 0, 20}), SettingsDevice({10, 0, 0, 30}),
                         SettingsDevice({10, 0, 0, 40})};
        lossy.dropsPerBroadcast = c.dropsPerBroadcast;
        lossy.broadcastsBeforeRefusal = c.broadcastsBeforeRefusal;
        if (!c.countKnown)
            lossy.dropped = std::nullopt;
        std::ostringstream cOut;
        std::ostringstream cErr;
        Session s{lossy, caseReplies, cOut, cErr, Timing{1000, 5, 100, 150}};
        EXPECT_EQ(RunDiscover(s, OutputFormat::Csv), c.exit) << cErr.str();
        EXPECT_EQ(cErr.str(), c.err);
        const auto sent = lossy.Sent();
        EXPECT_EQ(static_cast<std::size_t>(std::count(sent.begin(), sent.end(), "config broadcast AB")), c.broadcasts);
        EXPECT_EQ(LastOctets(cOut.str()), c.heard) << cOut.str();
    }
}

TEST_F(CommandsTest, DiscoverWithoutAnswersSaysSoAndExitsOne)
{
    EXPECT_EQ(RunDiscover(session, OutputFormat::Json), EXIT_NOT_DONE);
    // JSON output stays valid with no devices: an empty array on stdout, with the explanation kept
    // to stderr.
    EXPECT_EQ(out.str(), "[]\n");
    EXPECT_EQ(err.str(), "no device answered within 0.1 s\n");
}

TEST_F(CommandsTest, ShowTellsTheModeOfADeviceWithoutSettings)
{
    link.devices = {AppDevice(DEVICE)};
    // Knowing only the mode is still a success. The missing settings are explained by a hint on
    // stderr, so stdout holds just the two known fields.
    EXPECT_EQ(RunShow(session, DEVICE, OutputFormat::Table), EXIT_DONE);
    EXPECT_EQ(out.str(), "address:   10.0.0.5\nmode:      application\n");
    EXPECT_NE(err.str().find("orvelctl to-settings 10.0.0.5"), std::string::npos);
}

struct RefusedCase {
    const char* name;
    std::vector<Octets> unreachable;
    bool broadcastsRefused;
    std::function<int(Session&)> run;
    int exit;
    const char* out;
    const char* err;
    std::vector<std::string> sent;  // every send, when nothing was waited for
    std::vector<std::string> refusedSends;
};

const Octets ABSENT = {10, 0, 0, 9};

const RefusedCase REFUSED_CASES[] = {
    {"show, the device refused",
     {ABSENT},
     false,
     [](Session& s) { return RunShow(s, ABSENT, OutputFormat::Table); },
     EXIT_TRANSPORT,
     "",
     "orvelctl: cannot send to 10.0.0.9: Network is unreachable\n",
     {"config 10.0.0.9 AB"},
     {}},
    {"set, the device refused",
     {ABSENT},
     false,
     [](Session& s) { return RunSetCan(s, ABSENT, 29); },
     EXIT_TRANSPORT,
     "",
     "orvelctl: cannot send to 10.0.0.9: Network is unreachable\n10.0.0.9 cannot be reached: nothing was sent\n",
     {"config 10.0.0.9 AB"},
     {}},
    {"mode switch, the device refused",
     {ABSENT},
     true,
     [](Session& s) { return RunToSettings(s, ABSENT); },
     EXIT_TRANSPORT,
     "",
     "orvelctl: cannot send to 10.0.0.9: Network is unreachable\n10.0.0.9 cannot be reached: nothing was sent\n",
     {"config 10.0.0.9 AB"},
     {}},
    {"discover, every broadcast refused",
     {},
     true,
     [](Session& s) { return RunDiscover(s, OutputFormat::Json); },
     EXIT_TRANSPORT,
     "[]\n",
     "orvelctl: cannot send to 10.0.0.255: Network is unreachable\n",
     {"config broadcast AB", "app broadcast 10"},
     {}},
    // The device itself is reached: the refusal is told once, the answer counts.
    {"show, only the broadcasts refused",
     {},
     true,
     [](Session& s) { return RunShow(s, DEVICE, OutputFormat::Csv); },
     EXIT_DONE,
     "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address\n"
     "10.0.0.5,settings,02:00:0a:00:00:05,255.255.255.0,10.0.0.1,500,28,false\n",
     "orvelctl: cannot send to 10.0.0.255: Network is unreachable\n",
     {},
     {}},
    // The request and one commit went out: the device is asked whether it took the change.
    {"set, the first commit refused",
     {},
     false,
     [](Session& s) { return RunSetCan(s, DEVICE, 29); },
     EXIT_DONE,
     "CAN speed changed to 250: confirmed by the device\n",
     "orvelctl: cannot send to 10.0.0.5: Network is unreachable\n",
     {},
     {"config 10.0.0.5 AD#1"}},
    {"set, the second commit refused",
     {},
     false,
     [](Session& s) { return RunSetCan(s, DEVICE, 29); },
     EXIT_DONE,
     "CAN speed changed to 250: confirmed by the device\n",
     "orvelctl: cannot send to 10.0.0.5: Network is unreachable\n",
     {},
     {"config 10.0.0.5 AD#2"}},
    {"set, both commits refused",
     {},
     false,
     [](Session& s) { return RunSetCan(s, DEVICE, 29); },
     EXIT_TRANSPORT,
     "",
     "orvelctl: cannot send to 10.0.0.5: Network is unreachable\n"
     "no commit could be sent to 10.0.0.5 (see the messages above): the change did not take effect\n",
     {"config 10.0.0.5 AB", "config broadcast AB", "app broadcast 10", "config 10.0.0.5 A4", "config 10.0.0.5 AD",
      "config 10.0.0.5 AD"},
     {"config 10.0.0.5 AD#1", "config 10.0.0.5 AD#2"}},
    {"set, the request refused",
     {},
     false,
     [](Session& s) { return RunSetCan(s, DEVICE, 29); },
     EXIT_TRANSPORT,
     "",
     "orvelctl: cannot send to 10.0.0.5: Network is unreachable\n"
     "the request to 10.0.0.5 could not be sent (see the messages above): the change did not take effect\n",
     {"config 10.0.0.5 AB", "config broadcast AB", "app broadcast 10", "config 10.0.0.5 A4"},
     {"config 10.0.0.5 A4#1"}},
};

// A request the system will not send is told at once, in the operator's
// words: which address, and the system's reason; where it was the request
// to the device, nothing is waited for.
TEST_F(CommandsTest, ARefusedSendIsToldWithItsAddressAndReasonAndNotWaitedFor)
{
    for (const RefusedCase& c : REFUSED_CASES) {
        SCOPED_TRACE(c.name);
        FakeDevices refusing{replies, sys};
        refusing.devices = {SettingsDevice(DEVICE)};
        refusing.unreachable = c.unreachable;
        refusing.failBroadcasts = c.broadcastsRefused;
        refusing.refusedSends = c.refusedSends;
        std::ostringstream cOut;
        std::ostringstream cErr;
        Session s{refusing, replies, cOut, cErr, Timing{1000, 5, 100, 150}};
        s.BeginCommand();
        EXPECT_EQ(c.run(s), c.exit) << cErr.str();
        EXPECT_EQ(cOut.str(), c.out);
        EXPECT_EQ(cErr.str(), c.err);
        if (!c.sent.empty()) {
            EXPECT_EQ(refusing.Sent(), c.sent) << "asked once, then not waited for";
        }
    }
}

// A refusal belongs to its command: the next command that gets no answer
// says so with exit 1, not as a transport fault.
TEST_F(CommandsTest, ARefusalEndsWithItsCommand)
{
    link.unreachable = {ABSENT};
    Invocation show;
    show.command = Command::Show;
    show.address = ABSENT;
    EXPECT_EQ(RunCommand(session, show), EXIT_TRANSPORT);
    show.address = {10, 0, 0, 7};  // reachable, but nobody there
    EXPECT_EQ(RunCommand(session, show), EXIT_NOT_DONE);
    EXPECT_EQ(err.str(), "orvelctl: cannot send to 10.0.0.9: Network is unreachable\n"
                         "no answer from 10.0.0.7 within 0.1 s\n");
}

struct BatchLine {
    Command command;
    Octets address;
    const char* text;
};

struct BatchCase {
    const char* name;
    std::vector<BatchLine> lines;
    int exit;
    const char* summary;
    const char* err;
};

const Octets SHARED = {10, 0, 0, 7};        // two devices answer from it: exit 4
const Octets UNREACHABLE = {10, 0, 0, 66};  // every send to it is refused: exit 3

const BatchCase BATCH_CASES[] = {
    {"the failure last",
     {{Command::SetCan, DEVICE, "set-can 10.0.0.5 250"}, {Command::ToApp, ABSENT, "to-app 10.0.0.9"}},
     EXIT_NOT_DONE,
     "batch: 1 of 2 commands done\n",
     "no answer from 10.0.0.9 within 0.1 s: nothing was sent\n"},
    {"the failure first",
     {{Command::ToApp, ABSENT, "to-app 10.0.0.9"}, {Command::SetCan, DEVICE, "set-can 10.0.0.5 250"}},
     EXIT_NOT_DONE,
     "batch: 1 of 2 commands done\n",
     "no answer from 10.0.0.9 within 0.1 s: nothing was sent\n"},
    {"a refused send outweighs a later 4 and 1",
     {{Command::Show, UNREACHABLE, "show 10.0.0.66"},
      {Command::Show, SHARED, "show 10.0.0.7"},
      {Command::ToApp, ABSENT, "to-app 10.0.0.9"},
      {Command::SetCan, DEVICE, "set-can 10.0.0.5 250"}},
     EXIT_TRANSPORT,
     "batch: 1 of 4 commands done\n",
     "orvelctl: cannot send to 10.0.0.66: Network is unreachable\n"
     "2 devices answer from 10.0.0.7 (settings mode, MAC 02:00:0a:00:00:07; settings mode, MAC 02:00:0a:00:00:77): "
     "their answers cannot be told apart. Change one device at a time: leave only one of them connected, give it an "
     "address of its own (orvelctl set-net 10.0.0.7 IP MASK GW), then connect the next one.\n"
     "no answer from 10.0.0.9 within 0.1 s: nothing was sent\n"},
};

// Every line runs whatever the ones before did; the batch exits non-zero
// when any line failed, with 3 when a send was refused.
TEST_F(CommandsTest, BatchGoesOnAfterAFailureAndSumsUp)
{
    for (const BatchCase& c : BATCH_CASES) {
        SCOPED_TRACE(c.name);
        link.devices = {SettingsDevice(DEVICE), SettingsDevice(SHARED), SettingsDevice(SHARED)};
        link.devices[2].config.mac[5] = 0x77;
        link.unreachable = {UNREACHABLE};
        out.str("");
        err.str("");
        std::vector<BatchEntry> entries;
        std::string said;
        for (const BatchLine& line : c.lines) {
            BatchEntry entry{static_cast<int>(entries.size()) + 1, line.text, {}};
            entry.invocation.command = line.command;
            entry.invocation.address = line.address;
            entry.invocation.canSpeedCode = 29;
            said += "line " + std::to_string(entry.line) + ": " + line.text + "\n";
            if (line.command == Command::SetCan)
                said += "CAN speed changed to 250: confirmed by the device\n";
            entries.push_back(entry);
        }
        EXPECT_EQ(RunBatch(session, entries), c.exit) << err.str();
        EXPECT_EQ(out.str(), said + c.summary);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
}  // namespace orvel::ctl
