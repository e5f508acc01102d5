// SPDX-License-Identifier: MIT
// Discovery at scale, end to end: the real window with its real transport in
// a private network, the simulator's crowd next door.
//   bench_scale --devices N        one search ("Поиск устройств"), N devices
//                                  answer it in both channels at once
//   bench_scale --announcements N  no command running: one discovery goes
//                                  out and N announcements come back
// Prints key=value lines: the lines listed against the devices that
// answered, the time from the end of the search sequence (or from the
// discovery) to the first paint of the list that shows the last line, the
// datagrams received and dropped by full receive buffers, and memory.
#include <QApplication>
#include <QListWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bench/lab/lab_window.h"
#include "bench/lab/proc_figures.h"
#include "bench/lab/window_lab.h"
#include "net/udps.h"
#include "protocol/app_messages.h"
#include "ui/orvel_configdlg.h"
#include "ui/resource_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kShowTimeoutMs = 60000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Notes the first paint of the list's viewport once the list is complete.
class ListWatch : public QObject {
public:
    ListWatch(COrvel_configDlg& dlg, int wanted) : m_dlg(dlg), m_wanted(wanted)
    {
        qobject_cast<QListWidget*>(orvel::dialog::qt::WidgetOf(dlg, IDC_LIST_DEVICES))
            ->viewport()
            ->installEventFilter(this);
    }
    bool Shown() const
    {
        return m_shown;
    }
    Clock::time_point ShownAt() const
    {
        return m_shownAt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_shown && event->type() == QEvent::Paint && m_dlg.m_listDevices.GetCount() >= m_wanted) {
            m_shown = true;
            m_shownAt = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    COrvel_configDlg& m_dlg;
    int m_wanted;
    bool m_shown = false;
    Clock::time_point m_shownAt;
};

// The simulator's "crowd sent S of N <what> to A:P in T ms" lines, summed.
struct Burst {
    long sent = 0;
    long ms = 0;
};

Burst CrowdSent(const std::string& log, const char* what)
{
    Burst burst;
    for (std::size_t at = log.find("crowd sent "); at != std::string::npos; at = log.find("crowd sent ", at + 1)) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        if (line.find(what) == std::string::npos)
            continue;
        burst.sent += std::strtol(line.c_str() + std::strlen("crowd sent "), nullptr, 10);
        const std::size_t in = line.rfind(" in ");
        if (in != std::string::npos)
            burst.ms += std::strtol(line.c_str() + in + 4, nullptr, 10);
    }
    return burst;
}

int Usage()
{
    std::fputs("usage: bench_scale --devices N | --announcements N   (1..100000; needs root)\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const bool search = std::strcmp(argv[1], "--devices") == 0;
    if (!search && std::strcmp(argv[1], "--announcements") != 0)
        return Usage();
    const int count = std::atoi(argv[2]);
    if (count < 1 || count > 100000)
        return Usage();

    orvel::bench::WindowLab lab;
    std::string why;
    if (!lab.Start({}, &why)) {
        std::printf("skipped=%s\n", why.c_str());
        return orvel::bench::EXIT_SKIPPED;
    }
    char scratch[] = "/tmp/orvel-bench-scale-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
        return 1;
    const std::string simLog = std::string(scratch) + "/devsim.log";
    const pid_t simulator = lab.StartSimulator({"--many", std::to_string(count)}, simLog, &why);
    if (simulator < 0) {
        std::fprintf(stderr, "bench_scale: %s\n", why.c_str());
        return 1;
    }

    orvel::bench::DefaultToOffscreen();
    QApplication application(argc, argv);
    orvel::test::WindowHarness harness;
    COrvel_configDlg* shownWindow = orvel::bench::ShowWithTransport(harness);
    if (shownWindow == nullptr) {
        std::fprintf(stderr, "bench_scale: the transport did not find the lab's one network\n");
        return 1;
    }
    COrvel_configDlg& dlg = *shownWindow;
    ListWatch watch(dlg, count);
    const long rssBefore = orvel::bench::StatusKb(0, "VmRSS");
    const long peakBefore = orvel::bench::StatusKb(0, "VmHWM");
    orvel::bench::UdpFigures udpBefore;
    orvel::bench::ReadUdpFigures(&udpBefore);

    const Clock::time_point start = Clock::now();
    if (search) {
        dlg.OnSearch();
    } else {
        const orvel::AppDiscoverMessage discover = orvel::MakeAppDiscover();
        g_pUdp->SendAppBroadcast(discover.data(), orvel::APP_DISCOVER_SIZE);
    }
    const Clock::time_point sequenceEnd = Clock::now();
    const bool shown = orvel::bench::SpinUntil([&] { return watch.Shown(); }, kShowTimeoutMs);
    // Stragglers: give the receive side a moment to prove there are no more.
    orvel::bench::SpinUntil([] { return false; }, 300);

    orvel::bench::UdpFigures udpAfter;
    orvel::bench::ReadUdpFigures(&udpAfter);
    const std::string log = orvel::bench::ReadText(simLog);
    const Burst replies = CrowdSent(log, "configuration replies");
    const Burst announcements = CrowdSent(log, "announcements");
    // Each crowd member answers in every channel asked: distinct devices are
    // the larger of the two bursts.
    const long answered = std::max(replies.sent, announcements.sent);
    const int lines = dlg.m_listDevices.GetCount();

    std::printf("scenario=%s\n", search ? "search" : "announcements");
    std::printf("devices=%d\n", count);
    std::printf("answered=%ld\n", answered);
    std::printf("lines=%d\n", lines);
    std::printf("complete=%s\n", lines == answered && answered == count ? "yes" : "no");
    std::printf("sent_replies=%ld\nsent_announcements=%ld\n", replies.sent, announcements.sent);
    std::printf("send_burst_ms=%ld\n", replies.ms + announcements.ms);
    std::printf("received_datagrams=%llu\n",
                static_cast<unsigned long long>(udpAfter.inDatagrams - udpBefore.inDatagrams));
    std::printf("rcvbuf_drops=%llu\n", static_cast<unsigned long long>(udpAfter.rcvbufErrors - udpBefore.rcvbufErrors));
    std::printf("sequence_ms=%.1f\n", Ms(sequenceEnd - start));
    if (shown)
        std::printf("end_to_last_line_ms=%.1f\n", Ms(watch.ShownAt() - sequenceEnd));
    else
        std::printf("end_to_last_line_ms=never\n");
    std::printf("rss_before_kb=%ld\nrss_after_kb=%ld\n", rssBefore, orvel::bench::StatusKb(0, "VmRSS"));
    std::printf("peak_before_kb=%ld\npeak_kb=%ld\n", peakBefore, orvel::bench::StatusKb(0, "VmHWM"));
    std::fflush(stdout);

    lab.StopSimulator(simulator);
    std::remove(simLog.c_str());
    ::rmdir(scratch);
    // The transport's threads block in recv for the whole run, as in the
    // program; leave without unwinding the window under them.
    std::_Exit(shown && lines == count ? 0 : 3);
}
