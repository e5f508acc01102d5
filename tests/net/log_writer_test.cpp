// SPDX-License-Identifier: MIT
// The log's writer over an output the test holds shut, as a reader that
// stays but stops reading does: the threads that log go on, the lines beyond
// the backlog are dropped, and once the output takes lines again one line
// tells how many went before the next.
#include "platform/sys/log_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvel::sys::DroppedLinesText;
using orvel::sys::LogWriter;

// What the output was given, and a gate that holds every write while shut.
struct HeldOutput {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    bool holding = false;  // a write waits at the gate
    std::string written;

    static bool Write(const char* text, std::size_t length);
    void Shut()
    {
        const std::lock_guard lock(mutex);
        open = false;
    }
    void Open()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    // Waits until a write is held at the shut gate.
    bool WaitHolding()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return holding; });
    }
    std::string Written()
    {
        const std::lock_guard lock(mutex);
        return written;
    }
};

HeldOutput* g_output = nullptr;

bool HeldOutput::Write(const char* text, std::size_t length)
{
    HeldOutput& out = *g_output;
    std::unique_lock lock(out.mutex);
    out.holding = true;
    out.changed.notify_all();
    out.changed.wait(lock, [&out] { return out.open; });
    out.holding = false;
    out.written.append(text, length);
    return true;
}

class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_output = &m_output;
    }
    void TearDown() override
    {
        m_output.Open();  // the writer's thread must get out of its write to end
    }

    // Posts the texts from a thread of its own; true when every post returned
    // while the output stayed shut. A post that waits for the output would
    // never return: the gate is opened only after a generous wait, so the
    // test fails instead of hanging.
    bool PostAllWhileShut(LogWriter& log, const std::vector<std::string>& texts)
    {
        std::promise<void> done;
        std::future<void> posted = done.get_future();
        std::thread poster([&] {
            for (const std::string& text : texts)
                log.Post(text.c_str());
            done.set_value();
        });
        const bool returned = posted.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        m_output.Open();
        poster.join();
        return returned;
    }

    HeldOutput m_output;
};

std::vector<std::string> Numbered(const char* prefix, int from, int count)
{
    std::vector<std::string> texts;
    for (int i = from; i < from + count; ++i)
        texts.push_back(prefix + std::to_string(i) + "\n");
    return texts;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text;
    return all;
}

TEST(DroppedLinesText, ReadsLikeTheTransportsLines)
{
    EXPECT_EQ(DroppedLinesText(17), "Can't write log, output not read. Lines dropped = 17\n");
}

TEST_F(LogWriterTest, AStalledOutputDropsLinesAndTellsTheirCountBeforeTheNext)
{
    // Each numbered line is 10 bytes: 19 of them and the line held fill the backlog.
    constexpr std::size_t kBacklog = 200;
    LogWriter log(&HeldOutput::Write, kBacklog);
    m_output.Shut();
    log.Post("held line\n");  // taken by the writer, which now waits at the gate
    ASSERT_TRUE(m_output.WaitHolding());
    const std::vector<std::string> flood = Numbered("line ", 1000, 5000);
    ASSERT_TRUE(PostAllWhileShut(log, flood)) << "a post waited for the output";
    ASSERT_TRUE(log.Flush(20000));
    log.Post("after\n");
    ASSERT_TRUE(log.Flush(20000));
    const std::vector<std::string> kept(flood.begin(), flood.begin() + 19);
    EXPECT_EQ(m_output.Written(),
              "held line\n" + Joined(kept) + DroppedLinesText(flood.size() - kept.size()) + "after\n");
}

// The count comes as the first line there is room for again, and only with
// it; without a later line a flush writes it alone.
TEST_F(LogWriterTest, TheCountGoesBeforeTheFirstLineTakenAfterTheDrops)
{
    struct Case {
        const char* name;
        std::vector<std::string> afterwards;  // posted once the output takes lines again
        std::string tail;                     // written after the lines kept
    };
    const std::vector<Case> cases = {
        {"a later line", {"later\n"}, DroppedLinesText(3) + "later\n"},
        {"two later lines", {"one\n", "two\n"}, DroppedLinesText(3) + "one\ntwo\n"},
        {"none, then a flush", {}, DroppedLinesText(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_output.written.clear();
        LogWriter log(&HeldOutput::Write, 27);
        m_output.Shut();
        log.Post("held\n");
        ASSERT_TRUE(m_output.WaitHolding());
        // Two of 11 bytes and the line held fill the backlog, the next three are dropped.
        ASSERT_TRUE(PostAllWhileShut(log, Numbered("drop ", 10000, 5)));
        ASSERT_TRUE(log.Flush(20000));
        for (const std::string& text : c.afterwards)
            log.Post(text.c_str());
        ASSERT_TRUE(log.Flush(20000));
        EXPECT_EQ(m_output.Written(), "held\ndrop 10000\ndrop 10001\n" + c.tail);
    }
}

TEST_F(LogWriterTest, TheCountStartsALineOfItsOwnAfterATextThatEndsNone)
{
    LogWriter log(&HeldOutput::Write, 30);
    m_output.Shut();
    log.Post("held\n");
    ASSERT_TRUE(m_output.WaitHolding());
    // As the transport's formats without a line feed: the next text goes on.
    ASSERT_TRUE(PostAllWhileShut(log, {"Error code = 10048", "dropped\n", "dropped too\n"}));
    log.Post("next\n");
    ASSERT_TRUE(log.Flush(20000));
    EXPECT_EQ(m_output.Written(), "held\nError code = 10048\n" + DroppedLinesText(2) + "next\n");
}

// With an output that keeps up nothing is lost: every line of every thread
// once, whole, and in each thread's order.
TEST_F(LogWriterTest, LinesOfManyThreadsArriveWholeAndInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::string> expected[kThreads];
    {
        LogWriter log(&HeldOutput::Write, 1 << 20);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            expected[t] = Numbered(("thread " + std::to_string(t) + " line ").c_str(), 0, kLines);
            threads.emplace_back([&log, &texts = expected[t]] {
                for (const std::string& text : texts)
                    log.Post(text.c_str());
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_TRUE(log.Flush(20000));
    }
    std::vector<std::string> got[kThreads];
    const std::string written = m_output.Written();
    std::size_t start = 0;
    while (start < written.size()) {
        const std::size_t end = written.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "a torn last line";
        const std::string line = written.substr(start, end + 1 - start);
        const int thread = line[7] - '0';
        ASSERT_TRUE(line.rfind("thread ", 0) == 0 && thread >= 0 && thread < kThreads) << line;
        got[thread].push_back(line);
        start = end + 1;
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(got[t], expected[t]) << "thread " << t;
}

}  // namespace
