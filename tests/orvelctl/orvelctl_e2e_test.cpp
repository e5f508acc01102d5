// SPDX-License-Identifier: MIT
// orvelctl against the device simulator in a private virtual network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "orvel_lab.h"

namespace orvel::ctl::test {
namespace {

// Each test builds a private network of simulated devices, runs the real orvelctl binary in it,
// and checks three things: the exit status, the text printed, and often the simulator's own state
// dump. The dump is the independent witness, since it shows what a device holds whatever orvelctl
// claims about it. Launch has to come first in a test, because the commands run in the host
// namespace it sets up. Exit statuses seen here are 0 for done, 1 for no answer, no effect or a
// list that may be incomplete, 3 for transport trouble and 4 for an address shared by two devices.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// GoogleTest constructs a new fixture for each test, so every test gets a lab of its own, and a
// device changed in one test cannot affect the next.
class OrvelctlLab : public testing::Test {
protected:
    // FAIL() compiles only in a function returning void, so a lab that can't be made is reported
    // through the test's result, with the lab's reason, and not through a return value.
    void Launch(const std::vector<Rack>& racks)
    {
        std::string why;
        if (!lab.Start(racks, &why))
            FAIL() << "virtual lab: " << why;
    }

    void Launch(const std::vector<std::string>& cidrs, const std::vector<std::string>& simArgs)
    {
        Launch({Rack{cidrs, simArgs}});
    }

    // GoogleTest calls this before the fixture and its lab are destroyed, so the simulators' logs
    // and states can still be read. They are printed just for a failed test, to show the device's
    // side of the exchange.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        for (int rack = 0; rack < lab.RackCount(); ++rack)
            std::printf("--- rack %d simulator log ---\n%s--- state ---\n%s", rack, lab.SimulatorLog(rack).c_str(),
                        lab.SimulatorState(rack).c_str());
    }

    OrvelLab lab;
};

TEST_F(OrvelctlLab, DiscoverListsEveryDeviceOfBothModesOnEveryNetwork)
{
    Launch({Rack{{"10.77.1.20/24", "10.77.1.21/24", "10.77.1.100/24"},
                 {"--device", "ip=10.77.1.100/24,can=250", "--device", "ip=10.77.1.20/24,mac=02:aa:00:00:00:20",
                  "--device", "ip=10.77.1.21/24,mode=app"}},
            Rack{{"10.77.2.30/24", "10.77.2.31/24"},
                 {"--device", "ip=10.77.2.31/24,mode=app", "--device", "ip=10.77.2.30/24,can=1000"}}});
    const RunResult table = lab.Orvelctl({"discover", "--timeout", "800"});
    EXPECT_EQ(table.status, 0) << table.output;
    // The whole table is compared, so column widths count too. Application mode rows carry dashes
    // because such a device is listed with no settings.
    EXPECT_EQ(table.output, "ADDRESS      MODE         MAC                MASK           GATEWAY    CAN\n"
                            "10.77.1.20   settings     02:aa:00:00:00:20  255.255.255.0  10.77.1.1  500\n"
                            "10.77.1.21   application  -                  -              -          -\n"
                            "10.77.1.100  settings     02:00:0a:4d:01:64  255.255.255.0  10.77.1.1  250\n"
                            "10.77.2.30   settings     02:00:0a:4d:02:1e  255.255.255.0  10.77.2.1  1000\n"
                            "10.77.2.31   application  -                  -              -          -\n");

    const RunResult json = lab.Orvelctl({"discover", "--json", "--timeout", "800"});
    EXPECT_EQ(json.status, 0) << json.output;
    EXPECT_TRUE(Contains(json.output, "\"address\": \"10.77.1.21\",\n    \"mode\": \"application\",\n")) << json.output;
    EXPECT_TRUE(Contains(json.output, "\"can_speed\": 250,\n    \"can_speed_code\": 29,\n")) << json.output;
}

struct SetCase {
    std::vector<std::string> args;
    const char* confirmed;  // with ignore-sets: the failure message instead
    // Matched as a part of the state dump. The closing newline matters: without it
    // "device0.can=100" would also match a device holding 1000.
    const char* stateLine;  // what the simulator holds afterwards
};

TEST_F(OrvelctlLab, EachSetIsConfirmedWhenTheDeviceChanges)
{
    Launch({"10.77.1.20/24"}, {"--device", "ip=10.77.1.20/24"});
    const SetCase cases[] = {
        {{"set-can", "10.77.1.20", "1000"},
         "CAN speed changed to 1000: confirmed by the device\n",
         "device0.can=1000\n"},
        {{"set-mac", "10.77.1.20", "02:12:34:56:78:9a"},
         "MAC changed to 02:12:34:56:78:9a: confirmed by the device\n",
         "device0.mac=02:12:34:56:78:9a\n"},
        {{"set-net", "10.77.1.20", "10.77.1.50", "255.255.255.0", "10.77.1.254"},
         "IP changed to 10.77.1.50 (mask 255.255.255.0, gateway 10.77.1.254): confirmed by the device\n",
         "device0.ip=10.77.1.50\n"},
    };
    for (const SetCase& c : cases) {
        const RunResult run = lab.Orvelctl(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.output;
        EXPECT_EQ(run.output, c.confirmed);
        EXPECT_TRUE(Contains(lab.SimulatorState(), c.stateLine)) << c.stateLine;
    }
    // Asks at the new address and checks all three changes in one row: the MAC, the gateway .254
    // and CAN speed 1000, which is reported with code 26.
    const RunResult show = lab.Orvelctl({"show", "10.77.1.50", "--csv"});
    EXPECT_EQ(show.status, 0) << show.output;
    EXPECT_EQ(show.output, "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address\n"
                           "10.77.1.50,settings,02:12:34:56:78:9a,255.255.255.0,10.77.1.254,1000,26,false\n");
}

// `orvelctl discover | head -n 1` once head has gone: the output is lost, the
// work is not, and the exit status is the work's.
TEST_F(OrvelctlLab, AReaderlessOutputPipeCostsTheOutputOnly)
{
    Launch({"10.77.1.20/24", "10.77.1.21/24"},
           {"--device", "ip=10.77.1.20/24", "--device", "ip=10.77.1.21/24,mode=app"});
    EXPECT_EQ(lab.OrvelctlIntoClosedPipe({"discover", "--timeout", "300"}), 0);
    EXPECT_EQ(lab.OrvelctlIntoClosedPipe({"show", "10.77.1.20"}), 0);
    // 100 differs from the simulator's default of 500, so the state line below can appear only if
    // the change was carried out although the output had nowhere to go.
    EXPECT_EQ(lab.OrvelctlIntoClosedPipe({"set-can", "10.77.1.20", "100"}), 0);
    EXPECT_TRUE(Contains(lab.SimulatorState(), "device0.can=100\n")) << lab.SimulatorState();
    // No device has this address. The status is 1 here and 0 in the runs above with the same
    // closed pipe, so it comes from the missing answer and not from the lost output.
    EXPECT_EQ(lab.OrvelctlIntoClosedPipe({"show", "10.77.1.99", "--timeout", "300"}), 1)
        << "a failure still says so by its status";
}

TEST_F(OrvelctlLab, EachSetFailsWithExitOneWhenTheDeviceIgnoresIt)
{
    Launch({"10.77.1.22/24"}, {"--device", "ip=10.77.1.22/24,ignore-sets"});
    // The device keeps its defaults throughout: CAN 500, and a MAC ending in 16, which is 22 in
    // hex. For set-net orvelctl looks for the device at the new address .60, hears nothing, and
    // reports that the old address still answers. As the device never moves, all three cases can
    // use .22.
    const SetCase cases[] = {
        {{"set-can", "10.77.1.22", "100"},
         "10.77.1.22 still reports CAN speed 500 after 1 s: the change did not take effect\n",
         "device0.can=500\n"},
        {{"set-mac", "10.77.1.22", "02:12:34:56:78:9a"},
         "10.77.1.22 still reports MAC 02:00:0a:4d:01:16 after 1 s: the change did not take effect\n",
         "device0.mac=02:00:0a:4d:01:16\n"},
        {{"set-net", "10.77.1.22", "10.77.1.60", "255.255.255.0", "10.77.1.1"},
         "no answer from 10.77.1.60 within 1 s: the change did not take effect (10.77.1.22 still answers with its "
         "old settings)\n",
         "device0.ip=10.77.1.22\n"},
    };
    for (const SetCase& c : cases) {
        std::vector<std::string> args = c.args;
        // The timeout of 1000 ms is what the expected messages print as "1 s"; changing one means
        // changing the other.
        args.insert(args.end(), {"--timeout", "1000"});
        const RunResult run = lab.Orvelctl(args);
        EXPECT_EQ(run.status, 1) << c.args[0] << ": " << run.output;
        EXPECT_EQ(run.output, c.confirmed);
        EXPECT_TRUE(Contains(lab.SimulatorState(), c.stateLine)) << c.stateLine;
    }
}

TEST_F(OrvelctlLab, ModeSwitchesAreConfirmedAndAnAbsentDeviceGetsNothing)
{
    // One device goes through the whole sequence: application to settings, a repeated request that
    // finds nothing to do, and back to application. Each step relies on the mode the step before
    // left behind.
    Launch({"10.77.1.21/24"}, {"--device", "ip=10.77.1.21/24,mode=app", "--to-settings-delay", "300"});
    RunResult run = lab.Orvelctl({"to-settings", "10.77.1.21"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "10.77.1.21 switched to settings mode: confirmed by the device\n");
    EXPECT_TRUE(Contains(lab.SimulatorState(), "device0.mode=settings\n"));

    // Asking for the mode the device is already in counts as success, with status 0 and a message
    // of its own.
    run = lab.Orvelctl({"to-settings", "10.77.1.21"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "10.77.1.21 is already in settings mode\n");

    run = lab.Orvelctl({"to-app", "10.77.1.21"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "10.77.1.21 switched to application mode: confirmed by the device\n");
    EXPECT_TRUE(Contains(lab.SimulatorState(), "device0.mode=app\n"));

    run = lab.Orvelctl({"to-app", "10.77.1.99", "--timeout", "500"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "no answer from 10.77.1.99 within 0.5 s: nothing was sent\n");
}

TEST_F(OrvelctlLab, BatchRunsEveryLineAndSumsUp)
{
    Launch({"10.77.1.20/24", "10.77.1.21/24"},
           {"--device", "ip=10.77.1.20/24", "--device", "ip=10.77.1.21/24,mode=app", "--to-settings-delay", "0"});
    const std::string path = lab.ScratchPath("plan.csv");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before orvelctl opens it.
    std::ofstream(path) << "command,address,value\n"
                           "set-can,10.77.1.20,800\n"
                           "to-settings,10.77.1.21\n"
                           "set-can,10.77.1.21,100\n";
    const RunResult run = lab.Orvelctl({"batch", path});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "line 2: set-can 10.77.1.20 800\n"
                          "CAN speed changed to 800: confirmed by the device\n"
                          "line 3: to-settings 10.77.1.21\n"
                          "10.77.1.21 switched to settings mode: confirmed by the device\n"
                          "line 4: set-can 10.77.1.21 100\n"
                          "CAN speed changed to 100: confirmed by the device\n"
                          "batch: 3 of 3 commands done\n");
}

TEST_F(OrvelctlLab, TwoDevicesAtOneAddressAreBothListedAndNeitherIsChanged)
{
    Launch({"10.77.1.20/24", "10.77.1.21/24"},
           {"--device", "ip=10.77.1.20/24,mac=02:00:00:00:aa:01", "--device",
            "ip=10.77.1.20/24,mac=02:00:00:00:aa:02,can=250", "--device", "ip=10.77.1.21/24"});
    const std::string warning =
        "2 devices answer from 10.77.1.20 (settings mode, MAC 02:00:00:00:aa:01; settings mode, "
        "MAC 02:00:00:00:aa:02): their answers cannot be told apart. Change one device at a "
        "time";
    const RunResult list = lab.Orvelctl({"discover", "--csv", "--timeout", "800"});
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_TRUE(Contains(list.output,
                         "10.77.1.20,settings,02:00:00:00:aa:01,255.255.255.0,10.77.1.1,500,28,true,10.77.1.0/24\n"
                         "10.77.1.20,settings,02:00:00:00:aa:02,255.255.255.0,10.77.1.1,250,29,true,10.77.1.0/24\n"
                         "10.77.1.21,settings,02:00:0a:4d:01:15,255.255.255.0,10.77.1.1,500,28,false,10.77.1.0/24\n"))
        << list.output;
    EXPECT_TRUE(Contains(list.output, warning)) << list.output;

    const RunResult show = lab.Orvelctl({"show", "10.77.1.20"});
    EXPECT_EQ(show.status, 4) << show.output;
    EXPECT_TRUE(Contains(show.output, warning)) << show.output;
    EXPECT_FALSE(Contains(show.output, "can_speed:")) << "no answer is shown as the address's";

    // The options end at "--"; the batch comes from standard input.
    const std::string plan = lab.ScratchPath("plan.csv");
    std::ofstream(plan) << "set-can,10.77.1.21,100\nset-can,10.77.1.20,100\n";
    // A shell is needed for the input redirection. The arguments after the script become $0 and
    // $1, so the paths need no quoting inside it, and exec replaces the shell so that the status
    // and any signal belong to orvelctl itself. The first command succeeds and the second meets
    // the shared address, hence "1 of 2" together with status 4.
    const RunResult batch =
        lab.RunInHost({"/bin/sh", "-c", "exec \"$0\" --timeout 2000 -- batch - < \"$1\"", ORVELCTL_BIN, plan});
    EXPECT_EQ(batch.status, 4) << batch.output;
    EXPECT_TRUE(Contains(batch.output, "CAN speed changed to 100: confirmed by the device\n")) << batch.output;
    EXPECT_TRUE(Contains(batch.output, "batch: 1 of 2 commands done\n")) << batch.output;
    EXPECT_TRUE(Contains(batch.output, warning)) << batch.output;

    const std::string state = lab.SimulatorState();
    // device2 holds the new 100, while device0 and device1 keep the 500 and 250 they started with
    // and have nothing staged.
    for (const char* line : {"device0.can=500\n", "device1.can=250\n", "device2.can=100\n", "device0.staged=none\n",
                             "device1.staged=none\n"})
        EXPECT_TRUE(Contains(state, line)) << line;
    EXPECT_FALSE(Contains(lab.SimulatorLog(), "10.77.1.20 staged")) << "nothing was sent to the shared address";
}

// A crowd's burst into a receive buffer of a few datagrams: each round says
// how many answers the system dropped, and the kernel's own count agrees;
// asked again until a round loses nothing, at most four times. The rounds
// are long enough for the crowd to finish answering within them.
TEST_F(OrvelctlLab, DiscoverTellsWhatAFullReceiveBufferDroppedRoundByRound)
{
    constexpr std::uint64_t kCrowd = 20000;
    Launch({"10.77.1.20/24"}, {"--device", "ip=10.77.1.20/24", "--many", std::to_string(kCrowd)});
    orvel::test::UdpCounters before;
    // The counters belong to the whole host namespace and keep running, so one reading before and
    // one after are subtracted to get the drops during this run.
    ASSERT_TRUE(lab.Lab().ReadUdpCounters(lab.HostNamespace(), &before));
    // An AddressSanitizer build wants its runtime first among the loaded
    // libraries; the cap's library, preloaded, comes before it.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    // Keeps options already set and appends one, with a colon only where something precedes it:
    // "a=1" becomes "a=1:verify_asan_link_order=0", and an unset or empty variable gives just the
    // last part.
    const std::string asan = std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") +
                             (asanOptions && *asanOptions ? ":" : "") + "verify_asan_link_order=0";
    // env sets the variables for orvelctl alone, so the preloaded library does not reach the test
    // process or the simulators. The limit is raised to 60 s because several rounds of 3 s may
    // follow one another.
    const RunResult run = lab.RunInHost({"/usr/bin/env", asan, "LD_PRELOAD=" RCVBUF_CAP_PRELOAD, "ORVEL_RCVBUF_CAP=1",
                                         ORVELCTL_BIN, "discover", "--csv", "--timeout", "3000"},
                                        60000);
    orvel::test::UdpCounters after;
    ASSERT_TRUE(lab.Lab().ReadUdpCounters(lab.HostNamespace(), &after));

    // "orvelctl: in round 2 the system dropped 13 answers (...); asking again
    // (round 3 of at most 4)", or "orvelctl: round 2 found 5 more devices; ...".
    std::uint64_t told = 0;
    std::vector<std::string> rounds;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // The next round expected is one more than the lines collected so far, so rounds must be
        // reported in order, starting at 1. Other lines, such as the CSV rows, are skipped. A line
        // saying that answers were dropped adds its number to the total, where stoull stops at the
        // first character that is no digit: "13 answers" gives 13.
        const std::string round = std::to_string(rounds.size() + 1);
        const std::string dropped = "orvelctl: in round " + round + " the system dropped ";
        if (line.rfind(dropped, 0) == 0)
            told += std::stoull(line.substr(dropped.size()));
        else if (line.rfind("orvelctl: round " + round + " found ", 0) != 0)
            continue;
        rounds.push_back(line);
    }
    ASSERT_FALSE(rounds.empty()) << run.output;
    EXPECT_GT(told, 0u) << run.output;
    // The kernel also counts what it dropped between orvelctl's last reading
    // and its exit: on a loaded machine the simulator, one datagram at a
    // time, can still be answering the last asking of the last round then.
    // Never more than the kernel counted, and short of it by less than one
    // asking's answers in both channels (a socket left uncounted would be
    // short by half of everything).
    const std::uint64_t counted = after.rcvbufErrors - before.rcvbufErrors;
    EXPECT_LE(told, counted) << "the kernel's count of full-buffer drops";
    // EXPECT_LE does not end the test, so told may still exceed counted here. The min then makes
    // the difference 0 where the unsigned subtraction would wrap to a huge number. The limit is
    // 40,000, two channels of 20,000 answers: with 50,000 counted and 45,000 told, the gap of
    // 5,000 passes.
    EXPECT_LT(counted - std::min(told, counted), 2u * kCrowd) << "the kernel counted " << counted << ", told " << told;
    ASSERT_LE(rounds.size(), 4u) << run.output;
    // Index i stands for round i + 1. The line for round 1 must announce round 2 of at most 4, and
    // index 3, the fourth round, must say that it was the last.
    for (std::size_t i = 0; i < rounds.size(); ++i)
        EXPECT_TRUE(Contains(rounds[i], i == 3 ? ", the last: the list may lack devices"
                                               : "; asking again (round " + std::to_string(i + 2) + " of at most 4)"))
            << rounds[i];
    // Four rounds that each lost: the list may lack devices; fewer: the
    // last round lost nothing and found nobody new.
    EXPECT_EQ(run.status, rounds.size() == 4 ? 1 : 0) << run.output;
}

// The answers one process has heard in all bound nothing: each command of a
// batch among a crowd of thousands still hears its device.
TEST_F(OrvelctlLab, EveryCommandOfABatchHearsItsDeviceAmongACrowd)
{
    // Each query broadcast is answered 20,000 times: a few rounds of asking
    // pass 100,000 answers.
    Launch({"10.77.1.20/24"}, {"--device", "ip=10.77.1.20/24", "--many", "20000"});
    const std::string plan = lab.ScratchPath("plan.csv");
    // Four commands in one batch share one process, so the answers it has heard pile up from one
    // to the next. At 20,000 answers a broadcast, five broadcasts already make 100,000.
    std::ofstream(plan) << "show,10.77.1.20\nshow,10.77.1.20\nshow,10.77.1.20\nshow,10.77.1.20\n";
    const RunResult batch = lab.Orvelctl({"batch", plan}, 60000);
    EXPECT_EQ(batch.status, 0) << batch.output;
    EXPECT_TRUE(Contains(batch.output, "batch: 4 of 4 commands done\n")) << batch.output;
    EXPECT_FALSE(Contains(batch.output, "no answer")) << batch.output;
}

TEST_F(OrvelctlLab, ASecondInstanceInTheSameNamespaceCannotReceive)
{
    Launch({"10.77.1.20/24"}, {"--device", "ip=10.77.1.20/24"});
    const pid_t first = lab.StartInHost({ORVELCTL_BIN, "discover", "--timeout", "3000"}, lab.ScratchPath("first"));
    ASSERT_GT(first, 0);
    // Starting a process does not mean that its ports are bound yet. Without this wait the second
    // copy could bind them first and the test would check the wrong one. The first copy's 3000 ms
    // of discovery keeps the ports held while the two runs below try for them.
    ASSERT_TRUE(lab.WaitUntilBound(first, {50025, 50027}, 10000)) << "the first copy never bound its ports";
    const RunResult second = lab.Orvelctl({"discover", "--timeout", "500"});
    EXPECT_EQ(second.status, 3) << second.output;
    // Compared whole, which also proves that the transport's own line is absent without --verbose;
    // the next run shows it with the option.
    EXPECT_EQ(second.output, "orvelctl: cannot receive on UDP ports 50025 and 50027: is orvel_config or another "
                             "orvelctl running in this network namespace?\n");
    const RunResult verbose = lab.Orvelctl({"discover", "--timeout", "500", "--verbose"});
    EXPECT_EQ(verbose.status, 3) << verbose.output;
    EXPECT_TRUE(Contains(verbose.output, "orvelctl: transport: Can't bind udp BOOT socket")) << verbose.output;
    lab.Stop(first);
}

// No route to the address: told at once, in the system's words, and exit 3;
// the transport's own line only with --verbose.
TEST_F(OrvelctlLab, AnAddressWithoutARouteIsToldAtOnceWithTheSystemsReason)
{
    Launch({"10.77.1.20/24"}, {"--device", "ip=10.77.1.20/24"});
    const RunResult show = lab.Orvelctl({"show", "10.10.9.9"});
    EXPECT_EQ(show.status, 3) << show.output;
    EXPECT_EQ(show.output, "orvelctl: cannot send to 10.10.9.9: Network is unreachable\n");

    const RunResult set = lab.Orvelctl({"set-can", "10.10.9.9", "250", "--verbose"});
    EXPECT_EQ(set.status, 3) << set.output;
    // ErrNo=101 is Linux's ENETUNREACH, the same error that the next line gives in words. A set
    // command adds a third line, so that the user knows the device was not changed.
    EXPECT_EQ(set.output, "orvelctl: transport: Can't send message in func UDPs::SendRequest. ErrNo=101\n"
                          "orvelctl: cannot send to 10.10.9.9: Network is unreachable\n"
                          "10.10.9.9 cannot be reached: nothing was sent\n");
}

}  // namespace
}  // namespace orvel::ctl::test
