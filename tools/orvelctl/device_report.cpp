// SPDX-License-Identifier: MIT
#include "device_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "net/address_text.h"
#include "net/subnet.h"
#include "protocol/can_speed.h"

namespace orvel::ctl {

namespace {

constexpr std::size_t FIELD_COUNT = 6;
constexpr std::array<const char*, FIELD_COUNT> FIELD_NAMES = {"address", "mode", "mac", "mask", "gateway", "can_speed"};

// Values in FIELD_NAMES order; what an application-mode device does not tell stays empty.
std::array<std::string, FIELD_COUNT> Fields(const FoundDevice& device)
{
    std::array<std::string, FIELD_COUNT> fields{FormatIpv4(device.ip), ModeName(device)};
    if (device.hasConfig) {
        fields[2] = FormatMac(device.config.mac);
        fields[3] = FormatIpv4(device.config.mask);
        fields[4] = FormatIpv4(device.config.gateway);
        fields[5] = CanSpeedName(device.config.canSpeedCode);
    }
    return fields;
}

std::string JsonObject(const FoundDevice& device, const char* indent)
{
    const auto fields = Fields(device);
    std::string text = "{";
    bool first = true;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        if (fields[i].empty())
            continue;
        text += (first ? "" : ",") + std::string("\n") + indent + "  \"" + FIELD_NAMES[i] + "\": \"" + fields[i] + "\"";
        first = false;
    }
    if (device.hasConfig)
        text += ",\n" + std::string(indent) + "  \"can_speed_code\": " + std::to_string(device.config.canSpeedCode);
    return text + "\n" + indent + "}";
}

std::string CsvHeader()
{
    std::string text;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i)
        text += (i == 0 ? "" : ",") + std::string(FIELD_NAMES[i]);
    return text + "\n";
}

std::string CsvRow(const FoundDevice& device)
{
    const auto fields = Fields(device);
    std::string text;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i)
        text += (i == 0 ? "" : ",") + fields[i];
    return text + "\n";
}

std::string Table(const std::vector<FoundDevice>& devices)
{
    constexpr std::array<const char*, FIELD_COUNT> headings = {"ADDRESS", "MODE", "MAC", "MASK", "GATEWAY", "CAN"};
    std::vector<std::array<std::string, FIELD_COUNT>> rows;
    std::array<std::size_t, FIELD_COUNT> widths{};
    for (std::size_t i = 0; i < FIELD_COUNT; ++i)
        widths[i] = std::string_view(headings[i]).size();
    for (const FoundDevice& device : devices) {
        auto fields = Fields(device);
        for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
            if (fields[i].empty())
                fields[i] = "-";
            widths[i] = std::max(widths[i], fields[i].size());
        }
        rows.push_back(fields);
    }
    const auto line = [&](const auto& cells) {
        std::string text;
        for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
            const std::string_view cell = cells[i];
            text += cell;
            if (i + 1 < FIELD_COUNT)
                text += std::string(widths[i] - cell.size() + 2, ' ');
        }
        return text + "\n";
    };
    std::string text = line(headings);
    for (const auto& row : rows)
        text += line(row);
    return text;
}

}  // namespace

std::string ModeName(const FoundDevice& device)
{
    if (!device.hasConfig || device.config.modeFlag == 0)
        return "application";
    if (device.config.modeFlag == 1)
        return "settings";
    return "unknown (" + std::to_string(device.config.modeFlag) + ")";
}

std::string CanSpeedName(std::uint8_t code)
{
    if (code < CAN_SPEED_FIRST_CODE || code > CAN_SPEED_LAST_CODE)
        return "unknown (" + std::to_string(code) + ")";
    return std::string(CanSpeedText(code));
}

void SortDevices(std::vector<FoundDevice>* devices)
{
    std::sort(devices->begin(), devices->end(), [](const FoundDevice& a, const FoundDevice& b) {
        if (a.ip != b.ip)
            return AddressValue(a.ip) < AddressValue(b.ip);
        return ModeName(a) < ModeName(b);
    });
}

std::string FormatDeviceList(const std::vector<FoundDevice>& devices, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Json: {
        if (devices.empty())
            return "[]\n";
        std::string text = "[";
        for (std::size_t i = 0; i < devices.size(); ++i)
            text += (i == 0 ? "\n  " : ",\n  ") + JsonObject(devices[i], "  ");
        return text + "\n]\n";
    }
    case OutputFormat::Csv: {
        std::string text = CsvHeader();
        for (const FoundDevice& device : devices)
            text += CsvRow(device);
        return text;
    }
    case OutputFormat::Table:
        break;
    }
    return Table(devices);
}

std::string FormatDevice(const FoundDevice& device, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Json:
        return JsonObject(device, "") + "\n";
    case OutputFormat::Csv:
        return CsvHeader() + CsvRow(device);
    case OutputFormat::Table:
        break;
    }
    const auto fields = Fields(device);
    std::string text;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        if (fields[i].empty())
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "%-10s %s\n", (std::string(FIELD_NAMES[i]) + ":").c_str(), fields[i].c_str());
        text += line;
    }
    return text;
}

}  // namespace orvel::ctl
