// SPDX-License-Identifier: MIT
// The command sequences of the main window in virtual time: each command's
// whole timeline (sends, sleeps, progress, pushes, boxes, process starts,
// log lines) against a table. See command_bench.h for the line format.
#include <QTest>

#include <cerrno>

#include "command_bench.h"
#include "net/udps.h"
#include "tests/support/qt_window_test.h"

using orvel::dialog::CString;
using orvel::dialog::qt::ToCString;
using orvel::dialog::qt::ToQString;

using orvel::test::CommandBench;

namespace {

// Used where a setting command runs outside settings mode. The box does not end the command:
// testSetMacInApplicationMode expects the read, the request and the whole commit sequence after
// it, so it is joined in front of those entries.
constexpr char kModeWarning[] =
    "0 box Предупреждение: Установка и отображение параметров возможна только в Режиме работы: Настройка";
// Comes after "0 read" and ends the timeline: the address is checked once the edits are read back
// and before anything is sent.
constexpr char kIpMessage[] = "0 box Предупреждение: Недопустимое значение IP адреса. Код ошибки № 01";
// The doubled backslash puts a backslash and an n into the table, not a line break, so the box
// text stays one entry.
constexpr char kSpeedMessage[] = "0 box Предупреждение: Скорость не поддерживается.\\n Используйте следующие "
                                 "значения: 1000, 800, 500, 250, 100";

// The ten short steps of the search and of a settings-mode selection.
constexpr char kTenSteps[] = R"(
    0 push @0 | 0 sleep 100 @0
    100 push @10 | 100 sleep 100 @10
    200 push @20 | 200 sleep 100 @20
    300 push @30 | 300 sleep 100 @30
    400 push @40 | 400 sleep 100 @40
    500 push @50 | 500 sleep 100 @50
    600 push @60 | 600 sleep 100 @60
    700 push @70 | 700 sleep 100 @70
    800 push @80 | 800 sleep 100 @80
    900 push @90 | 900 sleep 100 @90
)";

// CommitAndRediscover for a device at 10.0.0.5, one network 10.0.0.0/24.
constexpr char kCommitSequence[] = R"(
    0 sleep 1000 @0 | 1000 send 10.0.0.5:50026 cfg ad | 1000 sleep 1000 @0
    2000 spawn {arp} 10.0.0.5 | 2000 sleep 1000 @0 | 3000 read | 3000 send 10.0.0.5:50026 cfg ad
    3000 push @0 | 3000 sleep 500 @0 | 3500 send 10.0.0.255:50026 cfg aa
    3500 push @8 | 3500 sleep 500 @8 | 4000 send 10.0.0.255:50026 cfg aa
    4000 push @16 | 4000 sleep 500 @16 | 4500 send 10.0.0.255:50026 cfg aa
    4500 push @25 | 4500 sleep 500 @25 | 5000 send 10.0.0.255:50026 cfg aa
    5000 push @33 | 5000 sleep 500 @33 | 5500 send 10.0.0.255:50026 cfg aa
    5500 push @41 | 5500 sleep 500 @41 | 6000 send 10.0.0.255:50026 cfg aa
    6000 push @50 | 6000 sleep 500 @50 | 6500 send 10.0.0.255:50026 cfg aa
    6500 push @58 | 6500 sleep 500 @58 | 7000 send 10.0.0.255:50026 cfg aa
    7000 push @66 | 7000 sleep 500 @66 | 7500 send 10.0.0.255:50026 cfg aa
    7500 push @75 | 7500 sleep 500 @75 | 8000 send 10.0.0.255:50026 cfg aa
    8000 push @83 | 8000 sleep 500 @83 | 8500 send 10.0.0.255:50026 cfg aa
    8500 push @91 | 8500 sleep 500 @91 | 9000 send 10.0.0.255:50026 cfg aa
    9000 push @100 | 9000 sleep 100 @100
)";

// A device shown in settings mode at 10.0.0.5 with valid values in every edit.
void ShowSettingsDevice(COrvel_configDlg& dlg)
{
    // The exact word the setting commands look for; with any other text here the tests built on
    // this device would get kModeWarning first.
    dlg.m_strMode = CString("Настройка");
    dlg.m_strIp = CString("10.0.0.5");
    // Mixes plain hex pairs with a sign, a non-hex letter, a leading blank and capitals, so one
    // request covers all these readings. The tests that call OnSetMac with these values expect
    // 12:34:ff:00:0a:ab; change both sides together.
    const char* mac[6] = {"12", "34", "-1", "g", " a", "AB"};
    for (int k = 0; k < 6; ++k)
        dlg.m_strNewMac[k] = CString(mac[k]);
    // Four distinct octets each (the mask is none a device would take), so
    // that two octets swapped anywhere on the way change a request.
    const char* ip[4] = {"10", "1", "2", "6"};
    // Mask and gateway reappear as text in maskAndGateway of testSetNet_data, so an edit here has
    // to be repeated there.
    const char* mask[4] = {"255", "254", "252", "0"};
    const char* gateway[4] = {"10", "3", "4", "1"};
    for (int k = 0; k < 4; ++k) {
        dlg.m_strNewIp[k] = CString(ip[k]);
        dlg.m_strNewMask[k] = CString(mask[k]);
        dlg.m_strNewGateway[k] = CString(gateway[k]);
    }
    // Sent as code 28 by OnSetCanSpeed; testSetCanSpeed and testArpCommandFailure rely on it.
    dlg.m_strNewCanSpeed = CString("500");
}

// Chains tables into one flat list. Timelines are compared entry by entry, so the parts have to be
// passed in the order of their times.
QStringList Joined(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList& part : parts)
        all += part;
    return all;
}

// Adds up the sleeps the fake system recorded, as a check that does not depend on the times
// printed in the timeline. A full setting command gives 3 x 1000 + 12 x 500 + 100 = 9100.
std::uint64_t SleptMs(const orvel::test::FakeSys& fake)
{
    std::uint64_t total = 0;
    for (const orvel::test::FakeEvent& event : fake.Events())
        if (event.kind == orvel::test::FakeEvent::Kind::Sleep)
            total += event.sleepMs;
    return total;
}

}  // namespace

// A case builds its own CommandBench, fills the dialog's members, calls Begin and only then runs a
// command handler directly, comparing Timeline() with a table afterwards. Members have to be set
// before Begin if the controls are to show them, because a command's read-back copies the controls
// over the members. Qt Test pairs a slot with the one of the same name plus _data, so the two are
// renamed together.
class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void testSearch();
    void testSearchTwiceAppendsTwoSearchTexts();
    void testSearchWithoutNetworks();
    void testSelect_data();
    void testSelect();
    void testSelectWithoutSelectedLine();
    void testWithoutTransport();
    void testSwitch_data();
    void testSwitch();
    void testSwitchWithoutSelection();
    void testCommitAndRediscover();
    void testSetMac();
    void testSetMacInApplicationMode();
    void testSetNet_data();
    void testSetNet();
    void testSetNetRejectsFirstOctet_data();
    void testSetNetRejectsFirstOctet();
    void testSetCanSpeed();
    void testCanSpeedCodes_data();
    void testCanSpeedCodes();
    void testOverlongEditStopsReadBackAndCommandGoesOn();
    void testArpCommandFailure();
};

void TestCommands::testSearch()
{
    CommandBench bench({{"eth0", "10.0.0.1", "255.255.255.0"},
                        {"eth1", "192.168.1.20", "255.255.255.0"},
                        {"wlan0", "172.16.3.4", "255.255.0.0"}});
    COrvel_configDlg& dlg = bench.Dlg();
    for (const char* address : {"10.0.0.2", "10.0.0.10", "10.0.0.3", "192.168.1.9", "172.16.0.1"})
        dlg.m_listDevices.AddString(CString(address) + SUFFIX_SETTINGS);
    // Makes sure there is something to clear; with an empty list the zero counts further down
    // would prove nothing.
    QCOMPARE(dlg.m_listDevices.GetCount(), 5);
    dlg.m_strInfo = CString("Выберете устройство");
    // Selection and mode are set to recognisable values because a search has to leave them alone,
    // while the info text above gets a sentence appended.
    dlg.m_strSelected = CString("10.0.0.2");
    dlg.m_strMode = CString("Настройка");
    QList<int> linesAtSends;
    // The hook runs inside each system call the fake handles, which makes it possible to look at
    // the list at the very moment of a send. Returning 0 lets the call go ahead as usual.
    bench.Fake().inject = [&](std::string_view call) {
        if (call == "SendTo")
            linesAtSends << dlg.m_listDevices.GetCount();
        return 0;
    };
    bench.Begin();

    dlg.OnSearch();

    // All six requests leave at 0, in adapter order and with port 50026 served before 50024. The
    // ten steps that follow only wait, 10 x 100 ms, so replies have one second to arrive.
    QCOMPARE(bench.Timeline(), Joined({CommandBench::Table(R"(
        0 send 10.0.0.255:50026 cfg ab | 0 send 192.168.1.255:50026 cfg ab | 0 send 172.16.255.255:50026 cfg ab
        0 send 10.0.0.255:50024 app 10/104 | 0 send 192.168.1.255:50024 app 10/104
        0 send 172.16.255.255:50024 app 10/104
    )"),
                                       CommandBench::Table(kTenSteps)}));
    // Three networks times two ports make six sends, and each one found the list already empty.
    // Clearing after a send could drop a line that a quick reply had just added.
    QCOMPARE(linesAtSends, QList<int>(6, 0));
    QCOMPARE(dlg.m_listDevices.GetCount(), 0);
    // The last push in the table shows 90 and none follows the reset, so the final position has to
    // be read from the member itself.
    QCOMPARE(dlg.m_progress.GetPos(), 0);
    QCOMPARE(dlg.m_strDebugInfo, QStringLiteral("Обнаружено 3 сети:\n10.0.0.1\n192.168.1.20\n172.16.3.4\n"));
    // Addresses are joined by a semicolon and two blanks, with a full stop after the last one.
    QCOMPARE(dlg.m_strInfo, QStringLiteral("Выберете устройство\nПоиск выполнен по следующим адресам: "
                                           "10.0.0.1;  192.168.1.20;  172.16.3.4."));
    QCOMPARE(dlg.m_strSelected, QStringLiteral("10.0.0.2"));
    QCOMPARE(dlg.m_strMode, QStringLiteral("Настройка"));
    QCOMPARE(bench.Fake().OpenSockets(), std::size_t{2});  // the two receive sockets only
}

void TestCommands::testSearchTwiceAppendsTwoSearchTexts()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    // A short known start, so that the comparison below covers the whole info text and not just
    // its end.
    dlg.m_strInfo = CString("X");
    bench.Begin();
    dlg.OnSearch();
    dlg.OnSearch();
    const QString searched = QStringLiteral("\nПоиск выполнен по следующим адресам: 10.0.0.1.");
    // The info text grows by one sentence per search, whereas the debug text below is written anew
    // and lists the network once.
    QCOMPARE(dlg.m_strInfo, QStringLiteral("X") + searched + searched);
    QCOMPARE(dlg.m_strDebugInfo, QStringLiteral("Обнаружено 1 сети:\n10.0.0.1\n"));
    QCOMPARE(bench.Fake().NowMs(), std::uint64_t{2000});
}

void TestCommands::testSearchWithoutNetworks()
{
    // The vector type is spelled out to pass a list with no adapters; a bench built without
    // arguments has one network, 10.0.0.1.
    CommandBench bench(std::vector<orvel::sys::AdapterAddress>{});
    COrvel_configDlg& dlg = bench.Dlg();
    bench.Begin();
    dlg.OnSearch();
    QVERIFY(bench.Fake().Sends().empty());
    QCOMPARE(dlg.m_strDebugInfo, QStringLiteral("Обнаружено 0 сети:\n"));
    // Only the end is compared because this test sets no info text of its own. With no address to
    // list, the full stop follows the colon and blank directly.
    QVERIFY(ToQString(dlg.m_strInfo).endsWith(QStringLiteral("\nПоиск выполнен по следующим адресам: .")));
    // Having nobody to ask does not shorten the search: all ten steps of 100 ms still run.
    QCOMPARE(bench.Fake().NowMs(), std::uint64_t{1000});
}

// Each row gives a list line, the address that has to be cut out of it and the timeline. A line is
// the address, two blanks and the mode word; the settings word carries one more blank at its end.
void TestCommands::testSelect_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("timeline");

    // A device already in settings mode is queried at once and directly. Unlike the search, the
    // selection ends with a push at 1000 that shows the bar back at 0.
    const QStringList settingsLine = Joined({CommandBench::Table("0 send 192.168.0.7:50026 cfg ab"),
                                             CommandBench::Table(kTenSteps), CommandBench::Table("1000 push @0")});
    QTest::newRow("settings-mode line") << QStringLiteral("192.168.0.7  Настройка ") << QStringLiteral("192.168.0.7")
                                        << settingsLine;
    // Sleep first in every step: the device is restarting into settings mode.
    QTest::newRow("application-mode line")
        << QStringLiteral("10.0.0.7  Приложение") << QStringLiteral("10.0.0.7") << CommandBench::Table(R"(
        0 send 10.0.0.7:50024 app 18/1 | 0 sleep 500 @0
        500 push @0 | 500 send 10.0.0.255:50026 cfg aa | 500 sleep 500 @0
        1000 push @8 | 1000 send 10.0.0.255:50026 cfg aa | 1000 sleep 500 @8
        1500 push @16 | 1500 send 10.0.0.255:50026 cfg aa | 1500 sleep 500 @16
        2000 push @25 | 2000 send 10.0.0.255:50026 cfg aa | 2000 sleep 500 @25
        2500 push @33 | 2500 send 10.0.0.255:50026 cfg aa | 2500 sleep 500 @33
        3000 push @41 | 3000 send 10.0.0.255:50026 cfg aa | 3000 sleep 500 @41
        3500 push @50 | 3500 send 10.0.0.255:50026 cfg aa | 3500 sleep 500 @50
        4000 push @58 | 4000 send 10.0.0.255:50026 cfg aa | 4000 sleep 500 @58
        4500 push @66 | 4500 send 10.0.0.255:50026 cfg aa | 4500 sleep 500 @66
        5000 push @75 | 5000 send 10.0.0.255:50026 cfg aa | 5000 sleep 500 @75
        5500 push @83 | 5500 send 10.0.0.255:50026 cfg aa | 5500 sleep 500 @83
        6000 push @91 | 6000 send 10.0.0.255:50026 cfg aa
        6000 push @100 | 6000 sleep 100 @100 | 6100 send 10.0.0.7:50026 cfg ab
        6100 push @0
    )");
    // An address of 15 characters, the most a dotted IPv4 address can have, shows that the cut
    // does not stop short. settingsLine is const and replaceInStrings edits in place, hence the
    // copy; only the send entry contains the address.
    QTest::newRow("longest line")
        << QStringLiteral("192.168.100.200  Настройка ") << QStringLiteral("192.168.100.200")
        << QStringList(settingsLine).replaceInStrings(QStringLiteral("192.168.0.7"), QStringLiteral("192.168.100.200"));
}

void TestCommands::testSelect()
{
    QFETCH(QString, line);
    QFETCH(QString, selected);
    QFETCH(QStringList, timeline);
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    // The lines added before and after the wanted one have other addresses, so picking a neighbour
    // would change both the selected text and the sends.
    dlg.m_listDevices.AddString(CString("10.0.0.10  Приложение"));
    dlg.m_listDevices.AddString(ToCString(line));
    dlg.m_listDevices.AddString(CString("9.9.9.9  Настройка "));
    // The index is looked up instead of assumed to be 1, so the test holds whether or not the list
    // sorts its lines. Starting after -1 searches from the top.
    dlg.m_listDevices.SetCurSel(dlg.m_listDevices.FindString(-1, ToCString(line)));
    bench.Begin();

    dlg.OnSelect();

    QCOMPARE(bench.Timeline(), timeline);
    QCOMPARE(dlg.m_strSelected, selected);
    QCOMPARE(dlg.m_progress.GetPos(), 0);
    // Selecting keeps the list as it is, in contrast to a search, which empties it.
    QCOMPARE(dlg.m_listDevices.GetCount(), 3);
}

void TestCommands::testSelectWithoutSelectedLine()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    dlg.m_listDevices.AddString(CString("10.0.0.7  Приложение"));
    // Index -1 removes the selection, so the line in the list is present but not chosen.
    dlg.m_listDevices.SetCurSel(-1);
    dlg.m_strSelected = CString("10.0.0.3");
    bench.Begin();
    dlg.OnSelect();
    QCOMPARE(bench.Timeline(), QStringList());
    // The earlier choice survives, and the empty timeline shows that no request went to it either.
    QCOMPARE(dlg.m_strSelected, QStringLiteral("10.0.0.3"));
}

void TestCommands::testWithoutTransport()
{
    // The second argument leaves the bench without a transport, which the check of g_pUdp confirms
    // before any command runs.
    CommandBench bench({{"eth0", "10.0.0.1", "255.255.255.0"}}, false);
    COrvel_configDlg& dlg = bench.Dlg();
    QVERIFY(g_pUdp == nullptr);
    dlg.m_listDevices.AddString(CString("10.0.0.7  Приложение"));
    dlg.m_listDevices.SetCurSel(0);
    dlg.m_strMode = CString("Приложение");  // would warn in a setting command
    dlg.m_strInfo = CString("info");
    bench.Begin();
    // All commands run on the same dialog one after another, so a side effect of any of them would
    // show in the common checks below.
    for (void (COrvel_configDlg::*command)() :
         {&COrvel_configDlg::OnSearch, &COrvel_configDlg::OnSelect, &COrvel_configDlg::OnSwitch,
          &COrvel_configDlg::OnSetMac, &COrvel_configDlg::OnSetNet, &COrvel_configDlg::OnSetCanSpeed,
          &COrvel_configDlg::CommitAndRediscover})
        (dlg.*command)();
    // Not even a read or a mode warning appears: the commands return before they touch the
    // controls or look at the mode.
    QCOMPARE(bench.Timeline(), QStringList());
    QCOMPARE(dlg.m_listDevices.GetCount(), 1);
    QCOMPARE(dlg.m_strInfo, QStringLiteral("info"));
    QVERIFY(dlg.m_strSelected.IsEmpty());
}

void TestCommands::testSwitch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("timeline");

    // Leaving settings mode takes one request and then pure waiting, 12 x 500 + 100 = 6100 ms,
    // with no polls and no final query. The bar shows 100 * k / 12 cut to a whole number, for
    // example 41 for k = 5.
    QTest::newRow("settings mode to application") << QStringLiteral("Настройка") << CommandBench::Table(R"(
        0 read | 0 send 10.0.0.7:50026 cfg ac
        0 push @0 | 0 sleep 500 @0
        500 push @8 | 500 sleep 500 @8
        1000 push @16 | 1000 sleep 500 @16
        1500 push @25 | 1500 sleep 500 @25
        2000 push @33 | 2000 sleep 500 @33
        2500 push @41 | 2500 sleep 500 @41
        3000 push @50 | 3000 sleep 500 @50
        3500 push @58 | 3500 sleep 500 @58
        4000 push @66 | 4000 sleep 500 @66
        4500 push @75 | 4500 sleep 500 @75
        5000 push @83 | 5000 sleep 500 @83
        5500 push @91 | 5500 sleep 500 @91
        6000 push @100 | 6000 sleep 100 @100
        6100 push @0
    )");
    // Poll after each sleep: the device is on its way into settings mode.
    const QStringList toSettings = CommandBench::Table(R"(
        0 read | 0 send 10.0.0.7:50024 app 18/1
        0 push @0 | 0 sleep 500 @0 | 500 send 10.0.0.255:50026 cfg aa
        500 push @8 | 500 sleep 500 @8 | 1000 send 10.0.0.255:50026 cfg aa
        1000 push @16 | 1000 sleep 500 @16 | 1500 send 10.0.0.255:50026 cfg aa
        1500 push @25 | 1500 sleep 500 @25 | 2000 send 10.0.0.255:50026 cfg aa
        2000 push @33 | 2000 sleep 500 @33 | 2500 send 10.0.0.255:50026 cfg aa
        2500 push @41 | 2500 sleep 500 @41 | 3000 send 10.0.0.255:50026 cfg aa
        3000 push @50 | 3000 sleep 500 @50 | 3500 send 10.0.0.255:50026 cfg aa
        3500 push @58 | 3500 sleep 500 @58 | 4000 send 10.0.0.255:50026 cfg aa
        4000 push @66 | 4000 sleep 500 @66 | 4500 send 10.0.0.255:50026 cfg aa
        4500 push @75 | 4500 sleep 500 @75 | 5000 send 10.0.0.255:50026 cfg aa
        5000 push @83 | 5000 sleep 500 @83 | 5500 send 10.0.0.255:50026 cfg aa
        5500 push @91 | 5500 sleep 500 @91 | 6000 send 10.0.0.255:50026 cfg aa
        6000 push @100 | 6000 sleep 100 @100 | 6100 send 10.0.0.7:50026 cfg ab
        6100 push @0
    )");
    // The remaining rows share one table because only the exact settings word takes the other
    // branch. Whatever else the mode holds, the empty text included, leads to the request on port
    // 50024 and twelve polls.
    QTest::newRow("application mode to settings") << QStringLiteral("Приложение") << toSettings;
    QTest::newRow("no device shown yet") << QStringLiteral("Отключен") << toSettings;
    QTest::newRow("empty mode word") << QString() << toSettings;
    // A small first letter is enough to miss the settings word, so the comparison is
    // case-sensitive.
    QTest::newRow("mode word in other case") << QStringLiteral("настройка") << toSettings;
}

void TestCommands::testSwitch()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, timeline);
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    // Has to follow ShowSettingsDevice, which sets the mode itself.
    dlg.m_strMode = ToCString(mode);
    dlg.m_strSelected = CString("10.0.0.7");
    bench.Begin();

    dlg.OnSwitch();

    QCOMPARE(bench.Timeline(), timeline);
    QCOMPARE(dlg.m_progress.GetPos(), 0);
    // Only the way out of settings mode changes the display: the mode word is replaced at once,
    // without waiting for a reply, and every value becomes dashes.
    if (mode == QStringLiteral("Настройка")) {
        QCOMPARE(dlg.m_strMode, QStringLiteral("Приложение"));
        const QString dashes = QStringLiteral("--");
        for (const CString* member : {&dlg.m_strMac, &dlg.m_strIp, &dlg.m_strMask, &dlg.m_strGateway,
                                      &dlg.m_strCanSpeed, &dlg.m_strNewCanSpeed})
            QCOMPARE(*member, dashes);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(dlg.m_strNewMac[k], dashes);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(dlg.m_strNewIp[k], dashes);
            QCOMPARE(dlg.m_strNewMask[k], dashes);
            QCOMPARE(dlg.m_strNewGateway[k], dashes);
        }
        QVERIFY(ToQString(dlg.m_strInfo).startsWith(QStringLiteral("В режиме приложения")));
    } else {
        // No device answers in this test, so on the way into settings mode the old mode word and
        // values stay on display.
        QCOMPARE(dlg.m_strMode, mode);
        QCOMPARE(dlg.m_strIp, QStringLiteral("10.0.0.5"));
    }
}

void TestCommands::testSwitchWithoutSelection()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    // Any word but the settings one would do; it selects the branch that sends to the selected
    // address both at the start and at the end.
    dlg.m_strMode = CString("Отключен");
    QVERIFY(dlg.m_strSelected.IsEmpty());
    bench.Begin();

    dlg.OnSwitch();

    // The empty text goes to the transport as it is, which reads it as no address.
    const QStringList unicasts = bench.Timeline().filter(QStringLiteral("255.255.255.255"));
    // Picking entries by address leaves only the two direct sends, the first request and the query
    // after 6100 ms, both refused. The rest of the timeline does not matter here.
    QCOMPARE(unicasts, CommandBench::Table("0 send 255.255.255.255:50024 app 18/1 refused | "
                                           "6100 send 255.255.255.255:50026 cfg ab refused"));
    // The polls go to the network's broadcast address and need no selection, so all twelve are
    // sent as usual.
    QCOMPARE(bench.Timeline().filter(QStringLiteral("10.0.0.255:50026 cfg aa")).size(), 12);
}

void TestCommands::testCommitAndRediscover()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    bench.Begin();
    // Called directly, it shows the part the setting commands share: without the read and request
    // before it and without the final query, which the callers send themselves.
    dlg.CommitAndRediscover();
    QCOMPARE(bench.Timeline(), CommandBench::Table(kCommitSequence));
    // The table ends with a push at 100, so this also shows that the bar is reset afterwards
    // without another push.
    QCOMPARE(dlg.m_progress.GetPos(), 0);
}

void TestCommands::testSetMac()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    bench.Begin();

    dlg.OnSetMac();

    // "-1" goes out as ff, "g" as 0, " a" as 0a.
    QCOMPARE(bench.Timeline(),
             Joined({CommandBench::Table("0 read | 0 send 10.0.0.5:50026 cfg a1 mac=12:34:ff:00:0a:ab"),
                     CommandBench::Table(kCommitSequence), CommandBench::Table("9100 send 10.0.0.5:50026 cfg ab")}));
    // Cross-checks the table: the clock reaches 9100 through sleeps alone, so no other step may
    // take virtual time.
    QCOMPARE(SleptMs(bench.Fake()), std::uint64_t{9100});
    QCOMPARE(dlg.m_progress.GetPos(), 0);
}

void TestCommands::testSetMacInApplicationMode()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    const orvel::ConfigPacket appMode{};  // mode flag 0: "--" in every value member
    // Runs after ShowSettingsDevice so that the dashes replace its valid texts, the address in
    // m_strIp among them.
    dlg.ShowDeviceConfig(orvel::test::Decoded(appMode));
    QCOMPARE(dlg.m_strMode, QStringLiteral("Приложение"));
    bench.Begin();

    dlg.OnSetMac();

    // "--" is no address: the kernel refuses the limited broadcast it reads as.
    // The transport's own complaint about that is not this test's business.
    QStringList timeline = bench.Timeline();
    // Drops just the transport's own message; any other log line stays in the list and would fail
    // the comparison.
    timeline.removeIf([](const QString& line) { return line.contains(QStringLiteral(" log Can't send")); });
    // The order of the two replacements matters. The first needs the address still in the commit
    // entries; the second then finds it only in the arp start, which gets the text as it stands.
    // Swapped, the commit entries would begin with "--" and the first pattern would no longer
    // match.
    const QStringList commit = CommandBench::Table(kCommitSequence)
                                   .replaceInStrings(QStringLiteral("10.0.0.5:50026 cfg ad"),
                                                     QStringLiteral("255.255.255.255:50026 cfg ad refused"))
                                   .replaceInStrings(QStringLiteral("10.0.0.5"), QStringLiteral("--"));
    QCOMPARE(timeline,
             Joined({CommandBench::Table(kModeWarning),
                     CommandBench::Table("0 read | 0 send 255.255.255.255:50026 cfg a1 mac=00:00:00:00:00:00 refused"),
                     commit, CommandBench::Table("9100 send 255.255.255.255:50026 cfg ab refused")}));
    // Reads the last argument of the first process start. The comparison above has already made
    // sure that there is one.
    QCOMPARE(bench.Fake().Spawns().front().back(), std::string("--"));
}

void TestCommands::testSetNet_data()
{
    QTest::addColumn<QStringList>("ip");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("finalQuery");

    // The same in every row, since testSetNet overwrites only the address octets of the shown
    // device.
    const QString maskAndGateway = QStringLiteral(" mask=255.254.252.0 gw=10.3.4.1");
    QTest::newRow("plain") << QStringList{"10", "1", "2", "6"} << QStringLiteral("cfg a2 ip=10.1.2.6") + maskAndGateway
                           << QStringLiteral("10.1.2.6:50026 cfg ab");
    // The final query goes to the text as typed: "010" reads as octal there.
    QTest::newRow("leading zero kept in the query")
        << QStringList{"010", "0", "0", "6"} << QStringLiteral("cfg a2 ip=10.0.0.6") + maskAndGateway
        << QStringLiteral("8.0.0.6:50026 cfg ab");
    QTest::newRow("first octet 256") << QStringList{"256", "1", "2", "3"}
                                     << QStringLiteral("cfg a2 ip=0.1.2.3") + maskAndGateway
                                     << QStringLiteral("255.255.255.255:50026 cfg ab refused");
    // 300 - 256 leaves 44, and -1 has the low byte 255.
    QTest::newRow("300 and -1") << QStringList{"300", "-1", "2", "3"}
                                << QStringLiteral("cfg a2 ip=44.255.2.3") + maskAndGateway
                                << QStringLiteral("255.255.255.255:50026 cfg ab refused");
}

void TestCommands::testSetNet()
{
    QFETCH(QStringList, ip);
    QFETCH(QString, request);
    QFETCH(QString, finalQuery);
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    for (int k = 0; k < 4; ++k)
        dlg.m_strNewIp[k] = ToCString(ip[k]);
    bench.Begin();

    dlg.OnSetNet();

    QStringList timeline = bench.Timeline();
    timeline.removeIf([](const QString& line) { return line.contains(QStringLiteral(" log Can't send")); });
    QCOMPARE(timeline, Joined({CommandBench::Table("0 read"), QStringList{"0 send 10.0.0.5:50026 " + request},
                               CommandBench::Table(kCommitSequence), QStringList{"9100 send " + finalQuery}}));
}

void TestCommands::testSetNetRejectsFirstOctet_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("timeline");

    // The read comes first because the octet is checked as it stands in the edit. Nothing follows
    // the box.
    const QStringList rejected = CommandBench::Table("0 read") + CommandBench::Table(kIpMessage);
    // This row and the next four all amount to a first octet of 0, whether typed as zeros or left
    // without a leading digit.
    QTest::newRow("0") << QStringLiteral("Настройка") << QStringLiteral("0") << rejected;
    QTest::newRow("000") << QStringLiteral("Настройка") << QStringLiteral("000") << rejected;
    QTest::newRow("empty") << QStringLiteral("Настройка") << QString() << rejected;
    QTest::newRow("--") << QStringLiteral("Настройка") << QStringLiteral("--") << rejected;
    // Octets are read as decimal, so "ab" counts as 0 here, although the MAC edits take "AB" as a
    // hex byte.
    QTest::newRow("letters") << QStringLiteral("Настройка") << QStringLiteral("ab") << rejected;
    // Two boxes in a row: the mode warning comes before the read and lets the command go on to the
    // octet check, which ends it.
    QTest::newRow("application mode, --")
        << QStringLiteral("Приложение") << QStringLiteral("--") << CommandBench::Table(kModeWarning) + rejected;
}

void TestCommands::testSetNetRejectsFirstOctet()
{
    QFETCH(QString, mode);
    QFETCH(QString, first);
    QFETCH(QStringList, timeline);
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strMode = ToCString(mode);
    dlg.m_strNewIp[0] = ToCString(first);
    bench.Begin();
    dlg.OnSetNet();
    // Comparing the complete timeline also proves that no request, sleep or push follows the
    // rejection.
    QCOMPARE(bench.Timeline(), timeline);
}

void TestCommands::testSetCanSpeed()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    bench.Begin();

    dlg.OnSetCanSpeed();

    QCOMPARE(bench.Timeline(),
             Joined({CommandBench::Table("0 read | 0 send 10.0.0.5:50026 cfg a4 can=28"),
                     CommandBench::Table(kCommitSequence), CommandBench::Table("9100 send 10.0.0.5:50026 cfg ab")}));
    QCOMPARE(SleptMs(bench.Fake()), std::uint64_t{9100});
}

void TestCommands::testCanSpeedCodes_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QStringList>("start");  // the timeline up to the first sleep

    const QStringList rejected = CommandBench::Table("0 read") + CommandBench::Table(kSpeedMessage);
    // Builds the two entries expected up to the request; what comes after them is covered by the
    // clock check in testCanSpeedCodes.
    const auto accepted = [](const char* code) {
        return CommandBench::Table("0 read") + QStringList{QStringLiteral("0 send 10.0.0.5:50026 cfg a4 can=") + code};
    };
    // The codes run from 26 to 30 as the speed falls. The five accepted texts are the ones
    // kSpeedMessage offers, so a new speed needs a row here and a change there.
    QTest::newRow("1000") << QStringLiteral("1000") << accepted("26");
    QTest::newRow("800") << QStringLiteral("800") << accepted("27");
    QTest::newRow("500") << QStringLiteral("500") << accepted("28");
    QTest::newRow("250") << QStringLiteral("250") << accepted("29");
    QTest::newRow("100") << QStringLiteral("100") << accepted("30");
    // The speed is compared as text, not as a number: a blank or zero around 500 is enough for a
    // rejection, while the MAC and address edits accept such input.
    QTest::newRow("leading blank") << QStringLiteral(" 500") << rejected;
    QTest::newRow("leading zero") << QStringLiteral("0500") << rejected;
    QTest::newRow("trailing blank") << QStringLiteral("500 ") << rejected;
    QTest::newRow("--") << QStringLiteral("--") << rejected;
    QTest::newRow("empty") << QString() << rejected;
}

void TestCommands::testCanSpeedCodes()
{
    QFETCH(QString, speed);
    QFETCH(QStringList, start);
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strNewCanSpeed = ToCString(speed);
    bench.Begin();
    dlg.OnSetCanSpeed();
    const QStringList timeline = bench.Timeline();
    // Only the beginning is compared, as long as the row's own list, because accepted rows go on
    // with the commit sequence.
    QCOMPARE(timeline.mid(0, start.size()), start);
    // Accepted speeds run the whole 9.1 s sequence, rejected ones stop at the box.
    const bool rejected = start.last().contains(QStringLiteral(" box "));
    QCOMPARE(bench.Fake().NowMs(), rejected ? std::uint64_t{0} : std::uint64_t{9100});
    // Equal sizes mean that the box was the last entry.
    if (rejected)
        QCOMPARE(timeline.size(), start.size());
}

void TestCommands::testOverlongEditStopsReadBackAndCommandGoesOn()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strNewCanSpeed = CString("Неизвестная");  // 11 characters in an edit limited to 4
    // Present before Begin, so this is the text the info control holds while the member is changed
    // below.
    dlg.m_strInfo = CString("shown info");
    bench.Begin();
    // Members that differ from their controls: the read-back restores the ones
    // before the CAN edit and never reaches the info display after it.
    dlg.m_strNewMac[0] = CString("ff");
    // Keeping this text shows that the read-back stopped early; had it got this far, "shown info"
    // would have returned.
    dlg.m_strInfo = CString("changed info");

    dlg.OnSetMac();

    const QString lengthBox = QStringLiteral("0 box (app): Enter no more than 4 characters.");
    // The failed read does not end the command: the request and the complete commit sequence still
    // follow, with the values read before the stop.
    QStringList expected =
        Joined({QStringList{lengthBox, QStringLiteral("0 read stopped")},
                CommandBench::Table("0 send 10.0.0.5:50026 cfg a1 mac=12:34:ff:00:0a:ab"),
                CommandBench::Table(kCommitSequence), CommandBench::Table("9100 send 10.0.0.5:50026 cfg ab")});
    // The read in the middle of the commit sequence fails on the same edit, so it gets a box too.
    // The replacement puts two entries into one string, parted by the table's own separator.
    expected.replaceInStrings(QStringLiteral("3000 read"),
                              QStringLiteral("3000 box (app): Enter no more than 4 characters. | 3000 read stopped"));
    // Joining and parsing again splits that double string, so that the expected list has one
    // element per entry like the timeline.
    QCOMPARE(bench.Timeline(), CommandBench::Table(expected.join(QLatin1Char('\n')).toUtf8().constData()));
    // Back from the changed "ff" to what the control held, which is also why the request starts
    // with 12.
    QCOMPARE(dlg.m_strNewMac[0], QStringLiteral("12"));
    QCOMPARE(dlg.m_strInfo, QStringLiteral("changed info"));
    // The overlong text is neither cut to four characters nor cleared.
    QCOMPARE(dlg.m_strNewCanSpeed, QStringLiteral("Неизвестная"));
}

void TestCommands::testArpCommandFailure()
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    // Makes the process start fail with this error; its number, 2 on Linux, appears in the
    // expected log line.
    bench.Fake().spawnResult = ENOENT;
    bench.Begin();

    dlg.OnSetCanSpeed();

    // No second commit, no polls, no progress: the final query follows 2 s after the request.
    QCOMPARE(bench.Timeline(), CommandBench::Table(R"(
        0 read | 0 send 10.0.0.5:50026 cfg a4 can=28
        0 sleep 1000 @0 | 1000 send 10.0.0.5:50026 cfg ad | 1000 sleep 1000 @0
        2000 spawn {arp} 10.0.0.5 | 2000 log CreateProcess failed (2).\n
        2000 send 10.0.0.5:50026 cfg ab
    )"));
    // Here the message holds a real line break, while the table above, a raw string, shows it as a
    // backslash and an n. The comparison also proves that nothing else was logged.
    QCOMPARE(bench.Fake().Logs(), std::vector<std::string>{"CreateProcess failed (2).\n"});
    QCOMPARE(dlg.m_progress.GetPos(), 0);
}

// Supplies a main with a QCoreApplication only. Widgets need a QApplication, so the dialog on the
// bench has to work without creating any.
QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
