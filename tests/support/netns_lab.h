// SPDX-License-Identifier: MIT
// A virtual network for socket tests, made of Linux network namespaces.
//
//   orvel::test::NetnsLab lab;
//   const int host = lab.AddNamespace("host");
//   const int device = lab.AddNamespace("device");
//   lab.Link(host, "h0", "10.9.0.1/24", device, "d0", "10.9.0.2/24");
//   lab.RunIn(host, [&] { /* sockets and threads made here live in host */ });
//   const int fd = lab.SocketIn(device, AF_INET, SOCK_DGRAM, 0);
//   const pid_t sim = lab.Spawn(device, {"orvel_devsim", "--flag"});
//
// The namespaces have no name in /run/netns: each is held by a descriptor of
// this process, so the kernel removes it, with its links and bridge, as soon
// as the process is gone, however it ends (SIGKILL by a ctest timeout too).
// Spawned children are killed by the destructor and get SIGKILL from the
// kernel if the thread that spawned them dies first. Nothing is ever created
// in the machine's own namespace: call EnterPrivateNetwork() first (the gtest
// main orvel_netns_gtest_main does), and every namespace of the lab is new.
// Needs root (CAP_SYS_ADMIN and CAP_NET_ADMIN) and the `ip` command.
// Not thread-safe: use one lab from one thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvel::test {

/// Moves the calling process into a fresh network namespace of its own, with
/// `lo` up, so that no socket the process makes can reach the machine's
/// networks. Call it before any thread exists. On failure (not root, threads
/// running, no `ip`) returns false and says why.
bool EnterPrivateNetwork(std::string* why);

/// Whether a failed EnterPrivateNetwork is a reason to skip: only where the
/// process lacks the privilege for namespaces (not root). As root, a
/// namespace that cannot be made is a fault of its own, to fail on.
bool LacksNamespacePrivilege();

/// UDP counters of one namespace (its /proc/net/snmp line).
struct UdpCounters {
    std::uint64_t inDatagrams = 0;
    std::uint64_t noPorts = 0;
    std::uint64_t inErrors = 0;
    std::uint64_t rcvbufErrors = 0;  // dropped because a receive buffer was full
};

class NetnsLab {
public:
    NetnsLab();
    /// Ends the children still running (SIGTERM, then SIGKILL after 1 s) and
    /// lets go of every namespace.
    ~NetnsLab();
    NetnsLab(const NetnsLab&) = delete;
    NetnsLab& operator=(const NetnsLab&) = delete;

    /// A new namespace with `lo` up; its index, or -1 (see Error()).
    int AddNamespace(const std::string& label);
    /// A veth pair: ifA in a, ifB in b, both up; a cidr such as "10.9.0.1/24"
    /// is added to its end, an empty one adds no address.
    bool Link(int a, const std::string& ifA, const std::string& cidrA, int b, const std::string& ifB,
              const std::string& cidrB);
    /// A bridge `br0`, up, in a namespace of its own; the bridge's index or -1.
    int AddBridge();
    /// Plugs ns into the bridge by a veth pair whose end in ns is ifName.
    bool Attach(int bridge, int ns, const std::string& ifName, const std::string& cidr);
    bool AddAddress(int ns, const std::string& ifName, const std::string& cidr);
    bool AddDefaultRoute(int ns, const std::string& gateway);
    /// Runs `ip args...` inside ns and waits for it (at most 10 s).
    bool Ip(int ns, const std::vector<std::string>& args);

    /// Runs fn on a new thread that has joined ns, and waits for it. Sockets
    /// made there stay in ns when used from any thread; threads started there
    /// start in ns. False (fn not run) when ns cannot be joined.
    bool RunIn(int ns, const std::function<void()>& fn);
    /// socket() inside ns, close-on-exec; -1 on failure.
    int SocketIn(int ns, int domain, int type, int protocol);
    bool ReadUdpCounters(int ns, UdpCounters* out);

    /// Starts argv (argv[0] searched in PATH, /usr/sbin and /sbin) inside ns,
    /// with the lab's stdout and stderr (or outFd for both) and no other
    /// descriptor; its pid or -1. Spawn from a thread that outlives the
    /// child: the test's main thread.
    pid_t Spawn(int ns, const std::vector<std::string>& argv, int outFd = -1);
    /// Waits for a child of Spawn; its exit status (128 + signal when killed),
    /// or -1 when it still runs after timeoutMs (it keeps running).
    int Wait(pid_t pid, int timeoutMs);
    /// SIGTERM, then SIGKILL after graceMs; reaps it.
    void Stop(pid_t pid, int graceMs = 1000);

    /// "/proc/<pid>/fd/<n>": the namespace for `ip link set X netns PATH` or
    /// `nsenter --net=PATH`, while the lab lives.
    std::string Path(int ns) const;
    /// "orvt<pid>-<n>-<label>", unique on the machine, for messages.
    std::string Name(int ns) const;
    /// What the last failed call reported.
    const std::string& Error() const
    {
        return m_error;
    }

private:
    struct Namespace {
        int fd = -1;
        std::string name;
    };

    bool Valid(int ns);
    bool Fail(const std::string& what);

    std::vector<Namespace> m_namespaces;
    std::vector<pid_t> m_children;
    int m_ports = 0;
    std::string m_error;
};

}  // namespace orvel::test
