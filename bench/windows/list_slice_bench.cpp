// SPDX-License-Identifier: MIT
// One slice of 2,048 lines into the device list on the Windows API: the
// window's own ListAddMany against a bare list box of the same styles and
// size in the same run, into an empty list and into one that holds the rest
// of a /16 already. Also each a line at a time with redraw on, as the window
// added lines before it batched them. Prints key=value lines (milliseconds,
// medians over --reps).
//   bench_list_slice.exe [--reps N] [--preload N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/windows/now_ms.h"
#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"
#include "tests/windows/wine_desktop.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"

namespace {

using orvel::bench::NowMs;
using orvel::dialog::WindowBackend;
using Line = std::u16string;

constexpr std::size_t kSlice = 2048;

// Takes its own copy, so sorting leaves the caller's times in run order. An even count yields the
// upper of the two middle values: with 4 times the third smallest, index 2. No times give 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Lines as the window shows them, in an order that is not sorted: answers
// come as the network delivers them.
std::vector<Line> Addresses(std::size_t first, std::size_t count)
{
    std::vector<Line> lines;
    lines.reserve(count);
    for (std::size_t i = first; i < first + count; ++i) {
        const std::size_t host = (i * 40503u) % 65534u + 1;  // a step prime to 65,534
        char text[32];
        std::snprintf(text, sizeof text, "10.78.%u.%u", static_cast<unsigned>(host >> 8),
                      static_cast<unsigned>(host & 0xFF));
        Line line(text, text + std::strlen(text));
        line += u"  Настройка ";
        lines.push_back(line);
    }
    return lines;
}

// A bare list box: the window's list's styles and size, nothing of ours.
class BareList {
public:
    explicit BareList(HWND model)
    {
        // The model's rectangle is in screen coordinates, which suits the popup frame; the list
        // then fills that frame from 0, 0.
        RECT box{};
        GetWindowRect(model, &box);
        const auto style = static_cast<DWORD>(GetWindowLongW(model, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(model, GWL_EXSTYLE));
        m_frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, box.left, box.top, box.right - box.left,
                                  box.bottom - box.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The list hangs on a frame of its own, so whatever it notifies its parent of does not
        // reach the dialog's handlers and add to the bare time. If the frame could not be created,
        // this child has no parent and fails too, so checking m_list covers both.
        m_list = CreateWindowExW(exStyle, L"LISTBOX", L"", (style & ~WS_TABSTOP) | WS_CHILD | WS_VISIBLE, 0, 0,
                                 box.right - box.left, box.bottom - box.top, m_frame, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        // The same font gives the same line height, so both lists paint a like number of lines.
        // The font still belongs to the model's side and is not deleted here.
        SendMessageW(m_list, WM_SETFONT, SendMessageW(model, WM_GETFONT, 0, 0), TRUE);
    }
    ~BareList()
    {
        // Destroying the frame destroys the list inside it. This has to happen on the thread that
        // created them.
        DestroyWindow(m_frame);
    }
    BareList(const BareList&) = delete;
    BareList& operator=(const BareList&) = delete;

    bool Valid() const
    {
        return m_list != nullptr;
    }
    void Reset()
    {
        SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
        // Paints the emptied list now, or that paint would fall into the next timed addition.
        UpdateWindow(m_list);
    }
    void AddPainted(const std::vector<Line>& lines)
    {
        for (const Line& line : lines) {
            SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            // Forces a paint for each line; left to the message queue, the paints would merge into
            // one.
            UpdateWindow(m_list);
        }
    }
    void AddRedrawOff(const std::vector<Line>& lines)
    {
        SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
        for (const Line& line : lines)
            SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
        // Turning redraw on again does not show the added lines by itself. RDW_UPDATENOW paints
        // before the call returns, so the time of the slice includes its one repaint.
        RedrawWindow(m_list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    }
    int Count() const
    {
        return static_cast<int>(SendMessageW(m_list, LB_GETCOUNT, 0, 0));
    }

private:
    HWND m_frame = nullptr;
    HWND m_list = nullptr;
};

struct Options {
    int reps = 5;
    // 65,534 - 2,048 = 63,486 lines, so the preload and the slice together make up every host of
    // the /16.
    std::size_t preload = 65534 - kSlice;
};

void Run(WindowBackend& window, HWND dialog, const Options& options)
{
    // The slice takes the indexes right after those of the preload, so with the default preload no
    // address occurs in both.
    const std::vector<Line> slice = Addresses(options.preload, kSlice);
    const std::vector<Line> rest = Addresses(0, options.preload);
    auto timed = [](const std::function<void()>& add) {
        const double start = NowMs();
        add();
        return NowMs() - start;
    };
    auto windowSlice = [&](bool preloaded) {
        std::vector<double> times;
        for (int r = 0; r < options.reps; ++r) {
            // Emptying and preloading stay outside the timed call, and each repetition starts from
            // the same state.
            window.ListReset(IDC_LIST_DEVICES);
            if (preloaded) {
                // The default 63,486 lines go in as 30 full slices and a last one of 2,046, which
                // the min cuts at the end of rest.
                for (std::size_t i = 0; i < rest.size(); i += kSlice) {
                    window.ListAddMany(IDC_LIST_DEVICES,
                                       std::vector<Line>(rest.begin() + static_cast<std::ptrdiff_t>(i),
                                                         rest.begin() + static_cast<std::ptrdiff_t>(
                                                                            std::min(i + kSlice, rest.size()))));
                }
            }
            times.push_back(timed([&] { window.ListAddMany(IDC_LIST_DEVICES, slice); }));
        }
        return Median(times);
    };
    BareList bare(GetDlgItem(dialog, IDC_LIST_DEVICES));
    if (!bare.Valid()) {
        std::printf("error=no bare list box (%lu)\n", GetLastError());
        return;
    }
    auto bareSlice = [&](bool preloaded) {
        std::vector<double> times;
        for (int r = 0; r < options.reps; ++r) {
            bare.Reset();
            if (preloaded) {
                for (std::size_t i = 0; i < rest.size(); i += kSlice)
                    bare.AddRedrawOff(std::vector<Line>(
                        rest.begin() + static_cast<std::ptrdiff_t>(i),
                        rest.begin() + static_cast<std::ptrdiff_t>(std::min(i + kSlice, rest.size()))));
            }
            times.push_back(timed([&] { bare.AddRedrawOff(slice); }));
        }
        return Median(times);
    };

    std::printf("slice_lines=%zu\npreloaded_lines=%zu\nreps=%d\n", kSlice, options.preload, options.reps);
    std::printf("window_slice_ms=%.1f\n", windowSlice(false));
    std::printf("bare_slice_ms=%.1f\n", bareSlice(false));
    std::printf("window_slice_preloaded_ms=%.1f\n", windowSlice(true));
    // Read before the list is reset below: preload plus slice, 65,534 by default, if every line
    // went in.
    std::printf("window_lines_after=%d\n", window.ListCount(IDC_LIST_DEVICES));
    std::printf("bare_slice_preloaded_ms=%.1f\n", bareSlice(true));
    std::printf("bare_lines_after=%d\n", bare.Count());
    std::fflush(stdout);
    // A line at a time, redraw on: once each, seconds.
    window.ListReset(IDC_LIST_DEVICES);
    // The qualified name bypasses virtual dispatch, so the base class's ListAddMany runs even
    // where the platform's backend overrides it.
    std::printf("window_per_line_slice_ms=%.1f\n",
                timed([&] { window.WindowBackend::ListAddMany(IDC_LIST_DEVICES, slice); }));
    bare.Reset();
    std::printf("bare_per_line_slice_ms=%.1f\n", timed([&] { bare.AddPainted(slice); }));
    std::fflush(stdout);
}

class BenchEvents final : public orvel::dialog::WindowEvents {
public:
    explicit BenchEvents(const Options& options) : m_options(options) {}
    void Attach(WindowBackend* window)
    {
        m_window = window;
    }
    bool OnCreated() override
    {
        // Posted rather than called, so the measurement runs from the window's message loop after
        // this handler has returned. EndModal(2) then makes RunModal return 2, which main turns
        // into exit code 0.
        m_window->Post([this] {
            Run(*m_window, orvel::test::ThreadDialog(), m_options);
            m_window->EndModal(2);
        });
        return true;
    }
    void OnCommand(int /*id*/, int /*notifyCode*/) override {}
    void OnTimer(std::uintptr_t /*id*/) override {}
    bool OnPaint(orvel::dialog::PaintSurface& /*surface*/) override
    {
        return false;
    }
    void OnEndModal(int /*result*/) override {}

private:
    // A reference, so the options must outlive this object; main declares them first.
    const Options& m_options;
    WindowBackend* m_window = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    // Arguments are read in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored. Text that is no number reads as 0, giving 1 repetition or an
    // empty preload.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0)
            options.reps = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--preload") == 0)
            options.preload = static_cast<std::size_t>(std::max(0, std::atoi(argv[i + 1])));
    }
    if (orvel::test::WaitForDesktop(60000) != 0) {
        std::puts("error=no desktop");
        return 1;
    }
    orvel::dialog::InitCommonControls();
    // Declared before the window, so it is destroyed after the window that was given a reference
    // to it.
    BenchEvents events(options);
    std::unique_ptr<WindowBackend> window = orvel::dialog::CreatePlatformWindowBackend(kOrvelConfigTemplate, events);
    if (!window || !window->Create()) {
        std::puts("error=no window");
        return 1;
    }
    // OnCreated uses the pointer unchecked, so it has to be set before that handler runs.
    events.Attach(window.get());
    return window->RunModal() == 2 ? 0 : 1;
}
