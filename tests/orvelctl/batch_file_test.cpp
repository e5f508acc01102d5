// SPDX-License-Identifier: MIT
#include "batch_file.h"

#include <gtest/gtest.h>

namespace orvel::ctl {
namespace {

// Checks how ParseBatch turns CSV text into BatchEntry items, each holding its line number in the
// file, its words joined by single spaces and the parsed invocation. Good input fills the entries
// and returns true; bad input returns false and leaves one message for each bad line. Comments,
// blank lines and the header count towards the line numbers, so a message points at the line an
// editor shows.
TEST(ParseBatch, ReadsCommandsSkippingCommentsBlanksAndAHeader)
{
    // CRLF and LF endings, spaces around cells, empty trailing cells and a last line without a
    // newline must all parse.
    const char* content = "command,address,value\r\n"
                          "# move the first device, then give it a CAN speed\r\n"
                          "set-net, 10.10.1.20 ,10.10.1.50,255.255.255.0,10.10.1.1\r\n"
                          "\r\n"
                          "  set-can,10.10.1.50,250,,\n"
                          "to-app,10.10.1.50";
    std::vector<BatchEntry> entries;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseBatch(content, &entries, &errors)) << errors.front();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[0].text, "set-net 10.10.1.20 10.10.1.50 255.255.255.0 10.10.1.1");
    EXPECT_EQ(entries[0].invocation.command, Command::SetNet);
    EXPECT_EQ(entries[0].invocation.net.ip, (Octets{10, 10, 1, 50}));
    EXPECT_EQ(entries[1].line, 5);
    EXPECT_EQ(entries[1].invocation.canSpeedCode, 29);
    EXPECT_EQ(entries[2].line, 6);
    EXPECT_EQ(entries[2].invocation.command, Command::ToApp);
}

TEST(ParseBatch, ReportsEveryBadLineByNumber)
{
    const char* content = "set-can,10.10.1.20,250\n"
                          "set-can,10.10.1.21,125\n"
                          "show,10.10.1.256\n"
                          "discover\n"
                          "batch,other.csv\n"
                          "command,address\n"
                          "set-mac,10.10.1.20,02:00:00:00:00:01,extra\n";
    std::vector<BatchEntry> entries;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseBatch(content, &entries, &errors));
    const std::vector<std::string> expected = {
        "line 2: unknown CAN speed \"125\": use 1000, 800, 500, 250 or 100 (kbit/s)",
        "line 3: device address: \"10.10.1.256\" is not an IPv4 address: \"256\" is above 255",
        "line 4: discover cannot run inside a batch file",
        "line 5: batch cannot run inside a batch file",
        "line 6: unknown command \"command\" (try --help)",
        "line 7: set-mac takes 2 operands: set-mac ADDR MAC (got 3)",
    };
    EXPECT_EQ(errors, expected);
}

TEST(ParseBatch, RefusesAFileWithoutCommands)
{
    std::vector<BatchEntry> entries;
    std::vector<std::string> errors;
    // A header counts as one even after comments and blank lines, so it is no command here.
    EXPECT_FALSE(ParseBatch("# nothing yet\n\ncommand,address\n", &entries, &errors));
    EXPECT_EQ(errors, std::vector<std::string>{"the batch file holds no command"});
    EXPECT_FALSE(ParseBatch("", &entries, &errors));
}

}  // namespace
}  // namespace orvel::ctl
