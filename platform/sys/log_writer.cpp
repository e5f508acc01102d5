// SPDX-License-Identifier: MIT
#include "platform/sys/log_writer.h"

#include "platform/sys/standard_streams.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace orvel::sys {

namespace {

// About what a pipe holds on Linux: a stalled reader costs that much again.
constexpr std::size_t kStandardOutputBacklog = std::size_t{64} * 1024;
constexpr unsigned kExitFlushMs = 1000;

}  // namespace

std::string DroppedLinesText(std::uint64_t count)
{
    // In the words of the transport's own lines.
    return "Can't write log, output not read. Lines dropped = " + std::to_string(count) + "\n";
}

LogWriter::LogWriter(Output output, std::size_t backlogBytes) : m_output(output), m_backlogBytes(backlogBytes)
{
    try {
        m_thread = std::thread([this] { Run(); });
        m_started = true;
    } catch (const std::system_error&) {
        // Without a thread of its own each line is written by its caller.
    }
}

LogWriter::~LogWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void LogWriter::Queue(std::string text)
{
    m_pendingBytes += text.size();
    m_lineOpen = text.back() != '\n';
    m_queue.push_back(std::move(text));
}

void LogWriter::QueueDropCount()
{
    if (m_dropped == 0)
        return;
    // Its own line, also after a text that ended none; beyond the backlog's
    // bound, by this one line at most, so that a full backlog still tells.
    Queue((m_lineOpen ? "\n" : "") + DroppedLinesText(m_dropped));
    m_dropped = 0;
}

void LogWriter::Post(const char* text)
{
    const std::size_t length = std::strlen(text);
    if (length == 0)
        return;
    if (!m_started) {
        m_output(text, length);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_pendingBytes + length > m_backlogBytes) {
            ++m_dropped;
            return;
        }
        // The drop count goes before the next line there is room for.
        QueueDropCount();
        Queue(std::string(text, length));
    }
    m_queued.notify_one();
}

bool LogWriter::Flush(unsigned timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QueueDropCount();
    m_queued.notify_one();
    return m_written.wait_until(lock, deadline, [this] { return m_pendingBytes == 0; });
}

void LogWriter::Run()
{
    std::vector<std::string> batch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        batch.swap(m_queue);
        for (const std::string& text : batch) {
            lock.unlock();
            // One write a text, so no other writer of the output parts it;
            // one the output refuses is lost and nothing else.
            m_output(text.data(), text.size());
            lock.lock();
            m_pendingBytes -= text.size();
            m_written.notify_all();
        }
        batch.clear();
    }
}

LogWriter& StandardOutputLog()
{
    // Never destroyed: its thread may be held in a write for good, and lines
    // of threads that outlive main still come.
    static LogWriter* const log = [] {
        auto* made = new LogWriter(&WriteStandardOutput, kStandardOutputBacklog);
        std::atexit([] { StandardOutputLog().Flush(kExitFlushMs); });
        return made;
    }();
    return *log;
}

}  // namespace orvel::sys
