// SPDX-License-Identifier: MIT
#include "program.h"

#include <iostream>

#include "commands.h"
#include "host_terms.h"
#include "net/udps.h"
#include "request.h"
#include "stderr_log_sys.h"
#include "udps_link.h"

namespace orvel::ctl {

namespace {

// The transport and the commands reach the Sys through sys::Current().
class InstalledSys {
public:
    explicit InstalledSys(sys::Sys& os)
    {
        sys::SetCurrent(&os);
    }
    ~InstalledSys()
    {
        sys::SetCurrent(nullptr);
    }
    InstalledSys(const InstalledSys&) = delete;
    InstalledSys& operator=(const InstalledSys&) = delete;
};

// log, when given, is os: its transport lines are shown only with --verbose.
int Run(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err, sys::Sys& os,
        StderrLogSys* log, bool progress)
{
    Request request;
    int exitCode = EXIT_DONE;
    if (!CheckRequest(args, in, out, err, &request, &exitCode))
        return exitCode;
    const Invocation& invocation = request.invocation;

    if (log != nullptr)
        log->SetVerbose(invocation.verbose);
    const InstalledSys installed(os);
    if (!os.SocketStartup()) {
        err << "orvelctl: Windows sockets initialization failed.\n";
        return EXIT_TRANSPORT;
    }
    // Declared after what its receive threads hand answers to, so that it is
    // stopped, its threads joined, before that goes.
    ReplyCollector replies;
    UDPs transport(&replies);
    if (transport.m_dwBootThreadId == 0 || transport.m_dwAppThreadId == 0) {
        err << "orvelctl: cannot receive on UDP ports 50025 and 50027: " << PortsTakenQuestion() << "\n";
        return EXIT_TRANSPORT;
    }
    if (transport.m_nAddrCount == 0) {
        err << "orvelctl: this workstation has no IPv4 network but loopback: no device can be reached\n";
        return EXIT_TRANSPORT;
    }
    UdpsLink link(transport);
    Session session(link, replies, out, err, Timing{}, invocation.timeoutMs);
    session.SetShowsProgress(progress);
    if (invocation.command == Command::Batch)
        return RunBatch(session, request.entries);
    return RunCommand(session, invocation);
}

}  // namespace

int RunProgram(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    StderrLogSys os;
    return Run(args, in, out, err, os, &os, &err == &std::cerr && ErrorIsTerminal());
}

int RunProgram(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err,
               sys::Sys& os)
{
    return Run(args, in, out, err, os, nullptr, false);
}

}  // namespace orvel::ctl
