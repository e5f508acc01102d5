// SPDX-License-Identifier: MIT
// The sorted, case-insensitive list box. Beside the window's lines it keeps a
// mirror with a hash of their case-folded texts, so exact lookups cost O(1)
// however long the list grows; only this class changes the lines.
#pragma once

#include <string>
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
    /// Every line, in list order.
    const std::vector<CString>& Lines() const
    {
        return m_lines;
    }
    /// First line from the one after start on, wrapping to the top and ending
    /// with start itself, that begins with prefix ignoring case; LIST_ERROR if
    /// none. start -1 searches from the top.
    int FindString(int start, const CString& prefix) const;
    /// Inserts at the sorted place the window gives; returns the index.
    int AddString(const CString& text);
    /// AddString for each line, the mirror updated once for all of them from
    /// the indices the window gave: k lines into n cost O(n + k log n) here,
    /// not O(n) per line.
    void AddStrings(std::vector<CString> lines);
    /// Whether a line equals text ignoring case, in O(1).
    bool ContainsLine(const CString& text) const;

protected:
    void OnAttached() override;

private:
    void Forget(int index);

    std::vector<CString> m_lines;                      // mirror of the control's lines, in order
    std::unordered_map<std::u16string, int> m_folded;  // folded text -> how many lines carry it
};

}  // namespace orvel::dialog
