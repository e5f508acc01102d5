// SPDX-License-Identifier: MIT
// The Lua dissector on a capture of real traffic: orvelctl and the simulator
// talk in the virtual lab while tcpdump records the workstation's side, then
// tshark decodes the file with the dissector and the fields are compared.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "orvel_lab.h"
#include "tests/support/child_process.h"
#include "tests/support/program_in_path.h"
#include "tests/support/udp_endpoint.h"

namespace orvel::ctl::test {
namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class DissectorLab : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only a tool that is not there is a reason to skip; one that is
        // there and does not answer fails the tests with what it said.
        for (const char* tool : {"tshark", "tcpdump"}) {
            std::string output;
            if (!orvel::test::ProgramInPath(tool))
                s_missing = std::string(tool) + " is not installed (Debian packages tshark, tcpdump)";
            else if (!orvel::test::RunInNamespace(-1, {tool, "--version"}, 10000, &output))
                s_broken = std::string(tool) + " --version failed or took over 10 s: " + output;
        }
    }

    void SetUp() override
    {
        if (!s_missing.empty())
            GTEST_SKIP() << s_missing;
        ASSERT_EQ(s_broken, "");
        std::string why;
        ASSERT_TRUE(lab.Start({Rack{{"10.77.1.20/24", "10.77.1.21/24"},
                                    {"--device", "ip=10.77.1.20/24,mac=02:aa:bb:cc:dd:20,can=250", "--device",
                                     "ip=10.77.1.21/24,mode=app", "--to-settings-delay", "0"}}},
                              &why))
            << why;
        capture = lab.ScratchPath("orvel.pcap");
        const std::string messages = lab.ScratchPath("tcpdump.out");
        tcpdump =
            lab.StartInHost({"tcpdump", "-n", "-U", "--immediate-mode", "-i", "h0", "-w", capture, "udp"}, messages);
        ASSERT_GT(tcpdump, 0);
        for (int i = 0; i < 500 && !Contains(ReadFile(messages), "listening on"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(Contains(ReadFile(messages), "listening on")) << ReadFile(messages);
    }

    /// tshark's fields of every Orvel packet, one line each, tab-separated.
    std::string Decode(const std::vector<std::string>& fields)
    {
        // Immediate mode writes each packet as it comes; a moment lets the last ones through.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lab.Stop(tcpdump);
        const std::string script = std::string("lua_script:") + ORVEL_DISSECTOR;
        std::vector<std::string> argv = {"tshark", "-n", "-r", capture, "-X", script, "-Y", "orvel", "-T", "fields"};
        for (const std::string& field : fields)
            argv.insert(argv.end(), {"-e", field});
        std::string output;
        EXPECT_TRUE(orvel::test::RunInNamespace(-1, argv, 30000, &output)) << output;
        std::string lines;
        std::istringstream stream(output);
        // tshark warns about running as root; keep only the decoded rows.
        for (std::string line; std::getline(stream, line);)
            if (!line.empty() && line.find("Running as user") == std::string::npos)
                lines += line + "\n";
        return lines;
    }

    /// A raw datagram from the workstation, for what orvelctl never sends.
    /// From a fixed port: tshark flags a source port of 33435-33464 as a
    /// possible traceroute, which an ephemeral port now and then is.
    void SendRaw(const std::vector<std::uint8_t>& bytes, std::uint16_t port)
    {
        orvel::test::UdpEndpoint sender(lab.Lab(), lab.HostNamespace(), 40000);
        ASSERT_TRUE(sender.Ok()) << sender.Error();
        EXPECT_TRUE(sender.SendTo("10.77.1.2", port, bytes));
    }

    static std::string s_missing;
    static std::string s_broken;
    OrvelLab lab;
    std::string capture;
    pid_t tcpdump = -1;
};

std::string DissectorLab::s_missing;
std::string DissectorLab::s_broken;

TEST_F(DissectorLab, DecodesBothChannelsWithAddressesInDisplayOrder)
{
    ASSERT_EQ(lab.Orvelctl({"discover", "--timeout", "300"}).status, 0);
    ASSERT_EQ(lab.Orvelctl({"to-settings", "10.77.1.21"}).status, 0);
    ASSERT_EQ(lab.Orvelctl({"set-net", "10.77.1.20", "10.77.1.50", "255.255.255.0", "10.77.1.1"}).status, 0);

    const std::string rows = Decode({"udp.dstport", "orvel.opcode", "orvel.msg_type", "orvel.ip", "orvel.mask",
                                     "orvel.gateway", "orvel.mac", "orvel.can_speed_code", "orvel.mode_flag"});
    // Discovery: the query broadcast, the framed discovery, the reply of the
    // settings-mode device and the announcement of the other one.
    EXPECT_TRUE(Contains(rows, "50026\t0xab\t\t\t\t\t\t\t\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50024\t\t0x10\t\t\t\t\t\t\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50027\t0xab\t\t10.77.1.20\t255.255.255.0\t10.77.1.1\t02:aa:bb:cc:dd:20\t29\t1\n"))
        << rows;
    EXPECT_TRUE(Contains(rows, "50025\t\t0x11\t10.77.1.21\t\t\t\t\t\n")) << rows;
    // The change to settings mode, then its answer in settings mode.
    EXPECT_TRUE(Contains(rows, "50024\t\t0x18\t\t\t\t\t\t\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50027\t0xab\t\t10.77.1.21\t255.255.255.0\t10.77.1.1\t02:00:0a:4d:01:15\t28\t1\n"))
        << rows;
    // The new settings, the commits and the answer from the new address.
    EXPECT_TRUE(Contains(rows, "50026\t0xa2\t\t10.77.1.50\t255.255.255.0\t10.77.1.1\t\t\t\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50026\t0xad\t\t\t\t\t\t\t\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50027\t0xab\t\t10.77.1.50\t255.255.255.0\t10.77.1.1\t02:aa:bb:cc:dd:20\t29\t1\n"))
        << rows;
}

TEST_F(DissectorLab, UnescapesFramesAndFlagsMalformedDatagrams)
{
    // An announcement of 10.1.3.26: octets 1, 3 and 26 travel escaped.
    SendRaw({0x01, 0x11, 0x00, 0x1A, 0x5A, 0x1A, 0x43, 0x1A, 0x41, 0x0A, 0x03}, 50025);
    // No end byte; a reply too short to hold its address; an unknown opcode.
    SendRaw({0x01, 0x11, 0x00, 0x14}, 50025);
    SendRaw({0xAB, 0x00, 0x00, 0x00}, 50027);
    SendRaw({0xBF}, 50026);
    // A start byte inside a frame; a message past 128 bytes.
    SendRaw({0x01, 0x11, 0x01, 0x22, 0x03}, 50025);
    std::vector<std::uint8_t> tooLong(131, 0x10);
    tooLong.front() = 0x01;
    tooLong.back() = 0x03;
    SendRaw(tooLong, 50024);

    const std::string rows =
        Decode({"udp.dstport", "orvel.msg_type", "orvel.ip", "orvel.frame.escapes", "_ws.expert.message"});
    EXPECT_TRUE(Contains(rows, "50025\t0x11\t10.1.3.26\t3\t\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50025\t\t\t\tMalformed frame: frame without end byte (0x03)\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50027\t\t\t\tReply of 4 bytes, shorter than the 24 it must hold\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50026\t\t\t\tRequest of 1 bytes, expected 104,Unknown opcode 0xBF\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50025\t\t\t\tMalformed frame: start byte inside the frame at offset 2\n")) << rows;
    EXPECT_TRUE(Contains(rows, "50024\t\t\t\tMalformed frame: message longer than 128 bytes\n")) << rows;
}

}  // namespace
}  // namespace orvel::ctl::test
