// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/whole_lines_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace orvel::dialog::qt {

namespace {

// How many lines of height fit into room when line after line starts spacing apart.
int WholeLines(int room, int height, int spacing)
{
    if (spacing <= 0 || room < height)
        return 0;
    return (room - height) / spacing + 1;
}

}  // namespace

int WholeLinesLabel::HiddenTop() const
{
    const QRect contents = contentsRect();
    // Qt lays plain text out line under line, each a line spacing (in whole
    // pixels) below the one before: the first line left out starts there.
    const QFontMetrics metrics(font());
    const int whole = WholeLines(contents.height(), metrics.height(), metrics.lineSpacing());
    return std::min(contents.top() + whole * metrics.lineSpacing(), contents.bottom() + 1);
}

void WholeLinesLabel::SetText(const QString& text)
{
    setText(text);
    UpdateTip();
}

void WholeLinesLabel::UpdateTip()
{
    // A closing line feed starts no line that shows.
    QString shown = text();
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    const QRect contents = contentsRect();
    const QRect needed = QFontMetrics(font()).boundingRect(QRect(0, 0, contents.width(), 1 << 20),
                                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    const bool cut = contents.top() + needed.height() > HiddenTop();
    setToolTip(cut ? text() : QString());
}

void WholeLinesLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // The label paints on the window's background and keeps to its contents:
    // painted over with that background, the part below the last whole line
    // shows what it would without the text.
    const QRect contents = contentsRect();
    const int top = HiddenTop();
    if (top > contents.bottom())
        return;
    QPainter painter(this);
    painter.fillRect(QRect(contents.left(), top, contents.width(), contents.bottom() + 1 - top),
                     palette().brush(backgroundRole()));
}

void WholeLinesLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateTip();
}

void WholeLinesLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateTip();
}

}  // namespace orvel::dialog::qt
