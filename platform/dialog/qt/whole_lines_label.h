// SPDX-License-Identifier: MIT
// A display of several lines whose text needs more lines than its box holds
// (the workstation's addresses on a machine with many networks) shows the
// lines that fit whole and none cut through, and gives its whole text as its
// tooltip, so the operator still reads every line; as the Windows backend's
// displays do.
#pragma once

#include <QLabel>

namespace orvel::dialog::qt {

class WholeLinesLabel final : public QLabel {
public:
    using QLabel::QLabel;

    /// QLabel::setText, and the whole text as the tooltip when lines are left
    /// out, none when all show.
    void SetText(const QString& text);
    /// The top of the first line of the contents that is not whole, in the
    /// label's coordinates; the contents' bottom when every line is whole.
    int HiddenTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateTip();
};

}  // namespace orvel::dialog::qt
