// SPDX-License-Identifier: MIT
// The simulator's log: one line per datagram received or sent, plus notes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel::devsim {

struct LogEntry {
    bool sent = false;
    Octets peer{};
    std::uint16_t peerPort = 0;
    Octets local{};
    std::uint16_t localPort = 0;
    const std::uint8_t* data = nullptr;
    int length = 0;
    std::string_view meaning;
};

/// TIME rx|tx peer=A:P local=A:P len=N meaning="..." hex=...
std::string FormatLogLine(std::string_view time, const LogEntry& entry);
/// 2026-12-22T02:50:01.123Z
std::string UtcTimestamp();

class TrafficLog {
public:
    TrafficLog() = default;
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    /// "" logs nothing, "-" logs to standard output; false when the file can't be opened.
    bool Open(const std::string& path);
    void Datagram(const LogEntry& entry);
    /// TIME note TEXT
    void Note(std::string_view text);

private:
    std::FILE* m_file = nullptr;
    bool m_owned = false;
};

}  // namespace orvel::devsim
