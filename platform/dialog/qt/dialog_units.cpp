// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace orvel::dialog::qt {

namespace {

// DejaVu Sans Condensed at 11 px measures 6 x 13, the base units of an
// 8-point dialog font at 96 dpi, and carries Cyrillic. Its digits and
// Cyrillic letters are wider against those base units than the template's
// face: at 94 % spacing the widest list line, "255.255.255.255  Приложение",
// fits beside the scroll bar (148 of 151 px) and the widest MAC its display
// (116 of 122 px); the base units stay 6 x 13.
constexpr const char* kDialogFace = "DejaVu Sans Condensed";
constexpr int kDialogPixelSize = 11;
constexpr qreal kDialogLetterSpacing = 94.0;

// Rounds like the platform's multiply-divide: to nearest, halves away from zero.
int MulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

void LoadBundledFace()
{
    static const bool loaded = [] {
        // Bundled when the build found the file; otherwise fontconfig has it.
        return QFontDatabase::addApplicationFont(QStringLiteral(":/orvel/fonts/dialog.ttf")) >= 0;
    }();
    (void)loaded;
}

}  // namespace

QFont DialogFont()
{
    LoadBundledFace();
    QFont font(QString::fromLatin1(kDialogFace));
    font.setPixelSize(kDialogPixelSize);
    font.setStyleHint(QFont::SansSerif);
    font.setKerning(false);
    font.setLetterSpacing(QFont::PercentageSpacing, kDialogLetterSpacing);
    return font;
}

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (alphabet / 26 + 1) / 2;  // the average of 52 letters, rounded
    m_baseY = metrics.height();
}

DialogUnits::DialogUnits(int averageCharWidth, int charHeight) : m_baseX(averageCharWidth), m_baseY(charHeight) {}

int DialogUnits::ToPixelsX(int x) const
{
    return MulDiv(x, m_baseX, 4);
}

int DialogUnits::ToPixelsY(int y) const
{
    return MulDiv(y, m_baseY, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const
{
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

namespace {

// The dialog-unit value that maps to pixels; unique as long as a unit is at
// least one pixel, which holds for base units of 4 x 8 and more.
int Inverse(int pixels, int base, int divisor, int (*forward)(int, int, int))
{
    const int guess = MulDiv(pixels, divisor, base);
    for (int candidate : {guess, guess - 1, guess + 1}) {
        if (forward(candidate, base, divisor) == pixels)
            return candidate;
    }
    return guess;
}

}  // namespace

QRect DialogUnits::ToDialogUnits(const QRect& pixels) const
{
    return QRect(Inverse(pixels.x(), m_baseX, 4, MulDiv), Inverse(pixels.y(), m_baseY, 8, MulDiv),
                 Inverse(pixels.width(), m_baseX, 4, MulDiv), Inverse(pixels.height(), m_baseY, 8, MulDiv));
}

}  // namespace orvel::dialog::qt
