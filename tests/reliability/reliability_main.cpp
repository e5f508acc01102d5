// SPDX-License-Identifier: MIT
// main() for the window-on-the-network tests: the process moves into a
// private network namespace while it has no thread yet, then starts Qt; each
// test installs a Sys of its own. Without root every test is skipped; as
// root, a namespace that cannot be made fails them.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <string>

#include "window_lab.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();  // test discovery at build time: no network, no display
    std::string why;
    if (!orvel::test::EnterPrivateNetwork(&why)) {
        if (!orvel::test::LacksNamespacePrivilege()) {
            std::fprintf(stderr, "no private network namespace, as root: %s\n", why.c_str());
            return 1;
        }
        orvel::test::NoPrivateNetwork() = why.empty() ? std::string("unknown reason") : why;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
