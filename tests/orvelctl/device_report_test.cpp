// SPDX-License-Identifier: MIT
#include "device_report.h"

#include <gtest/gtest.h>

namespace orvel::ctl {
namespace {

FoundDevice Settings(Octets ip, std::uint8_t canCode, std::uint8_t modeFlag = 1)
{
    FoundDevice device;
    device.ip = ip;
    device.hasConfig = true;
    device.config.ip = ip;
    device.config.mac = {0x02, 0x00, ip[0], ip[1], ip[2], ip[3]};
    device.config.mask = {255, 255, 255, 0};
    device.config.gateway = {ip[0], ip[1], ip[2], 1};
    device.config.canSpeedCode = canCode;
    device.config.modeFlag = modeFlag;
    return device;
}

FoundDevice App(Octets ip)
{
    FoundDevice device;
    device.ip = ip;
    return device;
}

std::vector<FoundDevice> Fixture()
{
    // Out of order on purpose: 10.10.1.100 sorts after 10.10.1.9 by value, before it as text.
    std::vector<FoundDevice> devices = {Settings({10, 10, 1, 100}, 31), App({10, 10, 1, 9}),
                                        Settings({10, 10, 1, 9}, 28, 2)};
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

TEST(DeviceReport, JsonHoldsOnlyWhatTheDeviceTold)
{
    const std::vector<FoundDevice> devices = {App({10, 10, 1, 9}), Settings({10, 10, 1, 20}, 29)};
    const char* expected = "[\n"
                           "  {\n"
                           "    \"address\": \"10.10.1.9\",\n"
                           "    \"mode\": \"application\"\n"
                           "  },\n"
                           "  {\n"
                           "    \"address\": \"10.10.1.20\",\n"
                           "    \"mode\": \"settings\",\n"
                           "    \"mac\": \"02:00:0a:0a:01:14\",\n"
                           "    \"mask\": \"255.255.255.0\",\n"
                           "    \"gateway\": \"10.10.1.1\",\n"
                           "    \"can_speed\": \"250\",\n"
                           "    \"can_speed_code\": 29\n"
                           "  }\n"
                           "]\n";
    EXPECT_EQ(FormatDeviceList(devices, OutputFormat::Json), expected);
    EXPECT_EQ(FormatDeviceList({}, OutputFormat::Json), "[]\n");
}

TEST(DeviceReport, CsvHasAHeaderAndEmptyCellsForTheUnknown)
{
    const std::vector<FoundDevice> devices = {App({10, 10, 1, 9}), Settings({10, 10, 1, 20}, 26)};
    EXPECT_EQ(FormatDeviceList(devices, OutputFormat::Csv),
              "address,mode,mac,mask,gateway,can_speed\n"
              "10.10.1.9,application,,,,\n"
              "10.10.1.20,settings,02:00:0a:0a:01:14,255.255.255.0,10.10.1.1,1000\n");
}

TEST(DeviceReport, ShowPrintsOneFieldALine)
{
    const char* expected = "address:   10.10.1.20\n"
                           "mode:      settings\n"
                           "mac:       02:00:0a:0a:01:14\n"
                           "mask:      255.255.255.0\n"
                           "gateway:   10.10.1.1\n"
                           "can_speed: 100\n";
    EXPECT_EQ(FormatDevice(Settings({10, 10, 1, 20}, 30), OutputFormat::Table), expected);
    EXPECT_EQ(FormatDevice(App({10, 10, 1, 9}), OutputFormat::Json),
              "{\n  \"address\": \"10.10.1.9\",\n  \"mode\": \"application\"\n}\n");
}

}  // namespace
}  // namespace orvel::ctl
