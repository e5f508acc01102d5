// SPDX-License-Identifier: MIT
// The keyboard focus is visible on every control that takes it: measured on
// the window's own pixels, the focused control differs from its unfocused
// self by a ring of at least 3:1 contrast.
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QtTest>

#include "platform/dialog/dialog_ids.h"
#include "tests/support/widget_access.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"
#include "ui/resource_ids.h"

using namespace orvel::dialog;
using orvel::test::WindowHarness;

namespace {

const int kTabOrder[] = {2, 1001, 1002, 3,    4,    5, 1006, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
                         6, 1017, 1018, 1019, 1020, 7, 1021, 1022, 1023, 1024, 8,    1026, 9,    10};

double Luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class TestWindowFocus : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = m_harness.Start();
        m_top = orvel::test::ShownWindow(*m_window);
        QVERIFY(m_top != nullptr);
        // A line in the list, so that the focus has an item to mark as well.
        m_window->m_listDevices.AddString("10.0.0.1  Настройка ");
    }
    void cleanup()
    {
        m_harness.Stop();
    }

    void testFocusRingOfAtLeastThreeToOne_data()
    {
        QTest::addColumn<int>("id");
        for (const int id : kTabOrder)
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }

    void testFocusRingOfAtLeastThreeToOne()
    {
        QFETCH(int, id);
        QWidget* control = qt::WidgetOf(*m_window, id);
        QVERIFY(control != nullptr);
        // Elsewhere first: the last tab stop, or the first for the last.
        QWidget* elsewhere = qt::WidgetOf(*m_window, id == kIdCancel ? IDC_BUTTON_SEARCH : kIdCancel);
        const QRect area = control->geometry().adjusted(-3, -3, 3, 3);
        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(elsewhere->hasFocus());
        const QImage before = m_top->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        const QImage after = m_top->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        int strong = 0;
        double best = 1.0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const double contrast = Contrast(before.pixel(x, y), after.pixel(x, y));
                best = std::max(best, contrast);
                if (contrast >= 3.0)
                    ++strong;
            }
        }
        // At least a ring of one pixel around the control.
        const int ring = 2 * (control->width() + control->height());
        QVERIFY2(strong >= ring, qPrintable(QStringLiteral("%1: %2 pixels of at least 3:1 (best %3:1), a ring is %4")
                                                .arg(control->objectName())
                                                .arg(strong)
                                                .arg(best, 0, 'f', 2)
                                                .arg(ring)));
    }

private:
    WindowHarness m_harness;
    COrvel_configDlg* m_window = nullptr;
    QWidget* m_top = nullptr;
};

QTEST_MAIN(TestWindowFocus)
#include "tst_window_focus.moc"
