// SPDX-License-Identifier: MIT
// The whole program over the real transport on the fake Sys: a scripted
// device answers what reaches it, and a fault injected into the Sys gives
// the exit status that the manual names for it.
#include "program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/config_packet.h"
#include "session.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_sys.h"

namespace orvel::ctl {
namespace {

constexpr sys::Ipv4Endpoint kDevice{0x14014D0A, PORT_BOOT_DEVICE};  // 10.77.1.20

// The codes each platform's socket calls fail with.
#if defined(_WIN32)
constexpr int kNoRoute = 10051;    // WSAENETUNREACH
constexpr int kNoSockets = 10024;  // WSAEMFILE
#else
constexpr int kNoRoute = ENETUNREACH;
constexpr int kNoSockets = EMFILE;
#endif
constexpr char kCannotSend[] = "orvelctl: cannot send to 10.77.1.20: ";  // and the system's reason

// Every call of `call` from the nth on fails with code.
struct Fault {
    const char* call;
    int from;
    int code;
};

struct ExitCase {
    const char* name;
    std::vector<std::string_view> args;
    bool deviceAnswers;
    bool deviceTakesChanges;
    std::optional<Fault> fault;
    int exit;
    const char* errSays;  // a part of what the program writes to its error stream
};

// The device at 10.77.1.20 in settings mode: it answers a configuration
// query sent to it or to its network's broadcast address, and changes its
// CAN speed when told to and able to.
class ScriptedDevice {
public:
    ScriptedDevice(test::FakeSys& os, bool answers, bool takesChanges)
        : m_os(os), m_answers(answers), m_takesChanges(takesChanges)
    {
        m_config.ip = {10, 77, 1, 20};
        m_config.mask = {255, 255, 255, 0};
        m_config.gateway = {10, 77, 1, 1};
        m_config.mac = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        m_config.canSpeedCode = 28;  // 500
        m_config.modeFlag = MODE_FLAG_SETTINGS;
    }

    void OnSend(const test::SentDatagram& sent)
    {
        if (!m_answers || sent.error != 0 || sent.port != PORT_BOOT_DEVICE || sent.bytes.size() != CONFIG_PACKET_SIZE ||
            (sent.destination != "10.77.1.20" && sent.destination != "10.77.1.255"))
            return;
        ConfigPacket request{};
        std::copy(sent.bytes.begin(), sent.bytes.end(), request.begin());
        if (request[0] == OP_SET_CAN_SPEED && m_takesChanges)
            m_config.canSpeedCode = DecodeSetCanSpeedRequest(request);
        if (request[0] == OP_GET_CONFIG) {
            const ConfigPacket reply = EncodeConfigReply(m_config);
            m_os.Deliver(PORT_BOOT_HOST, std::vector<std::uint8_t>(reply.begin(), reply.end()),
                         {kDevice.address, PORT_BOOT_DEVICE});
        }
    }

private:
    test::FakeSys& m_os;
    bool m_answers;
    bool m_takesChanges;
    DeviceConfig m_config;
};

const ExitCase kCases[] = {
    {"confirmed", {"show", "10.77.1.20", "--timeout", "300"}, true, true, std::nullopt, EXIT_DONE, ""},
    {"change confirmed", {"set-can", "10.77.1.20", "250", "--timeout", "300"}, true, true, std::nullopt, EXIT_DONE, ""},
    {"no answer", {"show", "10.77.1.20", "--timeout", "300"}, false, false, std::nullopt, EXIT_NOT_DONE, ""},
    {"change not taken",
     {"set-can", "10.77.1.20", "250", "--timeout", "300"},
     true,
     false,
     std::nullopt,
     EXIT_NOT_DONE,
     ""},
    {"bad argument", {"set-can", "10.77.1.20", "333"}, true, true, std::nullopt, EXIT_USAGE, "333"},
    {"send refused",
     {"show", "10.77.1.20", "--timeout", "300"},
     true,
     true,
     Fault{"SendTo", 1, kNoRoute},
     EXIT_TRANSPORT,
     kCannotSend},
    {"no send socket",
     {"show", "10.77.1.20", "--timeout", "300"},
     true,
     true,
     Fault{"OpenUdpSocket", 3, kNoSockets},
     EXIT_TRANSPORT,
     kCannotSend},
    {"port taken", {"show", "10.77.1.20"}, true, true, Fault{"Bind", 1, EADDRINUSE}, EXIT_TRANSPORT, "cannot receive"},
    {"no receive thread", {"discover"}, true, true, Fault{"StartThread", 2, EAGAIN}, EXIT_TRANSPORT, "cannot receive"},
};

void PrintTo(const ExitCase& c, std::ostream* out)
{
    *out << c.name;
}

struct Outcome {
    int exit;
    std::string out;
    std::string err;
};

// The program on os with the case's device and fault.
Outcome RunCase(const ExitCase& c, test::FakeSys& os)
{
    os.runThreads = true;  // the receive threads wait for what the device delivers
    os.adapters = {{"eth0", "10.77.1.1", "255.255.255.0"}};
    ScriptedDevice device(os, c.deviceAnswers, c.deviceTakesChanges);
    os.onSend = [&](const test::SentDatagram& sent) { device.OnSend(sent); };
    if (c.fault) {
        os.inject = [fault = *c.fault, calls = 0](std::string_view call) mutable {
            return call == fault.call && ++calls >= fault.from ? fault.code : 0;
        };
    }
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int exit = RunProgram(c.args, in, out, err, os);
    os.onSend = nullptr;
    os.inject = nullptr;
    return Outcome{exit, out.str(), err.str()};
}

class ExitStatus : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitStatus, IsTheOneTheManualNames)
{
    const ExitCase& c = GetParam();
    test::FakeSys os;
    const Outcome outcome = RunCase(c, os);
    EXPECT_EQ(outcome.exit, c.exit) << outcome.err;
    EXPECT_NE(outcome.err.find(c.errSays), std::string::npos) << outcome.err;
    if (c.errSays == kCannotSend) {
        EXPECT_EQ(outcome.err, kCannotSend + sys::ErrorText(c.fault->code) + "\n") << "told once, and not waited for";
    }
    EXPECT_EQ(os.OpenSockets(), 0u) << "the transport closed every socket";
    EXPECT_NE(&sys::Current(), &os) << "installed for the run only";
    if (c.exit == EXIT_USAGE) {
        EXPECT_TRUE(os.Sends().empty()) << "nothing sent after a wrong argument";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ExitStatus, testing::ValuesIn(kCases), orvel::test::CaseName<ExitCase>);

// What the program says speaks of the platform it runs on: the Windows build
// names no Linux notion (a network namespace, root, errno), and each build
// says where the receive ports are held in its own terms.
TEST(PlatformTerms, EveryMessageSpeaksOfThePlatformItRunsOn)
{
#if defined(_WIN32)
    const std::vector<std::string> foreign = {"namespace", "root", "sudo", "errno", "Linux", "POSIX"};
    const std::string portsHeld = "is orvel_config.exe or another orvelctl.exe running on this computer?";
    const std::string oneAtATime = "only one of the two can run at a time on one computer.";
#else
    const std::vector<std::string> foreign = {".exe", "Windows", "this computer"};
    const std::string portsHeld = "is orvel_config or another orvelctl running in this network namespace?";
    const std::string oneAtATime = "one workstation (one network namespace)";
#endif
    std::string said;
    for (const ExitCase& c : kCases) {
        test::FakeSys os;
        const Outcome outcome = RunCase(c, os);
        said += outcome.out + outcome.err;
        if (std::string_view(c.name) == "port taken") {
            EXPECT_NE(outcome.err.find(portsHeld), std::string::npos) << outcome.err;
        }
    }
    std::istringstream in;
    std::ostringstream help;
    std::ostringstream err;
    ASSERT_EQ(RunProgram({"--help"}, in, help, err), EXIT_DONE);
    EXPECT_NE(help.str().find(oneAtATime), std::string::npos) << help.str();
    said += help.str();
    for (const std::string& word : foreign)
        EXPECT_EQ(said.find(word), std::string::npos) << "\"" << word << "\" in:\n" << said;
}

}  // namespace
}  // namespace orvel::ctl
