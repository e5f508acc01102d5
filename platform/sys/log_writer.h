// SPDX-License-Identifier: MIT
// The diagnostic log's lines leave the calling thread at once: one writer
// thread takes them to the output, so a reader that stays but stops reading
// (`orvel_config | less`, left unscrolled) holds that thread only, never the
// window's or a receive thread. Meanwhile lines beyond a bounded backlog are
// dropped, and once there is room again one line tells how many.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvel::sys {

class LogWriter {
public:
    /// Writes all of text to the output, waiting as long as that takes; false
    /// when the output refuses it (its reader has gone).
    using Output = bool (*)(const char* text, std::size_t length);

    /// backlogBytes bounds the texts taken and not yet written.
    LogWriter(Output output, std::size_t backlogBytes);
    /// Ends the writer thread once everything taken is written.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    /// Takes the text for the output, or drops it when the backlog is full;
    /// never waits for the output. Each text reaches the output in one piece,
    /// in the order taken.
    void Post(const char* text);
    /// Waits at most timeoutMs until everything taken is written, the count of
    /// lines dropped included; true when it is.
    bool Flush(unsigned timeoutMs);

private:
    void Run();
    /// With the lock held.
    void Queue(std::string text);
    /// With the lock held: queues the line of the drop count, if any.
    void QueueDropCount();

    const Output m_output;
    const std::size_t m_backlogBytes;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_written;
    std::vector<std::string> m_queue;
    std::size_t m_pendingBytes = 0;  // queued and being written
    std::uint64_t m_dropped = 0;     // since the last drop count written
    bool m_lineOpen = false;         // the last text taken ended without a line feed
    bool m_stopping = false;
    bool m_started = false;
    std::thread m_thread;
};

/// The line that stands for count dropped ones, as it is written.
std::string DroppedLinesText(std::uint64_t count);

/// The process's log on standard output, started on first use; at a normal
/// exit what is still queued is written within a second, if the reader reads.
LogWriter& StandardOutputLog();

}  // namespace orvel::sys
