// SPDX-License-Identifier: MIT
// The simulator's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crowd.h"
#include "device_engine.h"
#include "sim_device.h"

namespace orvel::devsim {

struct Options {
    std::vector<SimDevice> devices;
    Timing timing;
    CrowdOptions crowd;  // count 0: no crowd
    std::string iface;   // empty: addresses move inside the simulator only
    std::string logPath;
    std::string statePath;
    bool help = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

/// args without the program name.
ParsedOptions ParseOptions(const std::vector<std::string_view>& args);
/// "ip=10.10.1.21/24,mode=app,..." into a device, or none with *error set.
std::optional<SimDevice> ParseDeviceDescription(std::string_view description, std::string* error);

const char* UsageText();

}  // namespace orvel::devsim
