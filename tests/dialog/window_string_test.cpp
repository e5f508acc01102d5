// SPDX-License-Identifier: MIT
// The window's text type: UTF-8 in and out, printf formatting, case folding.
#include <gtest/gtest.h>

#include <string>

#include "platform/dialog/window_string.h"

namespace orvel::dialog {
namespace {

TEST(WindowStringTest, Utf8RoundTripsThroughUtf16)
{
    const char* texts[] = {"", "Static", "Поиск устройств", "  Настройка ", "Ё ё €", "\xF0\x9F\x98\x80 four bytes"};
    for (const char* text : texts) {
        const CString s(text);
        EXPECT_EQ(s.ToUtf8(), text);
    }
    EXPECT_EQ(CString("Приложение").GetLength(), 10);       // characters, not bytes
    EXPECT_EQ(CString("\xF0\x9F\x98\x80").GetLength(), 2);  // a surrogate pair
}

TEST(WindowStringTest, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                // no lead byte
        {"a\xD0", u"a\uFFFD"},        // cut after the lead byte
        {"\xC0\xAF", u"\uFFFD"},      // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},  // a surrogate spelt in UTF-8
        {"\xD0"
         "A",
         u"\uFFFDA"},  // a lead byte before a plain one
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");  // a lone surrogate
}

TEST(WindowStringTest, FormatIsPrintf)
{
    CString s;
    s.Format("%2x : %2x", 0x0a, 0xab);
    EXPECT_EQ(s.ToUtf8(), " a : ab");
    s.Format("Обнаружено %d сети:\n", 3);
    EXPECT_EQ(s.ToUtf8(), "Обнаружено 3 сети:\n");
    s.Format("%d.%d.%d.%d", 255, 255, 255, 255);
    EXPECT_EQ(s.GetLength(), 15);
    // Longer than the first buffer: formatted again in a larger one.
    const std::string longText(1000, 'x');
    s.Format("%s|%s", longText.c_str(), "Ж");
    EXPECT_EQ(s.ToUtf8(), longText + "|Ж");
}

TEST(WindowStringTest, CaseIsIgnoredForLatinAndCyrillic)
{
    EXPECT_EQ(CString("10.0.0.1  ПРИЛОЖЕНИЕ").CompareNoCase("10.0.0.1  приложение"), 0);
    EXPECT_EQ(CString("Ёж").CompareNoCase("ёж"), 0);
    EXPECT_TRUE(CString("10.0.0.5  Настройка ").StartsWithNoCase("10.0.0.5  НАСТ"));
    EXPECT_FALSE(CString("10.0.0.5").StartsWithNoCase("10.0.0.50"));
    EXPECT_EQ(CString("a").CompareNoCase("B"), -1);
    EXPECT_EQ(CString("B").CompareNoCase("a"), 1);
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
    EXPECT_EQ(CString("10.0.0.10").CompareNoCase("10.0.0.2"), -1);  // as text, not as numbers
    EXPECT_EQ(CString("ab").CompareNoCase("abc"), -1);
}

TEST(WindowStringTest, FoldedHashFollowsCaseInsensitiveEquality)
{
    // Texts equal ignoring case share a hash; the others here, each a
    // character apart or in another place, do not.
    const char* texts[] = {"10.0.0.1  Приложение",
                           "10.0.0.1  ПРИЛОЖЕНИЕ",
                           "10.0.0.1  приложение",
                           "10.0.0.1  Настройка ",
                           "10.0.0.10  Приложение",
                           "10.0.0.1 Приложение",
                           "01.0.0.1  Приложение",
                           "Ёж",
                           "ёЖ",
                           "Еж",
                           "",
                           "a",
                           "A",
                           "b"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            EXPECT_EQ(CString(a).FoldedHash() == CString(b).FoldedHash(), CString(a).CompareNoCase(CString(b)) == 0)
                << a << " / " << b;
        }
    }
}

TEST(WindowStringTest, LeftAndConcatenation)
{
    const CString line = CString("10.0.0.7") + u"  Приложение";
    EXPECT_EQ(line.GetLength(), 20);
    EXPECT_EQ(line.Left(line.GetLength() - 12), CString("10.0.0.7"));
    EXPECT_EQ(line.GetAt(line.GetLength() - 10), u'П');
    EXPECT_TRUE(line.Left(0).IsEmpty());
    EXPECT_EQ(line.Left(100), line);
}

}  // namespace
}  // namespace orvel::dialog
