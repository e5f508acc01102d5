// SPDX-License-Identifier: MIT
#include "tests/support/flooded_log.h"

#include <sstream>
#include <thread>
#include <vector>

#include "platform/sys/log_writer.h"
#include "platform/sys/sys.h"

namespace orvel::test {

int FloodTheLog(int floodLines, bool (*posted)(), bool (*awaitGo)())
{
    sys::Sys os;
    std::thread poster([&os, floodLines] {
        for (int i = 0; i < floodLines; ++i)
            os.Log(("flood " + std::to_string(i) + "\n").c_str());
    });
    poster.join();
    if (!posted() || !awaitGo())
        return 3;
    if (!sys::StandardOutputLog().Flush(30000))
        return 4;
    for (int i = 0; i < kAfterLines; ++i)
        os.Log(("after " + std::to_string(i) + "\n").c_str());
    return 0;
}

std::string CheckFloodedLog(const std::string& written, int floodLines)
{
    constexpr int afterLines = kAfterLines;
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() < static_cast<std::size_t>(afterLines))
        return "fewer lines than the after lines alone";
    for (int i = 0; i < afterLines; ++i) {
        const std::string& line = lines[lines.size() - static_cast<std::size_t>(afterLines - i)];
        if (line != "after " + std::to_string(i))
            return "a line logged just before the end did not come: \"" + line + "\" for after " + std::to_string(i);
    }
    lines.resize(lines.size() - static_cast<std::size_t>(afterLines));

    // Lines also go while the writer falls behind the thread that logs, not
    // only while the reader stalls: wherever lines are missing, the count of
    // exactly those stands in their place.
    std::string told = sys::DroppedLinesText(0);
    told.resize(told.size() - 2);  // the count and the line feed
    long long next = 0;            // the flood line that comes next when none is missing
    long long dropped = 0;
    long long counts = 0;
    for (const std::string& line : lines) {
        if (line.rfind(told, 0) == 0) {
            dropped += std::stoll(line.substr(told.size()));
            ++counts;
            continue;
        }
        if (line != "flood " + std::to_string(next + dropped))
            return "\"" + line + "\" where \"flood " + std::to_string(next + dropped) +
                   "\" belongs: a line torn, reordered or missing uncounted";
        next += dropped + 1;
        dropped = 0;
    }
    if (next + dropped != floodLines)
        return std::to_string(floodLines - next - dropped) + " lines at the end missing uncounted";
    if (counts == 0)
        return "nothing dropped: the pipe took every line";
    return std::string();
}

}  // namespace orvel::test
