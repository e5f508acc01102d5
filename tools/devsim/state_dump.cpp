// SPDX-License-Identifier: MIT
#include "state_dump.h"

#include <cstdio>

#include "device_engine.h"
#include "device_request.h"
#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/can_speed.h"

namespace orvel::devsim {
namespace {

// Turns the engine's counters and every device's current and staged settings into key=value text,
// and puts such text on disk in one step. RenderState only reads the engine and builds a string;
// WriteStateFile knows nothing of what the string means, so a caller renders first and writes the
// result after. Each rendered line goes through Add, which escapes nothing, so a value must not
// hold a newline.
void Add(std::string* text, const std::string& key, const std::string& value)
{
    *text += key + "=" + value + "\n";
}

std::string Staged(const SimDevice& device)
{
    std::string staged;
    // The comma goes in only once something is there: a staged MAC and CAN speed without a staged
    // net give "mac,can".
    const auto add = [&staged](const char* what) { staged += staged.empty() ? what : std::string(",") + what; };
    if (device.stagedMac)
        add("mac");
    if (device.stagedNet)
        add("net");
    if (device.stagedCanSpeed)
        add("can");
    return staged.empty() ? "none" : staged;
}

}  // namespace

std::string RenderState(const DeviceEngine& engine, long pid)
{
    const ProcessCounters& c = engine.Counters();
    std::string text;
    Add(&text, "pid", std::to_string(pid));
    Add(&text, "devices", std::to_string(engine.Devices().size()));
    Add(&text, "received", std::to_string(c.received));
    Add(&text, "bad_length", std::to_string(c.badLength));
    Add(&text, "bad_opcode", std::to_string(c.badOpcode));
    Add(&text, "bad_frame", std::to_string(c.badFrame));
    Add(&text, "bad_value", std::to_string(c.badValue));
    Add(&text, "not_addressed", std::to_string(c.notAddressed));
    Add(&text, "crowd", std::to_string(engine.CrowdCount()));
    Add(&text, "crowd_bursts", std::to_string(c.crowdBursts));
    for (std::size_t i = 0; i < engine.Devices().size(); ++i) {
        const SimDevice& d = engine.Devices()[i];
        const std::string p = "device" + std::to_string(i) + ".";
        Add(&text, p + "mode", ModeName(d.mode));
        // A pending change is shown by the mode it leads to, while "mode" above still tells the
        // one in force.
        Add(&text, p + "pending", d.pending ? ModeName(d.pending->to) : "none");
        Add(&text, p + "ip", FormatIpv4(d.net.ip));
        Add(&text, p + "mask", FormatIpv4(d.net.mask));
        Add(&text, p + "gw", FormatIpv4(d.net.gateway));
        Add(&text, p + "mac", FormatMac(d.mac));
        Add(&text, p + "can_code", std::to_string(d.canSpeedCode));
        Add(&text, p + "can", std::string(CanSpeedText(d.canSpeedCode)));
        Add(&text, p + "ignore_sets", d.ignoreSets ? "1" : "0");
        Add(&text, p + "staged", Staged(d));
        Add(&text, p + "received", std::to_string(d.counters.received));
        Add(&text, p + "sent", std::to_string(d.counters.sent));
        Add(&text, p + "wrong_mode", std::to_string(d.counters.wrongMode));
        Add(&text, p + "ignored_sets", std::to_string(d.counters.ignoredSets));
        Add(&text, p + "commits", std::to_string(d.counters.commits));
        Add(&text, p + "empty_commits", std::to_string(d.counters.emptyCommits));
    }
    return text;
}

bool WriteStateFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    // The "e" keeps the descriptor from leaking into a program started by exec.
    std::FILE* file = std::fopen(temporary.c_str(), "we");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose flushes the last buffered bytes, so a full disk may show up only here. It is tested
    // first so that the file gets closed even after a short write.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        return false;
    }
    // rename swaps the name in one step within a file system, which is why the temporary file sits
    // next to path.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace orvel::devsim
