// SPDX-License-Identifier: MIT
// The namespace lab itself: isolation, links, the bridge, children.
#include "netns_lab.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "udp_endpoint.h"

namespace orvel::test {
namespace {

// Checks the lab against the real kernel, so it needs the same privileges and ip command as the
// lab. Namespaces are told apart by the inode number of their /proc entries, which NamespaceOf
// reads, with 0 for a failed stat. Each test builds its own lab, and the lab's destructor clears
// up even when an ASSERT leaves the test early.
ino_t NamespaceOf(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 ? info.st_ino : 0;
}

TEST(NetnsLab, TheTestProcessIsOutsideTheMachinesNamespace)
{
    // Process 1 stands for the machine, so this holds only if main moved the process before the
    // tests ran.
    EXPECT_NE(NamespaceOf("/proc/self/ns/net"), NamespaceOf("/proc/1/ns/net"));
}

TEST(NetnsLab, RunInJoinsTheNamespaceAndLeavesTheCallerWhereItWas)
{
    NetnsLab lab;
    const int ns = lab.AddNamespace("one");
    ASSERT_GE(ns, 0) << lab.Error();
    const ino_t before = NamespaceOf("/proc/thread-self/ns/net");
    ino_t inside = 0;
    ASSERT_TRUE(lab.RunIn(ns, [&] { inside = NamespaceOf("/proc/thread-self/ns/net"); })) << lab.Error();
    // stat follows the descriptor link in Path to the namespace itself, so both views give the
    // same inode.
    EXPECT_EQ(inside, NamespaceOf(lab.Path(ns).c_str()));
    EXPECT_NE(inside, before);
    EXPECT_EQ(NamespaceOf("/proc/thread-self/ns/net"), before);
}

TEST(NetnsLab, BridgeCarriesBroadcastsBetweenNamespaces)
{
    NetnsLab lab;
    const int bridge = lab.AddBridge();
    const int a = lab.AddNamespace("a");
    const int b = lab.AddNamespace("b");
    const int c = lab.AddNamespace("c");
    ASSERT_TRUE(bridge >= 0 && a >= 0 && b >= 0 && c >= 0) << lab.Error();
    // All three use the name e0 without a clash, because interface names are unique only within a
    // namespace.
    ASSERT_TRUE(lab.Attach(bridge, a, "e0", "10.88.0.1/24")) << lab.Error();
    ASSERT_TRUE(lab.Attach(bridge, b, "e0", "10.88.0.2/24")) << lab.Error();
    ASSERT_TRUE(lab.Attach(bridge, c, "e0", "10.88.0.3/24")) << lab.Error();

    UdpEndpoint sender(lab, a, 0);
    // The receivers are bound before anything is sent; a datagram that finds no socket on its port
    // is dropped.
    UdpEndpoint inB(lab, b, 4000);
    UdpEndpoint inC(lab, c, 4000);
    ASSERT_TRUE(sender.Ok() && inB.Ok() && inC.Ok()) << sender.Error() << inB.Error() << inC.Error();
    ASSERT_TRUE(sender.EnableBroadcast());
    ASSERT_TRUE(sender.SendTo("10.88.0.255", 4000, {1, 2, 3}));
    for (UdpEndpoint* receiver : {&inB, &inC}) {
        const std::optional<ReceivedDatagram> got = receiver->Receive(2000);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(got->from, "10.88.0.1");
        EXPECT_EQ(got->to, "10.88.0.255");
    }
}

TEST(NetnsLab, SpawnedChildrenRunInTheirNamespace)
{
    NetnsLab lab;
    const int a = lab.AddNamespace("a");
    const int b = lab.AddNamespace("b");
    ASSERT_TRUE(a >= 0 && b >= 0) << lab.Error();
    // No addresses are given, as only the presence of the two links matters here.
    ASSERT_TRUE(lab.Link(a, "va", "", b, "vb", "")) << lab.Error();
    // `ip link show` fails for a link that is not in the child's namespace.
    const pid_t seesVa = lab.Spawn(a, {"ip", "link", "show", "va"});
    const pid_t seesVb = lab.Spawn(a, {"ip", "link", "show", "vb"});
    ASSERT_GT(seesVa, 0) << lab.Error();
    ASSERT_GT(seesVb, 0) << lab.Error();
    EXPECT_EQ(lab.Wait(seesVa, 5000), 0);
    EXPECT_NE(lab.Wait(seesVb, 5000), 0);
    // A program that cannot be found has to fail in Spawn itself, not show up later as a child's
    // exit status.
    EXPECT_LT(lab.Spawn(a, {"orvel-no-such-program"}), 0);
}

TEST(NetnsLab, StopEndsALongRunningChild)
{
    NetnsLab lab;
    const int a = lab.AddNamespace("a");
    ASSERT_GE(a, 0) << lab.Error();
    const pid_t sleeper = lab.Spawn(a, {"sleep", "30"});
    ASSERT_GT(sleeper, 0) << lab.Error();
    EXPECT_EQ(lab.Wait(sleeper, 50), -1) << "still running";
    const auto start = std::chrono::steady_clock::now();
    lab.Stop(sleeper);
    // sleep dies of SIGTERM, so Stop should return well before its default grace of 1000 ms is
    // used up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Signal 0 only tests whether the pid exists. A zombie still exists, so failure here shows
    // that the child was reaped as well as ended.
    EXPECT_NE(::kill(sleeper, 0), 0) << "reaped";
}

TEST(NetnsLab, FailuresSayWhy)
{
    NetnsLab lab;
    EXPECT_FALSE(lab.Ip(7, {"link"}));
    EXPECT_EQ(lab.Error(), "no namespace 7");
    const int a = lab.AddNamespace("a");
    ASSERT_GE(a, 0) << lab.Error();
    // The interface name can reach Error() only through the output of ip, which Ip appends to the
    // namespace's name.
    EXPECT_FALSE(lab.AddAddress(a, "missing0", "10.1.1.1/24"));
    EXPECT_NE(lab.Error().find("missing0"), std::string::npos) << lab.Error();
}

}  // namespace
}  // namespace orvel::test
