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

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        std::string why;
        if (!orvel::test::EnterPrivateNetwork(&why)) {
            // As root the namespace is a fault of its own. No test runs:
            // GoogleTest would report them skipped, and a skipped test's
            // line makes ctest count the failed run as a skip.
            if (!orvel::test::LacksNamespacePrivilege()) {
                std::fprintf(stderr, "no private network namespace, as root: %s\n", why.c_str());
                return 1;
            }
            testing::AddGlobalTestEnvironment(new SkipEverything(why));
        }
    }
    return RUN_ALL_TESTS();
}
