// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <QColorSpace>

#include "platform/dialog/icon.h"
#include "platform/dialog/qt/qt_icon.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"
#include "platform/dialog/dialog_ids.h"
#include "tests/support/widget_access.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"

using namespace orvel::dialog;
using namespace orvel::dialog::qt;
using orvel::test::WindowHarness;

namespace {

// What a control is to the operator; the template says it with class, id and edge.
enum class ControlKind {
    PushButton,
    Label,
    // A static control with a sunken client edge that shows a value. It is a QLabel like the plain
    // labels, so the frame tells the two apart.
    Display,
    Edit,
    ListBox,
    Progress
};

// Reads the kind from a template row. Static rows split on the client edge bit: with it set in
// exStyle a row is a Display, with exStyle 0 a Label.
ControlKind KindOf(const ControlTemplate& row)
{
    switch (row.controlClass) {
    case ControlClass::Button:
        return ControlKind::PushButton;
    case ControlClass::Static:
        return (row.exStyle & EXSTYLE_CLIENTEDGE) != 0 ? ControlKind::Display : ControlKind::Label;
    case ControlClass::Edit:
        return ControlKind::Edit;
    case ControlClass::ListBox:
        return ControlKind::ListBox;
    case ControlClass::Progress:
        return ControlKind::Progress;
    }
    // Reached only by a class value outside the cases above; it gives every path a result.
    return ControlKind::Label;
}

// One expected control. Position and size are in dialog units, not pixels, and are compared after
// the widget's geometry has been converted back.
struct Placed {
    int id;
    ControlKind kind;
    // UTF-8. In kExpected it is compared for push buttons only, and the other kinds leave it
    // empty; in kLabels it is compared in every row.
    const char* text;
    int x, y, width, height;
};

// Every control with an id, written down independently of the template.
const Placed kExpected[] = {
    {2, ControlKind::PushButton, "Завершение работы", 500, 249, 116, 14},
    {3, ControlKind::PushButton, "Установить", 566, 55, 50, 14},
    {4, ControlKind::PushButton, "Выбрать", 14, 142, 50, 14},
    {5, ControlKind::PushButton, "Переключить", 315, 18, 54, 14},
    {6, ControlKind::PushButton, "Установить", 566, 83, 50, 14},
    {7, ControlKind::PushButton, "Установить", 566, 112, 50, 14},
    {8, ControlKind::PushButton, "Установить", 566, 141, 50, 14},
    {9, ControlKind::PushButton, "Установить", 566, 171, 50, 14},
    {10, ControlKind::PushButton, "Поиск устройств", 14, 23, 115, 14},
    {1001, ControlKind::ListBox, "", 14, 39, 115, 100},
    {1002, ControlKind::Edit, "", 412, 56, 18, 12},
    {1006, ControlKind::Edit, "", 437, 56, 18, 12},
    {1009, ControlKind::Edit, "", 462, 56, 18, 12},
    {1010, ControlKind::Edit, "", 487, 56, 18, 12},
    {1011, ControlKind::Edit, "", 512, 56, 18, 12},
    {1012, ControlKind::Edit, "", 537, 56, 18, 12},
    {1013, ControlKind::Edit, "", 423, 84, 22, 12},
    {1014, ControlKind::Edit, "", 460, 84, 22, 12},
    {1015, ControlKind::Edit, "", 497, 84, 22, 12},
    {1016, ControlKind::Edit, "", 534, 84, 22, 12},
    {1017, ControlKind::Edit, "", 423, 113, 22, 12},
    {1018, ControlKind::Edit, "", 460, 113, 22, 12},
    {1019, ControlKind::Edit, "", 497, 113, 22, 12},
    {1020, ControlKind::Edit, "", 534, 113, 22, 12},
    {1021, ControlKind::Edit, "", 424, 142, 22, 12},
    {1022, ControlKind::Edit, "", 461, 142, 22, 12},
    {1023, ControlKind::Edit, "", 498, 142, 22, 12},
    {1024, ControlKind::Edit, "", 535, 142, 22, 12},
    {1026, ControlKind::Edit, "", 423, 172, 30, 12},
    {1003, ControlKind::Display, "", 219, 58, 84, 13},
    {1004, ControlKind::Display, "", 219, 19, 84, 13},
    {1005, ControlKind::Display, "", 219, 84, 84, 13},
    {1007, ControlKind::Display, "", 219, 113, 84, 13},
    {1008, ControlKind::Display, "", 219, 142, 84, 13},
    {1025, ControlKind::Display, "", 219, 171, 84, 13},
    {1028, ControlKind::Display, "", 34, 207, 438, 56},
    {1029, ControlKind::Display, "", 501, 207, 115, 38},
    {1027, ControlKind::Progress, "", 381, 20, 232, 10},
};

// The labels, by text and place.
const Placed kLabels[] = {
    {ID_STATIC, ControlKind::Label, "Список устройств:", 12, 7, 96, 10},
    {ID_STATIC, ControlKind::Label, "Режим работы:", 159, 19, 69, 10},
    {ID_STATIC, ControlKind::Label, "MAC адрес:", 159, 57, 51, 10},
    {ID_STATIC, ControlKind::Label, "MAC адрес для установки:", 309, 57, 93, 10},
    {ID_STATIC, ControlKind::Label, "IP адрес:", 159, 84, 51, 10},
    {ID_STATIC, ControlKind::Label, "IP адрес для установки:", 309, 84, 97, 10},
    {ID_STATIC, ControlKind::Label, "Маска подсети:", 159, 113, 67, 10},
    {ID_STATIC, ControlKind::Label, "Маска подсети для установки:", 309, 113, 108, 10},
    {ID_STATIC, ControlKind::Label, "IP адрес шлюза:", 159, 142, 69, 10},
    {ID_STATIC, ControlKind::Label, "IP адрес шлюза для установки:", 309, 142, 108, 10},
    {ID_STATIC, ControlKind::Label, "Скорость шины CAN:", 160, 168, 69, 15},
    {ID_STATIC, ControlKind::Label, "Скорость шины CAN для установки:", 309, 170, 100, 16},
    {ID_STATIC, ControlKind::Label, "ИНФО:", 10, 206, 27, 22},
    {ID_STATIC, ControlKind::Label, ":", 432, 57, 8, 10},
    {ID_STATIC, ControlKind::Label, ":", 457, 57, 8, 10},
    {ID_STATIC, ControlKind::Label, ":", 482, 57, 8, 10},
    {ID_STATIC, ControlKind::Label, ":", 507, 57, 8, 10},
    {ID_STATIC, ControlKind::Label, ":", 532, 57, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 451, 88, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 489, 88, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 526, 88, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 451, 117, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 489, 117, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 526, 116, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 452, 146, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 490, 146, 8, 10},
    {ID_STATIC, ControlKind::Label, ".", 527, 145, 8, 10},
};

// The order in which Tab visits the controls, starting from the first focus. It has 29 entries, 9
// buttons, 19 edits and the list, and follows neither the ids nor the order of kExpected.
const int kTabOrder[] = {2, 1001, 1002, 3,    4,    5, 1006, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
                         6, 1017, 1018, 1019, 1020, 7, 1021, 1022, 1023, 1024, 8,    1026, 9,    10};

// Counterpart of the overload above that judges the built widget by its Qt class, so that a widget
// and its template row can be compared as kinds.
ControlKind KindOf(const QWidget* widget)
{
    if (qobject_cast<const QPushButton*>(widget) != nullptr)
        return ControlKind::PushButton;
    if (qobject_cast<const QLineEdit*>(widget) != nullptr)
        return ControlKind::Edit;
    if (qobject_cast<const QListView*>(widget) != nullptr)
        return ControlKind::ListBox;
    if (qobject_cast<const QProgressBar*>(widget) != nullptr)
        return ControlKind::Progress;
    const auto* label = qobject_cast<const QLabel*>(widget);
    // The null test guards frameShape(). A widget of no known class, or a null pointer, also ends
    // up as Label, so callers check for null themselves where it matters.
    return label != nullptr && label->frameShape() != QFrame::NoFrame ? ControlKind::Display : ControlKind::Label;
}

// The list and the progress bar have no single text here and give an empty string.
QString TextOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return QString();
}

}  // namespace

// Compares three accounts of one window: the template rows, the tables above written by hand, and
// the widgets actually built. The tables catch a wrong template, which a comparison of widgets
// with rows alone would let through. The later tests run the window modally or paint it, to check
// focus, closing and icon.
class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Unlike the exchange tests, this does not call show(); tests that need the window on
        // screen show it or run it themselves.
        m_window = m_fixture.Start();
    }
    void cleanup()
    {
        m_fixture.Stop();
    }

    void testWindowFrame()
    {
        QCOMPARE(DialogWidget(*m_window)->windowTitle(), QStringLiteral("Orvel конфигуратор"));
        const DialogUnits& units = UnitsOf(*m_window);
        // The expected pixels come from the window's own units, so the check does not depend on
        // the font metrics of the machine.
        QCOMPARE(DialogWidget(*m_window)->size(), QSize(units.ToPixelsX(623), units.ToPixelsY(270)));
        // Equal minimum and maximum sizes keep the operator from resizing the window.
        QCOMPARE(DialogWidget(*m_window)->minimumSize(), DialogWidget(*m_window)->maximumSize());
        QVERIFY(!DialogWidget(*m_window)->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!DialogWidget(*m_window)->windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QCOMPARE(kOrvelConfigTemplate.id, 102);
        // 9 buttons, 27 labels, 8 displays, 19 edits, 1 list and 1 progress bar: 9 + 27 + 8 + 19 +
        // 1 + 1 = 65.
        QCOMPARE(kOrvelConfigTemplate.controls.size(), std::size_t{65});
    }

    void testEveryControlWithAnIdInPlace()
    {
        const DialogUnits& units = UnitsOf(*m_window);
        for (const Placed& expected : kExpected) {
            const QWidget* widget = WidgetOf(*m_window, expected.id);
            // Comes first because geometry() is called through this pointer below. The id is the
            // message, as the loop would otherwise not tell which control failed.
            QVERIFY2(widget != nullptr, qPrintable(QString::number(expected.id)));
            QCOMPARE(KindOf(widget), expected.kind);
            // Displays and edits are left out: their texts change at run time, and
            // testNoPlaceholderVisibleAfterInit() looks at them.
            if (expected.kind == ControlKind::PushButton)
                QCOMPARE(TextOf(widget), QString::fromUtf8(expected.text));
            // Converts pixels back to dialog units, so the rounding on the way to pixels must not
            // move or resize a control by a whole unit.
            QCOMPARE(units.ToDialogUnits(widget->geometry()),
                     QRect(expected.x, expected.y, expected.width, expected.height));
            // isVisibleTo() asks whether the control would show if the window did, so it also
            // holds while the window itself is hidden; isVisible() would not.
            QVERIFY(widget->isVisibleTo(DialogWidget(*m_window)));
            QVERIFY(widget->isEnabled());
        }
    }

    void testLabelsByTextAndPlace()
    {
        const DialogUnits& units = UnitsOf(*m_window);
        QList<QLabel*> labels;
        for (QLabel* label : DialogWidget(*m_window)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Displays are QLabels too; without this test the list would hold 35 entries instead
            // of 27.
            if (KindOf(label) == ControlKind::Label)
                labels << label;
        }
        // The rows of kLabels differ in text or place, so each matches a label of its own. With
        // equal counts, no label can be left over unnoticed.
        QCOMPARE(labels.size(), static_cast<qsizetype>(std::size(kLabels)));
        for (const Placed& expected : kLabels) {
            const QRect place(expected.x, expected.y, expected.width, expected.height);
            // The labels share ID_STATIC, so they cannot be looked up by id. Text alone is not
            // enough either: "." occurs nine times and ":" five times, which leaves the place to
            // decide.
            const auto match = std::find_if(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
                return label->text() == QString::fromUtf8(expected.text) &&
                       units.ToDialogUnits(label->geometry()) == place;
            });
            QVERIFY2(match != labels.cend(), expected.text);
        }
        // 9 buttons, 27 labels, 8 displays, 19 edits, the list and the progress bar.
        QCOMPARE(DialogWidget(*m_window)->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).size(), 9);
        QCOMPARE(DialogWidget(*m_window)->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).size(), 19);
        QCOMPARE(DialogWidget(*m_window)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size(), 27 + 8);
    }

    void testBuiltAsTheTemplateSays()
    {
        // Widgets in template order, each matching its row.
        const QObjectList children = DialogWidget(*m_window)->children();
        QList<QWidget*> widgets;
        for (QObject* child : children) {
            // A QObject's children can include objects that are not widgets, and windows of their
            // own. Either would shift the index that pairs widgets with rows below.
            if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
                widgets << widget;
        }
        // Must hold before the loop, which indexes the widgets up to 64 without a check of its
        // own.
        QCOMPARE(widgets.size(), 65);
        const DialogUnits& units = UnitsOf(*m_window);
        for (int i = 0; i < 65; ++i) {
            const ControlTemplate& row = kOrvelConfigTemplate.controls[static_cast<std::size_t>(i)];
            QWidget* widget = widgets[i];
            // The index goes into the call because many rows share ID_STATIC and the id alone
            // would not tell them apart.
            QCOMPARE(widget->objectName(), ControlObjectName(row.id, i));
            QCOMPARE(KindOf(widget), KindOf(row));
            QCOMPARE(units.ToDialogUnits(widget->geometry()), QRect(row.x, row.y, row.width, row.height));
            // The tab stop bit of the row and the widget's focus policy must agree both ways: a
            // control without the bit may not take focus at all.
            QCOMPARE(widget->focusPolicy() != Qt::NoFocus, (row.style & STYLE_TABSTOP) != 0);
            if (KindOf(row) == ControlKind::Label || KindOf(row) == ControlKind::PushButton)
                QCOMPARE(TextOf(widget), QString::fromUtf8(row.text));
        }
    }

    void testStylesAndPlaceholders()
    {
        // The texts the template gives the displays, keyed by id. They belong to the template
        // only: a started window shows none of them.
        const QHash<int, QString> placeholders{{1003, "Static"},
                                               {1005, "Static"},
                                               {1007, "Static"},
                                               {1008, "Static"},
                                               {1025, "Static"},
                                               {1004, "Отключен"},
                                               {1028, "Выберете устройство"},
                                               {1029, "DEBUG INFO"}};
        // The window styles and extended styles as the Windows API numbers them.
        for (const ControlTemplate& row : kOrvelConfigTemplate.controls) {
            // Names the failing row by id and text, since the id alone is the same for all plain
            // labels.
            const QString where = QString::number(row.id) + QLatin1Char(' ') + QString::fromUtf8(row.text);
            std::uint32_t style = 0;
            // Stays 0 for every kind but Display, so an extended style on another control fails
            // the check after the switch.
            std::uint32_t exStyle = 0;
            switch (KindOf(row)) {
            case ControlKind::PushButton:
                // WS_CHILD | WS_VISIBLE | WS_TABSTOP, BS_DEFPUSHBUTTON on 3 to 10; button 2 a plain push button.
                style = row.id >= 3 && row.id <= 10 ? 0x50010001u : 0x50010000u;
                break;
            case ControlKind::Label:
                // The bit 0x00020000 is WS_GROUP on a control, but WS_MINIMIZEBOX in the window's
                // own style below.
                style = 0x50020000u;  // WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT
                break;
            // The braces give the two local constants a scope of their own; without them the later
            // case labels would jump past their initialisation, which C++ forbids.
            case ControlKind::Display: {
                // The value displays do not break words (SS_LEFTNOWORDWRAP); the two text displays do.
                const bool textDisplay = row.id == 1028 || row.id == 1029;
                style = textDisplay ? 0x50020000u : 0x5002000Cu;
                exStyle = 0x200u;  // WS_EX_CLIENTEDGE
                // An id missing from the hash yields an empty string, so a new display with a text
                // of its own fails here until it is added.
                QCOMPARE(QString::fromUtf8(row.text), placeholders.value(row.id));
                const auto* label = qobject_cast<const QLabel*>(WidgetOf(*m_window, row.id));
                QCOMPARE(label->frameShadow(), QFrame::Sunken);
                break;
            }
            case ControlKind::Edit:
                style = 0x50810080u;  // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL
                break;
            case ControlKind::ListBox:
                // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY |
                // LBS_NOINTEGRALHEIGHT
                style = 0x50A10103u;
                // The sum behind the value: 0x50000000 for child and visible, 0x00800000 border,
                // 0x00200000 scroll bar, 0x00010000 tab stop, then 0x100 + 0x2 + 0x1 for the three
                // list box styles.
                break;
            case ControlKind::Progress:
                style = 0x50800000u;  // WS_CHILD | WS_VISIBLE | WS_BORDER
                break;
            }
            QVERIFY2(row.style == style, qPrintable(where));
            QVERIFY2(row.exStyle == exStyle, qPrintable(where));
        }
        // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
        // WS_EX_APPWINDOW.
        QCOMPARE(kOrvelConfigTemplate.style, 0x90C200C8u);
        QCOMPARE(kOrvelConfigTemplate.exStyle, 0x00040000u);
        QCOMPARE(kOrvelConfigTemplate.x, 0);
        QCOMPARE(kOrvelConfigTemplate.y, 0);
        QCOMPARE(QString::fromUtf8(kOrvelConfigTemplate.fontFace), QStringLiteral("MS Shell Dlg"));
        QCOMPARE(kOrvelConfigTemplate.pointSize, 8);
        QCOMPARE(QString::fromUtf16(ClassName(ControlClass::Progress)), QStringLiteral("msctls_progress32"));
    }

    void testTabOrderAndFirstFocus()
    {
        QWidget* first = WidgetOf(*m_window, kIdCancel);
        QCOMPARE(DialogWidget(*m_window)->focusWidget(), first);
        QStringList order;
        QWidget* widget = first;
        // The focus chain is a ring, so the walk ends when it is back at the first widget. The
        // test stands at the end of the loop because at the start both pointers are equal.
        do {
            // The chain also links widgets that Tab passes over, such as the labels; they are not
            // part of the order.
            if ((widget->focusPolicy() & Qt::TabFocus) != 0)
                order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != first);
        QStringList expected;
        // Index 0 is used for every id, while testBuiltAsTheTemplateSays() expects the same names
        // with the row's index. For controls with their own id the name therefore may not depend
        // on the index.
        for (int id : kTabOrder)
            expected << ControlObjectName(id, 0);
        QCOMPARE(order, expected);
    }

    // The template carries texts such as "DEBUG INFO" in the displays; starting the window must
    // have cleared them before the operator sees it.
    void testNoPlaceholderVisibleAfterInit()
    {
        for (const Placed& expected : kExpected) {
            if (expected.kind == ControlKind::Display || expected.kind == ControlKind::Edit)
                QVERIFY2(m_fixture.Text(expected.id).empty(), qPrintable(QString::number(expected.id)));
        }
        const auto* progress = qobject_cast<QProgressBar*>(WidgetOf(*m_window, IDC_PROGRESS));
        QVERIFY(!progress->isTextVisible());
        QCOMPARE(progress->minimum(), 0);
        QCOMPARE(progress->maximum(), 100);
    }

    void testEscapeAndButtonTwoEndTheRun_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Завершение работы") << false;
    }
    void testEscapeAndButtonTwoEndTheRun()
    {
        QFETCH(bool, byEscape);
        COrvel_configDlg& window = *m_window;
        // Queued before DoModal(), because that call returns only when the run ends. The timer
        // fires inside the modal event loop, while the locals captured by reference still exist.
        QTimer::singleShot(0, this, [&] {
            QVERIFY(DialogWidget(window)->isVisible());
            QCOMPARE(g_pDlg, &window);
            if (byEscape)
                QTest::keyClick(DialogWidget(window)->focusWidget(), Qt::Key_Escape);
            else
                QTest::keyClick(WidgetOf(window, kIdCancel), Qt::Key_Space);  // the first focus
        });
        // Both ways out, Escape and the button, must give the same result.
        QCOMPARE(window.DoModal(), kIdCancel);
        QVERIFY(g_pDlg == nullptr);  // cleared as the run ends
    }

    void testSpaceRightAfterStartEndsTheRun()
    {
        // Through the window, as the keyboard delivers it: to the first focus.
        COrvel_configDlg& window = *m_window;
        QTimer::singleShot(0, this, [&] {
            // QApplication::focusWidget() reports a widget only once its window is active, so the
            // next check would otherwise depend on timing.
            QVERIFY(QTest::qWaitForWindowActive(DialogWidget(window)));
            QCOMPARE(QApplication::focusWidget(), WidgetOf(window, kIdCancel));
            QTest::keyClick(DialogWidget(window)->windowHandle(), Qt::Key_Space);
        });
        QCOMPARE(window.DoModal(), kIdCancel);
    }

    void testIcon()
    {
        const QIcon icon = IconFromResource(IDR_MAINFRAME);
        QList<QSize> sizes = icon.availableSizes();
        // Sorted by width so that the comparison does not rest on the order in which the icon
        // lists its sizes.
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
        QCOMPARE(m_window->m_hIcon.resourceId, IDR_MAINFRAME);
        QVERIFY(m_window->OnQueryDragIcon() == m_window->m_hIcon);
        QCOMPARE(DialogWidget(*m_window)->windowIcon().availableSizes(), icon.availableSizes());
        // Each size is its drawing's pixels, colour and transparency alike.
        for (const int size : {16, 32, 48}) {
            QImage drawn = QImage(QStringLiteral(ORVEL_ICON_DIR "/orvel_config_%1.png").arg(size))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // A drawing that cannot be loaded gives a null image of size 0x0 and fails here,
            // before any pixels are compared.
            QCOMPARE(drawn.size(), QSize(size, size));
            drawn.setColorSpace(QColorSpace());  // the file's colour tag: nothing paints by it
            // The ratio 1.0 asks for exactly size pixels, even on a screen with a higher scale.
            // Both images are converted to the same format, so a difference in storage does not
            // count as one in the picture.
            const QImage shown = DialogWidget(*m_window)
                                     ->windowIcon()
                                     .pixmap(QSize(size, size), 1.0)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown, drawn);
        }
    }

    void testMinimizedWindowPaintsItsIconCentred()
    {
        QDialog* widget = DialogWidget(*m_window);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        widget->showMinimized();
        // Minimizing goes through the window system and may take effect later, so the state is
        // polled.
        QTRY_VERIFY(m_window->IsIconic());
        QImage shot(widget->size(), QImage::Format_RGB32);
        // A pixel that the painting leaves out stays black and stands out from the window colour.
        shot.fill(Qt::black);
        widget->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);  // the window, not its controls
        constexpr int size = kStandardIconSize;
        // The + 1 rounds an odd remainder up: with a 32-pixel icon a width of 101 gives (101 - 32
        // + 1) / 2 = 35, a width of 100 gives 34. The window must round alike, or the images
        // differ by one pixel.
        const int x = (widget->width() - size + 1) / 2;
        const int y = (widget->height() - size + 1) / 2;
        QImage expected(size, size, QImage::Format_RGB32);
        // The icon has transparent parts, so the expected picture needs the window colour behind
        // it.
        expected.fill(widget->palette().window().color());
        {
            // The scope ends the painter before the image is compared.
            QPainter painter(&expected);
            IconFromResource(IDR_MAINFRAME).paint(&painter, 0, 0, size, size);
        }
        QCOMPARE(shot.copy(x, y, size, size), expected);
        QCOMPARE(shot.pixelColor(2, 2), widget->palette().window().color());  // no controls drawn
    }

private:
    WindowHarness m_fixture;
    // Set anew by each init(), so no test sees the window of the one before.
    COrvel_configDlg* m_window = nullptr;
};

// The window needs widgets, so the main() supplied here has to create a QApplication; Qt Test does
// so when built with Qt Widgets.
QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
