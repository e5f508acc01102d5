// SPDX-License-Identifier: MIT
#include "device_report.h"

#include <gtest/gtest.h>

#include "found_devices.h"

namespace orvel::ctl {
namespace {

using test::AppAnswer;
using test::SettingsAnswer;

// Checks the order of found devices and the text made from them as a table, JSON or CSV. The
// formatters work on FoundDevice values alone, so the tests build answers directly and set the
// shared mark by hand where they need it. The fixture gives three devices already sorted: one in
// application mode, one with a mode flag that has no name, and one with a CAN code that has no
// known speed. Each format has its own way to show a missing or unknown value, and the exact
// expected strings fix it.
std::vector<FoundDevice> Fixture()
{
    // Out of order on purpose: 10.10.1.100 sorts after 10.10.1.9 by value, before it as text.
    std::vector<FoundDevice> devices = {SettingsAnswer({10, 10, 1, 100}, 31), AppAnswer({10, 10, 1, 9}),
                                        SettingsAnswer({10, 10, 1, 9}, 28, 2)};
    SortDevices(&devices);
    return devices;
}

TEST(DeviceReport, SortsByAddressValueThenMode)
{
    const auto devices = Fixture();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].ip, (Octets{10, 10, 1, 9}));
    EXPECT_EQ(ModeName(devices[0]), "application");
    EXPECT_EQ(ModeName(devices[1]), "unknown (2)");
    EXPECT_EQ(devices[2].ip, (Octets{10, 10, 1, 100}));
}

TEST(DeviceReport, TableAlignsColumnsAndMarksWhatIsUnknown)
{
    EXPECT_EQ(FormatDeviceList(Fixture(), OutputFormat::Table),
              "ADDRESS      MODE         MAC                MASK           GATEWAY    CAN\n"
              "10.10.1.9    application  -                  -              -          -\n"
              "10.10.1.9    unknown (2)  02:00:0a:0a:01:09  255.255.255.0  10.10.1.1  500\n"
              "10.10.1.100  settings     02:00:0a:0a:01:64  255.255.255.0  10.10.1.1  unknown (31)\n");
}

TEST(DeviceReport, TableMarksASharedAddress)
{
    std::vector<FoundDevice> devices = {SettingsAnswer({10, 10, 1, 9}, 28), SettingsAnswer({10, 10, 1, 9}, 29),
                                        SettingsAnswer({10, 10, 1, 10}, 28)};
    // Both MACs end in 09, derived from the address; changing one to 99 makes the rows differ.
    devices[1].config.mac[5] = 0x99;
    devices[0].sharedAddress = devices[1].sharedAddress = true;
    EXPECT_EQ(FormatDeviceList(devices, OutputFormat::Table),
              "ADDRESS     MODE      MAC                MASK           GATEWAY    CAN\n"
              "10.10.1.9*  settings  02:00:0a:0a:01:09  255.255.255.0  10.10.1.1  500\n"
              "10.10.1.9*  settings  02:00:0a:0a:01:99  255.255.255.0  10.10.1.1  250\n"
              "10.10.1.10  settings  02:00:0a:0a:01:0a  255.255.255.0  10.10.1.1  500\n");
}

// A search behind a router adds the column; what was found through nothing known shows "-".
TEST(DeviceReport, TableTellsWhereEachDeviceWasFoundWhenAsked)
{
    std::vector<FoundDevice> devices = {SettingsAnswer({10, 90, 1, 21}, 28), AppAnswer({10, 90, 1, 22})};
    devices[0].via = "10.90.1.0/24";
    EXPECT_EQ(FormatDeviceList(devices, OutputFormat::Table, true),
              "ADDRESS     MODE         MAC                MASK           GATEWAY    CAN  VIA\n"
              "10.90.1.21  settings     02:00:0a:5a:01:15  255.255.255.0  10.90.1.1  500  10.90.1.0/24\n"
              "10.90.1.22  application  -                  -              -          -    -\n");
}

TEST(DeviceReport, JsonGivesTheSpeedAsANumberBesideItsCode)
{
    std::vector<FoundDevice> devices = {AppAnswer({10, 10, 1, 9}), SettingsAnswer({10, 10, 1, 20}, 29),
                                        SettingsAnswer({10, 10, 1, 21}, 25)};
    devices[2].sharedAddress = true;
    devices[0].via = "10.90.1.0/24";
    const char* expected = "[\n"
                           "  {\n"
                           "    \"address\": \"10.10.1.9\",\n"
                           "    \"mode\": \"application\",\n"
                           "    \"shared_address\": false,\n"
                           "    \"found_via\": \"10.90.1.0/24\"\n"
                           "  },\n"
                           "  {\n"
                           "    \"address\": \"10.10.1.20\",\n"
                           "    \"mode\": \"settings\",\n"
                           "    \"mac\": \"02:00:0a:0a:01:14\",\n"
                           "    \"mask\": \"255.255.255.0\",\n"
                           "    \"gateway\": \"10.10.1.1\",\n"
                           "    \"can_speed\": 250,\n"
                           "    \"can_speed_code\": 29,\n"
                           "    \"shared_address\": false,\n"
                           "    \"found_via\": null\n"
                           "  },\n"
                           "  {\n"
                           "    \"address\": \"10.10.1.21\",\n"
                           "    \"mode\": \"settings\",\n"
                           "    \"mac\": \"02:00:0a:0a:01:15\",\n"
                           "    \"mask\": \"255.255.255.0\",\n"
                           "    \"gateway\": \"10.10.1.1\",\n"
                           "    \"can_speed\": null,\n"
                           "    \"can_speed_code\": 25,\n"
                           "    \"shared_address\": true,\n"
                           "    \"found_via\": null\n"
                           "  }\n"
                           "]\n";
    EXPECT_EQ(FormatDeviceList(devices, OutputFormat::Json), expected);
    EXPECT_EQ(FormatDeviceList({}, OutputFormat::Json), "[]\n");
}

TEST(DeviceReport, CsvCarriesTheCodeAndLeavesTheUnknownEmpty)
{
    std::vector<FoundDevice> devices = {AppAnswer({10, 10, 1, 9}), SettingsAnswer({10, 10, 1, 20}, 26),
                                        SettingsAnswer({10, 10, 1, 21}, 31)};
    devices[0].sharedAddress = true;
    devices[1].via = "10.10.1.0/24";
    EXPECT_EQ(FormatDeviceList(devices, OutputFormat::Csv),
              "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address,found_via\n"
              "10.10.1.9,application,,,,,,true,\n"
              "10.10.1.20,settings,02:00:0a:0a:01:14,255.255.255.0,10.10.1.1,1000,26,false,10.10.1.0/24\n"
              "10.10.1.21,settings,02:00:0a:0a:01:15,255.255.255.0,10.10.1.1,,31,false,\n");
    EXPECT_EQ(FormatDevice(devices[1], OutputFormat::Csv),
              "address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address\n"
              "10.10.1.20,settings,02:00:0a:0a:01:14,255.255.255.0,10.10.1.1,1000,26,false\n")
        << "show searches nothing: no found_via";
}

// For a single device the table format becomes one label and value a line, padded to the longest
// label, "can_speed:". Code 30 is shown as 100.
TEST(DeviceReport, ShowPrintsOneFieldALine)
{
    const char* expected = "address:   10.10.1.20\n"
                           "mode:      settings\n"
                           "mac:       02:00:0a:0a:01:14\n"
                           "mask:      255.255.255.0\n"
                           "gateway:   10.10.1.1\n"
                           "can_speed: 100\n";
    EXPECT_EQ(FormatDevice(SettingsAnswer({10, 10, 1, 20}, 30), OutputFormat::Table), expected);
    // A single device is a bare JSON object, not an array with one element.
    EXPECT_EQ(FormatDevice(AppAnswer({10, 10, 1, 9}), OutputFormat::Json),
              "{\n  \"address\": \"10.10.1.9\",\n  \"mode\": \"application\",\n  \"shared_address\": false\n}\n");
}

}  // namespace
}  // namespace orvel::ctl
