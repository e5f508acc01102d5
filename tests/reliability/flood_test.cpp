// SPDX-License-Identifier: MIT
// A million datagrams, a tenth of them valid answers of 1,000 devices (each
// sent 100 times) and the rest garbage of every kind, at full rate to both
// ports while a 9-second setting command blocks the window's thread. The
// process must stay up, its memory must not grow with the datagram count,
// every device whose answer the receive threads took must be listed exactly
// once, and the window must answer input right after.
//
// Memory bound: while the command runs nothing renders, and the window's
// pending batch keeps one entry per distinct address (at most the 1,000
// devices), not one per datagram; afterwards the list holds 1,001 lines.
// Both together are well under 1 MiB; the bound of 8 MiB leaves room for the
// allocator and Qt, while keeping even 8 bytes per datagram (8 MB) out. The
// kernel's socket buffers (2 x 2 MiB) are not the process's memory. (Under
// ThreadSanitizer the bound is 32 MiB, see below.)
// ORVEL_FLOOD_RCVBUF=<bytes> shrinks the receive buffers to see drops counted.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <QListView>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "flood_traffic.h"
#include "net/udps.h"
#include "ui/arrival_queue.h"
#include "ui/resource_ids.h"
#include "tests/support/widget_access.h"
#include "window_lab.h"

namespace orvel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDatagrams = 1000000;
constexpr int kValidEvery = 10;
constexpr std::uint64_t kHugeEvery = 20000;
constexpr auto kSendLimit = std::chrono::seconds(40);
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer shadows every byte the process touches several times over
// and keeps a history per thread: the same growth costs it about 15 times more.
constexpr std::int64_t kRssGrowthBoundKiB = std::int64_t{32} * 1024;
constexpr std::int64_t kCostOfAKeptByte = 6;  // the byte, its shadow and its metadata
#elif defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed blocks in its quarantine and pads every
// allocation with redzones, so freed memory is not handed back. Its default
// quarantine (256 MiB) would make the growth a measure of how much was ever
// allocated; capped here, a leak still shows above the cap.
constexpr std::int64_t kRssGrowthBoundKiB = std::int64_t{32} * 1024;
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}
constexpr std::int64_t kCostOfAKeptByte = 2;  // with its shadow, redzones and the quarantine's share
#else
constexpr std::int64_t kRssGrowthBoundKiB = std::int64_t{8} * 1024;
constexpr std::int64_t kCostOfAKeptByte = 1;
#endif
// The window's two queues keep the chunks a burst filled, up to their
// reserves, for the next burst: held on purpose, bounded, and no leak.
constexpr auto kKeptForNextBurstKiB = static_cast<std::int64_t>(2 * ArrivalQueue::kReservedChunks *
                                                                ArrivalQueue::kChunkArrivals * sizeof(Arrival) / 1024);

std::int64_t RssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

// Drops counted by the net device lines of /proc/thread-self/net/dev (the
// calling thread's namespace): receive drops of `name`, plus its transmit drops.
std::uint64_t DeviceDrops(const std::string& name)
{
    std::ifstream dev("/proc/thread-self/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string iface = line.substr(0, colon);
        iface.erase(0, iface.find_first_not_of(' '));
        if (iface != name)
            continue;
        std::istringstream fields(line.substr(colon + 1));
        std::uint64_t v[16] = {};
        for (std::uint64_t& x : v)
            fields >> x;
        return v[3] + v[11];  // rx drop, tx drop
    }
    return 0;
}

std::size_t Queued(sys::SocketHandle socket)
{
    int bytes = 0;
    const int fd = static_cast<int>(socket);
    return fd >= 0 && ::ioctl(fd, FIONREAD, &bytes) == 0 ? static_cast<std::size_t>(bytes) : 0;
}

class Flood : public WindowLab {};

TEST_F(Flood, AMillionDatagramsDuringASettingCommand)
{
    const auto testStart = Clock::now();
    Tally tally;
    Os().SetObserver(&tally);
    StartWindow();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Transport()->m_dwAppThreadId, 0u);
    // For measuring: a smaller receive buffer makes the kernel drop, and the
    // checks below must hold all the same.
    if (const char* size = std::getenv("ORVEL_FLOOD_RCVBUF")) {
        const int bytes = std::atoi(size);
        for (const int fd :
             {static_cast<int>(Transport()->m_sockBoot.handle()), static_cast<int>(Transport()->m_sockApp.handle())})
            ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes), 0);
    }

    // The command needs settings mode: the device of the veth's far end answers first.
    const Bytes first = Reply(kDevice);
    Window().OnConfigReply(first.data());
    Window().UpdateData(false);
    ASSERT_EQ(Window().m_strMode.ToUtf8(), "Настройка");

    // The sequence: every tenth datagram a device's answer, in turn; now and
    // then a huge one; the rest garbage.
    const std::vector<Datagram> valid = ValidAnswers();
    const std::vector<Datagram> garbage = Garbage();
    const std::vector<Datagram> huge = Huge();

    UdpCounters countersBefore;
    ASSERT_TRUE(lab.ReadUdpCounters(host, &countersBefore)) << lab.Error();
    const std::uint64_t hostDropsBefore = DeviceDrops("h0");
    Render();
    Relay().TakeShadow();
    const std::int64_t rssBefore = RssKiB();

    std::atomic<std::uint64_t> sentTotal{0};
    std::atomic<std::uint64_t> sentValid{0};
    std::atomic<std::uint64_t> refused{0};
    std::atomic<bool> senderDone{false};
    Clock::time_point sendEnd;
    std::thread sending([&] {
        sockaddr_in to[2] = {};
        for (int p = 0; p < 2; ++p) {
            to[p].sin_family = AF_INET;
            to[p].sin_port = htons(p == 0 ? PORT_BOOT_HOST : PORT_APP_HOST);
            ::inet_pton(AF_INET, kHost, &to[p].sin_addr);
        }
        constexpr int kBatch = 64;
        mmsghdr messages[kBatch];
        iovec vectors[kBatch];
        std::uint64_t seed = 20261222;
        const auto deadline = Clock::now() + kSendLimit;
        std::uint64_t i = 0;
        std::uint64_t validSent = 0;
        while (i < kDatagrams && Clock::now() < deadline) {
            int count = 0;
            std::uint64_t validInBatch = 0;
            for (; count < kBatch && i + static_cast<std::uint64_t>(count) < kDatagrams; ++count) {
                const std::uint64_t k = i + static_cast<std::uint64_t>(count);
                const Datagram* d = nullptr;
                if (k % kValidEvery == 0) {
                    d = &valid[(k / kValidEvery) % kFloodDevices];
                    ++validInBatch;
                } else if (k % kHugeEvery == 1) {
                    d = &huge[(k / kHugeEvery) % 2];
                } else {
                    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                    d = &garbage[(seed >> 33) % garbage.size()];
                }
                vectors[count] = {const_cast<std::uint8_t*>(d->bytes.data()), d->bytes.size()};
                messages[count] = {};
                messages[count].msg_hdr.msg_name = &to[d->port == PORT_BOOT_HOST ? 0 : 1];
                messages[count].msg_hdr.msg_namelen = sizeof(sockaddr_in);
                messages[count].msg_hdr.msg_iov = &vectors[count];
                messages[count].msg_hdr.msg_iovlen = 1;
            }
            const int n = ::sendmmsg(sender, messages, static_cast<unsigned>(count), 0);
            if (n < 0) {
                ++refused;  // ENOBUFS and the like: this datagram was never sent; try it again
                continue;
            }
            // Only whole batches count their valid share exactly; a short batch is resent from its gap.
            if (n == count)
                validSent += validInBatch;
            else
                for (int m = 0; m < n; ++m)
                    validSent += (i + static_cast<std::uint64_t>(m)) % kValidEvery == 0 ? 1 : 0;
            i += static_cast<std::uint64_t>(n);
            sentTotal = i;
        }
        sentValid = validSent;
        sendEnd = Clock::now();
        senderDone = true;
    });

    const auto commandStart = Clock::now();
    Window().OnSetCanSpeed();
    const auto commandEnd = Clock::now();
    sending.join();
    // The receive threads drain what is queued: both queues empty and both threads back in recv.
    const auto drainDeadline = Clock::now() + std::chrono::seconds(30);
    for (int quiet = 0; quiet < 20 && Clock::now() < drainDeadline;) {
        const bool idle = Queued(Transport()->m_sockBoot.handle()) == 0 &&
                          Queued(Transport()->m_sockApp.handle()) == 0 &&
                          Os().Began(PORT_BOOT_HOST) == Os().Batches(PORT_BOOT_HOST) + 1 &&
                          Os().Began(PORT_APP_HOST) == Os().Batches(PORT_APP_HOST) + 1;
        quiet = idle ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto drained = Clock::now();

    // Nothing rendered since the command began: the shadow holds what the window's queue holds.
    const RenderBatch pending = Relay().TakeShadow();
    const auto renderStart = Clock::now();
    Render();
    const auto rendered = Clock::now();
    const std::int64_t rssAfter = RssKiB();

    UdpCounters countersAfter;
    ASSERT_TRUE(lab.ReadUdpCounters(host, &countersAfter)) << lab.Error();
    const std::uint64_t hostDrops = DeviceDrops("h0") - hostDropsBefore;
    std::uint64_t deviceDrops = 0;
    ASSERT_TRUE(lab.RunIn(device, [&] { deviceDrops = DeviceDrops("d0"); }));
    const std::uint64_t rcvbuf = countersAfter.rcvbufErrors - countersBefore.rcvbufErrors;
    const std::uint64_t inErrors = countersAfter.inErrors - countersBefore.inErrors;
    const std::uint64_t read = Os().Returned(PORT_BOOT_HOST) + Os().Returned(PORT_APP_HOST);

    // Which devices the threads took, and so must be listed.
    std::set<std::string> mustList{SettingsLine(kDevice)};
    int neverTaken = 0;
    int neverReached = 0;
    std::uint64_t taken = 0;
    std::uint64_t repliesRead = 0;
    std::uint64_t announcementsRead = 0;
    for (int d = 0; d < kFloodDevices; ++d) {
        const std::uint32_t reads = tally.reached[static_cast<std::size_t>(d)].load();
        (d < kFloodDevices / 2 ? repliesRead : announcementsRead) += reads;
        if (reads == 0)
            ++neverReached;
        const std::uint32_t count = d < kFloodDevices / 2 ? tally.replies[static_cast<std::size_t>(d)].load()
                                                          : tally.announcements[static_cast<std::size_t>(d)].load();
        taken += count;
        if (count == 0)
            ++neverTaken;
        else
            mustList.insert(d < kFloodDevices / 2 ? SettingsLine(DeviceAddress(d)) : ApplicationLine(DeviceAddress(d)));
    }
    const std::vector<std::string> lines = Lines();
    const std::set<std::string> listed(lines.begin(), lines.end());

    // Input right after: a click selects a line, keys reach an edit box, and
    // "Выбрать" runs its command (a settings-mode line: 1 s) for that line.
    dialog::qt::DialogWidget(Window())->show();
    const auto inputStart = Clock::now();
    auto* list = qobject_cast<QListView*>(dialog::qt::WidgetOf(Window(), IDC_LIST_DEVICES));
    ASSERT_NE(list, nullptr);
    const QAbstractItemModel& model = *list->model();
    int row = model.rowCount() / 4;
    while (row < model.rowCount() && !model.index(row, 0).data().toString().endsWith(QStringLiteral("  Настройка ")))
        ++row;
    ASSERT_LT(row, model.rowCount());
    const QString chosen = model.index(row, 0).data().toString();
    list->scrollTo(model.index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(model.index(row, 0)).center());
    auto* canEdit = qobject_cast<QLineEdit*>(dialog::qt::WidgetOf(Window(), IDC_EDIT_CAN));
    ASSERT_NE(canEdit, nullptr);
    canEdit->clear();
    QTest::keyClicks(canEdit, "250");
    const auto inputEnd = Clock::now();
    EXPECT_EQ(canEdit->text().toStdString(), "250");
    Window().UpdateData(true);
    EXPECT_EQ(Window().m_strNewCanSpeed.ToUtf8(), "250");
    auto* select = dialog::qt::WidgetOf(Window(), IDC_BUTTON_SELECT);
    ASSERT_NE(select, nullptr);
    QTest::mouseClick(select, Qt::LeftButton);

    auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    const std::uint64_t handed = Relay().Replies() + Relay().Announcements();
    std::cout << "flood: " << sentTotal << " datagrams sent (" << sentValid << " valid) in "
              << ms(sendEnd - commandStart) << " ms, " << refused << " sends refused by the sender's kernel\n"
              << "flood: " << read << " read by the receive threads, " << handed << " answers handed on ("
              << Relay().Replies() << " replies, " << Relay().Announcements() << " announcements)\n"
              << "flood: kernel drops: " << rcvbuf << " RcvbufErrors, " << inErrors << " InErrors, " << hostDrops
              << " at h0, " << deviceDrops << " at d0\n"
              << "flood: devices reached " << kFloodDevices - neverReached << ", taken " << kFloodDevices - neverTaken
              << " of " << kFloodDevices << "; pending batch at its peak " << pending.lines.size() << " lines\n"
              << "flood: RSS " << rssBefore << " KiB before, " << rssAfter << " KiB after (+" << rssAfter - rssBefore
              << " KiB)\n"
              << "flood: command " << ms(commandEnd - commandStart) << " ms, drained " << ms(drained - commandEnd)
              << " ms after it, rendered in " << ms(rendered - renderStart) << " ms, input in "
              << ms(inputEnd - inputStart) << " ms, test " << ms(Clock::now() - testStart) << " ms" << std::endl;

    EXPECT_EQ(sentTotal.load(), kDatagrams) << "the sender ran out of time";
    EXPECT_GT(ms(commandEnd - commandStart), 9000) << "the command ran in real time";
    EXPECT_EQ(tally.strangers.load(), 0u) << "garbage was taken as an answer";
    // Every datagram sent is read or counted as dropped by the kernel.
    EXPECT_EQ(read + inErrors + hostDrops + deviceDrops, sentTotal.load());
    // The threads handed on exactly what the model says they took: every
    // reply read and every announcement read, none lost behind garbage.
    EXPECT_EQ(Relay().Replies() + Relay().Announcements(), taken);
    EXPECT_EQ(Relay().Replies(), repliesRead);
    EXPECT_EQ(Relay().Announcements(), announcementsRead);
    // The batch coalesces: one entry per distinct device, not per datagram.
    EXPECT_EQ(pending.lines.size(), static_cast<std::size_t>(kFloodDevices - neverTaken));
    EXPECT_EQ(lines.size(), listed.size()) << "a device listed twice";
    EXPECT_EQ(listed, mustList);
    EXPECT_LT(rssAfter - rssBefore, kRssGrowthBoundKiB + kCostOfAKeptByte * kKeptForNextBurstKiB);
    EXPECT_EQ(Window().m_listDevices.GetCurSel(), row);
    EXPECT_EQ(Window().m_strSelected.ToUtf8(), chosen.left(chosen.size() - 12).toStdString());
}

}  // namespace
}  // namespace orvel::test