// SPDX-License-Identifier: MIT
// What the window's OnPaint draws on when it is minimised, on Qt.
#pragma once

#include <QPainter>
#include <QWidget>

#include <optional>

#include "platform/dialog/qt/qt_icon.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog::qt {

class QtPaintSurface final : public PaintSurface {
public:
    explicit QtPaintSurface(QWidget& window) : m_window(window) {}

    int Width() const override
    {
        return m_window.rect().width();
    }
    int Height() const override
    {
        return m_window.rect().height();
    }
    void FillBackground() override
    {
        Painter().fillRect(m_window.rect(), m_window.palette().window());
    }
    void DrawIcon(int x, int y, int iconId) override
    {
        IconFromResource(iconId).paint(&Painter(), x, y, kIconSize, kIconSize);
    }

private:
    static constexpr int kIconSize = 32;

    QPainter& Painter()
    {
        if (!m_painter)
            m_painter.emplace(&m_window);
        return *m_painter;
    }

    QWidget& m_window;
    std::optional<QPainter> m_painter;
};

}  // namespace orvel::dialog::qt
