// SPDX-License-Identifier: MIT
#include "sim_device.h"

namespace orvel::devsim {

// Gives a mode its text form and clears all staged settings together, so HasStaged turns false.
const char* ModeName(Mode mode)
{
    return mode == Mode::Settings ? "settings" : "app";
}

void SimDevice::DropStaged()
{
    stagedMac.reset();
    stagedNet.reset();
    stagedCanSpeed.reset();
}

}  // namespace orvel::devsim
