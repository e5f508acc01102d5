// SPDX-License-Identifier: MIT
#include "platform/sys/arp_command.h"

#include "platform/sys/posix/program_on_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvel {
namespace {

using sys::posix::ProgramOnPath;

using Argv = std::vector<std::string>;

// Checks how the command that flushes a device's neighbour entry is put together and when a
// program counts as present on a search path. The argv tests cover the arp and the ip form for
// usual and odd addresses. The path tests build a temporary directory, search it and remove it
// afterwards; the last test compares the result with the PATH of the process.
struct ArgvCase {
    const char* address;
    Argv withArp;
    Argv withoutArp;
};

TEST(ArpCommandTest, ArgvIsTheWordsOfTheCommandLine)
{
    // The address is split at blanks like the rest of the line: an empty one adds no word, one
    // with a blank adds two.
    const ArgvCase cases[] = {
        {"192.168.0.7", {"arp", "-d", "192.168.0.7"}, {"ip", "neigh", "flush", "to", "192.168.0.7"}},
        {"--", {"arp", "-d", "--"}, {"ip", "neigh", "flush", "to", "--"}},
        {"", {"arp", "-d"}, {"ip", "neigh", "flush", "to"}},
        {"1.2.3.4 5", {"arp", "-d", "1.2.3.4", "5"}, {"ip", "neigh", "flush", "to", "1.2.3.4", "5"}},
    };
    for (const ArgvCase& c : cases) {
        EXPECT_EQ(ArpFlushArgv(c.address, true), c.withArp) << c.address;
        EXPECT_EQ(ArpFlushArgv(c.address, false), c.withoutArp) << c.address;
    }
}

TEST(ArpCommandTest, CommandLineIsCutToItsBuffer)
{
    EXPECT_EQ(ArpCommandLine("10.0.0.2"), "arp -d 10.0.0.2");
    const std::string line = ArpCommandLine(std::string(100, '7'));
    EXPECT_EQ(line.size(), static_cast<std::size_t>(ARP_COMMAND_LINE_SIZE - 1));
    EXPECT_EQ(line.substr(0, 7), "arp -d ");
}

class ProgramOnPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/orvel-path-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // rmdir takes an empty directory only, so the files go first.
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        ::rmdir(m_dir.c_str());
    }
    void MakeFile(const std::string& name, mode_t mode)
    {
        const std::string path = m_dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        m_files.push_back(path);
    }
    std::string m_dir;
    std::vector<std::string> m_files;
};

TEST_F(ProgramOnPathTest, FindsOnlyExecutableFiles)
{
    MakeFile("arp", 0755);
    MakeFile("plain", 0644);
    EXPECT_TRUE(ProgramOnPath("arp", m_dir));
    EXPECT_TRUE(ProgramOnPath("arp", "/nonexistent:" + m_dir));
    EXPECT_TRUE(ProgramOnPath("arp", m_dir + ":/nonexistent"));
    EXPECT_FALSE(ProgramOnPath("plain", m_dir));
    EXPECT_FALSE(ProgramOnPath("missing", m_dir));
    EXPECT_FALSE(ProgramOnPath("arp", "/nonexistent"));
    // An empty path means the current directory, so this expects no arp program there.
    EXPECT_FALSE(ProgramOnPath("arp", ""));
}

TEST_F(ProgramOnPathTest, EmptyEntryIsTheCurrentDirectory)
{
    MakeFile("tool", 0755);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    EXPECT_TRUE(ProgramOnPath("tool", "/nonexistent:"));
    EXPECT_TRUE(ProgramOnPath("tool", ""));
    // Restored so that TearDown and later tests don't run from inside the removed directory.
    ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(ProgramOnPathTest, DirectoryOfTheNameIsNoProgram)
{
    const std::string sub = m_dir + "/arp";
    // Mode 0755 sets the execute bits, so permission alone can't tell it from a program.
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    EXPECT_FALSE(ProgramOnPath("arp", m_dir));
    ::rmdir(sub.c_str());
}

TEST(ArpProgramAvailableTest, AgreesWithThePathOfTheProcess)
{
    const char* path = std::getenv("PATH");
    // Without PATH the search is expected to fall back to these two directories.
    EXPECT_EQ(ArpProgramAvailable(), ProgramOnPath("arp", path != nullptr ? path : "/bin:/usr/bin"));
}

}  // namespace
}  // namespace orvel
