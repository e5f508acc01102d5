// SPDX-License-Identifier: MIT
#include "device_list.h"

#include <gtest/gtest.h>

#include "found_devices.h"

namespace orvel::ctl {
namespace {

// Checks how raw answers are reduced to one entry for each device and how a shared address is
// reported. DistinctDevices takes answers in order of arrival, folds those with the same address,
// mode and MAC into the latest one, sorts the rest and marks each entry whose address occurs more
// than once. The helper here sets the last MAC byte apart from the address, so a test can place
// two devices at one address or repeat one device.
FoundDevice Settings(Octets ip, std::uint8_t macLast, std::uint8_t canCode = 28)
{
    FoundDevice device = test::SettingsAnswer(ip, canCode);
    device.config.mac = {0x02, 0x00, 0x00, 0x00, 0x00, macLast};
    return device;
}

using test::AppAnswer;

constexpr Octets A = {10, 0, 0, 7};
constexpr Octets B = {10, 0, 0, 20};

struct Case {
    const char* name;
    std::vector<FoundDevice> answers;
    std::vector<std::string> expected;  // "address mode mac shared"
};

// The last octet is enough, as the test addresses differ only there. MacName is empty for an
// announcement, which leaves the trailing space in "7 application " and the double space before
// "shared".
std::string Line(const FoundDevice& device)
{
    return std::to_string(device.ip[3]) + " " + ModeName(device) + " " + MacName(device) +
           (device.sharedAddress ? " shared" : "");
}

TEST(DistinctDevices, OneLineForEachDeviceAndEveryLineOfASharedAddressMarked)
{
    const Case cases[] = {
        {"one device answering three times keeps its latest answer",
         {Settings(A, 1, 28), Settings(A, 1, 29), Settings(A, 1, 30)},
         {"7 settings 02:00:00:00:00:01"}},
        {"two MAC addresses at one address are two devices",
         {Settings(B, 2), Settings(A, 1), Settings(B, 3), Settings(B, 2)},
         {"7 settings 02:00:00:00:00:01", "20 settings 02:00:00:00:00:02 shared",
          "20 settings 02:00:00:00:00:03 shared"}},
        {"an announcement and a configuration reply from one address",
         {AppAnswer(A), Settings(A, 1), AppAnswer(B)},
         {"7 application  shared", "7 settings 02:00:00:00:00:01 shared", "20 application "}},
        {"announcements tell no MAC: repeated ones are one device", {AppAnswer(A), AppAnswer(A)}, {"7 application "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (const FoundDevice& device : DistinctDevices(c.answers))
            lines.push_back(Line(device));
        EXPECT_EQ(lines, c.expected);
    }
    // Line() leaves out the CAN code, so the table cannot show which answer was kept. Here code 31
    // arrives after 28 and must win.
    EXPECT_EQ(DistinctDevices({Settings(A, 1, 28), Settings(A, 1, 31)}).front().config.canSpeedCode, 31);
}

TEST(DistinctDevices, TheMessageNamesEachDeviceAndSaysWhatToDo)
{
    // The message counts and names the devices in the order given, and leaves out the MAC for
    // application mode.
    EXPECT_EQ(SharedAddressMessage({Settings(A, 1), Settings(A, 2), AppAnswer(A)}),
              "3 devices answer from 10.0.0.7 (settings mode, MAC 02:00:00:00:00:01; settings mode, MAC "
              "02:00:00:00:00:02; application mode): their answers cannot be told apart. Change one device at a time: "
              "leave only one of them connected, give it an address of its own (orvelctl set-net 10.0.0.7 IP MASK "
              "GW), then connect the next one.\n");
}

}  // namespace
}  // namespace orvel::ctl
