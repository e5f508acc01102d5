// SPDX-License-Identifier: MIT
#include "batch_file.h"

namespace orvel::ctl {

namespace {

// Reads a whole batch file into checked commands without running any. ParseBatch cuts the text
// into lines, SplitFields cuts a line into trimmed fields, and ParseCommandWords judges them. The
// fields are views into the caller's text, which must outlive the parsing. A bad line adds an
// error and parsing goes on, so one pass reports them all.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = line.find(',');
        // With no comma left, substr takes the whole rest, so even an empty line gives one field
        // and callers may use front().
        fields.push_back(Trim(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    // Spreadsheets pad short rows with empty trailing cells.
    while (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    return fields;
}

}  // namespace

bool ParseBatch(std::string_view content, std::vector<BatchEntry>* entries, std::vector<std::string>* errors)
{
    entries->clear();
    errors->clear();
    int lineNumber = 0;
    bool seenCommand = false;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const std::string_view line = Trim(content.substr(0, end));
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // in an editor.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string_view> fields = SplitFields(line);
        if (!seenCommand && fields.front() == "command") {
            seenCommand = true;
            continue;
        }
        // Set even if this line proves bad: "command" is taken as a header only ahead of the first
        // other line.
        seenCommand = true;
        const std::string prefix = "line " + std::to_string(lineNumber) + ": ";
        BatchEntry entry;
        entry.line = lineNumber;
        std::string error;
        if (!ParseCommandWords(fields, &entry.invocation, &error)) {
            errors->push_back(prefix + error);
            continue;
        }
        if (entry.invocation.command == Command::Batch || entry.invocation.command == Command::Discover) {
            errors->push_back(prefix + std::string(fields.front()) + " cannot run inside a batch file");
            continue;
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            entry.text += (i == 0 ? "" : " ") + std::string(fields[i]);
        entries->push_back(std::move(entry));
    }
    if (errors->empty() && entries->empty())
        errors->push_back("the batch file holds no command");
    // On false, entries may still hold the good lines; they must not be run.
    return errors->empty();
}

}  // namespace orvel::ctl
