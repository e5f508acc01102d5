// SPDX-License-Identifier: MIT
#include "platform/dialog/list_box.h"

#include <algorithm>
#include <utility>

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

namespace {

constexpr std::size_t kOneByOneLines = 8;

}  // namespace

void CListBox::Remember(const CString& text)
{
    ++m_folded[text.FoldedHash()];
}

void CListBox::OnAttached()
{
    m_lines.clear();
    m_folded.clear();
    const WindowBackend* window = Window();
    const int count = window->ListCount(GetDlgCtrlID());
    for (int i = 0; i < count; ++i) {
        std::u16string line;
        if (!window->ListGetText(GetDlgCtrlID(), i, &line))
            break;
        CString text(line);
        Remember(text);
        m_lines.push_back(std::move(text));
    }
}

int CListBox::GetCount() const
{
    return static_cast<int>(m_lines.size());
}

void CListBox::Forget(int index)
{
    const auto found = m_folded.find(m_lines[static_cast<std::size_t>(index)].FoldedHash());
    if (found != m_folded.end() && --found->second <= 0)
        m_folded.erase(found);
    m_lines.erase(m_lines.begin() + index);
}

int CListBox::DeleteString(int index)
{
    WindowBackend* window = Window();
    if (window == nullptr || index < 0 || index >= GetCount())
        return LIST_ERROR;
    if (window->ListDelete(GetDlgCtrlID(), index) == LIST_ERROR)
        return LIST_ERROR;
    Forget(index);
    return GetCount();
}

void CListBox::ResetContent()
{
    if (WindowBackend* window = Window())
        window->ListReset(GetDlgCtrlID());
    m_lines.clear();
    m_folded.clear();
}

int CListBox::GetCurSel() const
{
    const WindowBackend* window = Window();
    return window != nullptr ? window->ListGetSelection(GetDlgCtrlID()) : LIST_ERROR;
}

int CListBox::SetCurSel(int index)
{
    WindowBackend* window = Window();
    return window != nullptr ? window->ListSetSelection(GetDlgCtrlID(), index) : LIST_ERROR;
}

int CListBox::GetText(int index, CString& text) const
{
    if (index < 0 || index >= GetCount())
        return LIST_ERROR;
    text = m_lines[static_cast<std::size_t>(index)];
    return text.GetLength();
}

int CListBox::FindString(int start, const CString& prefix) const
{
    const int count = GetCount();
    if (count == 0)
        return LIST_ERROR;
    // From the line after start, around the top, ending with start itself.
    const int first = start < 0 ? 0 : (start + 1) % count;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (m_lines[static_cast<std::size_t>(index)].StartsWithNoCase(prefix))
            return index;
    }
    return LIST_ERROR;
}

int CListBox::AddString(const CString& text)
{
    WindowBackend* window = Window();
    if (window == nullptr)
        return LIST_ERROR;
    const int index = window->ListAdd(GetDlgCtrlID(), text.Utf16());
    if (index < 0 || index > GetCount())
        return LIST_ERROR;
    m_lines.insert(m_lines.begin() + index, text);
    Remember(text);
    return index;
}

void CListBox::AddStrings(std::vector<CString> lines)
{
    WindowBackend* window = Window();
    if (window == nullptr)
        return;
    // A few lines cost less one by one than a pass over the whole mirror.
    if (lines.size() <= kOneByOneLines) {
        for (const CString& line : lines)
            AddString(line);
        return;
    }
    std::vector<std::u16string> texts;
    texts.reserve(lines.size());
    for (const CString& line : lines)
        texts.push_back(line.Utf16());
    std::vector<int> places;
    window->ListAddMany(GetDlgCtrlID(), std::move(texts), &places);
    places.resize(lines.size(), LIST_ERROR);
    // Filled from the back in place: the lines present before keep their
    // order in the places the new ones leave.
    std::vector<std::pair<std::size_t, std::size_t>> added;  // place, line
    added.reserve(lines.size());
    const std::size_t present = m_lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (places[i] != LIST_ERROR)
            added.emplace_back(static_cast<std::size_t>(places[i]), i);
    }
    std::sort(added.begin(), added.end());
    const std::size_t total = present + added.size();
    for (std::size_t j = 0; j < added.size(); ++j) {
        // Places are distinct and within the list the window now holds; a
        // window that says otherwise is read back whole, so the mirror never
        // disagrees with what it shows.
        if (added[j].first >= total || (j > 0 && added[j].first == added[j - 1].first)) {
            OnAttached();
            return;
        }
    }
    m_lines.resize(total);
    std::size_t old = present;
    std::size_t write = total;
    for (std::size_t j = added.size(); j-- > 0;) {
        while (write - 1 > added[j].first)
            m_lines[--write] = std::move(m_lines[--old]);
        Remember(lines[added[j].second]);
        m_lines[--write] = std::move(lines[added[j].second]);
    }
}

bool CListBox::ContainsLine(const CString& text) const
{
    return m_folded.contains(text.FoldedHash());
}

}  // namespace orvel::dialog
