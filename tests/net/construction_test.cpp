// SPDX-License-Identifier: MIT
// The construction steps in order: a failing step logs its one line and the
// later steps don't run, but the object still sends.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "net/udps.h"
#include "protocol/config_packet.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_sys.h"

namespace orvel::test {
namespace {

// A UDPs object is built on a fake system layer in which one chosen call can be made to fail, and
// what construction leaves behind is compared with a table. The fake must be installed, and the
// fault set, before the object is constructed, because sockets, binds and threads are all made in
// its constructor. The same object then sends, and its destruction must bring the open sockets to
// zero. Two further tests look at the bind addresses, socket options and thread arguments, and at
// a refused option.
struct Fault {
    const char* call;
    int nth;
    int code;
};

// The counts are what remains after the failing step: sockets still open, binds that succeeded and
// threads that started.
struct StepCase {
    const char* name;
    std::optional<Fault> fault;
    const char* log;  // nullptr: nothing logged
    std::size_t sockets;
    std::size_t binds;
    std::size_t threads;
};

// Rows follow the construction order: socket, bind and thread for BOOT, then the same for APP. The
// number in a fault counts calls of that name, so the second "Bind" is the APP one. When it fails,
// both sockets are open but only BOOT is bound and has a thread, giving 2, 1, 1.
const StepCase kSteps[] = {
    {"no fault", std::nullopt, nullptr, 2, 2, 2},
    {"BOOT socket", Fault{"OpenUdpSocket", 1, EMFILE}, "Can't create udp BOOT socket. Error code = 24", 0, 0, 0},
    {"BOOT bind", Fault{"Bind", 1, 98 /* EADDRINUSE on Linux */}, "Can't bind udp BOOT socket. Error code = 98", 1, 0,
     0},
    {"BOOT thread", Fault{"StartThread", 1, EAGAIN}, "Error Creating BOOT Thread in UDPs::UDPs\n", 1, 1, 0},
    {"APP socket", Fault{"OpenUdpSocket", 2, ENFILE}, "Can't create udp APP socket. Error code = 23", 1, 1, 1},
    {"APP bind", Fault{"Bind", 2, EACCES}, "Can't bind udp APP socket. Error code = 13", 2, 1, 1},
    {"APP thread", Fault{"StartThread", 2, EAGAIN}, "Error Creating APP Thread in UDPs::UDPs\n", 2, 2, 1},
};

class Construction : public testing::TestWithParam<StepCase> {
protected:
    Construction()
    {
        // Two adapters give the address table two entries and make a broadcast go out twice.
        fake.adapters = {{"eth0", "192.168.1.10", "255.255.255.0"}, {"eth1", "10.0.0.5", "255.0.0.0"}};
        if (GetParam().fault)
            fake.Fail(GetParam().fault->call, GetParam().fault->nth, GetParam().fault->code);
    }

    // Declared before the object that refers to it, so the fake is built first and destroyed last.
    FakeSys fake;
    ScopedFakeSys installed{fake};
};

TEST_P(Construction, LogsOneLineAndSkipsTheLaterSteps)
{
    // The inner block ends the life of the UDPs object before the final socket count.
    const StepCase& step = GetParam();
    {
        UDPs udps(nullptr);
        const std::vector<std::string> logs = fake.Logs();
        if (step.log == nullptr) {
            EXPECT_TRUE(logs.empty());
        } else {
            // Stops the test here on a wrong count, since the next line reads the first entry.
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0], step.log);
        }
        EXPECT_EQ(fake.OpenSockets(), step.sockets);
        EXPECT_EQ(fake.binds.size(), step.binds);
        EXPECT_EQ(fake.threads.size(), step.threads);
        // BOOT always comes first, so one open socket must be BOOT's and two mean both. A socket
        // whose bind failed stays valid until destruction.
        EXPECT_EQ(udps.m_sockBoot.valid(), step.sockets >= 1);
        EXPECT_EQ(udps.m_sockApp.valid(), step.sockets >= 2);
        EXPECT_EQ(udps.m_dwBootThreadId != 0, step.threads >= 1);
        EXPECT_EQ(udps.m_dwAppThreadId != 0, step.threads >= 2);
        // The codec and the table come first and are there whatever failed.
        EXPECT_EQ(udps.m_codec.framingEnabled, 1);
        EXPECT_EQ(udps.m_nAddrCount, 2);

        fake.ClearRecords();
        // One broadcast for each of the two adapters plus one direct request makes three sends.
        // This holds even in the row with no receive socket at all, so sending can't depend on
        // those.
        EXPECT_EQ(udps.SendBroadcastRequest(MakeConfigRequest(OP_GET_CONFIG)), 0);
        EXPECT_EQ(udps.SendRequest("192.168.1.20", MakeConfigRequest(OP_PRESENCE)), 0);
        EXPECT_EQ(fake.Sends().size(), 3u);
        EXPECT_TRUE(fake.Logs().empty());
        EXPECT_EQ(fake.OpenSockets(), step.sockets) << "a send left its socket open";
    }
    EXPECT_EQ(fake.OpenSockets(), 0u) << "the destructor closes the receive sockets it has";
}

INSTANTIATE_TEST_SUITE_P(Steps, Construction, testing::ValuesIn(kSteps), CaseName<StepCase>);

TEST(ConstructionSockets, BindBothPortsOnAnyAddressWithoutAddressReuse)
{
    FakeSys fake;
    ScopedFakeSys installed{fake};
    UDPs udps(nullptr);
    ASSERT_EQ(fake.binds.size(), 2u);
    EXPECT_EQ(fake.binds[0].socket, udps.m_sockBoot.handle());
    EXPECT_EQ(fake.binds[0].address, "0.0.0.0");
    EXPECT_EQ(fake.binds[0].port, PORT_BOOT_HOST);
    EXPECT_EQ(fake.binds[1].socket, udps.m_sockApp.handle());
    EXPECT_EQ(fake.binds[1].address, "0.0.0.0");
    EXPECT_EQ(fake.binds[1].port, PORT_APP_HOST);
    // A larger receive buffer, and the port for this socket alone: reuse
    // would let a second copy of the program steal the replies. Both are set
    // before the bind, where an exclusive use must be.
    using Option = sys::SocketOption;
    ASSERT_EQ(fake.options.size(), 4u);
    const FakeSys::Option expected[] = {{udps.m_sockBoot.handle(), Option::ReceiveBuffer, 8 << 20},
                                        {udps.m_sockBoot.handle(), Option::ExclusiveAddressUse, 1},
                                        {udps.m_sockApp.handle(), Option::ReceiveBuffer, 8 << 20},
                                        {udps.m_sockApp.handle(), Option::ExclusiveAddressUse, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fake.options[i].socket, expected[i].socket) << i;
        EXPECT_EQ(fake.options[i].option, expected[i].option) << i;
        EXPECT_EQ(fake.options[i].value, expected[i].value) << i;
    }
    ASSERT_EQ(fake.threads.size(), 2u);
    EXPECT_EQ(fake.threads[0].arg, &udps);
    EXPECT_EQ(fake.threads[1].arg, &udps);
    EXPECT_NE(udps.m_dwBootThreadId, udps.m_dwAppThreadId);
}

TEST(ConstructionSockets, ARefusedReceiveBufferSizeChangesNothing)
{
    FakeSys fake;
    ScopedFakeSys installed{fake};
    // The first option set is the BOOT receive buffer. Its refusal is neither logged nor treated
    // as a failed step: both binds and both threads still follow.
    fake.Fail("SetOption", 1, ENOBUFS);
    UDPs udps(nullptr);
    EXPECT_TRUE(fake.Logs().empty());
    EXPECT_EQ(fake.binds.size(), 2u);
    EXPECT_EQ(fake.threads.size(), 2u);
}

}  // namespace
}  // namespace orvel::test
