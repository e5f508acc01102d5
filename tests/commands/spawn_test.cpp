// SPDX-License-Identifier: MIT
// The real process start behind the ARP flush: what the child gets, its error
// codes, and that nobody has to wait for it. The children are /bin/sh scripts
// that only read /proc and write one file; nothing here touches a network.
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class SpawnTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-spawn-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_report = m_dir + "/report";
    }
    void TearDown() override
    {
        std::remove(m_report.c_str());
        std::remove((m_report + ".part").c_str());
        ::rmdir(m_dir.c_str());
    }

    // Runs script in sh with the report path as $0; the script writes the
    // report to "$0.part", which is renamed when it is complete.
    std::string RunAndReport(const std::string& script)
    {
        const std::string wrapped = "( " + script + " ) > \"$0.part\" && mv \"$0.part\" \"$0\"";
        EXPECT_EQ(sys::Sys().SpawnDetached({"sh", "-c", wrapped, m_report}), 0);
        // Not the literal 10s: cppcheck 2.10 fails on it here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_report);
            if (in) {
                std::ostringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the child wrote no report within 10 s";
        return {};
    }

    std::string m_dir;
    std::string m_report;
};

TEST_F(SpawnTest, ChildHoldsOnlyItsStandardStreamsAndTheyLeadNowhere)
{
    // A descriptor of ours without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(leaked, 3);
    // The children's own output must not mix with the diagnostic log on our
    // standard output, nor reach our standard error or read our input.
    const std::string report = RunAndReport("ls /proc/$$/fd; readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2");
    ::close(leaked);
    EXPECT_EQ(report, "0\n1\n2\n/dev/null\n/dev/null\n/dev/null\n");
}

TEST_F(SpawnTest, ChildRunsInOurDirectoryWithOurEnvironment)
{
    ASSERT_EQ(::setenv("ORVEL_SPAWN_PROBE", "inherited", 1), 0);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string report = RunAndReport("echo \"$ORVEL_SPAWN_PROBE\"; pwd -P");
    ::unsetenv("ORVEL_SPAWN_PROBE");
    char real[4096];
    ASSERT_NE(::realpath(cwd, real), nullptr);
    EXPECT_EQ(report, std::string("inherited\n") + real + "\n");
}

TEST_F(SpawnTest, ProgramThatCannotBeStartedGivesItsErrorCode)
{
    sys::Sys os;
    // Which code a search of PATH ends with depends on PATH (ENOENT, or EACCES
    // after a directory that cannot be searched): only that it is one counts.
    EXPECT_GT(os.SpawnDetached({"orvel-no-such-program-anywhere"}), 0);
    // A path names one file, so its code is exact: missing, and not executable.
    EXPECT_EQ(os.SpawnDetached({m_dir + "/missing", "-d", "10.0.0.5"}), ENOENT);
    const std::string plain = m_dir + "/not-executable";
    std::ofstream(plain) << "#!/bin/sh\n";
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
    EXPECT_EQ(os.SpawnDetached({plain, "-d", "10.0.0.5"}), EACCES);
    std::remove(plain.c_str());
    EXPECT_EQ(os.SpawnDetached({}), EINVAL);
}

// Children of this process in any state, zombies included, read from /proc.
int Children()
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return -1;
    const std::string self = std::to_string(::getpid());
    while (const dirent* entry = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // pid (comm) state ppid ...: comm may hold blanks, so read behind its ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        if (ppid == self)
            ++count;
    }
    ::closedir(proc);
    return count;
}

TEST_F(SpawnTest, EndedChildrenDoNotStayBehindAsZombies)
{
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(sys::Sys().SpawnDetached({"true"}), 0);
    // The last child has run once its report is there; all of them end soon
    // after, and only a reaped child leaves the process table.
    EXPECT_EQ(RunAndReport("echo done"), "done\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int children = Children();
    while (children != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        children = Children();
    }
    EXPECT_EQ(children, 0);
}

}  // namespace
}  // namespace orvel
