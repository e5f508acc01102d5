// SPDX-License-Identifier: MIT
// The hand-over from the receive threads to the window's thread.
#include <functional>
#include <latch>
#include <random>
#include <thread>

#include <QLineEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QtTest>

#include "platform/dialog/dialog_ids.h"
#include "tests/support/widget_access.h"
#include "net/udps.h"
#include "platform/sys/sys.h"
#include "tests/support/fake_sys.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"

using namespace orvel::dialog;
using namespace orvel::dialog::qt;
using orvel::test::Announce;
using orvel::test::MakeAnnounce;
using orvel::test::MakeReply;
using orvel::test::Quad;
using Reply = orvel::test::ConfigReply;
using orvel::test::ReplyFields;
using orvel::test::WindowHarness;

namespace {

Quad Numbered(int i)
{
    return {10, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
}

void Deliver(COrvel_configDlg& sink, const Reply& reply)
{
    sink.OnConfigDatagram(reply.data(), static_cast<int>(reply.size()));
}

void Deliver(COrvel_configDlg& sink, const Announce& announce)
{
    sink.OnAppAnnounce(announce.data(), static_cast<int>(announce.size()));
}

QStringList LinesOf(const COrvel_configDlg& window)
{
    QStringList lines;
    for (const CString& line : window.m_listDevices.Lines())
        lines << ToQString(line);
    return lines;
}

// Everything the renderings may change, for comparing two windows.
QStringList StateOf(const COrvel_configDlg& w)
{
    QStringList state = LinesOf(w);
    state << QStringLiteral("--members--");
    for (const CString* text : {&w.m_strMac, &w.m_strMode, &w.m_strIp, &w.m_strMask, &w.m_strGateway, &w.m_strCanSpeed,
                                &w.m_strNewCanSpeed, &w.m_strInfo, &w.m_strSelected, &w.m_strDebugInfo})
        state << ToQString(*text);
    state << (w.m_bRefreshPending ? QStringLiteral("pending") : QStringLiteral("quiet"));
    for (const CString* group : {w.m_strNewIp, w.m_strNewMask, w.m_strNewGateway})
        for (int i = 0; i < 4; ++i)
            state << ToQString(group[i]);
    for (const CString& mac : w.m_strNewMac)
        state << ToQString(mac);
    return state;
}

// Hands over one more announcement as it goes.
class LastWordTransport : public orvel::UDPs {
public:
    explicit LastWordTransport(orvel::ReplySink* sink) : UDPs(sink), m_sink(sink) {}
    ~LastWordTransport() override
    {
        const Announce announce = MakeAnnounce(Numbered(4));
        m_sink->OnAppAnnounce(announce.data(), static_cast<int>(announce.size()));
        handedOver = true;
    }
    static inline bool handedOver = false;

private:
    orvel::ReplySink* const m_sink;
};

void ResetState(COrvel_configDlg& w)
{
    while (w.m_listDevices.GetCount() > 0)
        w.m_listDevices.DeleteString(0);
    for (CString* text : {&w.m_strMac, &w.m_strMode, &w.m_strIp, &w.m_strMask, &w.m_strGateway, &w.m_strCanSpeed,
                          &w.m_strNewCanSpeed, &w.m_strInfo})
        *text = "initial";
    for (CString* group : {w.m_strNewIp, w.m_strNewMask, w.m_strNewGateway})
        for (int i = 0; i < 4; ++i)
            group[i] = "initial";
    for (CString& mac : w.m_strNewMac)
        mac = "initial";
    w.m_bRefreshPending = false;
}

}  // namespace

class TestHandover : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = m_fixture.Start();
    }
    void cleanup()
    {
        QCoreApplication::processEvents();  // queued wake-ups that are still due
        m_fixture.Stop();
    }

    void testTwoThreadsGiveEachAddressOneLine()
    {
        constexpr int kEach = 3000;
        std::latch start(2);
        std::thread apps([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i)
                Deliver(*m_window, MakeAnnounce(Numbered(i)));
        });
        std::thread boots([&] {
            start.arrive_and_wait();
            for (int i = kEach / 2; i < kEach / 2 + kEach; ++i)
                Deliver(*m_window, MakeReply(ReplyFields{Numbered(i)}));
        });
        apps.join();
        boots.join();
        constexpr int kDistinct = kEach / 2 + kEach;
        QTRY_COMPARE(m_window->m_listDevices.GetCount(), kDistinct);
        const QStringList lines = LinesOf(*m_window);
        QSet<QString> addresses;
        for (const QString& line : lines)
            addresses.insert(line.chopped(12));
        QCOMPARE(addresses.size(), kDistinct);
        // Addresses only one thread saw carry that thread's suffix.
        QVERIFY(lines.contains(QStringLiteral("10.0.0.0  Приложение")));
        QVERIFY(lines.contains(QStringLiteral("10.0.17.48  Настройка ")));  // 4400
    }

    void testNothingRendersWhileTheWindowThreadIsBusy()
    {
        // The window's thread blocks as a command does; the receive thread
        // must finish delivering without ever waiting for it.
        const int before = m_window->m_listDevices.GetCount();
        std::thread receiver([&] {
            for (int i = 0; i < 100; ++i)
                Deliver(*m_window, MakeReply(ReplyFields{Numbered(i)}));
            Deliver(*m_window, MakeAnnounce(Numbered(500)));
        });
        receiver.join();  // no event is processed meanwhile
        QCOMPARE(m_window->m_listDevices.GetCount(), before);
        QVERIFY(m_window->m_strIp.IsEmpty());
        QCOMPARE(m_window->m_strMode, QStringLiteral("Отключен"));

        QTRY_COMPARE(m_window->m_listDevices.GetCount(), 101);
        // The last reply is the one shown; the later new line sets the mode word.
        QCOMPARE(m_window->m_strIp, QStringLiteral("10.0.0.99"));
        QCOMPARE(m_window->m_strMode, QStringLiteral("Приложение"));
    }

    void testRenderingGoesOnWhileAMessageBoxIsOpen()
    {
        int seenInsideTheBox = -1;
        SetMessageBoxHook([&](const MessageBoxCall&) {
            // Stands in for the box's own loop: events are served while it is open.
            std::thread receiver([&] {
                for (int i = 0; i < 10; ++i)
                    Deliver(*m_window, MakeAnnounce(Numbered(i)));
            });
            receiver.join();
            QElapsedTimer waited;
            waited.start();
            QEventLoop loop;
            while (m_window->m_listDevices.GetCount() < 10 && waited.elapsed() < 5000)
                loop.processEvents(QEventLoop::AllEvents, 50);
            seenInsideTheBox = m_window->m_listDevices.GetCount();
            return kIdOk;
        });
        m_window->MessageBox("text", "Предупреждение");
        QCOMPARE(seenInsideTheBox, 10);
    }

    void testNoRenderingInsideAReadBack()
    {
        // "Неизвестная" in the CAN edit makes every read-back show the length
        // message, whose loop serves events; a reply that comes due there must
        // not land between the read-back's bindings and the command after it.
        ReplyFields unknown{Quad{10, 0, 0, 1}};
        unknown.canCode = 25;
        const Reply shown = MakeReply(unknown);
        m_window->ShowDeviceConfig(orvel::test::Decoded(shown));
        m_window->UpdateData(false);
        int boxes = 0;
        SetMessageBoxHook([&](const MessageBoxCall&) {
            ++boxes;
            std::thread receiver([&] { Deliver(*m_window, MakeReply(ReplyFields{Quad{10, 0, 0, 2}, 0})); });
            receiver.join();
            for (int i = 0; i < 5; ++i)  // stands in for the box's own loop
                QCoreApplication::processEvents();
            return kIdOk;
        });
        QCOMPARE(m_window->UpdateData(true), false);
        QCOMPARE(boxes, 1);
        // The read-back's members are what the window showed, the command's
        // mode word among them.
        QCOMPARE(m_window->m_strMode, QStringLiteral("Настройка"));
        QCOMPARE(m_window->m_strIp, QStringLiteral("10.0.0.1"));
        QCOMPARE(m_window->m_strNewCanSpeed, QStringLiteral("Неизвестная"));
        QCOMPARE(m_window->m_listDevices.GetCount(), 0);
        SetMessageBoxHook(nullptr);
        // Rendered once the exchange is over, from the next loop.
        QTRY_COMPARE(m_window->m_strMode, QStringLiteral("Приложение"));
        QCOMPARE(LinesOf(*m_window), QStringList{QStringLiteral("10.0.0.2  Настройка ")});
        QCOMPARE(m_window->m_strIp, QStringLiteral("--"));
        QCOMPARE(m_window->m_strNewCanSpeed, QStringLiteral("--"));
    }

    void testCoalescedRenderingEqualsOneByOne()
    {
        // The reference renders every answer by itself, in arrival order, at
        // the moments the window's thread serves its loop; between those
        // moments the window's thread works on both windows alike: a search
        // empties the list, a switch renders its own application-mode reply.
        COrvel_configDlg naive(nullptr, orvel::sys::Current());
        naive.Create();
        COrvel_configDlg& coalesced = *m_window;
        std::vector<std::function<void()>> waiting;  // the reference's answers not yet served
        const auto serve = [&] {
            for (const auto& render : waiting)
                render();
            waiting.clear();
            coalesced.ApplyPendingRenderings();
        };
        std::mt19937 random(20261222);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int trial = 0; trial < 400; ++trial) {
            ResetState(naive);
            ResetState(coalesced);
            // Some addresses are listed already, under either suffix.
            for (int a = 0; a < 6; ++a) {
                if (pick(3) == 0) {
                    const QString line = QStringLiteral("10.0.0.%1").arg(a) +
                                         QString::fromUtf16(pick(2) != 0 ? SUFFIX_APPLICATION : SUFFIX_SETTINGS);
                    naive.m_listDevices.AddString(ToCString(line));
                    coalesced.m_listDevices.AddString(ToCString(line));
                }
            }
            const int events = pick(40);
            for (int e = 0; e < events; ++e) {
                const Quad ip{10, 0, 0, static_cast<std::uint8_t>(pick(6))};
                if (pick(2) == 0) {
                    const Announce announce = MakeAnnounce(ip);
                    waiting.push_back([&naive, announce] { naive.AddDeviceToList(announce.data(), true); });
                    Deliver(coalesced, announce);
                } else {
                    ReplyFields fields{ip};
                    fields.modeFlag = static_cast<std::uint8_t>(pick(4));  // 2 and 3 change no member
                    fields.canCode = static_cast<std::uint8_t>(24 + pick(8));
                    fields.mac[5] = static_cast<std::uint8_t>(pick(256));
                    const Reply reply = MakeReply(fields);
                    waiting.push_back([&naive, reply] { naive.OnConfigReply(reply.data()); });
                    Deliver(coalesced, reply);
                }
                switch (pick(16)) {
                case 0:
                case 1:  // the window's thread serves its loop
                    serve();
                    break;
                case 2:  // a search empties the list while answers wait
                    for (COrvel_configDlg* w : {&naive, &coalesced})
                        while (w->m_listDevices.GetCount() > 0)
                            w->m_listDevices.DeleteString(0);
                    break;
                case 3: {  // a switch to application mode renders its own reply
                    const orvel::DeviceConfig own{};
                    naive.ShowDeviceConfig(own);
                    coalesced.ShowDeviceConfig(own);
                    break;
                }
                default:
                    break;
                }
            }
            serve();
            QCOMPARE(StateOf(coalesced), StateOf(naive));
        }
    }

    void testTenThousandDevicesListedOnce()
    {
        constexpr int kDevices = 10000;
        std::thread receiver([&] {
            for (int i = 0; i < kDevices; ++i)
                Deliver(*m_window, MakeReply(ReplyFields{Numbered(i)}));
            for (int i = 0; i < kDevices; ++i)  // the same devices once more
                Deliver(*m_window, MakeAnnounce(Numbered(i)));
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_window->m_listDevices.GetCount(), kDevices, 30000);
        receiver.join();
        m_window->ApplyPendingRenderings();
        QCOMPARE(m_window->m_listDevices.GetCount(), kDevices);
        const QStringList lines = LinesOf(*m_window);
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), kDevices);
        QVERIFY(std::all_of(lines.cbegin(), lines.cend(),
                            [](const QString& line) { return line.endsWith(QStringLiteral("  Настройка ")); }));
    }

    void testArrivalsAfterTheRunEndedAreDropped()
    {
        orvel::ReplySink* sink = m_fixture.sink;
        QVERIFY(sink != nullptr);
        QVERIFY(sink != static_cast<orvel::ReplySink*>(m_window));  // the mailbox, not the window
        Deliver(*m_window, MakeAnnounce(Numbered(1)));
        m_window->EndDialog(kIdCancel);  // the modal run ends: what waits is dropped
        QVERIFY(g_pDlg == nullptr);
        // The receive threads go on until the window and its transport go.
        std::thread receiver([sink] {
            const Reply reply = MakeReply(ReplyFields{Numbered(2)});
            sink->OnConfigDatagram(reply.data(), static_cast<int>(reply.size()));
            const Announce announce = MakeAnnounce(Numbered(3));
            sink->OnAppAnnounce(announce.data(), static_cast<int>(announce.size()));
        });
        receiver.join();
        QCoreApplication::processEvents();
        m_window->ApplyPendingRenderings();
        QCOMPARE(m_window->m_listDevices.GetCount(), 0);
    }

    void testTheTransportGoesBeforeTheMailbox()
    {
        // A transport on the fake Sys whose going hands over one more answer,
        // as a receive thread may while it is joined: the mailbox must still
        // be there (ASan would see a use after free otherwise).
        m_fixture.Stop();
        orvel::test::FakeSys fake;
        orvel::test::ScopedFakeSys scoped(fake);
        LastWordTransport::handedOver = false;
        m_window =
            m_fixture.Start(fake, [](orvel::ReplySink* sink) { return std::make_unique<LastWordTransport>(sink); });
        QVERIFY(g_pUdp != nullptr);
        QCOMPARE(g_pUdp, m_fixture.transport);
        m_fixture.Stop();
        QVERIFY(LastWordTransport::handedOver);
        QVERIFY(g_pUdp == nullptr);    // not left pointing at the transport that went
        m_window = m_fixture.Start();  // for cleanup
    }

private:
    WindowHarness m_fixture;
    COrvel_configDlg* m_window = nullptr;
};

QTEST_MAIN(TestHandover)
#include "tst_handover.moc"
