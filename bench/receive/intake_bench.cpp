// SPDX-License-Identifier: MIT
// Intake at line rate with a workstation's stock receive buffer: the line-rate
// sender's crowd (every device answers in both channels) against the real
// window with its real transport, against orvelctl discover, and against a
// bare receive loop in the same run, all in a private network.
//   bench_intake [--devices N] [--steps K]
// Prints key=value lines:
//   ctl_*       orvelctl discover at the sender's full rate
//   search_*    the window's search ("Поиск устройств") answered at full rate
//   full_*      the window and the bare loop, no command running, full rate
//   lossless_*  the highest rate at which nothing was dropped, found by
//               halving between 0 and the full rate in K steps, the window
//               and the bare loop taking turns at each rate

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "bare_receiver.h"
#include "bench/lab/lab_window.h"
#include "bench/lab/line_rate_crowd.h"
#include "bench/lab/proc_figures.h"
#include "bench/lab/stock_receive_buffer.h"
#include "bench/lab/window_lab.h"
#include "processor_set.h"
#include "tests/support/child_process.h"
#include "ui/orvel_configdlg.h"

namespace {

using orvel::bench::WindowLab;

constexpr char kWorkstation[] = "10.77.0.1";
constexpr std::uint16_t kBareReplyPort = 51027;
constexpr std::uint16_t kBareAnnouncePort = 51025;
constexpr int kSenderTimeoutMs = 35000;
constexpr int kSettleMs = 2000;  // after the last datagram, for the window to catch up
constexpr int kIdleMs = 300;

struct Run {
    long sent = 0;
    double rate = 0;  // the sender's achieved rate, datagrams a second
    double elapsedMs = 0;
    long taken = 0;  // lines listed, or datagrams the bare loop received
    long dropped = 0;
    bool lossless = false;
};

std::string g_scratch;
std::string g_senderProcessors;  // --cpus for the sender; empty: it shares them all

bool StartCrowd(WindowLab& lab, orvel::bench::LineRateCrowd& crowd, int devices, std::vector<std::string> args)
{
    args.insert(args.end(), {"--devices", std::to_string(devices)});
    if (!g_senderProcessors.empty())
        args.insert(args.end(), {"--cpus", g_senderProcessors});
    std::string why;
    if (crowd.Start(lab, args, g_scratch, &why))
        return true;
    std::fprintf(stderr, "bench_intake: %s\n", why.c_str());
    return false;
}

void TakeFigures(const orvel::bench::LineRateCrowd& crowd, Run* run)
{
    const orvel::bench::CrowdFigures figures = crowd.Figures();
    run->sent = figures.sent;
    run->rate = figures.ratePerSecond;
    run->elapsedMs = figures.elapsedMs;
}

std::uint64_t Drops()
{
    orvel::bench::UdpFigures figures;
    orvel::bench::ReadUdpFigures(&figures);
    return figures.rcvbufErrors;
}

// orvelctl discover (CSV), capped like the window, before the window exists.
Run Orvelctl(WindowLab& lab, int devices, long* distinct)
{
    Run run;
    orvel::bench::LineRateCrowd crowd;
    // Each device in one mode: one answering in both would be two devices at one address to orvelctl.
    if (!StartCrowd(lab, crowd, devices, {"--answer", "--kinds", "split"}))
        return run;
    const std::uint64_t before = Drops();
    ::setenv("LD_PRELOAD", RCVBUF_CAP_PRELOAD, 1);
    ::setenv("ORVEL_RCVBUF_CAP", std::to_string(orvel::bench::STOCK_RMEM_MAX).c_str(), 1);
    std::string output;
    orvel::test::RunInNamespace(-1, {ORVELCTL_BIN, "--csv", "discover"}, 60000, &output);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("ORVEL_RCVBUF_CAP");
    run.dropped = static_cast<long>(Drops() - before);
    crowd.Ended(10000);
    TakeFigures(crowd, &run);
    std::istringstream lines(output);
    std::string line;
    std::set<std::string> addresses;
    // Device rows have as many fields as the header names; the output carries
    // the transport's log lines too.
    long commas = -1;
    while (std::getline(lines, line)) {
        if (commas < 0 && line.rfind("address,", 0) == 0)
            commas = std::count(line.begin(), line.end(), ',');
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) ||
            std::count(line.begin(), line.end(), ',') != commas)
            continue;
        ++run.taken;
        addresses.insert(line.substr(0, line.find(',')));
    }
    *distinct = static_cast<long>(addresses.size());
    run.lossless = *distinct == devices && run.dropped == 0;
    return run;
}

Run Window(WindowLab& lab, COrvel_configDlg& dlg, int devices, double rate)
{
    Run run;
    dlg.m_listDevices.ResetContent();
    // The window idle when the answers come, as with no command running: not
    // still laying out and painting the emptied list, which is this
    // benchmark's doing and takes its thread for milliseconds.
    orvel::bench::SpinUntil([] { return false; }, kIdleMs);
    const std::uint64_t before = Drops();
    orvel::bench::LineRateCrowd crowd;
    if (!StartCrowd(lab, crowd, devices, {"--to", kWorkstation, "--rate", std::to_string(rate)}))
        return run;
    orvel::bench::SpinUntil([&] { return crowd.Ended(); }, kSenderTimeoutMs);
    orvel::bench::SpinUntil([&] { return dlg.m_listDevices.GetCount() >= devices; }, kSettleMs);
    run.taken = dlg.m_listDevices.GetCount();
    run.dropped = static_cast<long>(Drops() - before);
    TakeFigures(crowd, &run);
    run.lossless = run.taken == devices && run.dropped == 0;
    return run;
}

Run Bare(WindowLab& lab, orvel::bench::BareReceiver& bare, int devices, double rate)
{
    Run run;
    bare.Reset();
    const std::uint64_t before = Drops();
    orvel::bench::LineRateCrowd crowd;
    if (!StartCrowd(lab, crowd, devices,
                    {"--to", kWorkstation, "--rate", std::to_string(rate), "--ports",
                     std::to_string(kBareReplyPort) + "," + std::to_string(kBareAnnouncePort)}))
        return run;
    crowd.Ended(kSenderTimeoutMs);
    TakeFigures(crowd, &run);
    for (int i = 0; i < 200 && bare.Received() < run.sent; ++i)
        ::usleep(1000);
    run.taken = bare.Received();
    run.dropped = static_cast<long>(Drops() - before);
    run.lossless = run.sent > 0 && run.taken == run.sent && run.dropped == 0;
    return run;
}

void Print(const char* prefix, const Run& run)
{
    std::printf("%s_sent=%ld\n%s_rate_per_s=%.0f\n%s_taken=%ld\n%s_dropped=%ld\n%s_lossless=%s\n", prefix, run.sent,
                prefix, run.rate, prefix, run.taken, prefix, run.dropped, prefix, run.lossless ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv)
{
    int devices = 10000;
    int steps = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--devices") == 0)
            devices = std::clamp(std::atoi(argv[i + 1]), 1, 65534);
        else if (std::strcmp(argv[i], "--steps") == 0)
            steps = std::clamp(std::atoi(argv[i + 1]), 0, 20);
    }

    // The sender stands in for the network: its four threads get processors
    // of their own, and this process (with the window, the bare loop and
    // orvelctl, which inherit it) the rest. First, before any thread exists.
    const orvel::bench::ProcessorSplit split = orvel::bench::KeepApartFromSender(orvel::bench::kSenderThreads);
    g_senderProcessors = orvel::bench::FormatProcessors(split.sender);

    WindowLab lab;
    std::string why;
    if (!lab.Start({}, &why))
        return orvel::bench::LabDidNotStart(why);
    char scratch[] = "/tmp/orvel-bench-intake-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
        return 1;
    g_scratch = scratch;
    std::printf("devices=%d\ndatagrams=%d\nreceive_buffer_cap=%d\n", devices, 2 * devices,
                orvel::bench::STOCK_RMEM_MAX);
    std::printf("sender_processors=%s\nmeasured_processors=%s\n",
                g_senderProcessors.empty() ? "shared" : g_senderProcessors.c_str(),
                g_senderProcessors.empty() ? "shared" : orvel::bench::FormatProcessors(split.measured).c_str());

    long ctlDistinct = 0;
    const Run ctl = Orvelctl(lab, devices, &ctlDistinct);
    Print("ctl", ctl);
    std::printf("ctl_devices_listed=%ld\n", ctlDistinct);
    std::fflush(stdout);

    static orvel::bench::StockReceiveBufferSys stock;  // the receive threads outlive main
    orvel::sys::SetCurrent(&stock);
    const orvel::bench::ShownWindow app(argc, argv, "bench_intake");
    if (app.window() == nullptr)
        return 1;
    COrvel_configDlg& dlg = *app.window();
    static orvel::bench::BareReceiver bare;
    if (!bare.Start(kBareReplyPort, kBareAnnouncePort,
                    orvel::bench::STOCK_RMEM_MAX)) {  // what the cap leaves the transport
        std::fprintf(stderr, "bench_intake: the bare loop cannot bind its ports\n");
        return 1;
    }

    // A search answered at full rate: the answers wait while the sequence sleeps.
    {
        Run search;
        const std::uint64_t before = Drops();
        orvel::bench::LineRateCrowd crowd;
        if (StartCrowd(lab, crowd, devices, {"--answer"})) {
            dlg.OnSearch();
            orvel::bench::SpinUntil([&] { return dlg.m_listDevices.GetCount() >= devices; }, kSettleMs);
            crowd.Ended(5000);
            search.taken = dlg.m_listDevices.GetCount();
            search.dropped = static_cast<long>(Drops() - before);
            TakeFigures(crowd, &search);
            search.lossless = search.taken == devices && search.dropped == 0;
        }
        Print("search", search);
    }

    const Run fullWindow = Window(lab, dlg, devices, 0);
    const Run fullBare = Bare(lab, bare, devices, 0);
    Print("full_window", fullWindow);
    Print("full_bare", fullBare);
    std::fflush(stdout);

    // Halving between a rate known lossless (0) and the full rate, for each.
    double hi[2] = {fullWindow.rate, fullBare.rate};
    double lo[2] = {0, 0};
    double loAchieved[2] = {0, 0};
    const bool fullLossless[2] = {fullWindow.lossless, fullBare.lossless};
    for (int k = 0; k < 2; ++k)
        if (fullLossless[k])
            lo[k] = loAchieved[k] = k == 0 ? fullWindow.rate : fullBare.rate;
    for (int step = 0; step < steps; ++step) {
        for (int k = 0; k < 2; ++k) {
            if (fullLossless[k])
                continue;
            const double rate = (lo[k] + hi[k]) / 2;
            const Run run = k == 0 ? Window(lab, dlg, devices, rate) : Bare(lab, bare, devices, rate);
            std::fprintf(stderr, "%s at %.0f/s: %s (%.0f/s achieved, %ld dropped)\n", k == 0 ? "window" : "bare", rate,
                         run.lossless ? "lossless" : "lossy", run.rate, run.dropped);
            if (run.lossless) {
                lo[k] = rate;
                loAchieved[k] = run.rate;
            } else {
                hi[k] = rate;
            }
        }
    }
    std::printf("lossless_window_rate_per_s=%.0f\n", loAchieved[0]);
    std::printf("lossless_bare_rate_per_s=%.0f\n", loAchieved[1]);
    std::printf("lossless_ratio=%.3f\n", loAchieved[1] > 0 ? loAchieved[0] / loAchieved[1] : 0.0);
    std::fflush(stdout);

    ::rmdir(scratch);
    // The transport's threads block in their receive for the whole run.
    std::_Exit(0);
}
