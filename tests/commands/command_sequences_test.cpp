// SPDX-License-Identifier: MIT
// The command sequences of the main window in virtual time: each command's
// whole timeline (sends, sleeps, progress, pushes, boxes, process starts,
// log lines) against a table. See command_bench.h for the line format.
// No toolkit: the same program runs on Linux and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "command_bench.h"
#include "net/udps.h"
#include "protocol/ports.h"
#include "ui/search_rounds.h"

using orvel::dialog::CString;

using orvel::test::CommandBench;
using orvel::test::Lines;
using orvel::test::Replaced;

namespace {

// Runs the window's commands on a CommandBench in virtual time and compares the recorded timeline
// with a written table. A test typically fills the dialog's members, calls Begin, which pushes
// them into the controls, calls a command handler and then checks the timeline together with the
// members, the list and the progress left behind. The sequences that several commands share, the
// ten short search steps and the commit with its rediscovery, are written once and joined with the
// lines special to a case. Parameterised suites take their cases from tables of inputs and
// expected lines.
constexpr char kModeWarning[] =
    "0 box Предупреждение: Установка и отображение параметров возможна только в Режиме работы: Настройка";
constexpr char kIpMessage[] = "0 box Предупреждение: Недопустимое значение IP адреса. Код ошибки № 01";
// The backslash and n are two characters here: the bench prints a line break of the box text that
// way.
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
    // The setting commands depend on these members: the mode word decides whether they warn, and
    // m_strIp is where their requests and commits go.
    dlg.m_strMode = CString("Настройка");
    dlg.m_strIp = CString("10.0.0.5");
    const char* mac[6] = {"12", "34", "-1", "g", " a", "AB"};
    for (int k = 0; k < 6; ++k)
        dlg.m_strNewMac[k] = CString(mac[k]);
    // Four distinct octets each (the mask is none a device would take), so
    // that two octets swapped anywhere on the way change a request.
    const char* ip[4] = {"10", "1", "2", "6"};
    const char* mask[4] = {"255", "254", "252", "0"};
    const char* gateway[4] = {"10", "3", "4", "1"};
    for (int k = 0; k < 4; ++k) {
        dlg.m_strNewIp[k] = CString(ip[k]);
        dlg.m_strNewMask[k] = CString(mask[k]);
        dlg.m_strNewGateway[k] = CString(gateway[k]);
    }
    dlg.m_strNewCanSpeed = CString("500");
}

Lines Joined(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The lines that contain part.
Lines Filtered(const Lines& lines, const std::string& part)
{
    Lines kept;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                 [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return kept;
}

// The lines without those that contain part.
Lines Without(Lines lines, const std::string& part)
{
    std::erase_if(lines, [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return lines;
}

std::string JoinedText(const Lines& lines)
{
    // The line breaks let Table cut the text into lines again, which a test uses to split an
    // expected line that holds a "|".
    std::string all;
    for (std::size_t i = 0; i < lines.size(); ++i)
        all += (i == 0 ? "" : "\n") + lines[i];
    return all;
}

std::uint64_t SleptMs(const orvel::test::FakeSys& fake)
{
    std::uint64_t total = 0;
    for (const orvel::test::FakeEvent& event : fake.Events())
        if (event.kind == orvel::test::FakeEvent::Kind::Sleep)
            total += event.sleepMs;
    return total;
}

// A case prints as its name in a failure's message.
template <typename Case>
requires requires(const Case& c)
{
    // Limits PrintTo to types that have a name member, so it can't take over the printing of other
    // types. GoogleTest finds it by argument-dependent lookup because the case structs share its
    // namespace.
    c.name;
}
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The case's own name as the test's name.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    // GoogleTest wants parameter names unique within a suite and made of letters, digits and
    // underscores, so a new case's name must keep to that.
    return info.param.name;
}

}  // namespace

TEST(CommandSequences, Search)
{
    CommandBench bench({{"eth0", "10.0.0.1", "255.255.255.0"},
                        {"eth1", "192.168.1.20", "255.255.255.0"},
                        {"wlan0", "172.16.3.4", "255.255.0.0"}});
    COrvel_configDlg& dlg = bench.Dlg();
    // Left-over lines of an earlier search, which OnSearch has to clear.
    for (const char* address : {"10.0.0.2", "10.0.0.10", "10.0.0.3", "192.168.1.9", "172.16.0.1"})
        dlg.m_listDevices.AddString(CString(address) + SUFFIX_SETTINGS);
    ASSERT_EQ(dlg.m_listDevices.GetCount(), 5);
    dlg.m_strInfo = CString("Выберете устройство");
    dlg.m_strSelected = CString("10.0.0.2");
    dlg.m_strMode = CString("Настройка");
    std::vector<int> linesAtSends;
    // Notes how many lines the list still has at the moment of each send; the count after the
    // search couldn't tell when it was cleared.
    bench.Fake().inject = [&](std::string_view call) {
        if (call == "SendTo")
            linesAtSends.push_back(dlg.m_listDevices.GetCount());
        return 0;
    };
    bench.Begin();

    dlg.OnSearch();

    // At 0 ms the settings channel goes out on the three networks first, then the application
    // channel; only then do the ten steps of 100 ms start.
    EXPECT_LINES(bench.Timeline(), Joined({CommandBench::Table(R"(
        0 send 10.0.0.255:50026 cfg ab | 0 send 192.168.1.255:50026 cfg ab | 0 send 172.16.255.255:50026 cfg ab
        0 send 10.0.0.255:50024 app 10/104 | 0 send 192.168.1.255:50024 app 10/104
        0 send 172.16.255.255:50024 app 10/104
    )"),
                                           CommandBench::Table(kTenSteps)}));
    // Three networks times two channels make six sends, and the list was already empty at the
    // first.
    EXPECT_EQ(linesAtSends, std::vector<int>(6, 0));
    EXPECT_EQ(dlg.m_listDevices.GetCount(), 0);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    EXPECT_EQ(dlg.m_strDebugInfo.ToUtf8(), "Обнаружено 3 сети:\n10.0.0.1\n192.168.1.20\n172.16.3.4\n");
    EXPECT_EQ(dlg.m_strInfo.ToUtf8(), "Выберете устройство\nПоиск выполнен по следующим адресам: "
                                      "10.0.0.1;  192.168.1.20;  172.16.3.4.");
    EXPECT_EQ(dlg.m_strSelected.ToUtf8(), "10.0.0.2");
    EXPECT_EQ(dlg.m_strMode.ToUtf8(), "Настройка");
    EXPECT_EQ(bench.Fake().OpenSockets(), std::size_t{2});  // the two receive sockets only
}

TEST(CommandSequences, SearchTwiceAppendsTwoSearchTexts)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    dlg.m_strInfo = CString("X");
    bench.Begin();
    // Two searches of ten 100 ms steps take 2000 ms. The info text grows by one sentence a search,
    // while the debug text is replaced and lists the network once.
    dlg.OnSearch();
    dlg.OnSearch();
    const std::string searched = "\nПоиск выполнен по следующим адресам: 10.0.0.1.";
    EXPECT_EQ(dlg.m_strInfo.ToUtf8(), "X" + searched + searched);
    EXPECT_EQ(dlg.m_strDebugInfo.ToUtf8(), "Обнаружено 1 сети:\n10.0.0.1\n");
    EXPECT_EQ(bench.Fake().NowMs(), std::uint64_t{2000});
}

TEST(CommandSequences, SearchWithoutNetworks)
{
    CommandBench bench(std::vector<orvel::sys::AdapterAddress>{});
    COrvel_configDlg& dlg = bench.Dlg();
    bench.Begin();
    dlg.OnSearch();
    // Nothing is sent without a network, yet the ten steps still run, which takes the 1000 ms; the
    // address list in the info text is empty and only its closing dot remains.
    EXPECT_TRUE(bench.Fake().Sends().empty());
    EXPECT_EQ(dlg.m_strDebugInfo.ToUtf8(), "Обнаружено 0 сети:\n");
    EXPECT_TRUE(dlg.m_strInfo.ToUtf8().ends_with("\nПоиск выполнен по следующим адресам: .")) << dlg.m_strInfo.ToUtf8();
    EXPECT_EQ(bench.Fake().NowMs(), std::uint64_t{1000});
}

namespace {

// One round of the search on the one network 10.0.0.0/24, from atMs: the
// two broadcasts and the ten short steps; a round after the first asks
// again halfway.
Lines SearchRound(std::uint64_t atMs)
{
    const auto ask = [](const std::string& at) {
        return Lines{at + " send 10.0.0.255:50026 cfg ab", at + " send 10.0.0.255:50024 app 10/104"};
    };
    Lines round = ask(std::to_string(atMs));
    for (int j = 0; j < 10; ++j) {
        const std::string step = std::to_string(atMs + 100 * static_cast<std::uint64_t>(j));
        const std::string position = " @" + std::to_string(j * 10);
        // Step 5 of a later round starts with the broadcasts again: for atMs 1000 they stand at
        // 1500, before that step's push and sleep. The first round, at 0, has none.
        if (j == 5 && atMs > 0) {
            const Lines again = ask(step);
            round.insert(round.end(), again.begin(), again.end());
        }
        round.push_back(step);
        round.back().append(" push").append(position);
        round.push_back(step);
        round.back().append(" sleep 100").append(position);
    }
    return round;
}

// One search: what the system's drop count and the devices do in each round, and the log lines
// that must follow. dropped and answers may be shorter than the search; the rounds beyond them add
// nothing.
struct RoundsCase {
    const char* name;
    bool counted;                           // the system keeps a drop count
    std::uint64_t dropsBefore;              // its count when the search begins
    std::vector<std::uint64_t> dropped;     // in each round, while it sleeps
    std::vector<std::vector<int>> answers;  // addresses 10.0.0.N answering in each round
    Lines logs;                             // after each round but the last, and a closing one
};

const RoundsCase kRoundsCases[] = {
    {"NoDrops", true, 0, {}, {{5, 6}}, {}},
    {"NothingCounted", false, 0, {}, {{5, 6}}, {}},
    {"DropsThenNone",
     true,
     0,
     {7},
     {},
     {"log Search round 1: the system dropped 7 answers; asking again (round 2 of 4)\\n"}},
    {"DropsAcrossTheCountersWrap",
     true,
     0xFFFFFFFDu,
     {7},
     {},
     {"log Search round 1: the system dropped 7 answers; asking again (round 2 of 4)\\n"}},
    {"DropsInEveryRound",
     true,
     0,
     {7, 3, 1, 2},
     {},
     {"log Search round 1: the system dropped 7 answers; asking again (round 2 of 4)\\n",
      "log Search round 2: the system dropped 3 answers; asking again (round 3 of 4)\\n",
      "log Search round 3: the system dropped 1 answer; asking again (round 4 of 4)\\n",
      "log Search round 4: the system dropped 2 answers; the last round, the list may lack devices\\n"}},
    // The device the lost answers hid answers the second round: one more
    // round confirms that nobody else was hidden.
    {"ANewDeviceAfterTheDrops",
     true,
     0,
     {7},
     {{5}, {5, 6}, {6, 5}},
     {"log Search round 1: the system dropped 7 answers; asking again (round 2 of 4)\\n",
      "log Search round 2: 1 more device answered; asking again (round 3 of 4)\\n"}},
};

class SearchRounds : public ::testing::TestWithParam<RoundsCase> {};

TEST_P(SearchRounds, AskAgainWhileTheSystemDropsAnswers)
{
    const RoundsCase& c = GetParam();
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    if (!c.counted)
        bench.Fake().SetReceiveDropsUnknown();
    // Set before the search so that a case can start from a non-zero count; only what is added
    // during a round may count as dropped.
    bench.Fake().SetReceiveDrops(orvel::PORT_BOOT_HOST, c.dropsBefore);
    bench.Begin();
    // Each round's drops and answers come while its first step sleeps.
    int sleeps = 0;
    std::uint64_t drops = c.dropsBefore;
    // The bench's own hook is kept and called at the end, because its result is the "@position"
    // text in the sleep lines.
    const auto shown = bench.Fake().onSleep;
    bench.Fake().onSleep = [&](unsigned ms) {
        // A round has ten sleeps, so the count before this one divided by ten is the round's
        // index. After the increment a remainder of 1 marks the round's first sleep: the eleventh
        // sleep gives 10 / 10 = 1 and 11 % 10 = 1.
        const std::size_t round = static_cast<std::size_t>(sleeps++ / 10);
        if (sleeps % 10 == 1 && round < c.dropped.size()) {
            drops += c.dropped[round];
            // The system's count is 32 bits wide.
            bench.Fake().SetReceiveDrops(orvel::PORT_BOOT_HOST, drops & 0xFFFFFFFFu);
        }
        if (sleeps % 10 == 1 && round < c.answers.size()) {
            for (const int host : c.answers[round]) {
                // A complete settings-mode reply goes straight to the dialog's receive handler, in
                // the middle of the search, without a socket.
                orvel::DeviceConfig device;
                device.ip = {10, 0, 0, static_cast<std::uint8_t>(host)};
                device.modeFlag = orvel::MODE_FLAG_SETTINGS;
                const orvel::ConfigPacket reply = orvel::EncodeConfigReply(device);
                dlg.OnConfigDatagram(reply.data(), static_cast<int>(reply.size()));
            }
        }
        return shown(ms);
    };

    dlg.OnSearch();

    Lines expected;
    // The log lines tell how many rounds to expect: one more than there are lines, up to the
    // limit. No line means one round, two lines mean three; four lines mean four, since the last
    // one closes the search instead of announcing another round.
    for (std::size_t round = 0; round <= c.logs.size() && round < orvel::SEARCH_MAX_ROUNDS; ++round) {
        const Lines lines = SearchRound(1000 * round);
        expected.insert(expected.end(), lines.begin(), lines.end());
        if (round < c.logs.size())
            expected.push_back(std::to_string(1000 * (round + 1)) + " " + c.logs[round]);
    }
    EXPECT_LINES(bench.Timeline(), expected);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    EXPECT_EQ(dlg.m_strInfo.ToUtf8().find("Поиск выполнен"), dlg.m_strInfo.ToUtf8().rfind("Поиск выполнен"))
        << "one search text, however many rounds";
    EXPECT_EQ(dlg.m_listDevices.GetCount(), 0) << "the lines wait for the search's end";
    // Answers that arrive during a search are held back; this call turns them into list lines.
    dlg.ApplyPendingRenderings();
    std::set<int> hosts;
    for (const std::vector<int>& round : c.answers)
        hosts.insert(round.begin(), round.end());
    EXPECT_EQ(dlg.m_listDevices.GetCount(), static_cast<int>(hosts.size())) << "one line a device";
}

INSTANTIATE_TEST_SUITE_P(CommandSequences, SearchRounds, ::testing::ValuesIn(kRoundsCases), CaseName<RoundsCase>);

struct SelectCase {
    const char* name;
    std::string line;
    std::string selected;
    Lines timeline;
};

// Must stay above kSelectCases, which copies it: the two are initialised at start-up in the order
// they are written. A settings-mode device gets just one query; then the ten steps run and the
// progress returns to 0.
const Lines kSettingsLine = Joined({CommandBench::Table("0 send 192.168.0.7:50026 cfg ab"),
                                    CommandBench::Table(kTenSteps), CommandBench::Table("1000 push @0")});

// The mode word in the line chooses the sequence. An application-mode device gets a request to its
// own address, then twelve polls go to the broadcast address, 500 ms apart, and the query follows
// at 6100 ms. The progress is the whole-number share of twelve steps: 100 / 12 gives 8, 200 / 12
// gives 16, 300 / 12 gives 25.
const SelectCase kSelectCases[] = {
    {"SettingsModeLine", "192.168.0.7  Настройка ", "192.168.0.7", kSettingsLine},
    // Sleep first in every step: the device is restarting into settings mode.
    {"ApplicationModeLine", "10.0.0.7  Приложение", "10.0.0.7", CommandBench::Table(R"(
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
    )")},
    {"LongestLine", "192.168.100.200  Настройка ", "192.168.100.200",
     Replaced(kSettingsLine, "192.168.0.7", "192.168.100.200")},
};

class SelectLine : public ::testing::TestWithParam<SelectCase> {};

}  // namespace

TEST_P(SelectLine, Timeline)
{
    const SelectCase& c = GetParam();
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    dlg.m_listDevices.AddString(CString("10.0.0.10  Приложение"));
    dlg.m_listDevices.AddString(CString(c.line.c_str()));
    dlg.m_listDevices.AddString(CString("9.9.9.9  Настройка "));
    // Looked up by text, so the test doesn't depend on the position the list gives the line.
    dlg.m_listDevices.SetCurSel(dlg.m_listDevices.FindString(-1, CString(c.line.c_str())));
    bench.Begin();

    dlg.OnSelect();

    EXPECT_LINES(bench.Timeline(), c.timeline);
    EXPECT_EQ(dlg.m_strSelected.ToUtf8(), c.selected);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    EXPECT_EQ(dlg.m_listDevices.GetCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(CommandSequences, SelectLine, ::testing::ValuesIn(kSelectCases), CaseName<SelectCase>);

TEST(CommandSequences, SelectWithoutSelectedLine)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    dlg.m_listDevices.AddString(CString("10.0.0.7  Приложение"));
    // -1 stands for no selection. OnSelect must then do nothing at all, not even a push, and keep
    // the address chosen before.
    dlg.m_listDevices.SetCurSel(-1);
    dlg.m_strSelected = CString("10.0.0.3");
    bench.Begin();
    dlg.OnSelect();
    EXPECT_LINES(bench.Timeline(), Lines{});
    EXPECT_EQ(dlg.m_strSelected.ToUtf8(), "10.0.0.3");
}

TEST(CommandSequences, WithoutTransport)
{
    CommandBench bench({{"eth0", "10.0.0.1", "255.255.255.0"}}, false);
    COrvel_configDlg& dlg = bench.Dlg();
    ASSERT_TRUE(g_pUdp == nullptr);
    dlg.m_listDevices.AddString(CString("10.0.0.7  Приложение"));
    dlg.m_listDevices.SetCurSel(0);
    dlg.m_strMode = CString("Приложение");  // would warn in a setting command
    dlg.m_strInfo = CString("info");
    bench.Begin();
    // Runs the commands one after the other through member pointers. None may leave a line: no
    // read-back, box, push or sleep, so they stop before their first visible step.
    for (void (COrvel_configDlg::*command)() :
         {&COrvel_configDlg::OnSearch, &COrvel_configDlg::OnSelect, &COrvel_configDlg::OnSwitch,
          &COrvel_configDlg::OnSetMac, &COrvel_configDlg::OnSetNet, &COrvel_configDlg::OnSetCanSpeed,
          &COrvel_configDlg::CommitAndRediscover})
        (dlg.*command)();
    EXPECT_LINES(bench.Timeline(), Lines{});
    EXPECT_EQ(dlg.m_listDevices.GetCount(), 1);
    EXPECT_EQ(dlg.m_strInfo.ToUtf8(), "info");
    EXPECT_TRUE(dlg.m_strSelected.IsEmpty());
}

namespace {

// mode is the word shown when OnSwitch is called; it alone decides the direction.
struct SwitchCase {
    const char* name;
    std::string mode;
    Lines timeline;
};

// Poll after each sleep: the device is on its way into settings mode.
const Lines kToSettings = CommandBench::Table(R"(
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

// Only the exact word "Настройка" sends ac and leaves settings mode. Another word, an empty one or
// the same word in small letters takes the other way, with polls and a final query. Leaving
// settings mode uses the same twelve steps of 500 ms but sends nothing after its request.
const SwitchCase kSwitchCases[] = {
    {"SettingsModeToApplication", "Настройка", CommandBench::Table(R"(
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
    )")},
    {"ApplicationModeToSettings", "Приложение", kToSettings},
    {"NoDeviceShownYet", "Отключен", kToSettings},
    {"EmptyModeWord", "", kToSettings},
    {"ModeWordInOtherCase", "настройка", kToSettings},
};

class SwitchMode : public ::testing::TestWithParam<SwitchCase> {};

}  // namespace

TEST_P(SwitchMode, Timeline)
{
    const SwitchCase& c = GetParam();
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strMode = CString(c.mode.c_str());
    dlg.m_strSelected = CString("10.0.0.7");
    bench.Begin();

    dlg.OnSwitch();

    EXPECT_LINES(bench.Timeline(), c.timeline);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    // Leaving settings mode changes the display at once, without a reply: the mode word turns over
    // and the value members, edits included, show dashes.
    if (c.mode == "Настройка") {
        EXPECT_EQ(dlg.m_strMode.ToUtf8(), "Приложение");
        const std::string dashes = "--";
        for (const CString* member : {&dlg.m_strMac, &dlg.m_strIp, &dlg.m_strMask, &dlg.m_strGateway,
                                      &dlg.m_strCanSpeed, &dlg.m_strNewCanSpeed})
            EXPECT_EQ(member->ToUtf8(), dashes);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(dlg.m_strNewMac[k].ToUtf8(), dashes) << "MAC edit " << k;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(dlg.m_strNewIp[k].ToUtf8(), dashes) << "IP edit " << k;
            EXPECT_EQ(dlg.m_strNewMask[k].ToUtf8(), dashes) << "mask edit " << k;
            EXPECT_EQ(dlg.m_strNewGateway[k].ToUtf8(), dashes) << "gateway edit " << k;
        }
        EXPECT_TRUE(dlg.m_strInfo.ToUtf8().starts_with("В режиме приложения")) << dlg.m_strInfo.ToUtf8();
    } else {
        // On the way into settings mode the command itself changes neither the mode word nor the
        // address; no device answers in this test.
        EXPECT_EQ(dlg.m_strMode.ToUtf8(), c.mode);
        EXPECT_EQ(dlg.m_strIp.ToUtf8(), "10.0.0.5");
    }
}

INSTANTIATE_TEST_SUITE_P(CommandSequences, SwitchMode, ::testing::ValuesIn(kSwitchCases), CaseName<SwitchCase>);

TEST(CommandSequences, SwitchWithoutSelection)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    dlg.m_strMode = CString("Отключен");
    ASSERT_TRUE(dlg.m_strSelected.IsEmpty());
    bench.Begin();

    dlg.OnSwitch();

    // The empty text goes to the transport as it is, which reads it as no address.
    const Lines unicasts = Filtered(bench.Timeline(), "255.255.255.255");
    EXPECT_LINES(unicasts, CommandBench::Table("0 send 255.255.255.255:50024 app 18/1 refused | "
                                               "6100 send 255.255.255.255:50026 cfg ab refused"));
    // A refused request doesn't stop the sequence: the twelve polls still go out, because they use
    // the adapter's broadcast address and not the selection.
    EXPECT_EQ(Filtered(bench.Timeline(), "10.0.0.255:50026 cfg aa").size(), std::size_t{12});
}

TEST(CommandSequences, CommitAndRediscover)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    bench.Begin();
    // Called directly, so the table begins without the read-back and the request that a setting
    // command puts before it. Its waits add up to 9100 ms: three of 1000, twelve of 500 and one of
    // 100. The commit ad is sent at 1000 and again at 3000, after the ARP flush was started.
    dlg.CommitAndRediscover();
    EXPECT_LINES(bench.Timeline(), CommandBench::Table(kCommitSequence));
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
}

TEST(CommandSequences, SetMac)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    bench.Begin();

    dlg.OnSetMac();

    // "-1" goes out as ff, "g" as 0, " a" as 0a.
    EXPECT_LINES(
        bench.Timeline(),
        Joined({CommandBench::Table("0 read | 0 send 10.0.0.5:50026 cfg a1 mac=12:34:ff:00:0a:ab"),
                CommandBench::Table(kCommitSequence), CommandBench::Table("9100 send 10.0.0.5:50026 cfg ab")}));
    EXPECT_EQ(SleptMs(bench.Fake()), std::uint64_t{9100});
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
}

TEST(CommandSequences, SetMacInApplicationMode)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    const orvel::ConfigPacket appMode{};  // mode flag 0: "--" in every value member
    dlg.ShowDeviceConfig(orvel::test::Decoded(appMode));
    ASSERT_EQ(dlg.m_strMode.ToUtf8(), "Приложение");
    bench.Begin();

    dlg.OnSetMac();

    // "--" is no address: the kernel refuses the limited broadcast it reads as.
    // The transport's own complaint about that is not this test's business.
    const Lines timeline = Without(bench.Timeline(), " log Can't send");
    const Lines commit = Replaced(
        Replaced(CommandBench::Table(kCommitSequence), "10.0.0.5:50026 cfg ad", "255.255.255.255:50026 cfg ad refused"),
        "10.0.0.5", "--");
    // The mode warning doesn't end the command: after the box it reads the controls, sends a MAC
    // of zeros, since "--" reads as 0, and runs the whole commit.
    EXPECT_LINES(
        timeline,
        Joined({CommandBench::Table(kModeWarning),
                CommandBench::Table("0 read | 0 send 255.255.255.255:50026 cfg a1 mac=00:00:00:00:00:00 refused"),
                commit, CommandBench::Table("9100 send 255.255.255.255:50026 cfg ab refused")}));
    ASSERT_FALSE(bench.Fake().Spawns().empty());
    ASSERT_FALSE(bench.Fake().Spawns().front().empty());
    EXPECT_EQ(bench.Fake().Spawns().front().back(), std::string("--"));
}

namespace {

// The request and the final query are expected separately because they come from the same edits in
// two ways: the request carries four converted octets, the query uses the joined text.
struct SetNetCase {
    const char* name;
    std::vector<std::string> ip;
    std::string request;
    std::string finalQuery;
};

// Belongs above kSetNetCases, which appends it while both are initialised in order. The octets are
// those ShowSettingsDevice fills in.
const std::string kMaskAndGateway = " mask=255.254.252.0 gw=10.3.4.1";

const SetNetCase kSetNetCases[] = {
    {"Plain", {"10", "1", "2", "6"}, "cfg a2 ip=10.1.2.6" + kMaskAndGateway, "10.1.2.6:50026 cfg ab"},
    // The final query goes to the text as typed: "010" reads as octal there.
    {"LeadingZeroKeptInTheQuery",
     {"010", "0", "0", "6"},
     "cfg a2 ip=10.0.0.6" + kMaskAndGateway,
     "8.0.0.6:50026 cfg ab"},
    {"FirstOctet256",
     {"256", "1", "2", "3"},
     "cfg a2 ip=0.1.2.3" + kMaskAndGateway,
     "255.255.255.255:50026 cfg ab refused"},
    {"Octets300AndMinus1",
     {"300", "-1", "2", "3"},
     "cfg a2 ip=44.255.2.3" + kMaskAndGateway,
     "255.255.255.255:50026 cfg ab refused"},
};

class SetNet : public ::testing::TestWithParam<SetNetCase> {};

}  // namespace

TEST_P(SetNet, Timeline)
{
    const SetNetCase& c = GetParam();
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    for (int k = 0; k < 4; ++k)
        dlg.m_strNewIp[k] = CString(c.ip[static_cast<std::size_t>(k)].c_str());
    bench.Begin();

    dlg.OnSetNet();

    const Lines timeline = Without(bench.Timeline(), " log Can't send");
    EXPECT_LINES(timeline, Joined({CommandBench::Table("0 read"), Lines{"0 send 10.0.0.5:50026 " + c.request},
                                   CommandBench::Table(kCommitSequence), Lines{"9100 send " + c.finalQuery}}));
}

INSTANTIATE_TEST_SUITE_P(CommandSequences, SetNet, ::testing::ValuesIn(kSetNetCases), CaseName<SetNetCase>);

namespace {

struct RejectedOctetCase {
    const char* name;
    std::string mode;
    std::string first;
    Lines timeline;
};

// The read-back comes first, then the box, and nothing after it: no request, no commit.
const Lines kIpRejected = Joined({CommandBench::Table("0 read"), CommandBench::Table(kIpMessage)});

// Texts whose number is 0 are refused, and a text with no decimal digit, such as "ab" or "--",
// counts as 0. In application mode the mode warning comes first and the octet is still checked
// after it.
const RejectedOctetCase kRejectedOctetCases[] = {
    {"Zero", "Настройка", "0", kIpRejected},
    {"ThreeZeros", "Настройка", "000", kIpRejected},
    {"Empty", "Настройка", "", kIpRejected},
    {"Dashes", "Настройка", "--", kIpRejected},
    {"Letters", "Настройка", "ab", kIpRejected},
    {"ApplicationModeDashes", "Приложение", "--", Joined({CommandBench::Table(kModeWarning), kIpRejected})},
};

class SetNetRejectsFirstOctet : public ::testing::TestWithParam<RejectedOctetCase> {};

}  // namespace

TEST_P(SetNetRejectsFirstOctet, Timeline)
{
    const RejectedOctetCase& c = GetParam();
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strMode = CString(c.mode.c_str());
    dlg.m_strNewIp[0] = CString(c.first.c_str());
    bench.Begin();
    dlg.OnSetNet();
    EXPECT_LINES(bench.Timeline(), c.timeline);
}

INSTANTIATE_TEST_SUITE_P(CommandSequences, SetNetRejectsFirstOctet, ::testing::ValuesIn(kRejectedOctetCases),
                         CaseName<RejectedOctetCase>);

TEST(CommandSequences, SetCanSpeed)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    bench.Begin();

    dlg.OnSetCanSpeed();

    EXPECT_LINES(bench.Timeline(), Joined({CommandBench::Table("0 read | 0 send 10.0.0.5:50026 cfg a4 can=28"),
                                           CommandBench::Table(kCommitSequence),
                                           CommandBench::Table("9100 send 10.0.0.5:50026 cfg ab")}));
    EXPECT_EQ(SleptMs(bench.Fake()), std::uint64_t{9100});
}

namespace {

struct CanSpeedCase {
    const char* name;
    std::string speed;
    Lines start;  // the timeline up to the first sleep
};

const Lines kSpeedRejected = Joined({CommandBench::Table("0 read"), CommandBench::Table(kSpeedMessage)});

Lines SpeedAccepted(const char* code)
{
    return Joined({CommandBench::Table("0 read"), Lines{std::string("0 send 10.0.0.5:50026 cfg a4 can=") + code}});
}

// The edit's text must match one of the five speeds exactly: " 500", "0500" and "500 " are
// rejected although they would read as the number 500. The codes rise from 26 to 30 as the speed
// falls from 1000 to 100.
const CanSpeedCase kCanSpeedCases[] = {
    {"Speed1000", "1000", SpeedAccepted("26")}, {"Speed800", "800", SpeedAccepted("27")},
    {"Speed500", "500", SpeedAccepted("28")},   {"Speed250", "250", SpeedAccepted("29")},
    {"Speed100", "100", SpeedAccepted("30")},   {"LeadingBlank", " 500", kSpeedRejected},
    {"LeadingZero", "0500", kSpeedRejected},    {"TrailingBlank", "500 ", kSpeedRejected},
    {"Dashes", "--", kSpeedRejected},           {"Empty", "", kSpeedRejected},
};

class CanSpeedCodes : public ::testing::TestWithParam<CanSpeedCase> {};

}  // namespace

TEST_P(CanSpeedCodes, Timeline)
{
    const CanSpeedCase& c = GetParam();
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strNewCanSpeed = CString(c.speed.c_str());
    bench.Begin();
    dlg.OnSetCanSpeed();
    const Lines timeline = bench.Timeline();
    // Cut to the length of the expected start. min keeps the end iterator inside a timeline that
    // is too short, so the comparison below reports the missing lines.
    const Lines head(timeline.begin(),
                     timeline.begin() + static_cast<std::ptrdiff_t>(std::min(timeline.size(), c.start.size())));
    EXPECT_LINES(head, c.start);
    // Accepted speeds run the whole 9.1 s sequence, rejected ones stop at the box.
    const bool rejected = c.start.back().find(" box ") != std::string::npos;
    EXPECT_EQ(bench.Fake().NowMs(), rejected ? std::uint64_t{0} : std::uint64_t{9100});
    if (rejected) {
        EXPECT_EQ(timeline.size(), c.start.size());
    }
}

INSTANTIATE_TEST_SUITE_P(CommandSequences, CanSpeedCodes, ::testing::ValuesIn(kCanSpeedCases), CaseName<CanSpeedCase>);

TEST(CommandSequences, OverlongEditStopsReadBackAndCommandGoesOn)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    dlg.m_strNewCanSpeed = CString("Неизвестная");  // 11 characters in an edit limited to 4
    dlg.m_strInfo = CString("shown info");
    bench.Begin();
    // Members that differ from their controls: the read-back restores the ones
    // before the CAN edit and never reaches the info display after it.
    dlg.m_strNewMac[0] = CString("ff");
    dlg.m_strInfo = CString("changed info");

    dlg.OnSetMac();

    const std::string lengthBox = "0 box (app): Enter no more than 4 characters.";
    // Built from the usual SetMac sequence: the read at 3000 ms, inside the commit, meets the same
    // long text and becomes a box and a stopped read. That replacement holds a "|", so at first
    // the two events share one line.
    const Lines expected =
        Replaced(Joined({Lines{lengthBox, "0 read stopped"},
                         CommandBench::Table("0 send 10.0.0.5:50026 cfg a1 mac=12:34:ff:00:0a:ab"),
                         CommandBench::Table(kCommitSequence), CommandBench::Table("9100 send 10.0.0.5:50026 cfg ab")}),
                 "3000 read", "3000 box (app): Enter no more than 4 characters. | 3000 read stopped");
    // Joining the lines and passing them through Table splits that line at the "|" into two.
    EXPECT_LINES(bench.Timeline(), CommandBench::Table(JoinedText(expected)));
    // "12" came back from its control although the read stopped later, and the request above
    // carries it.
    EXPECT_EQ(dlg.m_strNewMac[0].ToUtf8(), "12");
    EXPECT_EQ(dlg.m_strInfo.ToUtf8(), "changed info");
    EXPECT_EQ(dlg.m_strNewCanSpeed.ToUtf8(), "Неизвестная");
}

TEST(CommandSequences, ArpCommandFailure)
{
    CommandBench bench;
    COrvel_configDlg& dlg = bench.Dlg();
    ShowSettingsDevice(dlg);
    // Makes the process start fail; ENOENT is 2, the number in the log text.
    bench.Fake().spawnResult = ENOENT;
    bench.Begin();

    dlg.OnSetCanSpeed();

    // No second commit, no polls, no progress: the final query follows 2 s after the request.
    EXPECT_LINES(bench.Timeline(), CommandBench::Table(R"(
        0 read | 0 send 10.0.0.5:50026 cfg a4 can=28
        0 sleep 1000 @0 | 1000 send 10.0.0.5:50026 cfg ad | 1000 sleep 1000 @0
        2000 spawn {arp} 10.0.0.5 | 2000 log CreateProcess failed (2).\n
        2000 send 10.0.0.5:50026 cfg ab
    )"));
    // Logs holds the real line break, which the timeline shows as a backslash and an n.
    EXPECT_EQ(bench.Fake().Logs(), std::vector<std::string>{"CreateProcess failed (2).\n"});
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
}
