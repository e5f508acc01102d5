// SPDX-License-Identifier: MIT
// Every text the window can show is whole on screen, measured with the font
// and the widgets the window really uses: for each control of template 102
// the widest text it can hold, on one line where its box is one line high.
#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QtTest>

#include "tests/support/widget_access.h"
#include "ui/resource_ids.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"

using namespace orvel::dialog;
using orvel::test::WindowHarness;

namespace {

// The widest of texts in font.
QString Widest(const QStringList& texts, const QFont& font)
{
    const QFontMetricsF metrics(font);
    QString widest;
    for (const QString& text : texts)
        if (widest.isNull() || metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
            widest = text;
    return widest;
}

// What "%2x" and "%d" make of every byte value.
QStringList EveryByte(bool hex)
{
    QStringList texts;
    for (int value = 0; value < 256; ++value)
        texts << (hex ? QStringLiteral("%1").arg(value, 2, 16, QLatin1Char(' ')) : QString::number(value));
    return texts;
}

QString Repeated(const QString& part, int times, const QString& separator)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << part;
    return parts.join(separator);
}

// Where a label's text lands: its lines as the label wraps them (plain text,
// word wrap, top left), and the ink of each line in the window's coordinates.
struct LabelText {
    int lines = 0;
    QList<QRectF> ink;
};

// A label's indent as it paints: a negative one on a framed label means half
// the width of an x, on the left and at the top of top-left aligned text.
int PaintedIndent(const QLabel* label)
{
    if (label->indent() >= 0)
        return label->indent();
    return label->frameWidth() > 0 ? QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
}

LabelText Laid(const QLabel* label)
{
    LabelText laid;
    const int margin = label->margin();
    const int indent = PaintedIndent(label);
    const QRect room = label->contentsRect().adjusted(margin + indent, margin + indent, -margin, -margin);
    const QFontMetricsF metrics(label->font());
    qreal y = room.top();
    for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
        // Word wrap: a line takes words while it still fits the room.
        QStringList lines;
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isNull() ? word : line + QLatin1Char(' ') + word;
            if (line.isNull() || !label->wordWrap() || metrics.horizontalAdvance(longer) <= room.width()) {
                line = longer;
            } else {
                lines << line;
                line = word;
            }
        }
        lines << line;
        for (const QString& text : lines) {
            const QString shown = text.trimmed();
            if (!shown.isEmpty()) {
                const QRectF ink = metrics.tightBoundingRect(shown).translated(room.left(), y + metrics.ascent());
                laid.ink << ink.translated(label->mapTo(label->window(), QPoint(0, 0)));
            }
            y += metrics.height();
            ++laid.lines;
        }
    }
    return laid;
}

// Empty when the label's text is whole: every line's ink inside the label's
// box and clear of every other control, in one line when oneLine.
QString Unfit(const QLabel* label, bool oneLine)
{
    const LabelText laid = Laid(label);
    const QString what = QStringLiteral("\"%1\" (%2 px wide, %3 line(s) in %4 x %5 px)")
                             .arg(label->text())
                             .arg(QFontMetricsF(label->font()).horizontalAdvance(label->text()))
                             .arg(laid.lines)
                             .arg(label->contentsRect().width())
                             .arg(label->contentsRect().height());
    if (oneLine && laid.lines != 1)
        return what + QStringLiteral(": not one line");
    const QRect box(label->mapTo(label->window(), label->contentsRect().topLeft()), label->contentsRect().size());
    for (const QRectF& ink : laid.ink) {
        if (!QRectF(box).adjusted(0, 0, 0.01, 0.01).contains(ink))
            return what + QStringLiteral(": ink %1,%2 %3 x %4 outside its box")
                              .arg(ink.x())
                              .arg(ink.y())
                              .arg(ink.width())
                              .arg(ink.height());
        // A plain label's box is transparent; every other control paints its
        // background over what lies beneath.
        for (const QWidget* other : label->window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const auto* plain = qobject_cast<const QLabel*>(other);
            if (other == label || !other->isVisible() || (plain != nullptr && plain->frameWidth() == 0))
                continue;
            if (QRectF(other->geometry()).intersects(ink))
                return what + QStringLiteral(": under ") + other->objectName();
        }
    }
    return QString();
}

// The display's text as the search builds it for networks networks, with
// addresses of the widest digits.
QString AddressesText(int networks, const QString& address)
{
    QString text = QStringLiteral("Обнаружено %1 сети:\n").arg(networks);
    for (int i = 0; i < networks; ++i)
        text += address + QLatin1Char('\n');
    return text;
}

// The rows of image from top to bottom (exclusive) inside columns left..right,
// one string of pixels a row, to compare whole rows at once.
QList<QByteArray> Rows(const QImage& image, int top, int bottom, int left, int right)
{
    QList<QByteArray> rows;
    for (int y = top; y < bottom; ++y)
        rows << QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)) + qsizetype{left} * 4,
                           qsizetype{right - left} * 4);
    return rows;
}

bool Blank(const QByteArray& row, QRgb background)
{
    const auto* pixels = reinterpret_cast<const QRgb*>(row.constData());
    return std::all_of(pixels, pixels + row.size() / 4, [background](QRgb pixel) { return pixel == background; });
}

}  // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = m_harness.Start();
        m_top = orvel::test::ShownWindow(*m_window);
        QVERIFY(m_top != nullptr);
        m_font = m_top->findChild<QLabel*>(QStringLiteral("ctl1003"))->font();
    }
    void cleanup()
    {
        m_harness.Stop();
    }

    void testDisplaysShowTheirWidestValuesOnOneLine_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("texts");
        const QString byte = Widest(EveryByte(true), m_font);
        const QString octet = Widest(EveryByte(false), m_font);
        const QString address = Repeated(octet, 4, QStringLiteral("."));
        QTest::newRow("MAC") << IDC_STATIC_MAC
                             << QStringList{Repeated(byte, 6, QStringLiteral(" : ")),
                                            QStringLiteral("70 : b3 : d5 : 12 : 34 : 56"), QStringLiteral("--")};
        for (const int id : {IDC_STATIC_IP, IDC_STATIC_MASK, IDC_STATIC_GATEWAY})
            QTest::newRow(qPrintable(QStringLiteral("address %1").arg(id)))
                << id << QStringList{address, QStringLiteral("255.255.255.255"), QStringLiteral("--")};
        QTest::newRow("mode") << IDC_STATIC_MODE
                              << QStringList{QStringLiteral("Отключен"), QStringLiteral("Настройка"),
                                             QStringLiteral("Приложение")};
        QTest::newRow("CAN speed") << IDC_STATIC_CAN
                                   << QStringList{QStringLiteral("1000"), QStringLiteral("800"),
                                                  QStringLiteral("500"),  QStringLiteral("250"),
                                                  QStringLiteral("100"),  QStringLiteral("Неизвестная"),
                                                  QStringLiteral("--")};
    }

    void testDisplaysShowTheirWidestValuesOnOneLine()
    {
        QFETCH(int, id);
        QFETCH(QStringList, texts);
        auto* label = m_top->findChild<QLabel*>(QStringLiteral("ctl%1").arg(id));
        QVERIFY(label != nullptr);
        for (const QString& text : texts) {
            label->setText(text);
            const QString unfit = Unfit(label, true);
            QVERIFY2(unfit.isEmpty(), qPrintable(unfit));
        }
    }
    // The guidance texts wrap by design; all their lines must be in the box.
    void testInformationTextsAreWhole()
    {
        auto* info = m_top->findChild<QLabel*>(QStringLiteral("ctl%1").arg(IDC_STATIC_INFO));
        QVERIFY(info != nullptr);
        const QString texts[] = {
            QStringLiteral("Выполните поиск устройств нажав на кнопку 'Поиск устройств'. \nДалее выберете "
                           "устройство и подключитесь к нему нажав кнопку 'Выбрать'"),
            QStringLiteral("В режиме настройки вы можете просмотреть и изменить все отображаемые параметры "
                           "устройства. Для этого выполните редактирование и нажмите кнопку 'Установить' "
                           "соответствующего элемента.\nДля перехода в операционный режим нажмите кнопку "
                           "'Переключить'"),
            QStringLiteral("В режиме приложения параметры недоступны для просмотра и редактирования. Для "
                           "перехода в режим настройки нажмите кнопку 'Переключить'"),
        };
        for (const QString& text : texts) {
            info->setText(text);
            const QString unfit = Unfit(info, false);
            QVERIFY2(unfit.isEmpty(), qPrintable(unfit));
        }
    }

    // The own addresses: the heading and the widest address each on one line,
    // and the lines of three networks in the box (the text's last line feed
    // shows nothing; a fourth network is beyond what the template's box holds).
    void testOwnAddressesDisplay()
    {
        auto* debug = m_top->findChild<QLabel*>(QStringLiteral("ctl%1").arg(IDC_STATIC_DEBUG));
        QVERIFY(debug != nullptr);
        const QString address = Repeated(Widest(EveryByte(false), m_font), 4, QStringLiteral("."));
        for (const QString& line : {QStringLiteral("Обнаружено 10 сети:"), address}) {
            debug->setText(line);
            QVERIFY2(Unfit(debug, true).isEmpty(), qPrintable(Unfit(debug, true)));
        }
        debug->setText(QStringLiteral("Обнаружено 3 сети:\n") + Repeated(address, 3, QStringLiteral("\n")));
        QVERIFY2(Unfit(debug, false).isEmpty(), qPrintable(Unfit(debug, false)));
    }

    // One to ten networks (the most a search uses): what the display paints
    // is what the same display paints with room for every line, down to the
    // first line that would be cut at its bottom edge, and nothing from there
    // on. Every address is in its tooltip, where lines are left out, and in
    // its accessible description.
    void testOwnAddressesShowWholeLinesOnly_data()
    {
        QTest::addColumn<int>("networks");
        for (int networks = 1; networks <= 10; ++networks)
            QTest::newRow(qPrintable(QStringLiteral("%1 networks").arg(networks))) << networks;
    }

    void testOwnAddressesShowWholeLinesOnly()
    {
        QFETCH(int, networks);
        auto* debug = m_top->findChild<QLabel*>(QStringLiteral("ctl%1").arg(IDC_STATIC_DEBUG));
        QVERIFY(debug != nullptr);
        const QString address = Repeated(Widest(EveryByte(false), m_font), 4, QStringLiteral("."));
        const QString text = AddressesText(networks, address);
        m_window->m_strDebugInfo = CString::FromUtf8(text.toStdString());
        m_window->UpdateData(false);
        const QRect contents = debug->contentsRect();
        const QImage shown = debug->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The same display with room for all lines, put back afterwards.
        const QRect box = debug->geometry();
        debug->resize(box.width(), box.height() + (networks + 2) * QFontMetrics(debug->font()).lineSpacing());
        const QImage whole = debug->grab().toImage().convertToFormat(QImage::Format_RGB32);
        debug->setGeometry(box);
        const QRgb background = whole.pixel(contents.center().x(), whole.height() - contents.top() - 1);

        const QList<QByteArray> shownRows =
            Rows(shown, contents.top(), contents.bottom() + 1, contents.left(), contents.right() + 1);
        const QList<QByteArray> wholeRows =
            Rows(whole, contents.top(), whole.height() - contents.top(), contents.left(), contents.right() + 1);
        // Lines of ink, each a run of rows that are not blank, in the display
        // with room: the first that reaches past the box's bottom is not whole.
        qsizetype firstCut = shownRows.size();
        for (qsizetype y = 0; y < shownRows.size(); ++y) {
            if (Blank(wholeRows[y], background))
                continue;
            qsizetype end = y;
            while (end < wholeRows.size() && !Blank(wholeRows[end], background))
                ++end;
            if (end > shownRows.size()) {
                firstCut = y;
                break;
            }
            y = end;
        }
        const QString where = QStringLiteral("%1 networks, box %2 px high, the first line not whole from row %3")
                                  .arg(networks)
                                  .arg(contents.height())
                                  .arg(firstCut);
        QVERIFY2(firstCut > 0, qPrintable(where + QStringLiteral(": not even the heading is whole")));
        for (qsizetype y = 0; y < shownRows.size(); ++y) {
            const bool same = y < firstCut ? shownRows[y] == wholeRows[y] : Blank(shownRows[y], background);
            QVERIFY2(same, qPrintable(where + QStringLiteral(": row %1 %2")
                                                  .arg(y)
                                                  .arg(y < firstCut ? QStringLiteral("differs from the whole text")
                                                                    : QStringLiteral("shows part of a line"))));
        }
        const bool cut = firstCut < shownRows.size() && !Blank(wholeRows[firstCut], background);
        QCOMPARE(debug->toolTip(), cut ? text : QString());
        QCOMPARE(debug->accessibleDescription(), text);
    }

    void testListLinesWholeWithAndWithoutScrollBar()
    {
        auto* list = m_top->findChild<QListView*>(QStringLiteral("ctl%1").arg(IDC_LIST_DEVICES));
        QVERIFY(list != nullptr);
        const QString octet = Widest(EveryByte(false), m_font);
        const QString prefix = Repeated(octet, 3, QStringLiteral(".")) + QStringLiteral(".");
        const QString suffixes[] = {QStringLiteral("  Приложение"), QStringLiteral("  Настройка ")};
        // One line, then enough to need the scroll bar.
        for (const int count : {1, 40}) {
            m_window->m_listDevices.ResetContent();
            for (int i = 0; i < count; ++i)
                m_window->m_listDevices.AddString(
                    CString::FromUtf8((prefix + QString::number(255 - i) + suffixes[i % 2]).toStdString()));
            QCoreApplication::processEvents();
            QCOMPARE(list->verticalScrollBar()->isVisible(), count > 1);
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex item = list->model()->index(row, 0);
                QStyleOptionViewItem option;
                option.initFrom(list->viewport());
                option.font = list->font();
                option.fontMetrics = QFontMetrics(list->font());
                const QSize needed = list->itemDelegate()->sizeHint(option, item);
                const int room = list->viewport()->width();
                QVERIFY2(needed.width() <= room, qPrintable(QStringLiteral("\"%1\" needs %2 px, the list has %3 px")
                                                                .arg(item.data().toString())
                                                                .arg(needed.width())
                                                                .arg(room)));
            }
        }
    }

    // Labels whose box is one line high show their text on one line; the
    // taller ones may wrap, as long as every line is inside and uncovered.
    void testLabelsAreWhole()
    {
        int checked = 0;
        for (const QLabel* label : m_top->findChildren<QLabel*>()) {
            if (!label->objectName().startsWith(QStringLiteral("label")))
                continue;
            const bool oneLine = label->height() < 3 * QFontMetrics(label->font()).height() / 2;
            const QString unfit = Unfit(label, oneLine);
            QVERIFY2(unfit.isEmpty(), qPrintable(unfit));
            ++checked;
        }
        QCOMPARE(checked, 27);
    }

    void testButtonTextsFit()
    {
        int checked = 0;
        for (QPushButton* button : m_top->findChildren<QPushButton*>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const qreal needed = QFontMetricsF(button->font()).horizontalAdvance(button->text());
            QVERIFY2(
                needed <= room.width(),
                qPrintable(
                    QStringLiteral("\"%1\" needs %2 px in %3 px").arg(button->text()).arg(needed).arg(room.width())));
            ++checked;
        }
        QCOMPARE(checked, 9);
    }

    // What a rendering puts into the edits; the operator's own typing may
    // scroll, as the edit boxes are made to.
    void testEditsShowTheirRenderedValuesWithoutScrolling_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("MAC pair") << 1002 << Widest(EveryByte(true), m_font);
        QTest::newRow("octet") << 1013 << Widest(EveryByte(false), m_font);
        QTest::newRow("CAN speed") << IDC_EDIT_CAN << QStringLiteral("1000");
        QTest::newRow("none") << 1002 << QStringLiteral("--");
    }

    void testEditsShowTheirRenderedValuesWithoutScrolling()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        auto* edit = m_top->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
        QVERIFY(edit != nullptr);
        edit->setText(text);
        edit->setCursorPosition(static_cast<int>(text.size()));
        const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        edit->setCursorPosition(0);
        const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        // Scrolled to show the end, the start would have moved out of place.
        QVERIFY(qAbs(end - start - QFontMetricsF(edit->font()).horizontalAdvance(text)) <= 1.0);
    }

private:
    WindowHarness m_harness;
    COrvel_configDlg* m_window = nullptr;
    QWidget* m_top = nullptr;
    QFont m_font;
};

QTEST_MAIN(TestWindowTexts)
#include "tst_window_texts.moc"
