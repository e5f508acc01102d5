// SPDX-License-Identifier: MIT
// The window seam on the Windows API: a modal dialog from the template table
// in memory, the system's own controls, timers and message boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/win32/accessible_name.h"
#include "platform/dialog/win32/posted_calls.h"
#include "platform/dialog/win32/unique_icon.h"
#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog::win32 {

class Win32Window final : public WindowBackend {
public:
    Win32Window(const DialogTemplate& dialogTemplate, WindowEvents& events);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    /// Builds the template; the dialog manager creates the window and its
    /// controls when the modal run starts, and OnCreated runs then.
    /// The dialog's window, null before the modal run.
    HWND Handle() const
    {
        return m_window;
    }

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
    /// One repaint for all the lines: the list box with its scroll bar
    /// repaints that bar on every add while redraw is on.
    void ListAddMany(int id, std::vector<std::u16string> lines) override;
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
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Posted to the dialog after a change of scaling: the controls grow to their texts again.
    static constexpr UINT kMeasureAgain = WM_APP + 2;

    // One handler per message; each returns what the dialog procedure returns.
    INT_PTR OnInitDialog(HWND window);
    INT_PTR OnCommandMessage(WPARAM wParam, LPARAM lParam);
    INT_PTR OnTimerMessage(WPARAM wParam);
    INT_PTR OnPaintMessage();
    INT_PTR OnQueryDragIcon();
    INT_PTR OnGetDefaultId(HWND window);
    INT_PTR OnDestroy();

    HWND Control(int id) const;
    /// Sends to control id; 0 when there is no such control.
    LRESULT SendToControl(int id, UINT message, WPARAM wParam, LPARAM lParam) const;
    /// A change is painted now: commands keep the message loop waiting.
    void PaintNow(int id) const;
    void CentreOnScreen() const;
    /// The template's accessible names, given to the controls once they exist.
    void NameControls();
    /// The displays of several lines show whole lines only.
    void KeepDisplayLinesWhole() const;
    /// Enter on a push button presses it, whatever the dialog manager takes
    /// for its default button.
    void TakeEnterOnButtons() const;

    const DialogTemplate& m_template;
    WindowEvents& m_events;
    std::vector<std::uint16_t> m_templateWords;
    std::unordered_map<int, ControlClass> m_classes;
    std::unordered_map<int, HWND> m_controls;  // by id, once the window exists
    HWND m_window = nullptr;
    PostedCalls m_posted;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;
    int m_iconId = 0;                              // resource of m_bigIcon
    bool m_listAddsBatched = false;                // ListAdd leaves the paint to ListAddMany
    std::deque<AccessibleName> m_accessibleNames;  // stable addresses: the controls point at them
};

}  // namespace orvel::dialog::win32
