// SPDX-License-Identifier: MIT
// Timing fidelity: each command's real duration against the sum of its
// sleeps, with the real window and transport and the simulator's devices.
//   bench_timing [--rounds N] [--only NAME]
// Per command (search, select_settings, set_can, switch_to_app,
// switch_to_settings, select_app), medians over the rounds:
//   <name>_real_ms, <name>_sum_ms, <name>_ratio (real / sum),
//   <name>_per_step_ms  (real - sum) / number of sleeps: the drift per step,
//   <name>_slept_ms     time spent inside the sleeps themselves,
//   <name>_work_ms      the rest: sends, pushes and repaints between sleeps.
// sleep_overshoot_ms: how much longer than asked one bare 500 ms sleep takes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/lab/lab_window.h"
#include "bench/lab/window_lab.h"
#include "platform/sys/sys.h"
#include "ui/orvel_configdlg.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The real Sys, with the time spent sleeping counted.
class SleepMeter : public orvel::sys::Sys {
public:
    void Sleep(unsigned milliseconds) override
    {
        const Clock::time_point start = Clock::now();
        Sys::Sleep(milliseconds);
        m_slept += Clock::now() - start;
        ++m_sleeps;
    }
    void Reset()
    {
        m_slept = {};
        m_sleeps = 0;
    }
    double SleptMs() const
    {
        return Ms(m_slept);
    }
    int Sleeps() const
    {
        return m_sleeps;
    }

private:
    Clock::duration m_slept{};
    int m_sleeps = 0;
};

struct Command {
    const char* name;
    double sumMs;  // the sleeps the sequence is made of
    int sleeps;
    std::function<bool(COrvel_configDlg&)> run;  // false: could not be set up
};

bool SelectLine(COrvel_configDlg& dlg, const orvel::dialog::CString& line)
{
    const int index = dlg.m_listDevices.FindString(-1, line);
    if (index < 0)
        return false;
    dlg.m_listDevices.SetCurSel(index);
    dlg.OnSelect();
    return true;
}

const char kSettingsDevice[] = "10.77.1.10";
const char kAppDevice[] = "10.77.1.11";

std::vector<Command> Commands()
{
    const orvel::dialog::CString settingsLine = orvel::dialog::CString(kSettingsDevice) + SUFFIX_SETTINGS;
    const orvel::dialog::CString appLine = orvel::dialog::CString(kAppDevice) + SUFFIX_APPLICATION;
    return {
        {"search", 1000, 10,
         [](COrvel_configDlg& dlg) {
             dlg.OnSearch();
             return true;
         }},
        {"select_settings", 1000, 10, [=](COrvel_configDlg& dlg) { return SelectLine(dlg, settingsLine); }},
        {"set_can", 9100, 16,
         [](COrvel_configDlg& dlg) {
             if (dlg.m_strMode != "Настройка")
                 return false;  // would stop at the mode warning
             dlg.OnSetCanSpeed();
             return true;
         }},
        {"switch_to_app", 6100, 13,
         [](COrvel_configDlg& dlg) {
             if (dlg.m_strMode != "Настройка")
                 return false;
             dlg.OnSwitch();
             return true;
         }},
        {"switch_to_settings", 6100, 13,
         [](COrvel_configDlg& dlg) {
             if (dlg.m_strMode == "Настройка")
                 return false;
             dlg.OnSwitch();
             return true;
         }},
        {"select_app", 6100, 13, [=](COrvel_configDlg& dlg) { return SelectLine(dlg, appLine); }},
    };
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }

    orvel::bench::WindowLab lab;
    std::string why;
    if (!lab.Start({"10.77.1.10/16", "10.77.1.11/16"}, &why))
        return orvel::bench::LabDidNotStart(why);
    SleepMeter meter;
    orvel::sys::SetCurrent(&meter);  // before any thread that uses it

    char scratch[] = "/tmp/orvel-bench-timing-XXXXXX";
    if (::mkdtemp(scratch) == nullptr)
        return 1;
    const std::string simLog = std::string(scratch) + "/devsim.log";
    const std::vector<std::string> devices{"--device", std::string("ip=") + kSettingsDevice + "/16,mode=settings",
                                           "--device", std::string("ip=") + kAppDevice + "/16,mode=app"};

    const orvel::bench::ShownWindow app(argc, argv, "bench_timing");
    if (app.window() == nullptr)
        return 1;
    COrvel_configDlg& dlg = *app.window();

    // A bare sleep: what the platform's own timer adds.
    std::vector<double> overshoot;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        orvel::sys::Current().Sleep(500);
        overshoot.push_back(Ms(Clock::now() - start) - 500);
    }

    const std::vector<Command> commands = Commands();
    std::map<std::string, std::vector<double>> real, slept;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        // Fresh devices each round: the round moves them between modes.
        const pid_t simulator = lab.StartSimulator(devices, simLog, &why);
        if (simulator < 0) {
            std::fprintf(stderr, "bench_timing: %s\n", why.c_str());
            return 1;
        }
        for (const Command& command : commands) {
            if (!only.empty() && only != command.name)
                continue;
            meter.Reset();
            const Clock::time_point start = Clock::now();
            if (!command.run(dlg)) {
                std::fprintf(stderr, "bench_timing: %s could not start (mode \"%s\")\n", command.name,
                             dlg.m_strMode.ToUtf8().c_str());
                ++failures;
                continue;
            }
            real[command.name].push_back(Ms(Clock::now() - start));
            slept[command.name].push_back(meter.SleptMs());
            // The answers the command asked for, rendered as after any command.
            orvel::bench::SpinUntil([] { return false; }, 1200);
        }
        lab.StopSimulator(simulator);
    }

    std::printf("rounds=%d\n", rounds);
    std::printf("sleep_overshoot_ms=%.3f\n", Median(overshoot));
    for (const Command& command : commands) {
        const auto found = real.find(command.name);
        if (found == real.end())
            continue;
        const double r = Median(found->second);
        const double s = Median(slept[command.name]);
        std::printf("%s_real_ms=%.1f\n", command.name, r);
        std::printf("%s_sum_ms=%.0f\n", command.name, command.sumMs);
        std::printf("%s_ratio=%.4f\n", command.name, r / command.sumMs);
        std::printf("%s_per_step_ms=%.2f\n", command.name, (r - command.sumMs) / command.sleeps);
        std::printf("%s_slept_ms=%.1f\n", command.name, s);
        std::printf("%s_work_ms=%.1f\n", command.name, r - s);
    }
    std::fflush(stdout);
    std::remove(simLog.c_str());
    ::rmdir(scratch);
    std::_Exit(failures == 0 ? 0 : 3);
}
