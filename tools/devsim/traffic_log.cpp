// SPDX-License-Identifier: MIT
#include "traffic_log.h"

#include <ctime>

#include "net/address_readings.h"
#include "net/subnet.h"

namespace orvel::devsim {

// Formats datagrams and notes as single time-stamped lines and appends them to a file or standard
// output. Open picks the stream; until it has done so, m_file stays null and Datagram and Note
// return at once, so callers need no check of their own.
std::string FormatLogLine(std::string_view time, const LogEntry& entry)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string line(time);
    line += entry.sent ? " tx" : " rx";
    line += " peer=" + FormatIpv4(entry.peer) + ":" + std::to_string(entry.peerPort);
    line += " local=" + FormatIpv4(entry.local) + ":" + std::to_string(entry.localPort);
    line += " len=" + std::to_string(entry.length);
    line += " meaning=\"";
    line += entry.meaning;
    line += "\" hex=";
    for (int i = 0; i < entry.length; ++i) {
        // High half first, then low: the byte 0xa5 gives "a5".
        line += DIGITS[entry.data[i] >> 4];
        line += DIGITS[entry.data[i] & 0x0F];
    }
    return line;
}

std::string UtcTimestamp()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Integer division cuts rather than rounds, so 999999999 ns gives .999 and never spills into a
    // fourth digit.
    std::snprintf(text + n, sizeof text - n, ".%03ldZ", now.tv_nsec / 1000000);
    return text;
}

TrafficLog::~TrafficLog()
{
    if (m_owned)
        std::fclose(m_file);
}

bool TrafficLog::Open(const std::string& path)
{
    if (path.empty())
        return true;
    if (path == "-") {
        // Standard output is borrowed: m_owned stays false, so the destructor leaves it open.
        m_file = stdout;
        return true;
    }
    m_file = std::fopen(path.c_str(), "ae");
    if (m_file == nullptr)
        return false;
    m_owned = true;
    // Tests and the lab read the log while the simulator runs.
    std::setvbuf(m_file, nullptr, _IOLBF, 0);
    return true;
}

void TrafficLog::Datagram(const LogEntry& entry)
{
    if (m_file == nullptr)
        return;
    const std::string line = FormatLogLine(UtcTimestamp(), entry);
    std::fprintf(m_file, "%s\n", line.c_str());
    // Standard output may be a fully buffered pipe, so the line is pushed out here.
    std::fflush(m_file);
}

void TrafficLog::Note(std::string_view text)
{
    if (m_file == nullptr)
        return;
    // A string_view need not end in a zero byte; the precision bounds the read.
    std::fprintf(m_file, "%s note %.*s\n", UtcTimestamp().c_str(), static_cast<int>(text.size()), text.data());
    std::fflush(m_file);
}

}  // namespace orvel::devsim
