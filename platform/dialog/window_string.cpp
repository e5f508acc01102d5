// SPDX-License-Identifier: MIT
#include "platform/dialog/window_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace orvel::dialog {

namespace {

// Converts text between UTF-8 and UTF-16 and gives the window's string class its formatting,
// cutting, hashing and case-blind comparison. Text enters through Utf8ToUtf16, is held as UTF-16
// units and leaves through Utf16ToUtf8. Both converters replace what they cannot decode and carry
// on, so neither reports failure. Hashing, prefix test and comparison share FoldChar, which keeps
// their idea of equal texts the same.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600,
    // giving 0xD83D and 0xDE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // Four, six and six bits: U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Lower case of the letters the window's texts use: Latin and Cyrillic.
char16_t FoldChar(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0410 && c <= 0x042F)  // А..Я
        return static_cast<char16_t>(c + 0x20);
    // This block's small letters lie 0x50 further on, not 0x20: Ё 0x0401 becomes 0x0451.
    if (c >= 0x0400 && c <= 0x040F)  // Ѐ..Џ, Ё among them
        return static_cast<char16_t>(c + 0x50);
    return c;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes; four bytes give
    // two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t code = 0;
        // The smallest code that needs this many bytes; it exposes overlong forms, such as C0 AF,
        // which decodes to 0x2F, below 0x80.
        char32_t least = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            // A stray continuation byte or one from F8 up costs only itself.
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (; j < utf8.size() && j <= i + static_cast<std::size_t>(extra); ++j) {
            const auto next = static_cast<unsigned char>(utf8[j]);
            // The byte that breaks a sequence is not consumed but read again as a lead: E2 82 41
            // gives U+FFFD, then 'A'.
            if ((next & 0xC0) != 0x80)
                break;
            code = (code << 6) | (next & 0x3F);
        }
        const bool whole = j == i + 1 + static_cast<std::size_t>(extra);
        const bool valid = whole && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        AppendUtf16(out, valid ? code : kReplacement);
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        char32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            // Skips the low half just joined; an unpaired high half leaves the next unit to be
            // read by itself.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            code = kReplacement;
        }
        AppendUtf8(out, code);
    }
    return out;
}

// The text ends at the first zero byte, whereas FromUtf8 takes the view's full length.
CString::CString(const char* utf8) : m_text(utf8 != nullptr ? Utf8ToUtf16(utf8) : std::u16string()) {}

CString CString::FromUtf8(std::string_view utf8)
{
    return CString(Utf8ToUtf16(utf8));
}

std::string CString::ToUtf8() const
{
    return Utf16ToUtf8(m_text);
}

void CString::Format(const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, ended on every path
    // out.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        m_text.clear();
        return;
    }
    // length excludes the terminator: 255 bytes still fit, 256 take the second pass.
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(again);
        m_text = Utf8ToUtf16(std::string_view(small, static_cast<std::size_t>(length)));
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    m_text = Utf8ToUtf16(std::string_view(large.data(), static_cast<std::size_t>(length)));
}

CString CString::Left(int count) const
{
    // A negative count cast to size_t would become huge and return the whole text.
    if (count <= 0)
        return CString();
    return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

std::uint64_t CString::FoldedHash() const
{
    // FNV-1a over the folded units, then a final mix so that texts differing
    // in their last characters spread over a table's buckets.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char16_t c : m_text) {
        // Must fold exactly as CompareNoCase does, or texts it calls equal would hash apart.
        hash ^= FoldChar(c);
        hash *= 0x100000001b3u;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return hash;
}

bool CString::StartsWithNoCase(const CString& prefix) const
{
    // std::equal is given no end for m_text, so a longer prefix would read past it.
    if (prefix.m_text.size() > m_text.size())
        return false;
    return std::equal(prefix.m_text.begin(), prefix.m_text.end(), m_text.begin(),
                      [](char16_t a, char16_t b) { return FoldChar(a) == FoldChar(b); });
}

int CString::CompareNoCase(const CString& other) const
{
    const std::size_t common = std::min(m_text.size(), other.m_text.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t a = FoldChar(m_text[i]);
        const char16_t b = FoldChar(other.m_text[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With the common part equal, the shorter text comes first: "ab" before "ABC".
    if (m_text.size() == other.m_text.size())
        return 0;
    return m_text.size() < other.m_text.size() ? -1 : 1;
}

}  // namespace orvel::dialog
