// SPDX-License-Identifier: MIT
#include "invocation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "net/address_readings.h"
#include "program.h"
#include "session.h"

namespace orvel::ctl {
namespace {

// Checks how command lines and batch files are turned into commands, and what the user is told
// when they cannot be. The ParseCommandLine tests look at the filled Invocation or at the reason
// given for a refusal; the RunProgram tests look at the exit status and the text on both output
// streams. Words builds the argument list for both. It holds views, not copies, so the strings
// passed in must outlive the call that uses them.
std::vector<std::string_view> Words(std::initializer_list<const char*> words)
{
    return {words.begin(), words.end()};
}

TEST(ParseCommandLine, ReadsEachCommandWithItsOperands)
{
    // One Invocation serves all the parses below, so each block checks the command again as well
    // as the operands that belong to it.
    Invocation inv;
    std::string error;

    ASSERT_TRUE(
        ParseCommandLine(Words({"set-net", "10.10.1.20", "10.10.1.50", "255.255.255.0", "10.10.1.1"}), &inv, &error))
        << error;
    EXPECT_EQ(inv.command, Command::SetNet);
    EXPECT_EQ(inv.address, (Octets{10, 10, 1, 20}));
    EXPECT_EQ(inv.net.ip, (Octets{10, 10, 1, 50}));
    EXPECT_EQ(inv.net.mask, (Octets{255, 255, 255, 0}));
    EXPECT_EQ(inv.net.gateway, (Octets{10, 10, 1, 1}));

    ASSERT_TRUE(ParseCommandLine(Words({"set-mac", "10.10.1.20", "02:00:5e:10:00:01"}), &inv, &error)) << error;
    EXPECT_EQ(inv.command, Command::SetMac);
    EXPECT_EQ(inv.mac, (MacBytes{0x02, 0x00, 0x5e, 0x10, 0x00, 0x01}));

    ASSERT_TRUE(ParseCommandLine(Words({"set-can", "10.10.1.20", "250"}), &inv, &error)) << error;
    EXPECT_EQ(inv.command, Command::SetCan);
    // The speed is given in kbit/s but stored as the device's code: 250 becomes 29.
    EXPECT_EQ(inv.canSpeedCode, 29);

    ASSERT_TRUE(ParseCommandLine(Words({"to-settings", "10.10.1.21"}), &inv, &error)) << error;
    EXPECT_EQ(inv.command, Command::ToSettings);
    EXPECT_EQ(inv.address, (Octets{10, 10, 1, 21}));

    ASSERT_TRUE(ParseCommandLine(Words({"batch", "devices.csv"}), &inv, &error)) << error;
    EXPECT_EQ(inv.command, Command::Batch);
    EXPECT_EQ(inv.batchFile, "devices.csv");
}

TEST(ParseCommandLine, TakesOptionsAnywhere)
{
    Invocation inv;
    std::string error;
    // An option may stand before the command, and its value may be the next word, as here, or
    // follow an equals sign, as in the next parse.
    ASSERT_TRUE(ParseCommandLine(Words({"--json", "discover", "--timeout", "750"}), &inv, &error)) << error;
    EXPECT_EQ(inv.command, Command::Discover);
    EXPECT_EQ(inv.format, OutputFormat::Json);
    EXPECT_EQ(inv.timeoutMs, 750);

    // Verbose is off unless asked for; the parse after this one turns it on.
    EXPECT_FALSE(inv.verbose);

    ASSERT_TRUE(ParseCommandLine(Words({"show", "10.0.0.5", "--timeout=1500", "--verbose", "--csv"}), &inv, &error))
        << error;
    EXPECT_EQ(inv.command, Command::Show);
    EXPECT_EQ(inv.format, OutputFormat::Csv);
    EXPECT_EQ(inv.timeoutMs, 1500);
    EXPECT_TRUE(inv.verbose);

    // Help is asked for after an operand that would be refused, so the parser must not give up at
    // "bogus" before it has seen the whole line.
    ASSERT_TRUE(ParseCommandLine(Words({"set-can", "10.0.0.5", "bogus", "--help"}), &inv, &error));
    EXPECT_EQ(inv.command, Command::Help) << "--help wins over a bad command";
}

TEST(ParseCommandLine, DoubleDashEndsTheOptionsAndDashIsStandardInput)
{
    Invocation inv;
    std::string error;
    // The --timeout before the -- still counts as an option, while the --json after it is an
    // operand. That is why the format stays Table.
    ASSERT_TRUE(ParseCommandLine(Words({"--timeout", "900", "--", "batch", "--json"}), &inv, &error)) << error;
    EXPECT_EQ(inv.command, Command::Batch);
    EXPECT_EQ(inv.batchFile, "--json") << "a file name that looks like an option";
    EXPECT_EQ(inv.format, OutputFormat::Table);
    EXPECT_EQ(inv.timeoutMs, 900);

    ASSERT_TRUE(ParseCommandLine(Words({"batch", "-"}), &inv, &error)) << error;
    EXPECT_EQ(inv.batchFile, "-");
    ASSERT_TRUE(ParseCommandLine(Words({"--", "batch", "--"}), &inv, &error)) << error;
    EXPECT_EQ(inv.batchFile, "--") << "only the first -- ends the options";

    // After the -- the word --help is an operand too, so show has two where it takes one, and help
    // does not win here.
    EXPECT_FALSE(ParseCommandLine(Words({"--", "show", "10.0.0.5", "--help"}), &inv, &error));
    EXPECT_NE(error.find("show takes 1 operand"), std::string::npos) << error;
    // The operand count is right this time; --csv is taken as the address and fails as one.
    EXPECT_FALSE(ParseCommandLine(Words({"show", "--", "--csv"}), &inv, &error));
    EXPECT_NE(error.find("device address"), std::string::npos) << error;
}

// Each row pairs a command line with a part of the message it must produce. The rows lie close to
// the limits: 600001 is one above the longest timeout and 100001 one above the highest rate. A /15
// has 2^17 = 131072 addresses, 131070 without the network and broadcast addresses. The value
// 9999999999999999999 does not fit a signed 64-bit integer, so a number too large to convert must
// be refused, not wrapped into the range.
TEST(ParseCommandLine, RejectsWhatCannotBeSentWithAClearReason)
{
    // The reason is searched for inside the message, so a row can quote only the words that matter
    // and leave the rest free to change.
    const struct {
        std::vector<std::string_view> args;
        const char* reason;
    } cases[] = {
        {Words({}), "no command given"},
        {Words({"frobnicate"}), "unknown command \"frobnicate\""},
        {Words({"--quiet", "discover"}), "unknown option \"--quiet\""},
        {Words({"discover", "10.0.0.1"}), "discover takes no operands (got 1)"},
        {Words({"show"}), "show takes 1 operand: show ADDR (got 0)"},
        {Words({"set-net", "10.0.0.5", "10.0.0.6"}), "set-net takes 4 operands: set-net ADDR IP MASK GW (got 2)"},
        {Words({"show", "256.0.0.1"}), "device address: \"256.0.0.1\" is not an IPv4 address: \"256\" is above 255"},
        {Words({"show", "1.2.3"}), "device address: \"1.2.3\" is not an IPv4 address: it has 3 parts"},
        {Words({"show", "1.2.3.4.5"}), "more than 4 parts"},
        {Words({"show", "1.2.3.4junk"}), "unexpected character 'j'"},
        {Words({"show", "255.255.255.255"}), "device address 255.255.255.255 is the broadcast address"},
        {Words({"to-app", "0.0.0.0"}), "device address 0.0.0.0 is not usable"},
        {Words({"set-net", "10.0.0.5", "10.0.0.300", "255.255.255.0", "10.0.0.1"}), "IP: \"10.0.0.300\""},
        {Words({"set-net", "10.0.0.5", "10.0.0.6", "255.255.255", "10.0.0.1"}), "MASK: \"255.255.255\""},
        {Words({"set-net", "10.0.0.5", "10.0.0.6", "255.255.255.0", "10.0.0.1 "}), "GW: \"10.0.0.1 \""},
        {Words({"set-net", "10.0.0.5", "10.0.0.6", "255.0.255.0", "10.0.0.1"}), "must be contiguous"},
        {Words({"set-mac", "10.0.0.5", "02:00:00:00:00"}), "is not a MAC address"},
        {Words({"set-mac", "10.0.0.5", "ff:ff:ff:ff:ff:ff"}), "group (multicast or broadcast) address"},
        {Words({"set-mac", "10.0.0.5", "00:00:00:00:00:00"}), "00:00:00:00:00:00 is not usable"},
        {Words({"set-can", "10.0.0.5", "125"}), "unknown CAN speed \"125\": use 1000, 800, 500, 250 or 100"},
        {Words({"set-can", "10.0.0.5", "0500"}), "unknown CAN speed \"0500\""},
        {Words({"set-can", "10.0.0.5", "500k"}), "unknown CAN speed \"500k\""},
        {Words({"discover", "--timeout"}), "--timeout needs a value"},
        {Words({"discover", "--timeout", "0"}), "expected milliseconds from 1 to 600000"},
        {Words({"discover", "--timeout", "600001"}), "expected milliseconds"},
        {Words({"discover", "--timeout", "2s"}), "expected milliseconds"},
        {Words({"discover", "--timeout=-5"}), "expected milliseconds"},
        {Words({"show", "10.0.0.5", "--timeout=9999999999999999999"}), "expected milliseconds"},
        {Words({"show", "10.0.0.5", "--timeout", "99999999999999999999999999999999999999x"}), "expected milliseconds"},
        {Words({"discover", "--json", "--csv"}), "--json and --csv exclude each other"},
        {Words({"set-can", "10.0.0.5", "250", "--json"}), "apply to discover and show only"},
        {Words({"discover", "--network"}), "--network needs a value"},
        {Words({"discover", "--network", "10.90.0.0/15"}), "--network \"10.90.0.0/15\" holds 131070 addresses"},
        {Words({"discover", "--network=10.90.1.7/24"}), "has host bits set: the network is 10.90.1.0/24"},
        {Words({"discover", "--network", "10.90.0.0/16", "--network", "10.90.4.0/24"}),
         "--network 10.90.4.0/24 and 10.90.0.0/16 overlap: give each address once"},
        {Words({"discover", "--networks", "10.90.1.0/24"}), "unknown option \"--networks\""},
        {Words({"discover", "--broadcast-to", "255.255.255.255"}), "is no directed-broadcast address"},
        {Words({"discover", "--broadcast-to", "10.90.1"}), "--broadcast-to: \"10.90.1\" is not an IPv4 address"},
        {Words({"discover", "--only"}), "--only searches the given networks instead of the local ones"},
        {Words({"discover", "--rate", "500"}), "--rate paces the sweep of a --network range: give one"},
        {Words({"discover", "--network", "10.90.1.0/24", "--rate", "0"}),
         "--rate \"0\": expected datagrams a second from 1 to 100000"},
        {Words({"discover", "--network", "10.90.1.0/24", "--rate=100001"}), "expected datagrams a second"},
        {Words({"show", "10.90.1.21", "--network", "10.90.1.0/24"}),
         "--network, --broadcast-to, --only and --rate apply to discover only"},
        {Words({"show", "10.90.1.21", "--only"}), "apply to discover only"},
    };
    // The Invocation and the error text are new for each row; otherwise a reason left over from
    // the row before could satisfy the search.
    for (const auto& c : cases) {
        Invocation inv;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, &inv, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "wanted \"" << c.reason << "\", got: " << error;
    }
}

TEST(ParseCommandLine, ReadsWhereDiscoverSearchesBehindARouter)
{
    Invocation inv;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine(Words({"discover", "--network", "10.90.1.0/24", "--network=10.91.0.0/16", "--broadcast-to",
                                "10.90.2.255", "--broadcast-to=10.90.2.255", "--only", "--rate", "1000"}),
                         &inv, &error))
        << error;
    EXPECT_EQ(inv.command, Command::Discover);
    ASSERT_EQ(inv.search.ranges.size(), 2u);
    EXPECT_EQ(inv.search.ranges[0].Text(), "10.90.1.0/24");
    EXPECT_EQ(inv.search.ranges[1].Text(), "10.91.0.0/16");
    EXPECT_EQ(inv.search.broadcastTo, (std::vector<Octets>{{10, 90, 2, 255}})) << "each address once";
    EXPECT_FALSE(inv.search.localNetworks);
    EXPECT_EQ(inv.search.rate, 1000);

    // Parses into the Invocation filled above, so the default rate, the empty ranges and the local
    // networks also show that a parse starts afresh and keeps nothing from the one before.
    ASSERT_TRUE(ParseCommandLine(Words({"discover", "--broadcast-to", "10.90.2.255"}), &inv, &error)) << error;
    EXPECT_TRUE(inv.search.localNetworks) << "beside the local networks unless --only";
    EXPECT_EQ(inv.search.rate, SWEEP_RATE_DEFAULT);
    EXPECT_TRUE(inv.search.ranges.empty());
}

TEST(RunProgram, ExitsWithTwoBeforeTouchingTheNetworkOnABadArgument)
{
    std::istringstream noInput;
    std::ostringstream out;
    std::ostringstream err;
    // The message is compared whole, with the program name in front and the newline at the end,
    // because this is what a user or a script reads. Standard output must stay empty, so piped
    // results never contain an error.
    EXPECT_EQ(RunProgram(Words({"set-can", "10.0.0.5", "125"}), noInput, out, err), EXIT_USAGE);
    EXPECT_EQ(err.str(), "orvelctl: unknown CAN speed \"125\": use 1000, 800, 500, 250 or 100 (kbit/s)\n");
    EXPECT_EQ(out.str(), "");
}

TEST(RunProgram, RejectsABadBatchFileAsAWhole)
{
    const std::string path = testing::TempDir() + "orvelctl_bad_batch.csv";
    {
        // The inner block closes the file, which writes out its buffer before RunProgram opens it.
        std::ofstream file(path);
        // The first line is valid and the other two are not. Both bad lines must be reported in
        // one run, so the reader may not stop at the first, and the valid line must not be carried
        // out.
        file << "set-can,10.0.0.5,250\nset-can,10.0.0.6,125\nshow,1.2.3\n";
    }
    std::istringstream noInput;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunProgram(Words({"batch", path.c_str()}), noInput, out, err), EXIT_USAGE);
    EXPECT_NE(err.str().find(path + ": line 2: unknown CAN speed \"125\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(path + ": line 3: device address: \"1.2.3\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing was sent"), std::string::npos);

    std::istringstream piped("command,address\n\nset-can,10.0.0.5,125\n");
    std::ostringstream err3;
    EXPECT_EQ(RunProgram(Words({"batch", "-"}), piped, out, err3), EXIT_USAGE);
    EXPECT_EQ(err3.str(), "orvelctl: standard input: line 3: unknown CAN speed \"125\": use 1000, 800, 500, 250 or 100 "
                          "(kbit/s)\norvelctl: nothing was sent\n");
    // Input without a command is an error, not a batch that succeeds by doing nothing.
    std::istringstream empty;
    std::ostringstream err4;
    EXPECT_EQ(RunProgram(Words({"batch", "-"}), empty, out, err4), EXIT_USAGE);
    EXPECT_EQ(err4.str(), "orvelctl: standard input: the batch file holds no command\norvelctl: nothing was sent\n");
}

// Reads a few bytes, then fails as a disk or a network share can.
class FailingInput : public std::streambuf {
protected:
    // The first call hands out the seven characters of m_text, the next one throws. The istream
    // read functions catch an exception from their buffer and set badbit, and pass it on only if
    // the stream was told to throw. The reader therefore sees a bad stream, not a plain end of
    // input.
    int_type underflow() override
    {
        if (m_given)
            throw std::ios_base::failure("read error");
        m_given = true;
        // The end pointer leaves out the terminating zero. The character returned below stays
        // unread in the buffer, as underflow requires.
        setg(m_text, m_text, m_text + sizeof m_text - 1);
        return traits_type::to_int_type(m_text[0]);
    }

private:
    // The text breaks off inside an address. A reader that took the failure for the end of input
    // would go on to judge "show,10" as a command and print another message.
    char m_text[8] = "show,10";
    bool m_given = false;
};

// What cannot be read is said so, and never taken for an empty file.
TEST(RunProgram, SaysABatchFileThatCannotBeReadIsUnreadable)
{
    // On Linux a directory can be opened for reading and only the read fails, so this row needs
    // more than a check that the file opened.
    const std::string folder = testing::TempDir();
    const struct {
        const char* name;
        std::string path;
        std::string named;  // as the message names it
    } cases[] = {
        {"no such file", "/nonexistent/orvelctl.csv", "/nonexistent/orvelctl.csv"},
        {"a directory", folder, folder},
        {"standard input failing after its first bytes", "-", "standard input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, since it gives its text only once. Only the "-" row reads it;
        // the others name a path.
        FailingInput failing;
        std::istream in(&failing);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunProgram(Words({"batch", c.path.c_str()}), in, out, err), EXIT_USAGE);
        EXPECT_EQ(err.str(), "orvelctl: cannot read the batch file " + c.named + "\n");
        EXPECT_EQ(out.str(), "");
    }
}

TEST(RunProgram, PrintsHelpAndVersion)
{
    std::istringstream noInput;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunProgram(Words({"--help"}), noInput, out, err), EXIT_DONE);
    // Looks for fragments, so the layout of the help text may change as long as each command with
    // its operands is still named.
    for (const char* command :
         {"discover", "show ADDR", "set-net ADDR IP MASK GW", "set-mac ADDR MAC", "set-can ADDR SPEED", "to-app ADDR",
          "to-settings ADDR", "batch FILE.csv|-", "50025 and 50027", "the end of the options"})
        EXPECT_NE(out.str().find(command), std::string::npos) << command;
    std::ostringstream version;
    EXPECT_EQ(RunProgram(Words({"--version"}), noInput, version, err), EXIT_DONE);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the version number open.
    EXPECT_EQ(version.str().rfind("orvelctl ", 0), 0u);
}

}  // namespace
}  // namespace orvel::ctl
