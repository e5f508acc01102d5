// SPDX-License-Identifier: MIT
#include "app/orvel_config_app.h"
#include "platform/sys/standard_streams.h"

// Guards the standard streams before anything else runs, then returns the application's exit
// status.
int main(int argc, char* argv[])
{
    orvel::sys::GuardStandardStreams();
    return theApp.Run(argc, argv);
}
