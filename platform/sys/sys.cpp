// SPDX-License-Identifier: MIT
#include "sys.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace orvel::sys {

Sys::~Sys() = default;

int Sys::Socket(int domain, int type, int protocol)
{
    // Close-on-exec, so that a spawned ARP command inherits none of them.
    return ::socket(domain, type | SOCK_CLOEXEC, protocol);
}

int Sys::Bind(int fd, const sockaddr* address, socklen_t length)
{
    return ::bind(fd, address, length);
}

int Sys::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length)
{
    return ::setsockopt(fd, level, name, value, length);
}

ssize_t Sys::SendTo(int fd, const void* data, std::size_t length, int flags, const sockaddr* to, socklen_t toLength)
{
    return ::sendto(fd, data, length, flags | MSG_NOSIGNAL, to, toLength);
}

ssize_t Sys::Recv(int fd, void* buffer, std::size_t length, int flags)
{
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, length, flags);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

int Sys::Close(int fd)
{
    return ::close(fd);
}

int Sys::LastError()
{
    return errno;
}

bool Sys::SocketStartup()
{
    return true;
}

bool Sys::AdapterAddresses(std::vector<AdapterAddress>* out)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    // getifaddrs lists one record per address, adapters in the kernel's order.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        char mask[INET_ADDRSTRLEN] = "0.0.0.0";
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
        if (entry->ifa_netmask != nullptr) {
            const auto* m = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
            ::inet_ntop(AF_INET, &m->sin_addr, mask, sizeof mask);
        }
        out->push_back(AdapterAddress{entry->ifa_name, address, mask});
    }
    ::freeifaddrs(list);
    return true;
}

bool Sys::StartThread(ThreadRoutine routine, void* arg, std::uint32_t* threadId)
{
    static std::atomic<std::uint32_t> nextId{1};
    try {
        std::thread(routine, arg).detach();
    } catch (const std::system_error&) {
        return false;
    }
    *threadId = nextId++;
    return true;
}

void Sys::Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Sys::Log(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

namespace {

Sys& DefaultSys()
{
    // Never destroyed: the detached receive threads call it until the process
    // ends, also while static objects are destroyed after main returns.
    static Sys* const instance = new Sys;
    return *instance;
}

Sys* g_current = nullptr;

}  // namespace

Sys& Current()
{
    return g_current != nullptr ? *g_current : DefaultSys();
}

void SetCurrent(Sys* replacement)
{
    g_current = replacement;
}

void LogF(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Current().Log(line);
}

}  // namespace orvel::sys
