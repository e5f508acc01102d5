// SPDX-License-Identifier: MIT
#include "netns_lab.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"

namespace orvel::test {
namespace {

// Builds a throwaway network out of Linux network namespaces, each held open by a descriptor in
// m_namespaces and named to callers by its index there. Work inside a namespace happens either on
// a short-lived thread that joins it, which is joined before the call returns, or in a child
// process started there, such as the ip command. Methods that take an index check it first and
// leave the reason for a failure in m_error. Pids from Spawn stay in m_children until Wait or Stop
// reaps them, and the destructor stops the remainder before it closes the descriptors.
constexpr int kCommandTimeoutMs = 10000;

std::atomic<int> g_namespaceCounter{0};

std::string ErrnoText(const char* call, int code)
{
    return std::string(call) + ": " + std::strerror(code);
}

}  // namespace

NetnsLab::NetnsLab() = default;

NetnsLab::~NetnsLab()
{
    // Stop erases from m_children, so the loop walks a copy; iterating the member itself would use
    // invalidated iterators.
    const std::vector<pid_t> children = m_children;
    for (const pid_t pid : children)
        Stop(pid);
    for (const Namespace& ns : m_namespaces)
        ::close(ns.fd);
}

bool NetnsLab::Fail(const std::string& what)
{
    // Successful calls do not clear this text, so it means something only right after a failure.
    // Returning false lets callers write return Fail(...).
    m_error = what;
    return false;
}

bool NetnsLab::Valid(int ns)
{
    if (ns >= 0 && static_cast<std::size_t>(ns) < m_namespaces.size())
        return true;
    return Fail("no namespace " + std::to_string(ns));
}

int NetnsLab::AddNamespace(const std::string& label)
{
    // A thread of its own unshares, so the caller's namespace never changes.
    int fd = -1;
    int error = 0;
    std::thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            error = errno;
            return;
        }
        // The open descriptor keeps the namespace alive after this thread ends. The path has to be
        // thread-self, because /proc/self shows the main thread's namespace, which did not change.
        fd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            error = errno;
    }).join();
    if (fd < 0) {
        Fail(ErrnoText(error == 0 ? "open" : "unshare(CLONE_NEWNET)", error));
        return -1;
    }
    const int index = static_cast<int>(m_namespaces.size());
    // The counter is shared by all labs of the process, so two labs never produce the same name:
    // pid 1234, counter 0 and label "host" give "orvt1234-0-host". The entry is stored before lo
    // is set up, so the destructor closes the descriptor even if that step fails.
    m_namespaces.push_back(
        Namespace{fd, "orvt" + std::to_string(::getpid()) + "-" + std::to_string(g_namespaceCounter++) + "-" + label});
    if (!Ip(index, {"link", "set", "lo", "up"}))
        return -1;
    return index;
}

bool NetnsLab::Ip(int ns, const std::vector<std::string>& args)
{
    if (!Valid(ns))
        return false;
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    if (!RunInNamespace(m_namespaces[ns].fd, argv, kCommandTimeoutMs, &output))
        return Fail(m_namespaces[ns].name + ": " + output);
    return true;
}

bool NetnsLab::AddAddress(int ns, const std::string& ifName, const std::string& cidr)
{
    // An empty cidr succeeds at once, without checking ns or running ip.
    return cidr.empty() || Ip(ns, {"addr", "add", cidr, "dev", ifName});
}

bool NetnsLab::AddDefaultRoute(int ns, const std::string& gateway)
{
    return Ip(ns, {"route", "add", "default", "via", gateway});
}

bool NetnsLab::Link(int a, const std::string& ifA, const std::string& cidrA, int b, const std::string& ifB,
                    const std::string& cidrB)
{
    // Both indexes are checked up front because Path(b) throws on a bad one instead of returning
    // an error.
    if (!Valid(a) || !Valid(b))
        return false;
    // The peer is created directly in b, so ifB needs to be unique only there. The chain stops at
    // the first failure and does not undo the steps already done.
    return Ip(a, {"link", "add", ifA, "type", "veth", "peer", "name", ifB, "netns", Path(b)}) &&
           AddAddress(a, ifA, cidrA) && AddAddress(b, ifB, cidrB) && Ip(a, {"link", "set", ifA, "up"}) &&
           Ip(b, {"link", "set", ifB, "up"});
}

int NetnsLab::AddBridge()
{
    const int bridge = AddNamespace("bridge");
    if (bridge < 0)
        return -1;
    if (!Ip(bridge, {"link", "add", "br0", "type", "bridge"}) || !Ip(bridge, {"link", "set", "br0", "up"}))
        return -1;
    return bridge;
}

bool NetnsLab::Attach(int bridge, int ns, const std::string& ifName, const std::string& cidr)
{
    // Port names p0, p1 and so on are counted per lab, not per bridge, so they cannot clash inside
    // a bridge's namespace.
    const std::string port = "p" + std::to_string(m_ports++);
    return Link(bridge, port, "", ns, ifName, cidr) && Ip(bridge, {"link", "set", port, "master", "br0"});
}

bool NetnsLab::RunIn(int ns, const std::function<void()>& fn)
{
    if (!Valid(ns))
        return false;
    int error = 0;
    // setns changes only the thread that calls it, hence a new thread. fn must not throw: an
    // exception that leaves a thread's function terminates the process.
    std::thread([&] {
        if (::setns(m_namespaces[ns].fd, CLONE_NEWNET) != 0) {
            error = errno;
            return;
        }
        fn();
    }).join();
    if (error != 0)
        return Fail(ErrnoText("setns", error));
    return true;
}

int NetnsLab::SocketIn(int ns, int domain, int type, int protocol)
{
    int fd = -1;
    int error = 0;
    if (!RunIn(ns, [&] {
            fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
            // errno belongs to each thread, so it must be copied before this one ends.
            error = errno;
        }))
        return -1;
    if (fd < 0)
        Fail(ErrnoText("socket", error));
    return fd;
}

bool NetnsLab::ReadUdpCounters(int ns, UdpCounters* out)
{
    std::string header;
    std::string values;
    // /proc/thread-self/net shows the namespace of the reading thread.
    const bool joined = RunIn(ns, [&] {
        std::ifstream snmp("/proc/thread-self/net/snmp");
        std::string line;
        while (std::getline(snmp, line)) {
            // Two lines start with "Udp:", first the column names, then the values. The colon
            // keeps "UdpLite:" lines out.
            if (line.rfind("Udp:", 0) != 0)
                continue;
            (header.empty() ? header : values) = line;
        }
    });
    if (!joined)
        return false;
    if (values.empty())
        return Fail("no Udp line in /proc/net/snmp");
    std::istringstream names(header);
    std::istringstream numbers(values);
    std::string name;
    std::string number;
    *out = UdpCounters{};
    // Names and values are paired by position, so the order of the columns does not matter. "Udp:
    // InDatagrams NoPorts" over "Udp: 5 1" gives inDatagrams 5 and noPorts 1; the leading "Udp:"
    // pair matches no name and is skipped.
    while (names >> name && numbers >> number) {
        const std::uint64_t value = std::strtoull(number.c_str(), nullptr, 10);
        if (name == "InDatagrams")
            out->inDatagrams = value;
        else if (name == "NoPorts")
            out->noPorts = value;
        else if (name == "InErrors")
            out->inErrors = value;
        else if (name == "RcvbufErrors")
            out->rcvbufErrors = value;
    }
    return true;
}

pid_t NetnsLab::Spawn(int ns, const std::vector<std::string>& argv, int outFd)
{
    if (!Valid(ns))
        return -1;
    std::string error;
    const pid_t pid = StartInNamespace(m_namespaces[ns].fd, argv, outFd, &error);
    if (pid < 0) {
        Fail(error);
        return -1;
    }
    m_children.push_back(pid);
    return pid;
}

int NetnsLab::Wait(pid_t pid, int timeoutMs)
{
    const int status = WaitChild(pid, timeoutMs);
    // A reaped pid can be reused by the kernel, so it is forgotten here; otherwise the destructor
    // could signal an unrelated process. After a timeout it stays listed.
    if (status >= 0)
        std::erase(m_children, pid);
    return status;
}

// Pass only a pid that has not been reaped yet, since the signal goes out before anything is
// checked.
void NetnsLab::Stop(pid_t pid, int graceMs)
{
    ::kill(pid, SIGTERM);
    if (WaitChild(pid, graceMs) < 0) {
        ::kill(pid, SIGKILL);
        WaitChild(pid, 5000);
    }
    std::erase(m_children, pid);
}

std::string NetnsLab::Path(int ns) const
{
    // The pid is spelled out because the path is opened by other processes such as ip, for which
    // /proc/self would be their own entry. A bad index throws std::out_of_range.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(m_namespaces.at(ns).fd);
}

std::string NetnsLab::Name(int ns) const
{
    return m_namespaces.at(ns).name;
}

}  // namespace orvel::test
