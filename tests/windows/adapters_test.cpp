// SPDX-License-Identifier: MIT
// The adapter list of the IP Helper interface: read inside a network
// namespace whose addresses the caller made (lab_adapters_test.sh) and names
// in ORVEL_EXPECT_ADDRESSES as "address/mask address/mask ...", and read
// from lists handed in by a stand-in for the system's call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/sys/win32/adapter_info_list.h"

namespace {

TEST(AdapterListTest, ListsTheNamespacesAddressesWithTheirMasks)
{
    const char* expected = std::getenv("ORVEL_EXPECT_ADDRESSES");
    if (expected == nullptr)
        GTEST_SKIP() << "runs inside the namespace of lab_adapters_test.sh";
    std::vector<std::string> want;
    std::istringstream words(expected);
    for (std::string word; words >> word;)
        want.push_back(word);

    orvel::sys::Sys os;
    std::vector<orvel::sys::AdapterAddress> list;
    ASSERT_TRUE(os.AdapterAddresses(&list));
    std::vector<std::string> got;
    for (const auto& entry : list) {
        EXPECT_FALSE(entry.adapter.empty());
        got.push_back(entry.address + "/" + entry.mask);
    }
    // The system's adapter order is its own; the set and each mask are ours.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

struct FakeAdapter {
    const char* description;
    std::vector<std::pair<const char*, const char*>> addresses;  // address, mask
};
using AdapterList = std::vector<FakeAdapter>;

// GetAdaptersInfo as the system answers it, over a list that may change from
// one call to the next: each call sees the next of lists, the last one for good.
class FakeAdaptersInfo {
public:
    explicit FakeAdaptersInfo(std::vector<AdapterList> lists, ULONG failWith = NO_ERROR)
        : m_lists(std::move(lists)), m_failWith(failWith)
    {
    }

    ULONG operator()(IP_ADAPTER_INFO* buffer, ULONG* size)
    {
        const AdapterList& list = m_lists[std::min(m_calls++, m_lists.size() - 1)];
        if (m_failWith != NO_ERROR)
            return m_failWith;
        if (list.empty())
            return ERROR_NO_DATA;
        std::size_t extra = 0;
        for (const FakeAdapter& adapter : list)
            extra += adapter.addresses.size() - 1;
        const auto needed = static_cast<ULONG>(list.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING));
        if (buffer == nullptr || *size < needed) {
            *size = needed;
            return ERROR_BUFFER_OVERFLOW;
        }
        // The records first, then the further addresses, all inside the caller's buffer.
        std::memset(buffer, 0, needed);
        auto* more = reinterpret_cast<IP_ADDR_STRING*>(buffer + list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            IP_ADAPTER_INFO& record = buffer[i];
            record.Next = i + 1 < list.size() ? &buffer[i + 1] : nullptr;
            std::strcpy(record.Description, list[i].description);
            IP_ADDR_STRING* entry = &record.IpAddressList;
            for (std::size_t k = 0; k < list[i].addresses.size(); ++k) {
                if (k > 0) {
                    entry->Next = more;
                    entry = more++;
                }
                std::strcpy(entry->IpAddress.String, list[i].addresses[k].first);
                std::strcpy(entry->IpMask.String, list[i].addresses[k].second);
            }
        }
        return NO_ERROR;
    }

    std::size_t Calls() const
    {
        return m_calls;
    }

private:
    std::vector<AdapterList> m_lists;
    ULONG m_failWith;
    std::size_t m_calls = 0;
};

const FakeAdapter kWired{"Wired", {{"10.77.1.5", "255.255.255.0"}, {"10.77.9.5", "255.255.0.0"}}};
const FakeAdapter kWireless{"Wireless", {{"172.16.5.4", "255.255.240.0"}}};
const FakeAdapter kVpn{"VPN", {{"10.8.0.2", "255.255.255.252"}}};
// How the list shows an adapter that is up but has no IPv4 address.
const FakeAdapter kNoAddress{"Unconfigured", {{"0.0.0.0", "0.0.0.0"}}};

std::vector<AdapterList> Growing(std::size_t lists)
{
    std::vector<AdapterList> growing;
    for (std::size_t i = 1; i <= lists; ++i)
        growing.emplace_back(i, kVpn);
    return growing;
}

TEST(AdapterTable, OneEntryPerIPv4AddressOfTheListAsItIsWhenRead)
{
    struct Case {
        const char* what;
        std::vector<AdapterList> lists;
        ULONG failWith;
        bool read;
        std::vector<std::string> entries;  // "adapter address/mask"
    };
    const std::vector<std::string> all = {"Wired 10.77.1.5/255.255.255.0", "Wired 10.77.9.5/255.255.0.0",
                                          "Wireless 172.16.5.4/255.255.240.0", "VPN 10.8.0.2/255.255.255.252"};
    const Case cases[] = {
        {"a steady list", {{kWired, kWireless, kVpn}}, NO_ERROR, true, all},
        {"an adapter joins between sizing and filling", {{kWired}, {kWired, kWireless, kVpn}}, NO_ERROR, true, all},
        {"it joins one at a time, twice",
         {{kWired}, {kWired, kWireless}, {kWired, kWireless, kVpn}},
         NO_ERROR,
         true,
         all},
        {"adapters without an IPv4 address",
         {{kNoAddress, kWired, kNoAddress, kWireless, kVpn, kNoAddress}},
         NO_ERROR,
         true,
         all},
        {"only an adapter without an address", {{kNoAddress}}, NO_ERROR, true, {}},
        {"no adapter at all", {{}}, NO_ERROR, true, {}},
        {"a list that never stops growing", Growing(64), NO_ERROR, false, {}},
        {"the call fails", {{kWired}}, ERROR_NOT_SUPPORTED, false, {}},
    };
    for (const Case& c : cases) {
        FakeAdaptersInfo fake(c.lists, c.failWith);
        std::vector<orvel::sys::AdapterAddress> read;
        EXPECT_EQ(orvel::sys::win32::ReadAdapterAddresses(std::ref(fake), &read), c.read) << c.what;
        std::vector<std::string> entries;
        for (const auto& entry : read)
            entries.push_back(entry.adapter + " " + entry.address + "/" + entry.mask);
        EXPECT_EQ(entries, c.entries) << c.what;
        EXPECT_LE(fake.Calls(), 16u) << c.what << ": asked without end";
    }
}

}  // namespace
