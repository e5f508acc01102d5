// SPDX-License-Identifier: MIT
// Discovery at scale, end to end: the real window with its real transport and
// a workstation's stock receive buffer in a private network, the line-rate
// sender's crowd next door (devices on 10.78.0.0/16, every one answering in
// both channels at the sender's full rate).
//   bench_scale --devices N        one search ("Поиск устройств"), N devices
//                                  answer it in both channels at once
//   bench_scale --announcements N  no command running: one discovery goes
//                                  out and N announcements come back
// Prints key=value lines: the lines listed against the devices that
// answered and whether they stand sorted, the time from the end of the search
// sequence (or from the discovery) to the first paint of the list that shows
// the last line, the event loop's longest stall meanwhile (a 1 ms timer's
// largest gap), the datagrams received and dropped by full receive buffers,
// and memory.
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "processor_set.h"
#include "bench/lab/lab_window.h"
#include "bench/lab/line_rate_crowd.h"
#include "bench/lab/proc_figures.h"
#include "bench/lab/stock_receive_buffer.h"
#include "bench/lab/window_lab.h"
#include "net/udps.h"
#include "protocol/app_messages.h"
#include "ui/orvel_configdlg.h"
#include "ui/resource_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kShowTimeoutMs = 30000;
constexpr int kSettleMs = 1000;     // no growth for this long: the answers that came are all listed
constexpr int kMaxDevices = 65534;  // one /16

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Notes the first paint of the list's viewport that shows its last line: the
// first after the list reached the lines wanted or, when answers were lost,
// the first after its last growth.
class ListWatch : public QObject {
public:
    ListWatch(COrvel_configDlg& dlg, int wanted) : m_dlg(dlg), m_wanted(wanted)
    {
        qobject_cast<QListView*>(orvel::dialog::qt::WidgetOf(dlg, IDC_LIST_DEVICES))
            ->viewport()
            ->installEventFilter(this);
    }
    /// Every line wanted is shown, or the list has not grown for settleMs.
    bool Done(int settleMs) const
    {
        const int count = m_dlg.m_listDevices.GetCount();
        if (count != m_lastCount) {
            m_lastCount = count;
            m_grewAt = Clock::now();
        }
        return (count >= m_wanted && m_paintedCount >= m_wanted) ||
               (count > 0 && m_paintedCount == count && Clock::now() - m_grewAt > std::chrono::milliseconds(settleMs));
    }
    bool Shown() const
    {
        return m_paintedCount > 0;
    }
    Clock::time_point ShownAt() const
    {
        return m_shownAt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int count = m_dlg.m_listDevices.GetCount();
        if (event->type() == QEvent::Paint && count != m_paintedCount) {
            m_paintedCount = count;
            m_shownAt = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    COrvel_configDlg& m_dlg;
    int m_wanted;
    int m_paintedCount = 0;
    Clock::time_point m_shownAt;
    mutable int m_lastCount = -1;
    mutable Clock::time_point m_grewAt;
};

// A 1 ms timer on the window's thread: the largest gap between its ticks is
// the longest the event loop went without serving anything.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.nsecsElapsed();
            m_clock.restart();
            m_longestNs = std::max(m_longestNs, gap);
        });
    }
    void Start()
    {
        m_longestNs = 0;
        m_clock.start();
        m_timer.start();
    }
    double StopMs()
    {
        m_timer.stop();
        m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed());
        return static_cast<double>(m_longestNs) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
};

bool Sorted(const std::vector<orvel::dialog::CString>& lines)
{
    return std::is_sorted(
        lines.begin(), lines.end(),
        [](const orvel::dialog::CString& a, const orvel::dialog::CString& b) { return a.CompareNoCase(b) < 0; });
}

int Usage()
{
    std::fputs("usage: bench_scale --devices N | --announcements N   (1..65534; needs root)\n", stderr);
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
    if (count < 1 || count > kMaxDevices)
        return Usage();

    // The sender on processors of its own, as in the intake benchmark.
    const orvel::bench::ProcessorSplit split = orvel::bench::KeepApartFromSender(orvel::bench::kSenderThreads);

    orvel::bench::WindowLab lab;
    std::string why;
    if (!lab.Start({}, &why))
        return orvel::bench::LabDidNotStart(why);
    char scratch[] = "/tmp/orvel-bench-scale-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
        return 1;
    orvel::bench::LineRateCrowd crowd;
    std::vector<std::string> args{"--answer", "--devices", std::to_string(count), "--network", "10.78.0.0/16"};
    if (!search)
        args.insert(args.end(), {"--kinds", "announcements"});
    if (!split.sender.empty())
        args.insert(args.end(), {"--cpus", orvel::bench::FormatProcessors(split.sender)});
    std::printf("sender_processors=%s\n",
                split.sender.empty() ? "shared" : orvel::bench::FormatProcessors(split.sender).c_str());
    if (!crowd.Start(lab, args, scratch, &why)) {
        std::fprintf(stderr, "bench_scale: %s\n", why.c_str());
        return 1;
    }

    static orvel::bench::StockReceiveBufferSys stock;  // the receive threads outlive main
    orvel::sys::SetCurrent(&stock);
    const orvel::bench::ShownWindow app(argc, argv, "bench_scale");
    if (app.window() == nullptr)
        return 1;
    COrvel_configDlg& dlg = *app.window();
    ListWatch watch(dlg, count);
    StallProbe probe;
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
    probe.Start();
    orvel::bench::SpinUntil([&] { return watch.Done(kSettleMs); }, kShowTimeoutMs);
    const bool shown = watch.Shown();
    const double longestStallMs = probe.StopMs();
    crowd.Ended(5000);

    orvel::bench::UdpFigures udpAfter;
    orvel::bench::ReadUdpFigures(&udpAfter);
    const orvel::bench::CrowdFigures sent = crowd.Figures();
    const std::vector<orvel::dialog::CString>& lines = dlg.m_listDevices.Lines();
    const long answered = sent.sent == sent.wanted ? count : -1;

    std::printf("scenario=%s\n", search ? "search" : "announcements");
    std::printf("devices=%d\n", count);
    std::printf("answered=%ld\n", answered);
    const auto listed = static_cast<long>(lines.size());
    std::printf("lines=%ld\n", listed);
    std::printf("sorted=%s\n", Sorted(lines) ? "yes" : "no");
    std::printf("complete=%s\n", listed == count && answered == count && Sorted(lines) ? "yes" : "no");
    std::printf("sent_datagrams=%ld\n", sent.sent);
    std::printf("send_burst_ms=%.1f\nsend_rate_per_s=%.0f\n", sent.elapsedMs, sent.ratePerSecond);
    std::printf("received_datagrams=%llu\n",
                static_cast<unsigned long long>(udpAfter.inDatagrams - udpBefore.inDatagrams));
    std::printf("rcvbuf_drops=%llu\n", static_cast<unsigned long long>(udpAfter.rcvbufErrors - udpBefore.rcvbufErrors));
    std::printf("sequence_ms=%.1f\n", Ms(sequenceEnd - start));
    if (shown)
        std::printf("end_to_last_line_ms=%.1f\n", Ms(watch.ShownAt() - sequenceEnd));
    else
        std::printf("end_to_last_line_ms=never\n");
    std::printf("longest_stall_ms=%.1f\n", longestStallMs);
    std::printf("rss_before_kb=%ld\nrss_after_kb=%ld\n", rssBefore, orvel::bench::StatusKb(0, "VmRSS"));
    std::printf("peak_before_kb=%ld\npeak_kb=%ld\n", peakBefore, orvel::bench::StatusKb(0, "VmHWM"));
    std::fflush(stdout);

    ::rmdir(scratch);
    // The transport's threads block in their receive for the whole run, as in
    // the program; leave without unwinding the window under them.
    std::_Exit(shown && listed == count ? 0 : 3);
}
