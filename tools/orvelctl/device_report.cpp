// SPDX-License-Identifier: MIT
#include "device_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/can_speed.h"

namespace orvel::ctl {

namespace {

// Renders found devices as a table, JSON or CSV, and supplies the mode, speed and MAC names and
// the sort order that other code compares devices by. Fields turns a device into an array of texts
// in FIELD_NAMES order, and each format starts from that array. Empty text means the device didn't
// tell the value: JSON leaves the key out, CSV leaves the cell empty, the table prints "-" and the
// single-device view drops the line.
constexpr std::size_t FIELD_COUNT = 6;
constexpr std::array<const char*, FIELD_COUNT> FIELD_NAMES = {"address", "mode", "mac", "mask", "gateway", "can_speed"};
// Must stay the last index: JsonObject loops up to it for the quoted texts and writes the speed
// itself, as a number.
constexpr std::size_t CAN_FIELD = 5;

// Values in FIELD_NAMES order; what an application-mode device does not tell stays empty.
std::array<std::string, FIELD_COUNT> Fields(const FoundDevice& device)
{
    std::array<std::string, FIELD_COUNT> fields{FormatIpv4(device.ip), ModeName(device)};
    if (device.hasConfig) {
        fields[2] = FormatMac(device.config.mac);
        fields[3] = FormatIpv4(device.config.mask);
        fields[4] = FormatIpv4(device.config.gateway);
        fields[CAN_FIELD] = CanSpeedName(device.config.canSpeedCode);
    }
    return fields;
}

bool KnownCanCode(std::uint8_t code)
{
    // Checked before CanSpeedText is asked, so that a code outside the range is shown as unknown
    // instead.
    return code >= CAN_SPEED_FIRST_CODE && code <= CAN_SPEED_LAST_CODE;
}

// The speed in kbit/s as scripts read it: a plain number, empty for an unknown code.
std::string CanSpeedNumber(const FoundDevice& device)
{
    if (!device.hasConfig || !KnownCanCode(device.config.canSpeedCode))
        return {};
    return std::string(CanSpeedText(device.config.canSpeedCode));
}

// found_via only in a list, which a search made.
std::string JsonObject(const FoundDevice& device, const char* indent, bool listed)
{
    const auto fields = Fields(device);
    const std::string lead = std::string(",\n") + indent + "  ";
    std::string text = "{";
    for (std::size_t i = 0; i < CAN_FIELD; ++i)
        if (!fields[i].empty())
            text += (i == 0 ? std::string("\n") + indent + "  " : lead) + "\"" + FIELD_NAMES[i] + "\": \"" + fields[i] +
                    "\"";
    if (device.hasConfig) {
        const std::string speed = CanSpeedNumber(device);
        text += lead + "\"can_speed\": " + (speed.empty() ? "null" : speed);
        text += lead + "\"can_speed_code\": " + std::to_string(device.config.canSpeedCode);
    }
    text += lead + "\"shared_address\": " + (device.sharedAddress ? "true" : "false");
    if (listed)
        text += lead + "\"found_via\": " + (device.via.empty() ? std::string("null") : "\"" + device.via + "\"");
    return text + "\n" + indent + "}";
}

std::string CsvHeader(bool listed)
{
    std::string text;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i)
        text += (i == 0 ? "" : ",") + std::string(FIELD_NAMES[i]);
    return text + ",can_speed_code,shared_address" + (listed ? ",found_via" : "") + "\n";
}

std::string CsvRow(const FoundDevice& device, bool listed)
{
    auto fields = Fields(device);
    fields[CAN_FIELD] = CanSpeedNumber(device);
    std::string text;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i)
        text += (i == 0 ? "" : ",") + fields[i];
    text += "," + (device.hasConfig ? std::to_string(device.config.canSpeedCode) : std::string());
    return text + "," + (device.sharedAddress ? "true" : "false") + (listed ? "," + device.via : std::string()) + "\n";
}

std::string Table(const std::vector<FoundDevice>& devices, bool viaColumn)
{
    std::vector<std::string> headings = {"ADDRESS", "MODE", "MAC", "MASK", "GATEWAY", "CAN"};
    if (viaColumn)
        headings.push_back("VIA");
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> widths(headings.size());
    std::transform(headings.begin(), headings.end(), widths.begin(), [](const std::string& h) { return h.size(); });
    for (const FoundDevice& device : devices) {
        const auto fields = Fields(device);
        std::vector<std::string> row(fields.begin(), fields.end());
        if (viaColumn)
            row.push_back(device.via);
        if (device.sharedAddress)
            row[0] += "*";
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i].empty())
                row[i] = "-";
            widths[i] = std::max(widths[i], row[i].size());
        }
        rows.push_back(row);
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += cells[i];
            if (i + 1 < cells.size())
                text += std::string(widths[i] - cells[i].size() + 2, ' ');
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
    if (!device.hasConfig || device.config.modeFlag == MODE_FLAG_APP)
        return "application";
    if (device.config.modeFlag == MODE_FLAG_SETTINGS)
        return "settings";
    return "unknown (" + std::to_string(device.config.modeFlag) + ")";
}

std::string CanSpeedName(std::uint8_t code)
{
    if (!KnownCanCode(code))
        return "unknown (" + std::to_string(code) + ")";
    return std::string(CanSpeedText(code));
}

std::string MacName(const FoundDevice& device)
{
    return device.hasConfig ? FormatMac(device.config.mac) : std::string();
}

void SortDevices(std::vector<FoundDevice>* devices)
{
    std::sort(devices->begin(), devices->end(), [](const FoundDevice& a, const FoundDevice& b) {
        if (a.ip != b.ip)
            return AddressValue(a.ip) < AddressValue(b.ip);
        const std::string modeA = ModeName(a);
        const std::string modeB = ModeName(b);
        if (modeA != modeB)
            return modeA < modeB;
        return MacName(a) < MacName(b);
    });
}

std::string FormatDeviceList(const std::vector<FoundDevice>& devices, OutputFormat format, bool viaColumn)
{
    switch (format) {
    case OutputFormat::Json: {
        if (devices.empty())
            return "[]\n";
        std::string text = "[";
        for (std::size_t i = 0; i < devices.size(); ++i)
            text += (i == 0 ? "\n  " : ",\n  ") + JsonObject(devices[i], "  ", true);
        return text + "\n]\n";
    }
    case OutputFormat::Csv: {
        std::string text = CsvHeader(true);
        for (const FoundDevice& device : devices)
            text += CsvRow(device, true);
        return text;
    }
    case OutputFormat::Table:
        break;
    }
    return Table(devices, viaColumn);
}

std::string FormatDevice(const FoundDevice& device, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Json:
        return JsonObject(device, "", false) + "\n";
    case OutputFormat::Csv:
        return CsvHeader(false) + CsvRow(device, false);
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
