// SPDX-License-Identifier: MIT
// main() for socket tests: the whole process moves into a private network
// namespace before any test runs; where that is impossible every test is
// skipped with the reason (without root) or fails with it (as root), and no
// socket is ever made in the machine's own namespace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "netns_lab.h"

namespace {

class SkipEverything : public testing::Environment {
public:
    explicit SkipEverything(std::string why) : m_why(std::move(why)) {}
    void SetUp() override
    {
        // GoogleTest 1.12 reports the tests of a skipped environment as
        // passed; this marker makes ctest (gtest_discover_tests' skip
        // expression) count them as skipped.
        std::printf("[  SKIPPED ] socket tests: %s\n", m_why.c_str());
        std::fflush(stdout);
        GTEST_SKIP() << "socket tests skipped: " << m_why;
    }

private:
    std::string m_why;
};

class FailEverything : public testing::Environment {
public:
    explicit FailEverything(std::string why) : m_why(std::move(why)) {}
    void SetUp() override
    {
        FAIL() << "no private network namespace, as root: " << m_why;
    }

private:
    std::string m_why;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        std::string why;
        if (!orvel::test::EnterPrivateNetwork(&why)) {
            if (orvel::test::LacksNamespacePrivilege())
                testing::AddGlobalTestEnvironment(new SkipEverything(why));
            else
                testing::AddGlobalTestEnvironment(new FailEverything(why));
        }
    }
    return RUN_ALL_TESTS();
}
