// SPDX-License-Identifier: MIT
// UTF-8 text onto a console in whole characters: however the bytes arrive,
// each write holds whole characters only, and together they are the text.
#include "platform/sys/win32/console_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sys/win32/wide_text.h"

namespace orvel::sys::win32 {
namespace {

TEST(WholeUtf8Length, KeepsBackOnlyACharacterCutShortAtTheEnd)
{
    const struct {
        std::string text;
        std::size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xd0\x9d", 2},              // Н whole
        {"a\xd0", 1},                 // Н's first byte
        {"\xe2\x84", 0},              // ℃ two of three
        {"\xe2\x84\x83", 3},          // ℃
        {"x\xf0\x9f\x98", 1},         // a four-byte character three of four
        {"x\xf0\x9f\x98\x80", 5},     // whole
        {"\x80\x80\x80\x80\x80", 5},  // stray continuation bytes: nothing to wait for
        {"a\xff", 2},                 // no lead byte at all
        {"\xd0\x9d\n", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeUtf8Length(c.text), c.whole) << testing::PrintToString(c.text);
}

TEST(ConsoleTextBuffer, WritesWholeCharactersAtLineEndsAndFlushes)
{
    const std::string text =
        "orvelctl: cannot read the batch file Z:\\\xd0\x9d\xd0\xb0\xd1\x81\xd1\x82\xd1\x80\xd0\xbe"
        "\xd0\xb9\xd0\xba\xd0\xb8 \xe2\x84\x83 caf\xc3\xa9\\\xf0\x9f\x98\x80.csv\n\xe2\x84\x83\xd0\xb2 line";
    std::wstring expected;
    ASSERT_TRUE(Utf8ToWide(text, &expected));
    // In pieces of every length from one byte, so that every character is
    // cut somewhere, with and without a flush after each piece.
    for (std::size_t run = 0; run < 10; ++run) {
        const std::size_t piece = run % 5 + 1;
        const bool flushEach = run >= 5;
        std::vector<std::wstring> writes;
        ConsoleTextBuffer buffer([&](std::wstring_view wide) {
            writes.emplace_back(wide);
            return true;
        });
        std::ostream stream(&buffer);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            stream << text.substr(at, piece);
            if (flushEach)
                stream.flush();
        }
        const auto joined = [&] {
            std::wstring shown;
            for (const std::wstring& write : writes) {
                EXPECT_EQ(write.find(L'\xFFFD'), std::wstring::npos) << run << ": a character was cut";
                shown += write;
            }
            return shown;
        };
        const std::wstring firstLine = expected.substr(0, expected.find(L'\n') + 1);
        EXPECT_EQ(joined().substr(0, firstLine.size()), firstLine) << run << ": shown once it ended";
        stream.flush();
        EXPECT_EQ(joined(), expected) << run;
    }
}

TEST(ConsoleTextBuffer, ShowsBytesThatAreNoUtf8AsReplacementsAndTellsAFailedWrite)
{
    std::wstring shown;
    bool accept = true;
    ConsoleTextBuffer buffer([&](std::wstring_view wide) {
        shown += wide;
        return accept;
    });
    std::ostream stream(&buffer);
    stream << "a\xff"
           << "b\n";
    EXPECT_EQ(shown, L"a\xFFFD"
                     L"b\n");
    accept = false;
    stream << "c\n";
    EXPECT_TRUE(stream.bad()) << "a console that takes nothing fails the stream";
}

}  // namespace
}  // namespace orvel::sys::win32
