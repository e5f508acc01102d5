// SPDX-License-Identifier: MIT
#include "program.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "batch_file.h"
#include "commands.h"
#include "host_terms.h"
#include "invocation.h"
#include "net/udps.h"
#include "stderr_log_sys.h"
#include "udps_link.h"
#include "usage.h"

namespace orvel::ctl {

namespace {

// The path is UTF-8; as a filesystem path it opens through the wide API on
// Windows, so every letter of it counts there too. A path that is no UTF-8
// (Windows only converts, and throws on it) leaves the file closed.
void OpenUtf8Path(const std::string& path, std::ifstream* file)
{
    try {
        file->open(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    } catch (const std::exception&) {
        file->setstate(std::ios::failbit);
    }
}

// "-" is standard input, as the common tools have it.
bool ReadBatch(const std::string& path, std::istream& in, std::vector<BatchEntry>* entries, std::ostream& err)
{
    const bool fromInput = path == "-";
    const std::string name = fromInput ? std::string("standard input") : path;
    std::ifstream file;
    if (!fromInput)
        OpenUtf8Path(path, &file);
    std::istream& source = fromInput ? in : file;
    std::ostringstream content;
    // An empty input is read fine; only a stream that fails before its end is unreadable.
    if (!source || (source.peek() != std::char_traits<char>::eof() && !(content << source.rdbuf()))) {
        err << "orvelctl: cannot read the batch file " << name << "\n";
        return false;
    }
    std::vector<std::string> errors;
    if (ParseBatch(content.str(), entries, &errors))
        return true;
    for (const std::string& error : errors)
        err << "orvelctl: " << name << ": " << error << "\n";
    err << "orvelctl: nothing was sent\n";
    return false;
}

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
    Invocation invocation;
    std::string error;
    if (!ParseCommandLine(args, &invocation, &error)) {
        err << "orvelctl: " << error << "\n";
        return EXIT_USAGE;
    }
    if (invocation.command == Command::Help) {
        out << UsageText();
        return EXIT_DONE;
    }
    if (invocation.command == Command::Version) {
        out << "orvelctl " << ORVEL_VERSION << "\n";
        return EXIT_DONE;
    }
    std::vector<BatchEntry> entries;
    if (invocation.command == Command::Batch && !ReadBatch(invocation.batchFile, in, &entries, err))
        return EXIT_USAGE;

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
        return RunBatch(session, entries);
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
