// SPDX-License-Identifier: MIT
// The lines of a list box as a Qt model: one text per line and nothing else
// (no item objects), sorted ascending ignoring case. A batch of lines is
// merged in one pass over the list, and the view learns of it as one
// insertion per run of lines that land together.
#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <vector>

#include "platform/dialog/window_backend.h"

namespace orvel::dialog::qt {

class LineListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int Count() const
    {
        return static_cast<int>(m_lines.size() - (m_gapEnd - m_gapStart));
    }
    /// Line index; index must be in range.
    const std::u16string& Line(int index) const;
    /// Inserts at the sorted place, after the equal ones present; returns the index.
    int Add(std::u16string line);
    /// Add for each line in turn, in one pass.
    void AddMany(std::vector<std::u16string> lines);
    /// False when index is out of range.
    bool Remove(int index);
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // While a batch is merged the lines not yet in place wait at the front
    // and the merged ones at the back, with a gap between: the rows the view
    // sees skip it.
    std::vector<std::u16string> m_lines;
    std::size_t m_gapStart = 0;
    std::size_t m_gapEnd = 0;
};

}  // namespace orvel::dialog::qt
