// SPDX-License-Identifier: MIT
// The adapter list on POSIX, read from lists of getifaddrs' form that the
// test makes: entries for the IPv4 addresses of the adapters and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/sys/posix/interface_address_list.h"

namespace {

struct Record {
    const char* name;
    int family;             // AF_INET; anything else stands for another family
    std::uint32_t address;  // host order
    std::uint32_t mask;     // host order; 0 with noMask
    unsigned flags = IFF_UP;
    bool noAddress = false;  // ifa_addr null, as for an interface with no address at all
    bool noMask = false;
};

// The list getifaddrs would hand out, kept alive as long as the object.
class FakeInterfaceList {
public:
    explicit FakeInterfaceList(const std::vector<Record>& records)
    {
        for (const Record& record : records) {
            ifaddrs& entry = m_entries.emplace_back();
            entry.ifa_name = const_cast<char*>(record.name);
            entry.ifa_flags = record.flags;
            if (!record.noAddress)
                entry.ifa_addr = Socket(record.family, record.address);
            if (!record.noMask)
                entry.ifa_netmask = Socket(record.family, record.mask);
        }
        for (std::size_t i = 0; i + 1 < m_entries.size(); ++i)
            m_entries[i].ifa_next = &m_entries[i + 1];
    }

    const ifaddrs* Head() const
    {
        return m_entries.empty() ? nullptr : &m_entries.front();
    }

private:
    sockaddr* Socket(int family, std::uint32_t address)
    {
        sockaddr_in& in = m_addresses.emplace_back();
        in.sin_family = static_cast<sa_family_t>(family);
        in.sin_addr.s_addr = htonl(address);
        return reinterpret_cast<sockaddr*>(&in);
    }

    std::deque<ifaddrs> m_entries;  // stable addresses: the list points at them
    std::deque<sockaddr_in> m_addresses;
};

constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

TEST(PosixAdapterList, OneEntryPerIPv4AddressOfAnAdapter)
{
    struct Case {
        const char* what;
        std::vector<Record> records;
        std::vector<std::string> entries;  // "adapter address/mask"
    };
    const Record eth0{"eth0", AF_INET, Ip(10, 77, 1, 5), Ip(255, 255, 255, 0)};
    const Record eth0Second{"eth0", AF_INET, Ip(10, 77, 9, 5), Ip(255, 255, 0, 0)};
    const Record wlan0{"wlan0", AF_INET, Ip(172, 16, 5, 4), Ip(255, 255, 240, 0)};
    const std::vector<std::string> all = {"eth0 10.77.1.5/255.255.255.0", "eth0 10.77.9.5/255.255.0.0",
                                          "wlan0 172.16.5.4/255.255.240.0"};
    const Case cases[] = {
        {"addresses in the list's order", {eth0, eth0Second, wlan0}, all},
        {"loopback and other families between them",
         {{"lo", AF_INET, Ip(127, 0, 0, 1), Ip(255, 0, 0, 0), IFF_UP | IFF_LOOPBACK},
          eth0,
          {"eth0", AF_INET6, 0, 0},
          eth0Second,
          {"eth0", AF_PACKET, 0, 0},
          wlan0},
         all},
        {"interfaces without an address",
         {{"tun0", AF_INET, 0, 0, IFF_UP, true, true},
          eth0,
          eth0Second,
          {"br0", AF_INET, 0, 0},
          wlan0,
          {"veth1", AF_INET, 0, Ip(255, 255, 255, 0)}},
         all},
        {"an address without a mask",
         {{"ppp0", AF_INET, Ip(10, 64, 0, 2), 0, IFF_UP, false, true}},
         {"ppp0 10.64.0.2/0.0.0.0"}},
        {"nothing but loopback", {{"lo", AF_INET, Ip(127, 0, 0, 1), Ip(255, 0, 0, 0), IFF_UP | IFF_LOOPBACK}}, {}},
        {"an empty list", {}, {}},
    };
    for (const Case& c : cases) {
        const FakeInterfaceList list(c.records);
        std::vector<orvel::sys::AdapterAddress> read;
        orvel::sys::posix::ReadAdapterAddresses(list.Head(), &read);
        std::vector<std::string> entries;
        for (const auto& entry : read)
            entries.push_back(entry.adapter + " " + entry.address + "/" + entry.mask);
        EXPECT_EQ(entries, c.entries) << c.what;
    }
}

}  // namespace
