// SPDX-License-Identifier: MIT
// A busy workstation: a busy loop at normal priority on every processor the
// window (and orvelctl) may use, a stock receive buffer, and a crowd of the
// simulator's answering each query and each discovery back to back, as a
// switch delivers a broadcast's answers. orvelctl discover and the window's
// search, each run several times, in a private network.
//   bench_busy [--devices N] [--runs R] [--cores K] [--rcvbuf BYTES] [--only window|ctl]
// N devices answer in each channel (2N in all, N in each mode); the window and
// orvelctl keep to K processors, each with a busy loop of its own. Prints
// key=value lines: per run (ctl_run=, window_run=) the devices listed, the
// drops of the first round and of the whole search (the kernel's count), the
// rounds and the length; then for each a summary (*_whole, *_first_lossy ...).
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/lab/lab_window.h"
#include "bench/lab/proc_figures.h"
#include "bench/lab/stock_receive_buffer.h"
#include "bench/lab/window_lab.h"
#include "processor_set.h"
#include "tests/support/child_process.h"
#include "ui/orvel_configdlg.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvel::bench::WindowLab;

constexpr int kSimulatorProcessors = 2;  // the network's stand-in, apart from the measured ones
constexpr int kBusyLimitS = 900;         // a busy loop ends by itself after this, whatever happens here
constexpr int kCtlTimeoutMs = 60000;
constexpr int kSettleMs = 1000;  // no new line for this long: what came is listed
constexpr int kListLimitMs = 15000;
constexpr long kCsvCommas = 7;  // orvelctl --csv: at least eight fields a device
// The crowd on the lab's own network, clear of its two addresses: the
// window's directed broadcast is the crowd network's.
constexpr char kCrowdBase[] = "10.77.1.1/16";

struct Run {
    long listed = 0;
    long firstDrops = 0;  // as the program told it; the whole search's when it tells nothing
    long drops = 0;       // the kernel's count over the whole search
    int rounds = 1;
    double ms = 0;
};

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::uint64_t KernelDrops()
{
    orvel::bench::UdpFigures figures;
    orvel::bench::ReadUdpFigures(&figures);
    return figures.rcvbufErrors;
}

// The number after `prefix` in the first line that starts with it, or -1.
long NumberAfter(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(prefix);
        if (at != std::string::npos)
            return std::atol(line.c_str() + at + prefix.size());
    }
    return -1;
}

long CountOf(const std::string& text, const std::string& what)
{
    long n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Each of the busy loops keeps to one processor; none outlives kBusyLimitS or this process.
std::vector<pid_t> StartBusyLoops(const std::vector<int>& processors)
{
    std::vector<pid_t> loops;
    const pid_t parent = ::getpid();
    for (const int processor : processors) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(processor, &set);
            ::sched_setaffinity(0, sizeof set, &set);
            const Clock::time_point end = Clock::now() + std::chrono::seconds(kBusyLimitS);
            volatile std::uint64_t spins = 0;
            while (::getppid() == parent && Clock::now() < end)
                for (int i = 0; i < 100000; ++i)
                    spins = spins + 1;
            ::_exit(0);
        }
        if (pid > 0)
            loops.push_back(pid);
    }
    return loops;
}

void StopBusyLoops(const std::vector<pid_t>& loops)
{
    for (const pid_t pid : loops)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : loops)
        ::waitpid(pid, nullptr, 0);
}

Run Orvelctl(int rcvbuf)
{
    Run run;
    const std::uint64_t before = KernelDrops();
    ::setenv("LD_PRELOAD", RCVBUF_CAP_PRELOAD, 1);
    ::setenv("ORVEL_RCVBUF_CAP", std::to_string(rcvbuf).c_str(), 1);
    std::string output;
    const Clock::time_point start = Clock::now();
    orvel::test::RunInNamespace(-1, {ORVELCTL_BIN, "--csv", "discover"}, kCtlTimeoutMs, &output);
    run.ms = Since(start);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("ORVEL_RCVBUF_CAP");
    run.drops = static_cast<long>(KernelDrops() - before);
    std::set<std::string> devices;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0 &&
            std::count(line.begin(), line.end(), ',') >= kCsvCommas)
            devices.insert(line);
    run.listed = static_cast<long>(devices.size());
    run.rounds = 1 + static_cast<int>(CountOf(output, "asking again"));
    const long told = NumberAfter(output, "in round 1 the system dropped ");
    run.firstDrops = told >= 0 ? told : run.rounds == 1 ? run.drops : 0;
    return run;
}

// The stock buffer, and the window's log lines kept for the run to read.
class BusySys : public orvel::bench::StockReceiveBufferSys {
public:
    using StockReceiveBufferSys::StockReceiveBufferSys;
    void Log(const char* text) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_log += text;
            m_log += '\n';
        }
        StockReceiveBufferSys::Log(text);
    }
    std::string TakeLog()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_log, {});
    }

private:
    std::mutex m_mutex;
    std::string m_log;
};

Run Window(COrvel_configDlg& dlg, BusySys& os, long wanted)
{
    Run run;
    os.TakeLog();
    const std::uint64_t before = KernelDrops();
    const Clock::time_point start = Clock::now();
    dlg.OnSearch();
    run.ms = Since(start);
    // Listed once the list stops growing (or is whole).
    const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(kListLimitMs);
    int count = -1;
    while (Clock::now() < limit && count != dlg.m_listDevices.GetCount() && count < wanted) {
        count = dlg.m_listDevices.GetCount();
        orvel::bench::SpinUntil([&] { return dlg.m_listDevices.GetCount() >= wanted; }, kSettleMs);
    }
    run.listed = dlg.m_listDevices.GetCount();
    run.drops = static_cast<long>(KernelDrops() - before);
    const std::string log = os.TakeLog();
    run.rounds = 1 + static_cast<int>(CountOf(log, "asking again"));
    const long told = NumberAfter(log, "Search round 1: the system dropped ");
    run.firstDrops = told >= 0 ? told : run.rounds == 1 ? run.drops : 0;
    return run;
}

void Print(const char* kind, int i, const Run& r)
{
    std::printf("%s_run=%d listed=%ld first_round_drops=%ld drops=%ld rounds=%d ms=%.0f\n", kind, i, r.listed,
                r.firstDrops, r.drops, r.rounds, r.ms);
    std::fflush(stdout);
}

void Summary(const char* kind, const std::vector<Run>& runs, long wanted)
{
    std::vector<double> ms;
    std::vector<long> drops;
    long whole = 0;
    long lossy = 0;
    long least = wanted;
    int mostRounds = 0;
    std::set<int> rounds;
    for (const Run& r : runs) {
        whole += r.listed == wanted ? 1 : 0;
        lossy += r.firstDrops > 0 ? 1 : 0;
        least = std::min(least, r.listed);
        ms.push_back(r.ms);
        drops.push_back(r.firstDrops);
        rounds.insert(r.rounds);
        mostRounds = std::max(mostRounds, r.rounds);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(drops.begin(), drops.end());
    std::string roundList;
    for (const int n : rounds)
        roundList += (roundList.empty() ? "" : "/") + std::to_string(n);
    const std::size_t mid = runs.empty() ? 0 : (runs.size() - 1) / 2;
    std::printf("%s_runs=%zu\n%s_whole=%ld\n%s_least_listed=%ld\n%s_first_lossy=%ld\n", kind, runs.size(), kind, whole,
                kind, least, kind, lossy);
    if (!runs.empty())
        std::printf("%s_first_drops_median=%ld\n%s_first_drops_max=%ld\n%s_rounds=%s\n%s_ms_median=%.0f\n"
                    "%s_ms_max=%.0f\n",
                    kind, drops[mid], kind, drops.back(), kind, roundList.c_str(), kind, ms[mid], kind, ms.back());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int devices = 1000;
    int runs = 10;
    int cores = 6;
    int rcvbuf = orvel::bench::STOCK_RMEM_MAX;
    std::string only;  // "window" or "ctl": that program alone
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--devices") == 0)
            devices = std::clamp(value, 1, 30000);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::clamp(value, 0, 100);
        else if (std::strcmp(argv[i], "--cores") == 0)
            cores = std::clamp(value, 1, 64);
        else if (std::strcmp(argv[i], "--rcvbuf") == 0)
            rcvbuf = std::clamp(value, 1, orvel::bench::STOCK_RMEM_MAX);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    const long wanted = 2L * devices;

    // The simulator on processors of its own, the measured programs and their
    // busy loops on the rest; with too few processors, fewer busy loops, and
    // at the last everything shares. First, before any thread exists.
    const std::vector<int> allowed = orvel::bench::AllowedProcessors();
    if (allowed.empty())
        return 1;
    const int n = static_cast<int>(allowed.size());
    const bool apart = n > kSimulatorProcessors;
    cores = std::min(cores, apart ? n - kSimulatorProcessors : n);
    const std::vector<int> simulator =
        apart ? std::vector<int>(allowed.begin(), allowed.begin() + kSimulatorProcessors) : allowed;
    const std::vector<int> measured(allowed.end() - cores, allowed.end());

    WindowLab lab;
    std::string why;
    if (!lab.Start({}, &why)) {
        std::printf("skipped=%s\n", why.c_str());
        return orvel::bench::EXIT_SKIPPED;
    }
    char scratch[] = "/tmp/orvel-bench-busy-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
        return 1;
    const std::string simLog = std::string(scratch) + "/devsim.log";
    if (!orvel::bench::RunOnlyOn(simulator))
        return 1;
    // Every other member in each mode, all of them answering a broadcast to the lab's network.
    const pid_t sim = lab.StartSimulator(
        {"--many", std::to_string(2 * devices), "--many-base", kCrowdBase, "--many-by-address"}, simLog, &why);
    if (sim < 0 || !orvel::bench::RunOnlyOn(measured)) {
        std::fprintf(stderr, "bench_busy: %s\n", why.c_str());
        return 1;
    }
    std::printf("devices_per_channel=%d\ndevices=%ld\nreceive_buffer_cap=%d\nruns=%d\n", devices, wanted, rcvbuf, runs);
    std::printf("measured_processors=%s\nsimulator_processors=%s\nbusy_loops=%d\n",
                orvel::bench::FormatProcessors(measured).c_str(), orvel::bench::FormatProcessors(simulator).c_str(),
                cores);
    const std::vector<pid_t> busy = StartBusyLoops(measured);

    // orvelctl first: the window, once made, holds the ports until the end.
    std::vector<Run> ctl;
    for (int i = 1; i <= runs && only != "window"; ++i) {
        ctl.push_back(Orvelctl(rcvbuf));
        Print("ctl", i, ctl.back());
    }

    static BusySys os(rcvbuf);  // the receive threads outlive main
    orvel::sys::SetCurrent(&os);
    const orvel::bench::ShownWindow app(argc, argv, "bench_busy");
    if (app.window() == nullptr) {
        StopBusyLoops(busy);
        return 1;
    }
    std::vector<Run> window;
    for (int i = 1; i <= runs && only != "ctl"; ++i) {
        window.push_back(Window(*app.window(), os, wanted));
        Print("window", i, window.back());
    }
    StopBusyLoops(busy);
    lab.StopSimulator(sim);
    Summary("ctl", ctl, wanted);
    Summary("window", window, wanted);
    std::remove(simLog.c_str());
    ::rmdir(scratch);
    // The transport's threads block in their receive for the whole run.
    std::_Exit(0);
}
