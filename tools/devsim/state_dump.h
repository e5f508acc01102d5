// SPDX-License-Identifier: MIT
// The state dump: key=value lines a test or script reads to see what the
// devices hold now.
#pragma once

#include <string>

namespace orvel::devsim {

class DeviceEngine;

/// pid, process counters, then deviceN.key=value for each device N from 0.
std::string RenderState(const DeviceEngine& engine, long pid);
/// Replaces path by way of a temporary file, so a reader never sees half a dump.
bool WriteStateFile(const std::string& path, const std::string& text);

}  // namespace orvel::devsim
