// SPDX-License-Identifier: MIT
// The window's costs per answer and per push, measured on the shown window.
//   Render*/<lines>: one device answer handed over by the receive side and
//     rendered by the window's thread, with <lines> lines listed already;
//     the cost must not grow with <lines>. Only the answer is timed: the new
//     line is taken out again, untimed, so the list keeps its length.
//     "...Shown" also runs the event loop until the list is laid out and
//     painted.
//   Push/unchanged, Push/all_changed: UpdateData(false) over the 30 bindings;
//     counter controls_painted: bound controls repainted per push (0 and 27).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/widget_access.h"
#include "window_fixture.h"

namespace {

using orvel::bench::WindowFixture;
using Clock = std::chrono::steady_clock;

WindowFixture* g_window = nullptr;

const int kListed[] = {0, 1000, 10000};

enum class Answer {
    Reply,
    Announce
};

void Deliver(WindowFixture& w, Answer kind, const orvel::Octets& address)
{
    if (kind == Answer::Reply) {
        const orvel::ConfigPacket reply = orvel::bench::ReplyFrom(address);
        w.Sink().OnConfigDatagram(reply.data(), orvel::CONFIG_PACKET_SIZE);
    } else {
        const std::vector<std::uint8_t> message = orvel::bench::AnnounceFrom(address);
        w.Sink().OnAppAnnounce(message.data(), static_cast<int>(message.size()));
    }
    // The window's thread's half, as its queued call or its flood timer runs it.
    w.Dlg().ApplyPendingRenderings();
}

void RenderNew(benchmark::State& state, int listed, Answer kind, bool shown)
{
    WindowFixture& w = *g_window;
    w.ListDevices(listed);
    const auto& newcomers = w.Newcomers();
    std::size_t k = 0;
    std::int64_t missed = 0;
    std::int64_t listPaints = 0;
    for (auto _ : state) {
        const orvel::Octets& address = newcomers[k++ % newcomers.size()];
        w.ListPaints().Clear();
        w.ListPaints().Arm(true);
        const Clock::time_point start = Clock::now();
        Deliver(w, kind, address);
        if (shown)
            WindowFixture::Settle();
        const Clock::time_point end = Clock::now();
        w.ListPaints().Arm(false);
        listPaints += w.ListPaints().Count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Untimed: back to `listed` lines.
        missed += !w.RemoveLine(address, kind == Answer::Announce);
        if (shown)
            WindowFixture::Settle();
    }
    if (missed > 0)
        state.SkipWithError("an answer from a new device added no line");
    if (w.Dlg().m_listDevices.GetCount() != listed)
        state.SkipWithError("the list did not keep its length");
    state.counters["list_paints"] =
        benchmark::Counter(static_cast<double>(listPaints), benchmark::Counter::kAvgIterations);
}

void RenderListed(benchmark::State& state, int listed)
{
    WindowFixture& w = *g_window;
    const int lines = listed > 0 ? listed : 1;  // the answering device's own line
    w.ListDevices(lines);
    const auto& devices = w.Listed();
    std::size_t k = 0;
    for (auto _ : state) {
        const orvel::Octets& address = devices[k++ % static_cast<std::size_t>(lines)];
        const Clock::time_point start = Clock::now();
        Deliver(w, Answer::Reply, address);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (w.Dlg().m_listDevices.GetCount() != lines)
        state.SkipWithError("an answer from a listed device changed the list");
}

// Two complete sets of member texts that differ in every bound text.
void FillMembers(COrvel_configDlg& dlg, bool second)
{
    using orvel::bench::ReplyFrom;
    const orvel::ConfigPacket reply = second ? ReplyFrom({10, 1, 2, 3}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
                                                         {254, 254, 254, 128}, {10, 1, 2, 254}, 29)
                                             : ReplyFrom({192, 168, 7, 9}, {0x02, 0xC0, 0xA8, 0x07, 0x09, 0x01},
                                                         {255, 255, 255, 0}, {192, 168, 7, 1}, 26);
    dlg.ShowDeviceConfig(orvel::test::Decoded(reply));
    dlg.m_strMode = second ? "Настройка" : "Приложение";
    dlg.m_strInfo = second ? "second information text" : "first information text";
    dlg.m_strDebugInfo = second ? "Обнаружено 1 сети:\n10.1.2.1\n" : "Обнаружено 0 сети:\n";
}

void Push(benchmark::State& state, bool changed)
{
    WindowFixture& w = *g_window;
    COrvel_configDlg& dlg = w.Dlg();
    bool second = false;
    FillMembers(dlg, second);
    dlg.UpdateData(false);
    WindowFixture::Settle();
    std::int64_t painted = 0;
    for (auto _ : state) {
        if (changed) {
            second = !second;
            FillMembers(dlg, second);
        }
        w.BoundPaints().Clear();
        w.BoundPaints().Arm(true);
        const Clock::time_point start = Clock::now();
        dlg.UpdateData(false);
        const Clock::time_point end = Clock::now();
        w.BoundPaints().Arm(false);
        painted += w.BoundPaints().Count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (changed)
            WindowFixture::Settle();  // what the event loop does between pushes
    }
    state.counters["controls_painted"] =
        benchmark::Counter(static_cast<double>(painted), benchmark::Counter::kAvgIterations);
}

void Register()
{
    for (const int listed : kListed) {
        const std::string n = std::to_string(listed);
        benchmark::RegisterBenchmark(("RenderNewReply/" + n).c_str(), RenderNew, listed, Answer::Reply, false)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("RenderNewAnnounce/" + n).c_str(), RenderNew, listed, Answer::Announce, false)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("RenderListedReply/" + n).c_str(), RenderListed, listed)->UseManualTime();
        benchmark::RegisterBenchmark(("RenderNewReplyShown/" + n).c_str(), RenderNew, listed, Answer::Reply, true)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("Push/unchanged", Push, false)->UseManualTime();
    benchmark::RegisterBenchmark("Push/all_changed", Push, true)->UseManualTime();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));  // as the program runs
    auto window = std::make_unique<WindowFixture>();
    g_window = window.get();
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
