// SPDX-License-Identifier: MIT
// The configurator as it starts, but with no transport: no interface table,
// no sockets, no receive threads. Beside the real one it tells what those
// cost at start-up.
#include <memory>

#include "app/orvel_config_app.h"
#include "net/udps.h"
#include "platform/sys/standard_streams.h"

int main(int argc, char* argv[])
{
    orvel::sys::GuardStandardStreams();
    theApp.m_makeTransport = [](orvel::ReplySink*) { return std::unique_ptr<orvel::UDPs>(); };
    return theApp.Run(argc, argv);
}
