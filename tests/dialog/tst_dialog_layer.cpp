// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <random>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/list_box.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/qt/dialog_units.h"
#include "tests/support/widget_access.h"
#include "small_dialog.h"
#include "tests/support/qt_window_test.h"

using namespace orvel::dialog;
using namespace orvel::dialog::qt;

namespace {

// The small dialog on Qt: its widgets at hand.
class SmallDialog : public orvel::dialog::test::SmallDialog {
public:
    // Null when the control with this id is not a line edit, so callers pass 11, 12 or 13.
    QLineEdit* Edit(int id) const
    {
        return qobject_cast<QLineEdit*>(WidgetOf(*this, id));
    }
    // Null once a modal run has ended, so fetch it again instead of keeping the pointer across
    // DoModal.
    QDialog* W() const
    {
        return DialogWidget(*this);
    }
    // Compares whole entries, so timer 7 does not also count timer 70. The cast gives QCOMPARE an
    // int on both sides.
    int Ticks(std::uintptr_t id) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), "timer " + std::to_string(id)));
    }
};

}  // namespace

// Runs the dialog layer on real Qt widgets. Qt Test calls the private slots one by one, with init
// and cleanup around each function and each row of its data; a slot ending in _data supplies the
// rows for the one named without it. In the small dialog 10 is a label, 11 to 13 are edits, 14 is
// the list and 15 a button, beside the Cancel button.
class TestDialogLayer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // One object serves all the tests, so boxes recorded by the previous one have to be
        // dropped here.
        m_boxes.clear();
        // Every box is recorded and answered at once, so nothing waits for a click.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            m_boxes.push_back(call);
            return kIdOk;
        });
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test as well, so the hook does not leak into the
        // next one.
        SetMessageBoxHook(nullptr);
    }

    void testDialogFontMetrics()
    {
        const QFont font = DialogFont();
        // QFontInfo names the font really in use after matching, so a machine that lacks this font
        // fails here and not in some later measurement.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Condensed"));
        const DialogUnits units(font);
        // Average width 6 and height 13 are the base that the conversion rows below are worked out
        // for.
        QCOMPARE(units.averageCharWidth(), 6);
        QCOMPARE(units.charHeight(), 13);
    }

    // A horizontal unit is a quarter of the character width and a vertical one an eighth of its
    // height: du * 6 / 4 and du * 13 / 8, rounded to the nearest pixel with halves going up.
    void testDialogUnits_data()
    {
        QTest::addColumn<int>("du");
        QTest::addColumn<int>("pxX");
        QTest::addColumn<int>("pxY");
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("one") << 1 << 2 << 2;  // 1.5 and 1.625 round up
        // 934.5 goes up to 935, while 1012.375 goes down to 1012.
        QTest::newRow("width 623") << 623 << 935 << 1012;
        QTest::newRow("height 270") << 270 << 405 << 439;  // 438.75
        QTest::newRow("odd 7") << 7 << 11 << 11;           // 10.5 -> 11, 11.375 -> 11
    }
    void testDialogUnits()
    {
        QFETCH(int, du);
        QFETCH(int, pxX);
        QFETCH(int, pxY);
        // Built from plain numbers and not from a font, so these rows hold on a machine with other
        // fonts too.
        const DialogUnits units(6, 13);
        QCOMPARE(units.ToPixelsX(du), pxX);
        QCOMPARE(units.ToPixelsY(du), pxY);
    }

    void testDialogUnitsRoundTrip()
    {
        // The pair 4 and 8 is the tightest case, exactly one pixel to a unit on both axes. With
        // less than that, several units would share a pixel and could not be told apart on the way
        // back.
        for (const auto& [bx, by] : {std::pair{6, 13}, std::pair{7, 15}, std::pair{4, 8}, std::pair{9, 19}}) {
            const DialogUnits units(bx, by);
            for (int du = 0; du <= 700; ++du) {
                // One value stands in for left, top, width and height, so each step of the loop
                // checks both axes for position and size.
                const QRect back = units.ToDialogUnits(units.ToPixels(du, du, du, du));
                QCOMPARE(back, QRect(du, du, du, du));
            }
        }
    }

    void testModalRunEndsWithCancel_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("button 2") << false;
    }
    void testModalRunEndsWithCancel()
    {
        QFETCH(bool, byEscape);
        SmallDialog dialog;
        // Set before the run because DoModal blocks. A timer of zero fires as soon as the modal
        // event loop turns, when the window exists; nothing here calls Create, so DoModal makes
        // the window itself.
        QTimer::singleShot(0, this, [&] {
            // Escape goes where a real key press would: to the child with the focus, or to the
            // dialog itself when no child has it.
            if (byEscape)
                QTest::keyClick(dialog.W()->focusWidget() != nullptr ? dialog.W()->focusWidget() : dialog.W(),
                                Qt::Key_Escape);
            else
                qobject_cast<QPushButton*>(WidgetOf(dialog, kIdCancel))->click();
        });
        // Both ways out must give the same result, so a caller cannot tell Escape from the button.
        QCOMPARE(dialog.DoModal(), kIdCancel);
        QVERIFY(dialog.W() == nullptr);  // the modal run destroys the window
    }

    void testEnterPressesOnlyAFocusedButton()
    {
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        // Focus and key events are dependable only once the window system has exposed the window.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        int clicks = 0;
        // Counts Qt's own clicked signal on button 15, the one with the default-button style,
        // which a usual Qt dialog would press on Enter from an edit.
        connect(qobject_cast<QPushButton*>(WidgetOf(dialog, 15)), &QPushButton::clicked, this, [&] { ++clicks; });
        dialog.Edit(11)->setFocus();
        QTest::keyClick(dialog.Edit(11), Qt::Key_Return);
        QCOMPARE(clicks, 0);
        WidgetOf(dialog, 14)->setFocus();
        QTest::keyClick(WidgetOf(dialog, 14), Qt::Key_Enter);
        QCOMPARE(clicks, 0);
        // Enter must not close the dialog either, as it would by way of a default button that
        // accepts.
        QVERIFY(dialog.W()->isVisible());
        WidgetOf(dialog, 15)->setFocus();
        QTest::keyClick(WidgetOf(dialog, 15), Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }

    // Enter presses the focused button whichever way the focus came to it,
    // the keyboard's Tab or the mouse, and nothing where the focus came to
    // an edit box or the list.
    void testEnterPressesTheButtonFocusedByTabOrClick_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<int>("before");  // the tab stop Tab leaves
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("presses");
        // The Tab rows start one stop before the target, so they also fix parts of the tab order:
        // Cancel to 11, 13 to 14, 14 to 15. The click rows start elsewhere, so that the click
        // itself has to move the focus.
        QTest::newRow("Tab onto a button") << false << 14 << 15 << true;
        QTest::newRow("click on a button") << true << 11 << 15 << true;
        QTest::newRow("Tab onto an edit box") << false << kIdCancel << 11 << false;
        QTest::newRow("click in an edit box") << true << 15 << 12 << false;
        QTest::newRow("Tab onto the list") << false << 13 << 14 << false;
        QTest::newRow("click in the list") << true << 15 << 14 << false;
    }
    void testEnterPressesTheButtonFocusedByTabOrClick()
    {
        QFETCH(bool, byClick);
        QFETCH(int, before);
        QFETCH(int, target);
        QFETCH(bool, presses);
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        QWidget* targetWidget = WidgetOf(dialog, target);
        WidgetOf(dialog, before)->setFocus();
        // The starting point must hold before the move; otherwise Tab would leave from some other
        // control and the row would test something else.
        QTRY_COMPARE(dialog.W()->focusWidget(), WidgetOf(dialog, before));
        if (byClick)
            QTest::mouseClick(targetWidget, Qt::LeftButton, {}, targetWidget->rect().center());
        else
            QTest::keyClick(dialog.W()->focusWidget(), Qt::Key_Tab);
        // Makes sure the move landed before Enter is judged, so a wrong tab order is not mistaken
        // for a wrong key.
        QCOMPARE(dialog.W()->focusWidget(), targetWidget);
        const std::string press = "command " + std::to_string(target) + "/" + std::to_string(NOTIFY_CLICKED);
        const auto pressed = [&] { return std::count(dialog.events.begin(), dialog.events.end(), press); };
        // A mouse click on a button can itself log a press, so only presses after this count
        // belong to Enter.
        const auto pressesBefore = pressed();
        QTest::keyClick(targetWidget, Qt::Key_Return);
        QCOMPARE(pressed() - pressesBefore, presses ? 1 : 0);
        QTest::keyClick(targetWidget, Qt::Key_Enter);  // the keypad's
        // The count runs on from the Return above: two in all for a button, still none for an edit
        // or the list.
        QCOMPARE(pressed() - pressesBefore, presses ? 2 : 0);
        QVERIFY(dialog.W()->isVisible());
    }

    // A button with the default-button style looks as Qt draws a dialog's
    // default button, pixel for pixel; a plain one as a plain button.
    void testDefaultButtonStyleIsDrawn()
    {
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        dialog.Edit(11)->setFocus();  // no button has the focus, whose frame would differ
        // Draws the model to compare with: a bare Qt button with the same text, font and size, in
        // a dialog of its own. Auto-default is turned off because Qt turns it on for buttons
        // inside a dialog, and it could change the state being drawn.
        const auto reference = [](const QPushButton* button, bool isDefault) {
            QDialog owner;
            QPushButton plain(button->text(), &owner);
            plain.setAutoDefault(false);
            plain.setDefault(isDefault);
            plain.setFont(button->font());
            plain.resize(button->size());
            return plain.grab().toImage();
        };
        auto* defaultStyled = qobject_cast<QPushButton*>(WidgetOf(dialog, 15));
        auto* plainStyled = qobject_cast<QPushButton*>(WidgetOf(dialog, kIdCancel));
        const QImage drawn = defaultStyled->grab().toImage();
        QCOMPARE(drawn, reference(defaultStyled, true));
        // Shows that the style in use draws the two states differently; without this, the match
        // above would prove nothing.
        QVERIFY(drawn != reference(defaultStyled, false));
        QCOMPARE(plainStyled->grab().toImage(), reference(plainStyled, false));
        // Qt's own default-button logic is not involved: no button is the
        // dialog's default, so Enter in an edit reaches none.
        QVERIFY(!defaultStyled->isDefault());
    }

    void testCaptionAndFixedSize()
    {
        SmallDialog dialog;
        dialog.Create();
        const Qt::WindowFlags flags = dialog.W()->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        // This hint switches off Qt's default set of title bar parts, so that the title can be had
        // without the buttons checked below.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        // A plain top-level window: a dialog type would make it transient for
        // the application on X11, and taskbars show no button for it.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(dialog.W()->windowTitle(), QStringLiteral("Test dialog"));
        const DialogUnits& units = UnitsOf(dialog);
        // The size is laid down as 160 by 100 dialog units. With the 6 by 13 font that makes 240
        // by 163 pixels, the height rounded up from 162.5.
        QCOMPARE(dialog.W()->minimumSize(), QSize(units.ToPixelsX(160), units.ToPixelsY(100)));
        // An equal minimum and maximum is what keeps the window from being resized.
        QCOMPARE(dialog.W()->maximumSize(), dialog.W()->minimumSize());
    }

    void testFirstFocusIsFirstTabStop()
    {
        SmallDialog dialog;
        dialog.Create();
        // Holds before the window is shown: focusWidget names the child that will take the focus
        // once the window is active.
        QCOMPARE(dialog.W()->focusWidget(), WidgetOf(dialog, kIdCancel));
    }

    void testPushLeavesEqualControlAlone()
    {
        SmallDialog dialog;
        dialog.Create();
        QLineEdit* edit = dialog.Edit(11);
        edit->setText(QStringLiteral("123"));
        // The selected middle character is the marker. QLineEdit drops the selection when its text
        // is set, so a selection that survives shows that the push wrote nothing.
        edit->setSelection(1, 1);
        dialog.first = CString("123");
        dialog.UpdateData(false);
        QCOMPARE(edit->selectionStart(), 1);
        QCOMPARE(edit->selectedText(), QStringLiteral("2"));
        // A differing member replaces what was typed.
        dialog.first = CString("7");
        dialog.UpdateData(false);
        QCOMPARE(edit->text(), QStringLiteral("7"));
        // The other side of the marker: here the text was written, and the selection went with it.
        QVERIFY(!edit->hasSelectedText());
    }

    void testPushReplacesPlaceholdersAndKeepsLongTextsWhole()
    {
        SmallDialog dialog;
        QVERIFY(dialog.Create());  // the base OnInitDialog pushes the empty members
        // The label starts with a placeholder from the template; the empty member has to overwrite
        // it, not be passed over as nothing to show.
        QCOMPARE(qobject_cast<QLabel*>(WidgetOf(dialog, 10))->text(), QString());
        dialog.third = CString("Неизвестная");
        // Longer than the 255 characters that a push compares, to show that this bound does not
        // cut what is written.
        dialog.display = CString::FromUtf8(std::string(300, 'x'));
        dialog.UpdateData(false);
        QCOMPARE(dialog.Edit(13)->text(), QStringLiteral("Неизвестная"));
        QCOMPARE(qobject_cast<QLabel*>(WidgetOf(dialog, 10))->text().size(), 300);
    }

    void testPushComparesUpTo255Characters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("255: compared, equal, untouched") << 255 << false;
        QTest::newRow("256: written without comparing") << 256 << true;
    }
    // The text reads the same whether or not the second push writes it, so the selection is the
    // only thing that tells the two cases apart.
    void testPushComparesUpTo255Characters()
    {
        QFETCH(int, length);
        QFETCH(bool, rewritten);
        SmallDialog dialog;
        dialog.Create();
        QLineEdit* edit = dialog.Edit(11);
        dialog.first = CString::FromUtf8(std::string(static_cast<std::size_t>(length), '7'));
        dialog.UpdateData(false);
        edit->setSelection(2, 3);  // a rewrite would drop the selection
        dialog.UpdateData(false);
        // Edit 11 has a limit of 3 and still holds the whole text. A maximum length set on the
        // QLineEdit itself would cut it, so the limit must act on input alone.
        QCOMPARE(edit->text(), ToQString(dialog.first));
        QCOMPARE(edit->hasSelectedText(), !rewritten);
    }

    void testReadBackStopsAtOverlongEdit()
    {
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        qobject_cast<QLabel*>(WidgetOf(dialog, 10))->setText(QStringLiteral("shown"));
        dialog.Edit(11)->setText(QStringLiteral("12"));
        dialog.Edit(12)->setText(QStringLiteral("abc"));  // over its limit of 2
        dialog.Edit(13)->setText(QStringLiteral("zz"));
        // Differs from the zz in the control, so it is plain afterwards whether edit 13 was read.
        dialog.third = CString("kept");

        // Controls are read in order: 10, 11 and 12 reach their members, the check on 12 fails,
        // and 13 is left out.
        QCOMPARE(dialog.UpdateData(true), false);
        QCOMPARE(dialog.display, QStringLiteral("shown"));  // displays are read too
        QCOMPARE(dialog.first, QStringLiteral("12"));
        QCOMPARE(dialog.second, QStringLiteral("abc"));  // keeps the text just read
        QCOMPARE(dialog.third, QStringLiteral("kept"));  // not read: the exchange stopped
        QVERIFY(dialog.list.IsAttached());               // bindings before the stop ran
        QCOMPARE(m_boxes.size(), std::size_t{1});
        QCOMPARE(m_boxes[0].text, QStringLiteral("Enter no more than 2 characters."));
        QCOMPARE(m_boxes[0].caption, CString(ApplicationName()));
        QCOMPARE(m_boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(dialog.W()->focusWidget(), dialog.Edit(12));
        // The whole text comes up selected, so the operator's next key replaces it.
        QCOMPARE(dialog.Edit(12)->selectedText(), QStringLiteral("abc"));
    }

    void testLimitHoldsTypingAndPasting()
    {
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        QLineEdit* edit = dialog.Edit(11);  // limit 3
        edit->setFocus();
        // The keys arrive one at a time: 1, 2 and 3 fill the limit, and 4 and 5 are refused.
        QTest::keyClicks(edit, QStringLiteral("12345"));
        QCOMPARE(edit->text(), QStringLiteral("123"));
        // Typing over a selection replaces it within the limit.
        edit->selectAll();
        // The 9 takes the place of the three selected characters, 8 and 7 fill the room that
        // leaves, and 6 is refused.
        QTest::keyClicks(edit, QStringLiteral("9876"));
        QCOMPARE(edit->text(), QStringLiteral("987"));
        // A paste inserts only what fits, and only its first line.
        edit->clear();
        // Leaves room for two characters, which the clipboard's first line, ab, fills exactly; cd
        // on the second line must not follow.
        QTest::keyClicks(edit, QStringLiteral("1"));
        QApplication::clipboard()->setText(QStringLiteral("ab\ncd"));
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), QStringLiteral("1ab"));
        // Editing keys still work at the limit.
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Backspace has left 1a, so x still fits and y does not.
        QTest::keyClicks(edit, QStringLiteral("xy"));
        QCOMPARE(edit->text(), QStringLiteral("1ax"));
    }

    void testListSortedIgnoringCase()
    {
        SmallDialog dialog;
        dialog.Create();
        CListBox& list = dialog.list;
        for (const char* line : {"b", "A", "a2", "10.0.0.2  x", "10.0.0.10  x", "B"})
            list.AddString(line);
        QStringList lines;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            // None of these lines is empty, so a length above zero means the row was read.
            QVERIFY(list.GetText(i, text) > 0);
            lines << ToQString(text);
            // The rows are held against the Qt model as well, so the list box and what the view
            // shows cannot drift apart.
            QCOMPARE(qobject_cast<QListView*>(WidgetOf(dialog, 14))->model()->index(i, 0).data().toString(),
                     ToQString(text));
        }
        // A comes before a2 as its beginning; b and B are equal when case is ignored and keep the
        // order they were added in.
        QCOMPARE(lines, (QStringList{"10.0.0.10  x", "10.0.0.2  x", "A", "a2", "b", "B"}));
        CString untouched = "u";
        // Row 6 is one past the last of the six. The call reports the error and leaves the
        // caller's string as it was.
        QCOMPARE(list.GetText(6, untouched), LIST_ERROR);
        QCOMPARE(untouched, QStringLiteral("u"));
    }

    void testLinesAddedTogetherStandAsAddedOneByOne()
    {
        // Equal texts ignoring case, lines before, between and after those
        // present: the model's merge must give the order of one by one.
        const std::vector<const char*> present{"b", "10.0.0.2  x", "Line"};
        // Holds case variants of lines already present, and repeats within the batch itself, so
        // ties must be settled both against old rows and among new ones.
        const std::vector<const char*> added{"line", "A",           "10.0.0.10  x", "B", "LINE", "c",
                                             "a2",   "10.0.0.2  X", "zz",           "0", "b",    "line"};
        SmallDialog together;
        together.Create();
        SmallDialog oneByOne;
        oneByOne.Create();
        for (const char* line : present) {
            together.list.AddString(line);
            oneByOne.list.AddString(line);
        }
        std::vector<CString> batch;
        for (const char* line : added) {
            batch.emplace_back(line);
            // The second dialog gets the same lines in the same order; since equal lines stand in
            // order of arrival, another order could give another list.
            oneByOne.list.AddString(line);
        }
        together.list.AddStrings(batch);
        QCOMPARE(together.list.GetCount(), oneByOne.list.GetCount());
        const QAbstractItemModel* shown = qobject_cast<QListView*>(WidgetOf(together, 14))->model();
        for (int i = 0; i < together.list.GetCount(); ++i) {
            CString mine;
            CString theirs;
            together.list.GetText(i, mine);
            oneByOne.list.GetText(i, theirs);
            // An exact comparison, so line and LINE standing in each other's place would be
            // noticed.
            QCOMPARE(ToQString(mine), ToQString(theirs));
            QCOMPARE(shown->index(i, 0).data().toString(),
                     ToQString(mine));  // what the list box reads is what the window shows
        }
        QVERIFY(together.list.ContainsLine(CString("LINE")));
        QVERIFY(together.list.ContainsLine(CString("10.0.0.10  X")));
    }

    void testOrderIsQtsIgnoringCase()
    {
        // Texts where folding is more than ASCII lower case, punctuation
        // between the cases, surrogate pairs; added together in a shuffled
        // order, one by one in another: both stand as Qt sorts them, equal
        // texts in the order they came.
        const QStringList texts{"_a",
                                "[a",
                                "A",
                                "a_",
                                "Z",
                                "z[",
                                "10.0.0.2",
                                "10.0.0.10",
                                "ПРИЛОЖЕНИЕ",
                                "приложение x",
                                "Ёлка",
                                "ёж",
                                "Еж",
                                "é",
                                "É",
                                "E",
                                "e",
                                "ß",
                                "SS",
                                "ss",
                                QString::fromUcs4(U"\U0001D49Cb"),
                                QString::fromUcs4(U"\U0001D49Ca"),
                                "ǅ",
                                "ǆ",
                                "Ω",
                                "ω",
                                "10.0.0.2  x",
                                "10.0.0.2  X"};
        // Fixed seeds, so a failure comes back on the next run.
        for (const unsigned seed : {1u, 2u, 3u}) {
            QStringList shuffled = texts;
            std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
            QStringList expected = shuffled;
            // The sort has to be stable: texts that compare equal keep their shuffled order, which
            // is the order in which the list receives them.
            std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
                return QString::compare(a, b, Qt::CaseInsensitive) < 0;
            });
            SmallDialog together;
            together.Create();
            SmallDialog oneByOne;
            oneByOne.Create();
            std::vector<CString> slice;
            // Both dialogs take the lines in this same order, so one expected list serves for
            // both.
            for (const QString& text : shuffled) {
                slice.push_back(ToCString(text));
                oneByOne.list.AddString(ToCString(text));
            }
            together.list.AddStrings(slice);
            // Goes through pointers, so the dialogs themselves are visited and not copied.
            for (const SmallDialog* dialog : {&together, &oneByOne}) {
                QStringList listed;
                for (int i = 0; i < dialog->list.GetCount(); ++i) {
                    CString line;
                    dialog->list.GetText(i, line);
                    listed << ToQString(line);
                }
                QCOMPARE(listed, expected);
            }
        }
    }

    void testSliceInsertionsTellTheViewEachStateInTurn()
    {
        // Present lines and a slice of new ones with equal texts in other
        // cases: each insertion the view hears of must turn the rows it had
        // into the rows it reads now, and the end stand as AddString one by one.
        std::mt19937 random(14);
        // Kinds a and A give lines that differ in case alone, kind s gives another text. With
        // numbers from 0 to 299 over 500 lines, equal lines are bound to occur.
        auto line = [&random](char kind) {
            std::string text = std::to_string(random() % 300) + "  ";
            text += kind == 'a' ? "Приложение" : (kind == 'A' ? "ПРИЛОЖЕНИЕ" : "Настройка ");
            return text;
        };
        SmallDialog together;
        together.Create();
        SmallDialog oneByOne;
        oneByOne.Create();
        for (int i = 0; i < 200; ++i) {
            const std::string text = line(i % 2 == 0 ? 'a' : 's');
            together.list.AddString(CString::FromUtf8(text));
            oneByOne.list.AddString(CString::FromUtf8(text));
        }
        QAbstractItemModel* model = qobject_cast<QListView*>(WidgetOf(together, 14))->model();
        // Qt's own checker follows the model's signals from here on and reports a breach of the
        // model rules as a failure of this test.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto rows = [model] {
            QStringList shown;
            for (int row = 0; row < model->rowCount(); ++row)
                shown << model->index(row, 0).data().toString();
            return shown;
        };
        // What a view would believe the rows to be, brought up to date with each signal.
        QStringList heard = rows();
        int insertions = 0;
        bool followed = true;
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& /*parent*/, int first, int last) {
                    // The model is read while it signals, so it must stand at that very step. With
                    // b present and a and c to come, the signal for row 0 must find a, b; if a, b,
                    // c could be read already, putting row 0 into b would not give what is there.
                    const QStringList now = rows();
                    QStringList expected = heard;
                    for (int row = first; row <= last; ++row)
                        expected.insert(row, now.value(row));
                    // Stays false after the first mismatch. The verdict is only noted here,
                    // because a failing QVERIFY would return from this lambda and not from the
                    // test.
                    followed = followed && now == expected;
                    heard = now;
                    ++insertions;
                });
        std::vector<CString> slice;
        for (int i = 0; i < 300; ++i) {
            const std::string text = line("aAs"[i % 3]);
            slice.push_back(CString::FromUtf8(text));
            oneByOne.list.AddString(CString::FromUtf8(text));
        }
        together.list.AddStrings(slice);
        QVERIFY(followed);
        // New lines fall in several places between the old ones, so a single insertion could not
        // describe them.
        QVERIFY(insertions > 1);
        QVERIFY(insertions < 300);  // lines that land together come as one insertion
        QCOMPARE(rows().size(), oneByOne.list.GetCount());
        for (int i = 0; i < oneByOne.list.GetCount(); ++i) {
            CString theirs;
            oneByOne.list.GetText(i, theirs);
            // Both readings are compared with the one-by-one list: the model's rows here and
            // GetText below.
            QCOMPARE(rows().at(i), ToQString(theirs));
            CString mine;
            together.list.GetText(i, mine);
            QCOMPARE(ToQString(mine), ToQString(theirs));
        }
    }

    void testSelectionAndScrollSurviveASliceAbove()
    {
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        auto* view = qobject_cast<QListView*>(WidgetOf(dialog, 14));
        for (int i = 100; i < 300; ++i)
            dialog.list.AddString(CString::FromUtf8("m" + std::to_string(i)));
        // The lines m100 to m299 sort as they were added, so row 150 is m250.
        QCOMPARE(dialog.list.SetCurSel(150), 150);
        CString chosen;
        dialog.list.GetText(150, chosen);
        view->scrollTo(view->model()->index(150, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // Taken after SetCurSel and the scrolling, so that whatever they caused is not counted
        // against the slice.
        const auto notices = dialog.events.size();
        std::vector<CString> slice;
        for (int i = 0; i < 40; ++i) {
            // The forty a lines sort ahead of all the m lines and the forty z lines behind them,
            // so only the first forty move the selection.
            slice.push_back(CString::FromUtf8("a" + std::to_string(i)));  // above
            slice.push_back(CString::FromUtf8("z" + std::to_string(i)));  // below
        }
        dialog.list.AddStrings(slice);
        QCoreApplication::processEvents();
        // 150 plus the forty rows put in above; the text check below shows that it is still the
        // same line.
        QCOMPARE(dialog.list.GetCurSel(), 190);
        CString selected;
        dialog.list.GetText(190, selected);
        QCOMPARE(ToQString(selected), ToQString(chosen));
        QCOMPARE(view->currentIndex().row(), 190);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        // Qt tells of a selection moved by rows inserted above it as a
        // change: the forty lines above land together, so once, not forty times.
        QCOMPARE(dialog.events.size(), notices + 1);
        QCOMPARE(QString::fromStdString(dialog.events.back()), QStringLiteral("command 14/1"));
        // Rows going in above must not make the scroll bar jump.
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);
    }

    void testKeysMoveTheSelection_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");  // a letter, or Down, Up, Home, End, PgDn, PgUp
        QTest::addColumn<int>("selected");
        QTest::newRow("down") << 3 << "Down" << 4;
        QTest::newRow("up") << 3 << "Up" << 2;
        QTest::newRow("home") << 30 << "Home" << 0;
        QTest::newRow("end") << 3 << "End" << 59;
        // The page size depends on the height of the view and its rows, so -1 stands for no exact
        // row: the test then asks only for a move of more than one line.
        QTest::newRow("page down moves a page") << 0 << "PgDn" << -1;
        QTest::newRow("page up from the end") << 59 << "PgUp" << -1;
        // The lines come in twenties, a10 to a29, b30 to b49 and c50 to c69, so the first c is row
        // 40 and the first b row 20.
        QTest::newRow("first letter") << 0 << "c" << 40;
        QTest::newRow("first letter, other case") << 0 << "B" << 20;
    }
    void testKeysMoveTheSelection()
    {
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(int, selected);
        SmallDialog dialog;
        dialog.Create();
        dialog.W()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.W()));
        auto* view = qobject_cast<QListView*>(WidgetOf(dialog, 14));
        std::vector<CString> lines;
        lines.reserve(60);
        // Letters and two-digit numbers both rise, so sorting leaves the lines as they are and row
        // i is line i.
        for (int i = 0; i < 60; ++i)
            lines.push_back(
                CString::FromUtf8(std::string(1, static_cast<char>('a' + i / 20)) + std::to_string(10 + i)));
        dialog.list.AddStrings(lines);
        view->setFocus();
        dialog.list.SetCurSel(start);
        // Counted after SetCurSel, so the one notice expected below is the key's.
        const auto notices = dialog.events.size();
        const QHash<QString, Qt::Key> named{{"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},
                                            {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
                                            {"PgDn", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp}};
        if (named.contains(keys))
            QTest::keyClick(view, named.value(keys));
        else
            QTest::keyClicks(view, keys);
        const int now = dialog.list.GetCurSel();
        if (selected >= 0)
            QCOMPARE(now, selected);
        else
            QVERIFY2(std::abs(now - start) > 1, qPrintable(QString::number(now)));  // more than one line
        QCOMPARE(view->currentIndex().row(), now);
        // One notice for a key, however many rows the selection passes over.
        QCOMPARE(dialog.events.size(), notices + 1);
        QCOMPARE(QString::fromStdString(dialog.events.back()), QStringLiteral("command 14/1"));
    }

    // The search goes from the row after start to the end, then from the top down to start itself.
    // It compares beginnings of lines and ignores case.
    void testFindStringWrapsFromTheLineAfterStart_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("found");
        const QStringList three{"a0", "a1", "a2"};
        QTest::newRow("after start 0") << three << 0 << "a" << 1;
        QTest::newRow("after start 1") << three << 1 << "a" << 2;
        QTest::newRow("wraps after the last") << three << 2 << "a" << 0;
        QTest::newRow("start -1 from the top") << three << -1 << "a" << 0;
        // From 1 the rows are tried as 2, 0, 1, so the start row is still found, as the last one.
        QTest::newRow("start itself last") << three << 1 << "A1" << 1;
        // The start lies past the only row, 0; the search wraps instead of failing.
        QTest::newRow("one line, start 1") << QStringList{"x"} << 1 << "X" << 0;
        QTest::newRow("empty list") << QStringList{} << 1 << "a" << LIST_ERROR;
        QTest::newRow("no line begins so") << three << 1 << "b" << LIST_ERROR;
        QTest::newRow("prefix, not substring") << three << 1 << "0" << LIST_ERROR;
    }
    void testFindStringWrapsFromTheLineAfterStart()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, start);
        QFETCH(QString, prefix);
        QFETCH(int, found);
        SmallDialog dialog;
        dialog.Create();
        for (const QString& line : lines)
            dialog.list.AddString(ToCString(line));
        QCOMPARE(dialog.list.FindString(start, ToCString(prefix)), found);
    }

    void testListIndexFollowsDeletions()
    {
        SmallDialog dialog;
        dialog.Create();
        CListBox& list = dialog.list;
        // Two lines that are the same to the lookup, so it has to keep track of how many there are
        // and not just that there is one.
        list.AddString(CString("Line"));
        list.AddString(CString("line"));
        QVERIFY(list.ContainsLine(CString("LINE")));
        // Returns the number of lines left: one here, and none after the next deletion.
        QCOMPARE(list.DeleteString(0), 1);
        QVERIFY(list.ContainsLine(CString("line")));  // the other copy is still there
        QCOMPARE(list.DeleteString(0), 0);
        QVERIFY(!list.ContainsLine(CString("line")));
        // On an empty list both deleting and asking for the selection give LIST_ERROR, and the
        // list can still be filled again.
        QCOMPARE(list.DeleteString(0), LIST_ERROR);
        QCOMPARE(list.GetCurSel(), LIST_ERROR);
        list.AddString(CString("again"));
        QCOMPARE(list.SetCurSel(0), 0);
        QCOMPARE(list.GetCurSel(), 0);
    }

    void testMessageBoxCaptionsAndIcons()
    {
        // The application name is the program file's name without extension.
        QCOMPARE(CString(ApplicationName()), QStringLiteral("tst_dialog_layer"));
        QCOMPARE(CString(ApplicationName()), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        AfxMessageBox("one");
        AfxMessageBox("two", MessageIcon::Information);
        SmallDialog dialog;
        // The dialog has no window here, as Create was not called, and its box still reaches the
        // hook.
        dialog.MessageBox("three");
        dialog.MessageBox("four", "Предупреждение");
        struct Expected {
            const char* text;
            QString caption;
            MessageIcon icon;
        };
        const Expected expected[] = {
            {"one", ToQString(CString(ApplicationName())),
             MessageIcon::Warning},  // the application's box warns unless told otherwise
            {"two", ToQString(CString(ApplicationName())), MessageIcon::Information},
            {"three", ToQString(CString(ApplicationName())), MessageIcon::None},
            {"four", QStringLiteral("Предупреждение"), MessageIcon::None},
        };
        // Checked before the loop, which uses the same index for both lists.
        QCOMPARE(m_boxes.size(), std::size(expected));
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            QCOMPARE(m_boxes[i].text, QString::fromUtf8(expected[i].text));
            QCOMPARE(m_boxes[i].caption, expected[i].caption);
            QCOMPARE(m_boxes[i].icon, expected[i].icon);
        }
    }

    void testRealMessageBoxShowsCaptionTextAndOneOkButton()
    {
        // Takes out the recording hook set by init, so that a real QMessageBox opens.
        SetMessageBoxHook(nullptr);
        SmallDialog dialog;
        dialog.Create();
        // Copied out while the box is open, since the checks run after it has closed.
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // MessageBox blocks until it is answered, so the look at the box is queued first and runs
        // in the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // Ends the box; without the click the test would wait for an operator.
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(dialog.MessageBox("Текст", "Предупреждение"), kIdOk);
        QCOMPARE(title, QStringLiteral("Предупреждение"));
        QCOMPARE(text, QStringLiteral("Текст"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
    }

    void testWindowTimer()
    {
        SmallDialog dialog;
        dialog.Create();
        QCOMPARE(dialog.SetTimer(7, 5), std::uintptr_t{7});
        // Runs the event loop until the timer has fired twice, which shows that it repeats and is
        // not a single shot.
        QTRY_VERIFY(dialog.Ticks(7) >= 2);
        // All events so far are ticks of timer 7, so the timer caused nothing else.
        QCOMPARE(dialog.Ticks(7), static_cast<int>(dialog.events.size()));
        QVERIFY(dialog.KillTimer(7));
        // The second kill finds no such timer and says so.
        QVERIFY(!dialog.KillTimer(7));
    }

    // Calls posted from another thread run in order and see what that thread
    // wrote before each post. The data is plain, the post its only hand-over:
    // under ThreadSanitizer that hand-over must be one the sanitizer sees.
    void testCallsPostedFromAnotherThreadSeeWhatItWroteBefore()
    {
        constexpr int kCalls = 200;
        SmallDialog dialog;
        dialog.Create();
        // Given its full size before the thread starts: growing it would move the elements while
        // the other side reads them.
        std::vector<int> written(kCalls, 0);
        // Filled by the posted calls, which run in the event loop of the waiting thread, so it
        // needs no lock.
        std::vector<int> seen;
        std::thread poster([&] {
            for (int i = 0; i < kCalls; ++i) {
                written[static_cast<std::size_t>(i)] = 7 * i + 1;
                // The index is captured by value, since the loop moves on before the call runs;
                // the vectors are captured by reference and have to outlive the calls.
                dialog.Post([&, i] { seen.push_back(written[static_cast<std::size_t>(i)]); });
            }
        });
        // Joined only after the calls ran: the join would order everything.
        const bool ran = QTest::qWaitFor([&] { return seen.size() == static_cast<std::size_t>(kCalls); }, 10000);
        // Joined before the check: a failing QVERIFY returns at once, and destroying a thread that
        // was not joined ends the program.
        poster.join();
        QVERIFY(ran);
        // The value 7 * i + 1 is never the initial zero and differs for each i, so a write not yet
        // seen and a call out of turn would both show.
        for (int i = 0; i < kCalls; ++i)
            QCOMPARE(seen[static_cast<std::size_t>(i)], 7 * i + 1);
    }

private:
    // Boxes in the order they were asked for, from the start of the current test function or data
    // row.
    std::vector<MessageBoxCall> m_boxes;
};

// Supplies main, which sets up the application object and runs the slots. The moc output has to be
// included after the class, because a class with Q_OBJECT in a source file gets its meta-object
// code that way.
QTEST_MAIN(TestDialogLayer)
#include "tst_dialog_layer.moc"
