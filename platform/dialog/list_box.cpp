// SPDX-License-Identifier: MIT
#include "platform/dialog/list_box.h"

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

namespace {

constexpr std::size_t kOneByOneLines = 8;

// Places 0..n-1, each free or taken, with the n-th free one found in O(log n)
// (a Fenwick tree of free counts).
class FreePlaces {
public:
    explicit FreePlaces(std::size_t n) : m_tree(n + 1, 0)
    {
        for (std::size_t i = 1; i <= n; ++i) {
            m_tree[i] += 1;
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
        for (m_top = 1; m_top * 2 <= n;)
            m_top *= 2;
    }
    /// The place of the free one with n free ones before it, now taken.
    std::size_t TakeNth(std::size_t n)
    {
        std::size_t at = 0;
        for (std::size_t step = m_top; step > 0; step /= 2) {
            if (at + step < m_tree.size() && m_tree[at + step] <= n) {
                at += step;
                n -= m_tree[at];
            }
        }
        for (std::size_t i = at + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] -= 1;
        return at;
    }

private:
    std::vector<std::size_t> m_tree;
    std::size_t m_top = 0;
};

}  // namespace

void CListBox::OnAttached()
{
    m_lines.clear();
    m_folded.clear();
    const WindowBackend* window = Window();
    const int count = window->ListCount(GetDlgCtrlID());
    for (int i = 0; i < count; ++i) {
        Text line;
        if (!window->ListGetText(GetDlgCtrlID(), i, &line))
            break;
        CString text(line);
        ++m_folded[text.Folded()];
        m_lines.push_back(std::move(text));
    }
}

int CListBox::GetCount() const
{
    return static_cast<int>(m_lines.size());
}

void CListBox::Forget(int index)
{
    const auto found = m_folded.find(m_lines[static_cast<std::size_t>(index)].Folded());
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
    ++m_folded[text.Folded()];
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
    struct Added {
        CString text;
        int index;  // where the window put it, among the lines there then
    };
    std::vector<Added> added;
    added.reserve(lines.size());
    for (CString& line : lines) {
        const int index = window->ListAdd(GetDlgCtrlID(), line.Utf16());
        if (index < 0 || index > GetCount() + static_cast<int>(added.size()))
            continue;
        ++m_folded[line.Folded()];
        added.push_back({std::move(line), index});
    }
    if (added.empty())
        return;
    // Where each line stands now, from the indices alone (so whatever order
    // the window sorts by): the last one added stands at its index; each
    // earlier one at its index among the places the later ones left free.
    // The lines present before keep their order in the places left over.
    const std::size_t total = m_lines.size() + added.size();
    FreePlaces free(total);
    std::vector<CString> placed(total);
    std::vector<bool> taken(total, false);
    for (std::size_t j = added.size(); j-- > 0;) {
        const std::size_t place = free.TakeNth(static_cast<std::size_t>(added[j].index));
        placed[place] = std::move(added[j].text);
        taken[place] = true;
    }
    std::size_t old = 0;
    for (std::size_t place = 0; place < total; ++place)
        if (!taken[place])
            placed[place] = std::move(m_lines[old++]);
    m_lines = std::move(placed);
}

bool CListBox::ContainsLine(const CString& text) const
{
    return m_folded.contains(text.Folded());
}

}  // namespace orvel::dialog
