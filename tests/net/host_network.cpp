// SPDX-License-Identifier: MIT
#include "host_network.h"

namespace orvel::test {

HostNetwork::HostNetwork()
{
    os.realSockets = true;
    os.SetVirtual(false);
}

void HostNetwork::SetUp()
{
    host = lab.AddNamespace("host");
    ASSERT_GE(host, 0) << lab.Error();
    device = lab.AddNamespace("device");
    ASSERT_GE(device, 0) << lab.Error();
    ASSERT_TRUE(lab.Link(host, "h0", "10.77.1.1/24", device, "d0", "10.77.1.2/24")) << lab.Error();
    ASSERT_TRUE(lab.AddAddress(host, "h0", "10.77.2.1/24")) << lab.Error();
    ASSERT_TRUE(lab.AddAddress(device, "d0", "10.77.2.2/24")) << lab.Error();
    // Like a workstation's: without any route to 255.255.255.255 the kernel
    // would answer ENETUNREACH before it looks at the broadcast permission.
    ASSERT_TRUE(lab.AddDefaultRoute(host, kDeviceAddress)) << lab.Error();
}

void HostNetwork::TearDown()
{
    m_transports.clear();
}

UDPs* HostNetwork::MakeTransport(ReplySink* sink)
{
    UDPs* made = nullptr;
    InHost([&] {
        m_transports.push_back(std::make_unique<UDPs>(sink));
        made = m_transports.back().get();
    });
    return made;
}

void HostNetwork::InHost(const std::function<void()>& fn)
{
    ASSERT_TRUE(lab.RunIn(host, fn)) << lab.Error();
}

}  // namespace orvel::test
