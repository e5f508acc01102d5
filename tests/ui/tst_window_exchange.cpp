// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "ui/resource_ids.h"
#include "platform/dialog/dialog_ids.h"
#include "tests/support/widget_access.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"

using namespace orvel::dialog;
using namespace orvel::dialog::qt;
using orvel::test::MakeReply;
using orvel::test::ReplyFields;
using orvel::test::WindowHarness;

// Checks how texts pass between the window's members and its controls through UpdateData(): false
// pushes the members into the widgets, true reads the widgets back into the members. init() hands
// each test a shown window from the harness and cleanup() stops it. The tests type with QTest or
// set widget texts directly, run the exchange, then compare widgets, members and the message boxes
// collected in m_fixture.boxes.
class TestWindowExchange : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = m_fixture.Start();
        DialogWidget(*m_window)->show();
        // A hidden widget gets no paint events, so the paint count below needs an exposed window.
        // A failure here makes Qt Test skip the test function.
        QVERIFY(QTest::qWaitForWindowExposed(DialogWidget(*m_window)));
    }
    void cleanup()
    {
        m_fixture.Stop();
    }

    // The typed text already equals the member, so the push must not set it again.
    // QLineEdit::setText() would drop the selection: characters 1 and 2 of "168", that is "68",
    // have to stay selected.
    void testEqualControlIsUntouched()
    {
        QLineEdit* edit = Edit(IDC_EDIT_IP[1]);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("168"));
        edit->setSelection(1, 2);
        m_window->m_strNewIp[1] = CString("168");
        m_window->UpdateData(false);
        QCOMPARE(edit->selectedText(), QStringLiteral("68"));
        QCOMPARE(edit->cursorPosition(), 3);
    }

    // Where the two differ, the member wins over what the operator has typed: "19" gives way to
    // "7".
    void testDifferingMemberReplacesTypedText()
    {
        QLineEdit* edit = Edit(IDC_EDIT_IP[0]);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("19"));
        m_window->m_strNewIp[0] = CString("7");
        m_window->UpdateData(false);
        QCOMPARE(edit->text(), QStringLiteral("7"));
    }

    // Each row types one character more than its field holds, so the last one must be refused.
    // "0001" kept as "000" shows that length decides, not numeric value.
    void testLimitsOnTyping_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("MAC byte") << IDC_EDIT_MAC[3] << "abc"
                                  << "ab";
        QTest::newRow("IP octet") << IDC_EDIT_IP[2] << "1234"
                                  << "123";
        QTest::newRow("mask octet") << IDC_EDIT_MASK[0] << "2555"
                                    << "255";
        QTest::newRow("gateway octet") << IDC_EDIT_GATEWAY[3] << "0001"
                                       << "000";
        QTest::newRow("CAN speed") << IDC_EDIT_CAN << "10000"
                                   << "1000";
    }
    void testLimitsOnTyping()
    {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QLineEdit* edit = Edit(id);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    // The read back covers the labels as well as the edits, so a display's text replaces the
    // "stale" member.
    void testReadBackTakesDisplaysToo()
    {
        Label(IDC_STATIC_MODE)->setText(QStringLiteral("Настройка"));
        Label(IDC_STATIC_DEBUG)->setText(QStringLiteral("debug"));
        m_window->m_strMode = CString("stale");
        QCOMPARE(m_window->UpdateData(true), true);
        QCOMPARE(m_window->m_strMode, QStringLiteral("Настройка"));
        QCOMPARE(m_window->m_strDebugInfo, QStringLiteral("debug"));
        QVERIFY(m_fixture.boxes.empty());
    }

    void testOverlongCanSpeedStopsTheReadBack()
    {
        ReplyFields fields;
        fields.canCode = 25;  // outside the table: "Неизвестная", 11 characters
        const auto reply = MakeReply(fields);
        m_window->ShowDeviceConfig(orvel::test::Decoded(reply));
        m_window->m_strInfo = CString("info before");
        m_window->m_strDebugInfo = CString("debug before");
        // Puts both "before" texts into their labels too, so the new label texts set below differ
        // from the members and show which bindings ran.
        m_window->UpdateData(false);
        QCOMPARE(Edit(IDC_EDIT_CAN)->text(), QStringLiteral("Неизвестная"));  // a push is not cut

        // The window now shows other texts; the bindings before 1026 take them.
        Label(IDC_STATIC_MAC)->setText(QStringLiteral("shown MAC"));
        Edit(IDC_EDIT_IP[0])->setText(QStringLiteral("42"));
        Label(IDC_STATIC_INFO)->setText(QStringLiteral("info shown"));
        Label(IDC_STATIC_DEBUG)->setText(QStringLiteral("debug shown"));

        // The read back follows the order of the bindings and ends at the first failure: 11
        // characters against a limit of 4. Earlier members have their new values by then, later
        // ones keep the old.
        QCOMPARE(m_window->UpdateData(true), false);
        QCOMPARE(m_fixture.boxes.size(), std::size_t{1});
        QCOMPARE(m_fixture.boxes[0].text, QStringLiteral("Enter no more than 4 characters."));
        QCOMPARE(m_fixture.boxes[0].caption, CString(ApplicationName()));
        QCOMPARE(m_fixture.boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(DialogWidget(*m_window)->focusWidget(), Edit(IDC_EDIT_CAN));
        QCOMPARE(Edit(IDC_EDIT_CAN)->selectedText(), QStringLiteral("Неизвестная"));
        QCOMPARE(m_window->m_strMac, QStringLiteral("shown MAC"));
        QCOMPARE(m_window->m_strNewIp[0], QStringLiteral("42"));
        // The member has the overlong text although the call returned false, so the transfer comes
        // before the length check.
        QCOMPARE(m_window->m_strNewCanSpeed, QStringLiteral("Неизвестная"));
        QCOMPARE(m_window->m_strInfo, QStringLiteral("info before"));
        QCOMPARE(m_window->m_strDebugInfo, QStringLiteral("debug before"));
    }

    void testPushRepaintsAtOnce()
    {
        // A command blocks the event loop after its push: the text must be
        // painted by the push itself, not by a later event.
        QLabel* info = Label(IDC_STATIC_INFO);
        int paints = 0;
        // Destroyed at the end of the test; Qt then drops it from the label's filters, so the
        // local paints is not written to afterwards.
        PaintCounter counter(&paints);
        info->installEventFilter(&counter);
        m_window->m_strInfo = CString("step");
        m_window->UpdateData(false);
        // No events are processed between the push and this line, so a paint that was merely
        // queued would leave the count at 0.
        QCOMPARE(paints, 1);
        m_window->UpdateData(false);  // unchanged: not painted again
        QCOMPARE(paints, 1);
        m_window->m_progress.SetPos(50);
        QCOMPARE(m_window->m_progress.GetPos(), 50);
    }

private:
    // Counts paint events into the caller's integer. The filter sees an event before the widget
    // does, and the base class returns false, so the label still paints itself.
    class PaintCounter : public QObject {
    public:
        explicit PaintCounter(int* count) : m_count(count) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*m_count;
            return QObject::eventFilter(watched, event);
        }

    private:
        int* m_count;
    };

    // The id must name a line edit: for another kind of widget the cast gives null.
    QLineEdit* Edit(int id) const
    {
        return qobject_cast<QLineEdit*>(WidgetOf(*m_window, id));
    }
    QLabel* Label(int id) const
    {
        return qobject_cast<QLabel*>(WidgetOf(*m_window, id));
    }

    WindowHarness m_fixture;
    COrvel_configDlg* m_window = nullptr;
};

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWindowExchange)
#include "tst_window_exchange.moc"
