// SPDX-License-Identifier: MIT
// The window's text type: UTF-16 inside, as the controls take it; UTF-8 at the
// edges (source literals, the protocol's texts, the transport's address
// texts). Only what the window's code needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvel::dialog {

class CString {
public:
    CString() = default;
    /// UTF-8, as the sources spell their texts.
    // cppcheck-suppress noExplicitConstructor ; literals read as texts
    CString(const char* utf8);  // NOLINT(google-explicit-constructor)
    // cppcheck-suppress noExplicitConstructor
    CString(const char16_t* text) : m_text(text) {}  // NOLINT(google-explicit-constructor)
    explicit CString(std::u16string text) : m_text(std::move(text)) {}

    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
    const std::u16string& Utf16() const
    {
        return m_text;
    }

    /// Replaces the text with printf's output for format (UTF-8) and the arguments.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int GetLength() const
    {
        return static_cast<int>(m_text.size());
    }
    bool IsEmpty() const
    {
        return m_text.empty();
    }
    char16_t GetAt(int index) const
    {
        return m_text[static_cast<std::size_t>(index)];
    }
    /// The first count characters (all of them when count exceeds the length).
    CString Left(int count) const;
    bool StartsWithNoCase(const CString& prefix) const;
    /// -1, 0 or 1 as the texts compare ignoring case.
    int CompareNoCase(const CString& other) const;
    /// A 64-bit hash of the text in lower case (Latin and Cyrillic letters),
    /// made without building it: texts equal ignoring case share it.
    std::uint64_t FoldedHash() const;

    CString& operator+=(const CString& tail)
    {
        m_text += tail.m_text;
        return *this;
    }
    friend CString operator+(CString head, const CString& tail)
    {
        head += tail;
        return head;
    }
    friend bool operator==(const CString& a, const CString& b) = default;

private:
    std::u16string m_text;
};

/// UTF-16 of UTF-8; a malformed sequence gives U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
/// UTF-8 of UTF-16; an unpaired surrogate gives U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace orvel::dialog
