// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/line_list_model.h"

#include <algorithm>
#include <numeric>

#include <QStringView>

namespace orvel::dialog::qt {

namespace {

QStringView View(const std::u16string& text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
}

// The order Qt sorts by ignoring case, so the list reads as the one before.
// Lines differ first in ASCII (their addresses), where Qt's folding is plain
// lower case: that much is compared here, anything else by Qt.
bool Before(const std::u16string& a, const std::u16string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        if (a[i] >= 0x80 || b[i] >= 0x80)
            return View(a).compare(View(b), Qt::CaseInsensitive) < 0;
        const char16_t x = FoldAscii(a[i]);
        const char16_t y = FoldAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

const std::u16string& LineListModel::Line(int index) const
{
    const auto row = static_cast<std::size_t>(index);
    return m_lines[row < m_gapStart ? row : row + (m_gapEnd - m_gapStart)];
}

int LineListModel::Add(std::u16string line)
{
    // An equal text goes after the ones present.
    const auto at = std::upper_bound(m_lines.begin(), m_lines.end(), line, Before);
    const int row = static_cast<int>(at - m_lines.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(at, std::move(line));
    endInsertRows();
    return row;
}

void LineListModel::AddMany(std::vector<std::u16string> lines)
{
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Equal texts keep the order they came in, after the ones present.
    std::stable_sort(order.begin(), order.end(),
                     [&lines](std::size_t a, std::size_t b) { return Before(lines[a], lines[b]); });
    // Merged from the back: every line written there is in its final place,
    // and the rows before the gap plus those after it are the list with the
    // runs placed so far, so each run is one insertion the view can follow.
    std::size_t old = m_lines.size();
    std::size_t fresh = order.size();
    m_lines.resize(old + fresh);
    m_gapStart = old;
    m_gapEnd = m_lines.size();
    while (fresh > 0) {
        // The present lines after the next new one cross the gap unseen by
        // the view; found by a binary search, so a slice costs k log n
        // comparisons, not one per line present.
        const auto after = std::upper_bound(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(old),
                                            lines[order[fresh - 1]], Before);
        const auto moved = static_cast<std::size_t>(m_lines.begin() + static_cast<std::ptrdiff_t>(old) - after);
        std::move_backward(after, after + static_cast<std::ptrdiff_t>(moved),
                           m_lines.begin() + static_cast<std::ptrdiff_t>(m_gapEnd));
        old -= moved;
        m_gapEnd -= moved;
        m_gapStart = old;
        std::size_t run = 0;
        while (run < fresh && (old == 0 || !Before(lines[order[fresh - 1 - run]], m_lines[old - 1])))
            ++run;
        const int row = static_cast<int>(old);
        beginInsertRows(QModelIndex(), row, row + static_cast<int>(run) - 1);
        for (std::size_t i = 0; i < run; ++i)
            m_lines[--m_gapEnd] = std::move(lines[order[--fresh]]);
        endInsertRows();
    }
    m_gapStart = 0;
    m_gapEnd = 0;
}

bool LineListModel::Remove(int index)
{
    if (index < 0 || index >= Count())
        return false;
    beginRemoveRows(QModelIndex(), index, index);
    m_lines.erase(m_lines.begin() + index);
    endRemoveRows();
    return true;
}

void LineListModel::Clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

int LineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QModelIndex LineListModel::index(int row, int column, const QModelIndex& parent) const
{
    // The view asks for every row on each layout: no virtual round trips here.
    if (row < 0 || row >= Count() || column != 0 || parent.isValid())
        return QModelIndex();
    return createIndex(row, column);
}

QVariant LineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const std::u16string& line = Line(index.row());
    return QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size()));
}

Qt::ItemFlags LineListModel::flags(const QModelIndex& index) const
{
    // As a list widget's items have them, so assistive technology reads the lines as before.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

}  // namespace orvel::dialog::qt
