// SPDX-License-Identifier: MIT
#include "commands.h"

namespace orvel::ctl {

int RunCommand(Session& session, const Invocation& invocation)
{
    session.BeginCommand();
    switch (invocation.command) {
    case Command::Discover:
        return RunDiscover(session, invocation.format, invocation.search);
    case Command::Show:
        return RunShow(session, invocation.address, invocation.format);
    case Command::SetNet:
        return RunSetNet(session, invocation.address, invocation.net);
    case Command::SetMac:
        return RunSetMac(session, invocation.address, invocation.mac);
    case Command::SetCan:
        return RunSetCan(session, invocation.address, invocation.canSpeedCode);
    case Command::ToApp:
        return RunToApp(session, invocation.address);
    case Command::ToSettings:
        return RunToSettings(session, invocation.address);
    case Command::Batch:
    case Command::Help:
    case Command::Version:
        break;
    }
    session.err() << "orvelctl: " << CommandName(invocation.command) << " is not a device command\n";
    return EXIT_USAGE;
}

int RunBatch(Session& session, const std::vector<BatchEntry>& entries)
{
    std::size_t done = 0;
    int worst = EXIT_DONE;
    for (const BatchEntry& entry : entries) {
        session.out() << "line " << entry.line << ": " << entry.text << "\n";
        // Flushed before the command runs, so that messages it writes to the other stream cannot
        // appear ahead of this heading.
        session.out().flush();
        const int result = RunCommand(session, entry.invocation);
        // A transport failure sticks; otherwise the latest failure counts: results 1, 0, 4 return
        // 4, and 3, 1 return 3.
        if (result == EXIT_DONE)
            ++done;
        else if (worst != EXIT_TRANSPORT)
            worst = result;
    }
    session.out() << "batch: " << done << " of " << entries.size() << " commands done\n";
    return worst;
}

}  // namespace orvel::ctl
