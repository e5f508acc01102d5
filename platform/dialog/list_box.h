// SPDX-License-Identifier: MIT
// The sorted, case-insensitive list box. The window holds the lines and their
// order; this class answers "is this line listed?" from a count of each
// case-folded text's 64-bit hash, in O(1) however long the list grows and for
// a few bytes a line, not a copy of its text. Only this class changes the
// lines, so the count always matches them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/dialog/control.h"
#include "platform/dialog/window_string.h"

namespace orvel::dialog {

class CListBox : public CControl {
public:
    int GetCount() const;
    /// Removes the line; returns the number of lines left, or LIST_ERROR.
    int DeleteString(int index);
    void ResetContent();
    /// Selected line or LIST_ERROR.
    int GetCurSel() const;
    int SetCurSel(int index);
    /// Copies the line into text; returns its length or LIST_ERROR (text untouched).
    int GetText(int index, CString& text) const;
    /// Every line, in list order, read from the window.
    std::vector<CString> Lines() const;
    /// First line from the one after start on, wrapping to the top and ending
    /// with start itself, that begins with prefix ignoring case; LIST_ERROR if
    /// none. start -1 searches from the top.
    int FindString(int start, const CString& prefix) const;
    /// Inserts at the sorted place the window gives; returns the index.
    int AddString(const CString& text);
    /// AddString for each line, the window updated once for all of them.
    void AddStrings(const std::vector<CString>& lines);
    /// Whether a line equals text ignoring case, in O(1). Two texts whose
    /// folded forms share a 64-bit hash count as equal: among a /16's lines
    /// about one chance in 10^9 per lookup.
    bool ContainsLine(const CString& text) const;

protected:
    void OnAttached() override;

private:
    void Remember(const CString& text);
    void Forget(const CString& text);

    std::unordered_map<std::uint64_t, int> m_folded;  // hash of a folded text -> how many lines carry it
};

}  // namespace orvel::dialog
