// SPDX-License-Identifier: MIT
// A window backend without a window system: controls are records made from
// the template, a list sorts as the platform's does, a modal run serves the
// posted calls until EndModal, and timers fire only when a test says so. So
// the window's logic runs in a test without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <vector>

#include "platform/dialog/window_backend.h"

namespace orvel::test {

class FakeWindow final : public dialog::WindowBackend {
public:
    struct Control {
        std::u16string text;
        int limit = 0;
        std::vector<std::u16string> lines;  // list boxes
        int selection = dialog::LIST_ERROR;
        int lower = 0, upper = 100, position = 0;  // progress bars
        bool isEdit = false, isList = false, isProgress = false;
    };

    FakeWindow(const dialog::DialogTemplate& dialogTemplate, dialog::WindowEvents& events);
    ~FakeWindow() override;

    // What a test does to the window, as the operator or the platform would.
    /// A button press or list selection change, as the platform reports it.
    void Command(int id, int notifyCode = dialog::NOTIFY_CLICKED);
    /// One expiry of timer id, if it runs.
    void FireTimer(std::uintptr_t id);
    /// Runs the calls posted so far (the window's event loop); how many ran.
    int RunPosted();

    const Control* Find(int id) const;
    std::map<int, int> textWrites;  // SetText calls per control
    std::set<std::uintptr_t> timers;
    int icon = 0;
    int focus = 0;  // control of the last FocusAndSelect
    bool created = false;
    bool running = false;

    bool Create() override;
    int RunModal() override;
    void EndModal(int result) override;
    bool HasControl(int id) const override;
    std::u16string GetText(int id) const override;
    void SetText(int id, const std::u16string& text) override;
    void SetEditLimit(int id, int maxChars) override;
    void FocusAndSelect(int id) override;
    int ListCount(int id) const override;
    int ListAdd(int id, const std::u16string& line) override;
    int ListDelete(int id, int index) override;
    void ListReset(int id) override;
    int ListGetSelection(int id) const override;
    int ListSetSelection(int id, int index) override;
    bool ListGetText(int id, int index, std::u16string* line) const override;
    void ProgressSetRange(int id, int lower, int upper) override;
    int ProgressSetPos(int id, int position) override;
    int ProgressGetPos(int id) const override;
    bool SetTimer(std::uintptr_t id, unsigned elapseMs) override;
    bool KillTimer(std::uintptr_t id) override;
    void SetIcon(int iconId) override;
    bool IsIconic() const override;
    void Post(std::function<void()> call) override;

private:
    Control* Mutable(int id);

    const dialog::DialogTemplate& m_template;
    dialog::WindowEvents& m_events;
    std::map<int, Control> m_controls;
    std::mutex m_postMutex;
    std::deque<std::function<void()>> m_posted;
    int m_result = 0;
};

/// Every window made while it lives is a FakeWindow; the last one made is at hand.
class ScopedFakeWindows {
public:
    ScopedFakeWindows();
    ~ScopedFakeWindows();
    ScopedFakeWindows(const ScopedFakeWindows&) = delete;
    ScopedFakeWindows& operator=(const ScopedFakeWindows&) = delete;

    /// The window made last; null before the first.
    FakeWindow* Last() const
    {
        return m_last;
    }

private:
    FakeWindow* m_last = nullptr;
};

}  // namespace orvel::test
