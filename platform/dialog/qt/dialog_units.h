// SPDX-License-Identifier: MIT
// Dialog units to pixels: x * average character width / 4, y * character
// height / 8, both measured on the dialog font.
#pragma once

#include <QFont>
#include <QRect>

namespace orvel::dialog::qt {

/// The stand-in for an 8-point dialog font: a fixed face and pixel size that
/// renders Cyrillic and does not follow the desktop theme.
QFont DialogFont();

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int averageCharWidth, int charHeight);

    int averageCharWidth() const
    {
        return m_baseX;
    }
    int charHeight() const
    {
        return m_baseY;
    }

    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    QRect ToPixels(int x, int y, int width, int height) const;
    /// Inverse of ToPixels for a rectangle built by it.
    QRect ToDialogUnits(const QRect& pixels) const;

private:
    int m_baseX;
    int m_baseY;
};

}  // namespace orvel::dialog::qt
