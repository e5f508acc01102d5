// SPDX-License-Identifier: MIT
#include <QtTest>

#include "platform/dialog/dialog_ids.h"
#include "tests/support/fake_window.h"
#include "tests/support/qt_window_test.h"
#include "tests/support/window_harness.h"

using orvel::dialog::CString;
using orvel::test::MakeAnnounce;
using orvel::test::MakeReply;
using orvel::test::Quad;
using orvel::test::ReplyFields;
using orvel::test::WindowHarness;

namespace {

// The info texts are spelled out here instead of taken from the program, so a changed word, quote
// or line break in either one fails the tests that compare them.
const QString kSettingsInfo = QStringLiteral(
    "В режиме настройки вы можете просмотреть и изменить все отображаемые параметры устройства. Для этого выполните "
    "редактирование и нажмите кнопку 'Установить' соответствующего элемента.\nДля перехода в операционный режим "
    "нажмите кнопку 'Переключить'");
const QString kApplicationInfo = QStringLiteral(
    "В режиме приложения параметры недоступны для просмотра и редактирования. Для перехода в режим настройки нажмите "
    "кнопку 'Переключить'");
// Two leading spaces plus ten letters make 12 characters; the nine-letter word below needs its
// trailing space to reach the same length.
const QString kApp = QStringLiteral("  Приложение");
const QString kSettings = QStringLiteral("  Настройка ");

// Builds the fields of a reply from one address. Flag 1, the default, gives a reply whose values
// get shown, 0 one that turns them into dashes, and 2 one that leaves them alone.
ReplyFields At(Quad ip, std::uint8_t flag = 1)
{
    ReplyFields fields;
    fields.ip = ip;
    fields.modeFlag = flag;
    return fields;
}

}  // namespace

// Drives the window's rendering directly on the test's thread. AddDeviceToList only touches the
// list and what goes with a new line, ShowDeviceConfig only the value members, and OnConfigReply
// does both, so each test picks the entry point that isolates what it checks. Results are read
// from the window's members and from the fixture's list lines.
class TestDeviceView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so no list line or member
    // value carries over from one to the next.
    void init()
    {
        m_window = m_fixture.Start();
    }
    void cleanup()
    {
        m_fixture.Stop();
    }

    // Code that cuts the address out of a line by dropping a fixed 12 characters depends on both
    // suffixes having this length, trailing space included.
    void testSuffixesHaveTwelveCharacters()
    {
        QCOMPARE(QString::fromUtf16(SUFFIX_APPLICATION), kApp);
        QCOMPARE(QString::fromUtf16(SUFFIX_SETTINGS), kSettings);
        QCOMPARE(kApp.size(), 12);
        QCOMPARE(kSettings.size(), 12);
        QCOMPARE(kApp.at(2), QChar(u'П'));  // tenth from the end of a line
    }

    // The rows cover every pairing of the two message kinds. The expected line always carries the
    // suffix of the first message, so a later one of the other kind must not rewrite it.
    void testListedAddressGetsNoSecondLine_data()
    {
        QTest::addColumn<bool>("firstIsApp");
        QTest::addColumn<bool>("secondIsApp");
        QTest::addColumn<QString>("line");
        QTest::newRow("announce, then announce") << true << true << QString("10.0.0.5" + kApp);
        QTest::newRow("announce, then reply") << true << false << QString("10.0.0.5" + kApp);
        QTest::newRow("reply, then announce") << false << true << QString("10.0.0.5" + kSettings);
        QTest::newRow("reply, then reply") << false << false << QString("10.0.0.5" + kSettings);
    }
    void testListedAddressGetsNoSecondLine()
    {
        QFETCH(bool, firstIsApp);
        QFETCH(bool, secondIsApp);
        QFETCH(QString, line);
        const auto announce = MakeAnnounce({10, 0, 0, 5});
        const auto reply = MakeReply(At({10, 0, 0, 5}));
        // The flag has to match the bytes passed with it: true for an announcement, false for a
        // reply.
        m_window->AddDeviceToList(firstIsApp ? announce.data() : reply.data(), firstIsApp);
        // Listing a new address may change the mode word and the refresh flag, so both are set to
        // known values here; any difference afterwards comes from the second call.
        m_window->m_strMode = CString("untouched");
        m_window->m_bRefreshPending = false;
        m_window->AddDeviceToList(secondIsApp ? announce.data() : reply.data(), secondIsApp);
        QCOMPARE(m_fixture.Lines(), QStringList{line});
        QCOMPARE(m_window->m_strMode, QStringLiteral("untouched"));
        QVERIFY(!m_window->m_bRefreshPending);
    }

    // An address that is already listed stops only the second line, not the display: the line
    // keeps its application suffix while the members take the reply's values.
    void testReplyFromAnApplicationLineIsStillShown()
    {
        const auto announce = MakeAnnounce({10, 0, 0, 5});
        m_window->AddDeviceToList(announce.data(), true);
        const auto reply = MakeReply(At({10, 0, 0, 5}));
        m_window->OnConfigReply(reply.data());
        QCOMPARE(m_fixture.Lines(), QStringList{"10.0.0.5" + kApp});
        QCOMPARE(m_window->m_strMode, QStringLiteral("Настройка"));
        QCOMPARE(m_window->m_strIp, QStringLiteral("10.0.0.5"));
    }

    void testSettingsReplyRendersEveryValue()
    {
        ReplyFields fields = At({192, 168, 0, 7});
        // Mixes octets below and above 0x10, because each is shown as lower-case hex padded with a
        // space to two characters: 0x0a becomes " a" and 0x00 becomes " 0".
        fields.mac = {0x0a, 0xab, 0x00, 0x10, 0xff, 0x05};
        fields.mask = {255, 254, 252, 0};  // four distinct octets, no real mask: a swap shows
        fields.gateway = {192, 168, 0, 1};
        // Code 26 is shown as 1000; its neighbour 25 has no speed and is covered by the next test.
        fields.canCode = 26;
        const auto reply = MakeReply(fields);
        m_window->OnConfigReply(reply.data());
        QCOMPARE(m_window->m_strMac, QStringLiteral(" a : ab :  0 : 10 : ff :  5"));
        const QString macs[] = {" a", "ab", " 0", "10", "ff", " 5"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(m_window->m_strNewMac[i], macs[i]);
        QCOMPARE(m_window->m_strIp, QStringLiteral("192.168.0.7"));
        QCOMPARE(m_window->m_strMask, QStringLiteral("255.254.252.0"));
        QCOMPARE(m_window->m_strGateway, QStringLiteral("192.168.0.1"));
        const QString ip[] = {"192", "168", "0", "7"};
        const QString mask[] = {"255", "254", "252", "0"};
        const QString gateway[] = {"192", "168", "0", "1"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(m_window->m_strNewIp[i], ip[i]);
            QCOMPARE(m_window->m_strNewMask[i], mask[i]);
            QCOMPARE(m_window->m_strNewGateway[i], gateway[i]);
        }
        QCOMPARE(m_window->m_strCanSpeed, QStringLiteral("1000"));
        QCOMPARE(m_window->m_strNewCanSpeed, QStringLiteral("1000"));
        QCOMPARE(m_window->m_strMode, QStringLiteral("Настройка"));
        QCOMPARE(m_window->m_strInfo, kSettingsInfo);
        QVERIFY(m_window->m_bRefreshPending);
        // The IP display's control member sees what the push put there.
        QVERIFY(m_window->m_stcIp.IsAttached());
        // Rendering changes only the members; the control stays empty until UpdateData(false)
        // pushes them out.
        QVERIFY(m_window->m_stcIp.GetWindowText().IsEmpty());
        m_window->UpdateData(false);
        QCOMPARE(m_window->m_stcIp.GetWindowText(), QStringLiteral("192.168.0.7"));
    }

    // A code without a known speed must put the word for "unknown" in both the display and the
    // edit field, not leave an older speed standing.
    void testUnknownCanCode()
    {
        ReplyFields fields = At({10, 0, 0, 1});
        fields.canCode = 25;
        const auto reply = MakeReply(fields);
        m_window->ShowDeviceConfig(orvel::test::Decoded(reply));
        QCOMPARE(m_window->m_strCanSpeed, QStringLiteral("Неизвестная"));
        QCOMPARE(m_window->m_strNewCanSpeed, QStringLiteral("Неизвестная"));
    }

    void testModeFlagTwoListsAndChangesNothingElse()
    {
        // Marker texts show whether a member was written at all, which an empty start value could
        // not.
        for (CString* member : {&m_window->m_strMac, &m_window->m_strIp, &m_window->m_strInfo})
            *member = "keep";
        m_window->m_bRefreshPending = false;
        const auto reply = MakeReply(At({10, 0, 0, 9}, 2));
        m_window->OnConfigReply(reply.data());
        // The suffix follows the kind of message, not its flag: a reply is listed with the
        // settings suffix even though the mode word below says application.
        QCOMPARE(m_fixture.Lines(), QStringList{"10.0.0.9" + kSettings});
        QCOMPARE(m_window->m_strMode, QStringLiteral("Приложение"));
        QCOMPARE(m_window->m_strMac, QStringLiteral("keep"));
        QCOMPARE(m_window->m_strIp, QStringLiteral("keep"));
        QCOMPARE(m_window->m_strInfo, QStringLiteral("keep"));
        QVERIFY(m_window->m_bRefreshPending);
    }

    void testApplicationReplyPutsDashesEverywhere()
    {
        // Fills the members with real values first, so that the dashes must replace something.
        const auto settings = MakeReply(At({10, 0, 0, 3}));
        m_window->OnConfigReply(settings.data());
        m_window->m_strSelected = CString("10.0.0.3");
        m_window->m_strDebugInfo = CString("debug");
        const auto application = MakeReply(At({10, 0, 0, 4}, 0));
        m_window->ShowDeviceConfig(orvel::test::Decoded(application));
        const std::vector<std::string> values = m_fixture.ValueMembers();
        // Six whole values, three addresses of four edit fields and six MAC fields: 6 + 12 + 6 =
        // 24. Checking the count also keeps the loop from passing on an empty vector.
        QCOMPARE(values.size(), std::size_t{24});
        for (const std::string& value : values)
            QCOMPARE(value, QStringLiteral("--"));
        QCOMPARE(m_window->m_strMode, QStringLiteral("Приложение"));
        QCOMPARE(m_window->m_strInfo, kApplicationInfo);
        QCOMPARE(m_fixture.Lines(), QStringList{"10.0.0.3" + kSettings});
        QCOMPARE(m_window->m_strSelected, QStringLiteral("10.0.0.3"));
        QCOMPARE(m_window->m_strDebugInfo, QStringLiteral("debug"));
    }

    void testAddressesSortAsText()
    {
        for (const std::uint8_t last : std::initializer_list<std::uint8_t>{2, 10, 1, 100}) {
            const auto announce = MakeAnnounce({10, 0, 0, last});
            m_window->AddDeviceToList(announce.data(), true);
        }
        QCOMPARE(m_fixture.Lines(),
                 (QStringList{"10.0.0.1" + kApp, "10.0.0.10" + kApp, "10.0.0.100" + kApp, "10.0.0.2" + kApp}));
        // The longest address has 15 characters, and with the 12 of the suffix the line has 27. It
        // sorts last, so back() finds it.
        const auto longest = MakeReply(At({255, 255, 255, 255}));
        m_window->AddDeviceToList(longest.data(), false);
        QCOMPARE(orvel::test::Q(m_fixture.Lines().back()).size(), 27);
    }

    // Whether an address is listed must be judged by the list as it is now. A memory of earlier
    // addresses would keep a device from coming back after a search, and the new line takes the
    // suffix of the new message.
    void testListedAfterASearchEmptiedTheList()
    {
        const auto announce = MakeAnnounce({10, 0, 0, 5});
        m_window->AddDeviceToList(announce.data(), true);
        // Deleting an entry moves the rest up, so index 0 is the right one until the list is
        // empty.
        while (m_window->m_listDevices.GetCount() > 0)
            m_window->m_listDevices.DeleteString(0);
        const auto reply = MakeReply(At({10, 0, 0, 5}));
        m_window->AddDeviceToList(reply.data(), false);
        QCOMPARE(m_fixture.Lines(), QStringList{"10.0.0.5" + kSettings});
    }

    // With g_pDlg null, a direct reply, a queued datagram and the rendering of what waits must all
    // leave the window as it started, mode word included.
    void testNothingWithoutPublishedWindow()
    {
        g_pDlg = nullptr;
        const auto reply = MakeReply(At({10, 0, 0, 5}));
        m_window->OnConfigReply(reply.data());
        m_window->OnConfigDatagram(reply.data(), static_cast<int>(reply.size()));
        m_window->ApplyPendingRenderings();
        QVERIFY(m_fixture.Lines().empty());
        QCOMPARE(m_window->m_strMode, QStringLiteral("Отключен"));
        QVERIFY(m_window->m_strIp.IsEmpty());
    }

private:
    orvel::test::ScopedFakeWindows m_windows;  // the device view needs no display
    // Declared after m_windows, so it is destroyed first, while the fake windows still exist.
    WindowHarness m_fixture;
    // Set anew by init() from what Start() returns; not to be used once cleanup() has stopped the
    // fixture.
    COrvel_configDlg* m_window = nullptr;
};

// Runs with a QCoreApplication and no GUI, which is enough because the windows are fakes.
QTEST_GUILESS_MAIN(TestDeviceView)
#include "tst_device_view.moc"
