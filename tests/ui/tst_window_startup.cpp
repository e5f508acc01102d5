// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "app/orvel_config_app.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog_ids.h"
#include "tests/support/widget_access.h"
#include "net/udps.h"
#include "platform/sys/sys.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"
#include "ui/resource_ids.h"

using namespace orvel::dialog;
using namespace orvel::dialog::qt;
using orvel::test::MakeReply;
using orvel::test::ReplyFields;
using orvel::test::WindowHarness;

namespace {

// Checks what the configuration window and the application do at start-up: which texts, timer,
// message boxes and transport exist before and after the first refresh tick, and what remains when
// socket start-up fails. One test subclass replaces the system layer and another counts the
// window's ticks and pushes, and the tests compare those counts with member values and label
// texts. The window tests go through the shared harness, while the application tests call
// InitInstance directly. The current system object and the application are process-wide, so what a
// test changes there has to be put back.
const QString kFirstInfo = QStringLiteral(
    "Выполните поиск устройств нажав на кнопку 'Поиск устройств'. \nДалее выберете устройство и подключитесь к "
    "нему нажав кнопку 'Выбрать'");

// A Sys whose socket start-up fails from its failFrom-th call on.
class StartupSys : public orvel::sys::Sys {
public:
    // failFrom counts from 1: with 1 the very first call fails, with 100 calls 1 to 99 succeed.
    explicit StartupSys(int failFrom) : m_failFrom(failFrom) {}
    bool SocketStartup() override
    {
        return ++calls < m_failFrom;
    }
    int calls = 0;

private:
    int m_failFrom;
};

// Counts ticks and pushes.
class CountingWindow : public COrvel_configDlg {
public:
    using COrvel_configDlg::COrvel_configDlg;
    void OnTimer(std::uintptr_t id) override
    {
        COrvel_configDlg::OnTimer(id);
        // Counted after the base handler has run, so a test that sees ticks reach 1 also sees
        // whatever that tick pushed.
        ticks += id == m_nTimer;  // the refresh tick; the rendering has a timer of its own
    }
    int ticks = 0;
    int pushes = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // A clear m_bSaveAndValidate means values go from the members to the controls; reading the
        // controls back is not counted.
        if (!pDX->m_bSaveAndValidate)
            ++pushes;
        COrvel_configDlg::DoDataExchange(pDX);
    }
};

// Whether a library from Qt's plugin folder kind (e.g. "imageformats") is loaded.
bool PluginLoaded(const QString& kind)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // The mapped path of a plugin library contains its folder, such as /imageformats/. If the map
    // cannot be opened the answer is false as well.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(("/" + kind + "/").toUtf8());
}

}  // namespace

class TestWindowStartup : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test, also when a failed check has returned from it early.
    void cleanup()
    {
        m_fixture.Stop();
        orvel::sys::SetCurrent(nullptr);
    }

    void testEmptyDisplaysFirstThenTheFirstTick()
    {
        auto* window = m_fixture.Start<CountingWindow>();
        QCOMPARE(g_pDlg, window);
        QCOMPARE(m_fixture.transportsMade, 1);
        QCOMPARE(window->m_nTimer, std::uintptr_t{1});
        // The members already hold the start texts while the labels checked below are still empty;
        // the raised pending flag is what makes the first tick bring them together.
        QCOMPARE(window->m_strMode, QStringLiteral("Отключен"));
        QCOMPARE(window->m_strInfo, kFirstInfo);
        QVERIFY(window->m_bRefreshPending);
        QCOMPARE(window->pushes, 1);  // the base initialisation's push only
        QCOMPARE(m_fixture.Text(IDC_STATIC_MODE), QString());
        QCOMPARE(m_fixture.Text(IDC_STATIC_INFO), QString());
        QCOMPARE(window->m_progress.GetPos(), 0);
        QVERIFY(m_fixture.boxes.empty());

        QTRY_COMPARE_WITH_TIMEOUT(window->ticks, 1, 3000);
        QCOMPARE(m_fixture.Text(IDC_STATIC_MODE), QStringLiteral("Отключен"));
        QCOMPARE(m_fixture.Text(IDC_STATIC_INFO), kFirstInfo);
        QVERIFY(!window->m_bRefreshPending);
    }

    void testManyRepliesGiveOnePushAndQuietTicksNone()
    {
        auto* window = m_fixture.Start<CountingWindow>();
        // Lets the first tick's push pass, so that the count taken next is a steady base.
        QTRY_COMPARE_WITH_TIMEOUT(window->ticks, 1, 3000);
        const int pushesAfterFirstTick = window->pushes;

        ReplyFields fields;
        for (int i = 0; i < 50; ++i) {
            fields.ip = {10, 1, 0, static_cast<std::uint8_t>(i)};
            const auto reply = MakeReply(fields);
            window->OnConfigDatagram(reply.data(), static_cast<int>(reply.size()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->ticks, 2, 3000);
        QCOMPARE(window->pushes, pushesAfterFirstTick + 1);
        QCOMPARE(window->m_listDevices.GetCount(), 50);
        QCOMPARE(m_fixture.Text(IDC_STATIC_IP), QStringLiteral("10.1.0.49"));

        // Nothing arrives: the flag stays down and typed text stays.
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(*window, IDC_EDIT_MASK[2]));
        // A push would write the member's value over this text, so its survival shows that the
        // third tick left the controls alone.
        edit->setText(QStringLiteral("12"));
        QTRY_COMPARE_WITH_TIMEOUT(window->ticks, 3, 3000);
        QCOMPARE(window->pushes, pushesAfterFirstTick + 1);
        QCOMPARE(edit->text(), QStringLiteral("12"));
    }

    void testOnlyTheRefreshTimerPushes()
    {
        auto* window = m_fixture.Start<CountingWindow>();
        // From here on the event loop does not run, so the real timer cannot add a push to those
        // the direct OnTimer calls cause.
        const int pushes = window->pushes;
        window->OnTimer(2);  // another timer of the window: passed on, nothing pushed
        QCOMPARE(window->pushes, pushes);
        QVERIFY(window->m_bRefreshPending);
        window->OnTimer(1);
        QCOMPARE(window->pushes, pushes + 1);
        QVERIFY(!window->m_bRefreshPending);
        window->OnTimer(1);  // the flag is down
        QCOMPARE(window->pushes, pushes + 1);
    }

    void testWindowSocketStartupFailure()
    {
        // The application's own check is not part of this test, so the window makes the first call
        // and failing from call 1 hits it.
        StartupSys failing(1);
        orvel::sys::SetCurrent(&failing);
        auto* window = m_fixture.Start();
        QCOMPARE(m_fixture.boxes.size(), std::size_t{1});
        QCOMPARE(m_fixture.boxes[0].text, QStringLiteral("Can't init WinSock by func WSAStartup"));
        QCOMPARE(m_fixture.boxes[0].caption, CString(ApplicationName()));
        QCOMPARE(m_fixture.boxes[0].icon, MessageIcon::None);
        QCOMPARE(g_pDlg, window);
        // Start-up ends before the transport, the timer and the start texts, yet the window itself
        // exists and is still found through g_pDlg.
        QCOMPARE(m_fixture.transportsMade, 0);
        QVERIFY(g_pUdp == nullptr);
        QCOMPARE(window->m_nTimer, std::uintptr_t{0});
        QVERIFY(window->m_strMode.IsEmpty());
        QVERIFY(window->m_strInfo.IsEmpty());
        QVERIFY(!window->m_bRefreshPending);
        QCOMPARE(DialogWidget(*window)->focusWidget(), WidgetOf(*window, kIdCancel));
    }

    void testApplicationSocketStartupFailure()
    {
        StartupSys failing(1);
        orvel::sys::SetCurrent(&failing);
        std::vector<MessageBoxCall> boxes;
        // The harness is not started in this test, so the hook is set by hand; it answers OK at
        // once and no real box blocks the run.
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            boxes.push_back(call);
            return kIdOk;
        });
        // InitInstance returns false after a normal run too, so the message, the single start-up
        // call and the absent window are what tell this failure apart.
        QCOMPARE(theApp.InitInstance(), false);
        SetMessageBoxHook(nullptr);
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].text, QStringLiteral("Windows sockets initialization failed."));
        QCOMPARE(boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(boxes[0].caption, CString(ApplicationName()));
        QCOMPARE(failing.calls, 1);
        QVERIFY(g_pDlg == nullptr);  // no window was made
    }

    void testApplicationRunsTheWindowModally()
    {
        // No socket here: the window gets no transport.
        const COrvel_configDlg::TransportFactory real = theApp.m_makeTransport;
        theApp.m_makeTransport = [](orvel::ReplySink*) -> std::unique_ptr<orvel::UDPs> { return nullptr; };
        StartupSys working(100);
        orvel::sys::SetCurrent(&working);
        bool seen = false;
        // This flag and the next start at the value that fails the test, so a callback that did
        // not get as far as setting them cannot pass.
        bool hasIcon = false;
        bool pluginsLoaded = true;
        // Queued before InitInstance blocks in the modal loop; the callback runs inside that loop,
        // inspects the window while it is up and ends the loop with reject().
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(window != nullptr);
            QCOMPARE(static_cast<QDialog*>(DialogWidget(*g_pDlg)), window);
            QVERIFY(window->isVisible());
            hasIcon = !window->windowIcon().isNull();
            pluginsLoaded = PluginLoaded(QStringLiteral("imageformats")) || PluginLoaded(QStringLiteral("iconengines"));
            seen = true;
            window->reject();
        });
        QCOMPARE(theApp.InitInstance(), false);
        // theApp outlives this test, so its own factory is put back.
        theApp.m_makeTransport = real;
        QVERIFY(seen);
        QVERIFY(hasIcon);
        // The icon comes as pixels: nothing read an image file or asked the plugins for a reader.
        QVERIFY(!pluginsLoaded);
        QCOMPARE(working.calls, 2);  // the application's and the window's start-up
        QCOMPARE(theApp.RegistryKey(), QStringLiteral("Local AppWizard-Generated Applications"));
        QVERIFY(g_pDlg == nullptr);
    }

private:
    WindowHarness m_fixture;
};

QTEST_MAIN(TestWindowStartup)
#include "tst_window_startup.moc"
