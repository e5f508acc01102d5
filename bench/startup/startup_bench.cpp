// SPDX-License-Identifier: MIT
// Start-up and idle figures of the configurator, each against the plain Qt
// dialog started the same way in the same run.
//   bench_startup [--runs N] [--idle-seconds S] [--xvfb]
// Everything runs in a private network with one veth network of its own
// (10.99.0.1/24), since the configurator binds its sockets at start. With
// --xvfb the programs run on a private Xvfb (xcb), else on the Qt platform
// in QT_QPA_PLATFORM (offscreen when unset).
// Prints key=value lines per program (orvel_config, plain_dialog, and the
// configurator without its transport and without its icon: without_transport,
// without_icon; those have no idle figures):
//   <p>_first_paint_ms  median time from fork to the first frame of its window
//   <p>_rss_kb          median resident memory one second after that frame
//   <p>_idle_cpu_ms     CPU of all its threads over the idle window
//   <p>_idle_wakeups_per_s  voluntary context switches per second meanwhile
//   <p>_threads, <p>_sockets  its threads and open sockets at that moment
// and first_paint_ratio, rss_ratio (configurator / plain dialog).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/lab/proc_figures.h"
#include "bench/lab/window_lab.h"
#include "tests/support/child_process.h"
#include "tests/support/netns_lab.h"
#include "tests/support/xvfb_server.h"

namespace {

constexpr int kFirstPaintTimeoutMs = 30000;
constexpr int kSettleMs = 1000;
constexpr int kRetries = 2;

struct Program {
    const char* name;
    const char* path;
    std::vector<double> firstPaintMs;
    std::vector<double> rssKb;
    long threads = 0;
    long sockets = 0;
    double idleCpuMs = 0;
    double idleWakeupsPerS = 0;
};

struct Environment {
    std::string platform;
    std::string display;
    std::string scratch;
};

long long MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A started program whose probe has reported its first frame.
struct Started {
    pid_t pid = -1;
    double firstPaintMs = -1;
};

Started Launch(const Program& program, const Environment& env, int serial)
{
    const std::string out = env.scratch + "/probe" + std::to_string(serial);
    std::remove(out.c_str());
    const long long t0 = MonotonicNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setenv("ORVEL_PROBE_T0_NS", std::to_string(t0).c_str(), 1);
        ::setenv("ORVEL_PROBE_OUT", out.c_str(), 1);
        ::setenv("LD_PRELOAD", FIRST_PAINT_PROBE, 1);
        ::setenv("QT_QPA_PLATFORM", env.platform.c_str(), 1);
        if (!env.display.empty())
            ::setenv("DISPLAY", env.display.c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.path, program.path, nullptr);
        ::_exit(127);
    }
    Started started{pid, -1};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstPaintTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = orvel::bench::ReadText(out);
        if (!text.empty()) {
            started.firstPaintMs = std::atof(text.c_str() + std::strlen("first_paint_ms="));
            break;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            started.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::remove(out.c_str());
    return started;
}

void End(pid_t pid);

// On a loaded machine a start now and then shows nothing within the time
// limit: counted in *failed, and started again (twice at most).
Started LaunchRetrying(const Program& program, const Environment& env, int* serial, int* failed)
{
    Started started = Launch(program, env, (*serial)++);
    for (int retry = 0; retry < kRetries && (started.pid < 0 || started.firstPaintMs < 0); ++retry) {
        End(started.pid);
        ++*failed;
        started = Launch(program, env, (*serial)++);
    }
    return started;
}

void End(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Open sockets of pid: its descriptors that link to "socket:[...]".
long Sockets(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return -1;
    long count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        char target[64] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strncmp(target, "socket:", 7) == 0)
            ++count;
    }
    ::closedir(dir);
    return count;
}

bool Here(const std::vector<std::string>& argv, std::string* why)
{
    return orvel::test::RunInNamespace(-1, argv, 10000, why);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int idleSeconds = 60;
    bool xvfb = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--idle-seconds") == 0 && i + 1 < argc)
            idleSeconds = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--xvfb") == 0)
            xvfb = true;
        else {
            std::fputs("usage: bench_startup [--runs N] [--idle-seconds S] [--xvfb]   (needs root)\n", stderr);
            return 2;
        }
    }

    std::string why;
    if (!orvel::test::EnterPrivateNetwork(&why))
        return orvel::bench::LabDidNotStart(why);
    // A workstation with one network: both veth ends stay here.
    std::string output;
    if (!Here({"ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"}, &output) ||
        !Here({"ip", "addr", "add", "10.99.0.1/24", "dev", "v0"}, &output) ||
        !Here({"ip", "link", "set", "v0", "up"}, &output) || !Here({"ip", "link", "set", "v1", "up"}, &output)) {
        std::fprintf(stderr, "bench_startup: %s\n", output.c_str());
        return 1;
    }

    Environment env;
    orvel::test::XvfbServer server;
    if (xvfb) {
        env.platform = "xcb";
        // Each start follows the end of the one before it: a server left without
        // clients would reset in between, which no desktop does.
        env.display = server.Start(&why, orvel::test::XvfbServer::WhenIdle::KeepState);
        if (env.display.empty()) {
            std::fprintf(stderr, "bench_startup: %s\n", why.c_str());
            return 1;
        }
    } else {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        env.platform = platform != nullptr && *platform != '\0' ? platform : "offscreen";
    }
    char scratch[] = "/tmp/orvel-bench-startup-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
        return 1;
    env.scratch = scratch;

    // The two compared, then the configurator without each of the parts the
    // plain dialog lacks and that can be left out as it starts.
    Program programs[] = {{"orvel_config", ORVEL_CONFIG_BIN, {}, {}},
                          {"plain_dialog", PLAIN_DIALOG_BIN, {}, {}},
                          {"without_transport", WITHOUT_TRANSPORT_BIN, {}, {}},
                          {"without_icon", WITHOUT_ICON_BIN, {}, {}}};
    constexpr int kPrograms = static_cast<int>(std::size(programs));
    int serial = 0;
    int failedStarts = 0;
    // A first start of each warms the page cache for both alike.
    for (const Program& program : programs)
        End(Launch(program, env, serial++).pid);
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < kPrograms; ++k) {
            Program& program = programs[(run + k) % kPrograms];  // each goes first in turn
            const Started started = LaunchRetrying(program, env, &serial, &failedStarts);
            if (started.pid < 0 || started.firstPaintMs < 0) {
                std::fprintf(stderr, "bench_startup: %s showed no window\n", program.name);
                End(started.pid);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            program.firstPaintMs.push_back(started.firstPaintMs);
            program.rssKb.push_back(static_cast<double>(orvel::bench::StatusKb(started.pid, "VmRSS")));
            program.threads = orvel::bench::StatusKb(started.pid, "Threads");
            program.sockets = Sockets(started.pid);
            End(started.pid);
        }
    }

    if (idleSeconds > 0) {
        // Both idle side by side over the same seconds.
        Started started[2];
        orvel::bench::CpuFigures before[2];
        orvel::bench::CpuFigures after[2];
        for (int k = 0; k < 2; ++k) {
            started[k] = LaunchRetrying(programs[k], env, &serial, &failedStarts);
            if (started[k].pid < 0 || started[k].firstPaintMs < 0) {
                std::fprintf(stderr, "bench_startup: %s showed no window\n", programs[k].name);
                return 1;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kSettleMs));
        for (int k = 0; k < 2; ++k)
            orvel::bench::ReadCpuFigures(started[k].pid, &before[k]);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        for (int k = 0; k < 2; ++k) {
            orvel::bench::ReadCpuFigures(started[k].pid, &after[k]);
            const orvel::bench::CpuFigures idle = after[k].Since(before[k]);
            programs[k].idleCpuMs = static_cast<double>(idle.cpuNs) / 1e6;
            programs[k].idleWakeupsPerS = static_cast<double>(idle.voluntarySwitches) / idleSeconds;
            End(started[k].pid);
        }
    }
    ::rmdir(scratch);

    std::printf("platform=%s\nruns=%d\nidle_seconds=%d\nfailed_starts=%d\n", env.platform.c_str(), runs, idleSeconds,
                failedStarts);
    for (int k = 0; k < kPrograms; ++k) {
        const Program& program = programs[k];
        std::printf("%s_first_paint_ms=%.1f\n", program.name, Median(program.firstPaintMs));
        std::printf("%s_first_paint_min_ms=%.1f\n", program.name,
                    *std::min_element(program.firstPaintMs.begin(), program.firstPaintMs.end()));
        std::printf("%s_rss_kb=%.0f\n", program.name, Median(program.rssKb));
        std::printf("%s_threads=%ld\n%s_sockets=%ld\n", program.name, program.threads, program.name, program.sockets);
        if (idleSeconds > 0 && k < 2) {  // the idle window has the two compared only
            std::printf("%s_idle_cpu_ms=%.2f\n", program.name, program.idleCpuMs);
            std::printf("%s_idle_wakeups_per_s=%.2f\n", program.name, program.idleWakeupsPerS);
        }
    }
    std::printf("first_paint_ratio=%.3f\n", Median(programs[0].firstPaintMs) / Median(programs[1].firstPaintMs));
    std::printf("rss_ratio=%.3f\n", Median(programs[0].rssKb) / Median(programs[1].rssKb));
    return 0;
}
