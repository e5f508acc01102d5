// SPDX-License-Identifier: MIT
#include "udps_link.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "net/address_readings.h"
#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "session.h"
#include "tests/support/fake_sys.h"

namespace orvel::ctl {
namespace {

class UdpsLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        sys.adapters = {{"eth0", "10.77.1.1", "255.255.255.0"},
                        {"eth0", "10.0.0.5", "255.0.0.0"},
                        {"eth1", "172.16.5.4", "255.255.240.0"}};
    }

    orvel::test::FakeSys sys;
    orvel::test::ScopedFakeSys useFakeSys{sys};  // no real socket, no thread
};

TEST_F(UdpsLinkTest, KnowsTheWorkstationsNetworksFromTheInterfaceTable)
{
    UDPs transport(nullptr);
    const UdpsLink link(transport);
    const struct {
        Octets address;
        bool local;
    } cases[] = {
        {{10, 77, 1, 50}, true},   {{10, 77, 2, 50}, true},  // inside 10.0.0.0/8 as well
        {{10, 200, 0, 1}, true},   {{11, 0, 0, 1}, false},     {{172, 16, 15, 254}, true},
        {{172, 16, 16, 1}, false}, {{192, 168, 1, 20}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link.OnLocalNetwork(c.address), c.local) << FormatIpv4(c.address);
}

TEST_F(UdpsLinkTest, SendsTheWholeDatagramToTheDevicePort)
{
    UDPs transport(nullptr);
    UdpsLink link(transport);
    ASSERT_TRUE(link.SendConfig({10, 77, 1, 20}, MakeConfigRequest(OP_GET_CONFIG)));
    const std::uint8_t toSettings = 0x18;
    ASSERT_TRUE(link.SendApp({10, 77, 1, 21}, &toSettings, 1));
    const auto sends = sys.Sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].destination, "10.77.1.20");
    EXPECT_EQ(sends[0].port, PORT_BOOT_DEVICE);
    EXPECT_EQ(sends[0].bytes.size(), 104u);
    EXPECT_EQ(sends[1].destination, "10.77.1.21");
    EXPECT_EQ(sends[1].port, PORT_APP_DEVICE);
    // The caller passes the bare message 0x18; the bytes 0x01 and 0x03 around it are added on the
    // way out.
    EXPECT_EQ(sends[1].bytes, (std::vector<std::uint8_t>{0x01, 0x18, 0x03}));
}

// Each refused network of a broadcast is named, not only the last one, and
// a send that went out everywhere leaves nothing to tell.
TEST_F(UdpsLinkTest, EveryRefusedNetworkOfABroadcastIsTold)
{
    UDPs transport(nullptr);
    UdpsLink link(transport);
    ReplyCollector replies(1);
    std::ostringstream out;
    std::ostringstream err;
    Session session(link, replies, out, err);
    int sendTo = 0;
    sys.inject = [&](std::string_view call) { return call == "SendTo" && ++sendTo != 2 ? ENETUNREACH : 0; };
    EXPECT_TRUE(session.Sent(link.BroadcastConfig(MakeConfigRequest(OP_GET_CONFIG)))) << "one network took it";
    const std::string reason = sys::ErrorText(ENETUNREACH);
    EXPECT_EQ(err.str(), "orvelctl: cannot send to 10.77.1.255: " + reason +
                             "\norvelctl: cannot send to 172.16.15.255: " + reason + "\n");
    sys.inject = nullptr;
    // With the injected error gone, this broadcast must leave no failures, neither new ones nor
    // those already told above.
    EXPECT_TRUE(link.BroadcastApp(MakeAppDiscover().data(), APP_DISCOVER_SIZE));
    EXPECT_TRUE(link.TakeFailures().empty());
}

}  // namespace
}  // namespace orvel::ctl
