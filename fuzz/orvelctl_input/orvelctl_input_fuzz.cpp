// SPDX-License-Identifier: MIT
// orvelctl's command line and batch reading, up to where it would send.
// Input: argument words separated by NUL bytes, then two NUL bytes, then
// what the batch file (or standard input, for "batch -") holds. No file is
// opened: a batch of another file has only its contents checked.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "batch_file.h"
#include "invocation.h"
#include "net_settings.h"
#include "request.h"
#include "session.h"

namespace {

using orvel::ctl::Command;
using orvel::ctl::Invocation;

// Compares field by field, so a field added to Invocation goes unchecked until it is added here.
// timeoutMs is not compared: two invocations that differ only in it count as the same.
bool SameRequest(const Invocation& a, const Invocation& b)
{
    return a.command == b.command && a.address == b.address && a.net.ip == b.net.ip && a.net.mask == b.net.mask &&
           a.net.gateway == b.net.gateway && a.mac == b.mac && a.canSpeedCode == b.canSpeedCode &&
           a.batchFile == b.batchFile;
}

// Works by exclusion: a new command counts as one for a device unless it is named here, and then
// needs a valid device address and may stand in a batch.
bool OnDevice(Command command)
{
    return command != Command::Help && command != Command::Version && command != Command::Discover &&
           command != Command::Batch;
}

// Runs the program's own validators again on what a parser accepted, both for the command line and
// for each batch entry, so a parser that skips one of them is caught.
void CheckParsed(const Invocation& invocation)
{
    FUZZ_CHECK(invocation.timeoutMs >= 0 && invocation.timeoutMs <= orvel::ctl::TIMEOUT_MAX_MS);
    std::string error;
    if (OnDevice(invocation.command))
        FUZZ_CHECK(orvel::ctl::CheckHostAddress(invocation.address, "device", &error));
    if (invocation.command == Command::SetNet)
        FUZZ_CHECK(orvel::ctl::CheckNetSettings(invocation.net, &error));
}

// Whether the contents make a batch; a line's text, split at its blanks, is
// the command it was read as.
bool CheckBatch(std::string_view content)
{
    std::vector<orvel::ctl::BatchEntry> entries;
    std::vector<std::string> errors;
    const bool ok = orvel::ctl::ParseBatch(content, &entries, &errors);
    // Failure and error messages must go together: neither a silent refusal nor an accepted batch
    // with errors passes.
    FUZZ_CHECK(ok == errors.empty());
    if (!ok)
        return false;
    // Contents without a single command must be refused, not accepted as an empty batch.
    FUZZ_CHECK(!entries.empty());
    int line = 0;
    for (const orvel::ctl::BatchEntry& entry : entries) {
        // Starting from 0, this demands line numbers from 1 up, in file order, with no more than
        // one entry to a line.
        FUZZ_CHECK(entry.line > line);
        line = entry.line;
        FUZZ_CHECK(OnDevice(entry.invocation.command));
        CheckParsed(entry.invocation);
        std::vector<std::string_view> words;
        // Splits at every single blank, so two blanks in a row would give an empty word. The
        // entry's text must therefore already be in a form that parses again from this plain
        // split.
        for (std::string_view rest = entry.text;;) {
            const std::size_t blank = rest.find(' ');
            words.push_back(rest.substr(0, blank));
            if (blank == std::string_view::npos)
                break;
            rest.remove_prefix(blank + 1);
        }
        Invocation again;
        std::string error;
        FUZZ_CHECK(orvel::ctl::ParseCommandWords(words, &again, &error));
        FUZZ_CHECK(SameRequest(again, entry.invocation));
    }
    // One more than the number of newlines, so "a\nb" has 2 lines; the last entry's number, still
    // held in line, can't exceed that.
    std::size_t lines = 1;
    for (const char c : content)
        lines += c == '\n' ? 1 : 0;
    FUZZ_CHECK(static_cast<std::size_t>(line) <= lines);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The length 2 has to be given, as a view made from the bare literal would stop at its first
    // NUL and be empty.
    const std::size_t end = input.find(std::string_view("\0\0", 2));
    const std::string_view argv = input.substr(0, end);
    // Without a double NUL the whole input is arguments and the batch is empty; the test also
    // keeps npos + 2 from wrapping round to a small offset.
    const std::string_view content = end == std::string_view::npos ? std::string_view() : input.substr(end + 2);
    std::vector<std::string_view> args;
    // Since argv holds no two NULs in a row, an empty word can only come first, and a NUL at the
    // very end adds none.
    for (std::string_view rest = argv; !rest.empty();) {
        const std::size_t cut = rest.find('\0');
        args.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    }

    Invocation invocation;
    std::string error;
    const bool parsed = orvel::ctl::ParseCommandLine(args, &invocation, &error);
    FUZZ_CHECK(parsed == error.empty());
    if (parsed)
        CheckParsed(invocation);
    // Done for every input, whatever the command, so the batch parser is exercised even when the
    // arguments are refused. The result is also what CheckRequest must agree with below.
    const bool batch = CheckBatch(content);
    // Leaves before CheckRequest, which would have to open the named file.
    if (parsed && invocation.command == Command::Batch && invocation.batchFile != "-")
        return 0;

    // As the program checks it, standard input holding the contents.
    std::istringstream in{std::string(content)};
    std::ostringstream out;
    std::ostringstream err;
    orvel::ctl::Request request;
    int exitCode = -1;
    // Starts again from the raw words, so its verdict can be held against the separate parse and
    // batch results above.
    const bool toSend = orvel::ctl::CheckRequest(args, in, out, err, &request, &exitCode);
    const bool said = !out.str().empty() || !err.str().empty();
    if (!parsed) {
        FUZZ_CHECK(!toSend && exitCode == orvel::ctl::EXIT_USAGE && out.str().empty() && !err.str().empty());
    } else if (invocation.command == Command::Help || invocation.command == Command::Version) {
        FUZZ_CHECK(!toSend && exitCode == orvel::ctl::EXIT_DONE && !out.str().empty() && err.str().empty());
    } else if (invocation.command == Command::Batch) {
        // An accepted batch is sent without a word and a refused one must say something, so
        // exactly one of toSend and said is true.
        FUZZ_CHECK(toSend == batch && toSend != said);
        FUZZ_CHECK(toSend || exitCode == orvel::ctl::EXIT_USAGE);
    } else {
        FUZZ_CHECK(toSend && !said);
    }
    if (toSend) {
        FUZZ_CHECK(SameRequest(request.invocation, invocation));
        // Entries are filled for a batch and for nothing else, so a single command must leave them
        // empty.
        FUZZ_CHECK((invocation.command == Command::Batch) == !request.entries.empty());
    }
    return 0;
}
