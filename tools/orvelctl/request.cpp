// SPDX-License-Identifier: MIT
#include "request.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "session.h"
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
    // An empty input is read fine; only a stream that fails before its end is
    // unreadable. The first look fails too where the open did not, as a
    // directory opens on POSIX systems and fails at its first read.
    const bool empty = source.peek() == std::char_traits<char>::eof();
    if (source.fail() || (!empty && !(content << source.rdbuf()))) {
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

}  // namespace

bool CheckRequest(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err,
                  Request* request, int* exitCode)
{
    std::string error;
    *exitCode = EXIT_USAGE;
    if (!ParseCommandLine(args, &request->invocation, &error)) {
        err << "orvelctl: " << error << "\n";
        return false;
    }
    const Command command = request->invocation.command;
    if (command == Command::Help || command == Command::Version) {
        if (command == Command::Help)
            out << UsageText();
        else
            out << "orvelctl " << ORVEL_VERSION << "\n";
        *exitCode = EXIT_DONE;
        return false;
    }
    return command != Command::Batch || ReadBatch(request->invocation.batchFile, in, &request->entries, err);
}

}  // namespace orvel::ctl
