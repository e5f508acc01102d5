// SPDX-License-Identifier: MIT
// The seam between the dialog layer and a platform's window system: one native
// window built from a template table, its controls addressed by identifier, a
// modal run, window timers, message boxes and a queued call onto the window's
// thread. Each platform folder (qt/, win32/) implements it once, picked by the
// build; window tests that need no display bring a fake. Nothing here names a
// toolkit type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvel::dialog {

struct DialogTemplate;

// Texts cross the seam as std::u16string, the wide API's own form.

enum class MessageIcon {
    None,
    Error,
    Question,
    Warning,
    Information
};

/// What a paint of the window may do; only the minimized window paints itself.
class PaintSurface {
public:
    virtual ~PaintSurface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void FillBackground() = 0;
    /// Draws icon resource iconId at x, y in its standard 32 x 32 size.
    virtual void DrawIcon(int x, int y, int iconId) = 0;
};

/// What the window tells its owner, always on the window's thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    /// The controls exist (before the window is shown); true asks for the focus
    /// on the first tab stop.
    virtual bool OnCreated() = 0;
    /// A button was pressed (NOTIFY_CLICKED), a list's selection changed
    /// (NOTIFY_SELCHANGE), or Escape asked for cancel (id 2, NOTIFY_CLICKED).
    virtual void OnCommand(int id, int notifyCode) = 0;
    virtual void OnTimer(std::uintptr_t id) = 0;
    /// False leaves the paint to the platform.
    virtual bool OnPaint(PaintSurface& surface) = 0;
    /// The modal run is ending with result; the controls still exist.
    virtual void OnEndModal(int result) = 0;
};

inline constexpr int NOTIFY_CLICKED = 0;
inline constexpr int NOTIFY_SELCHANGE = 1;
inline constexpr int LIST_ERROR = -1;  // a list box operation's failure value

/// One native dialog window. Every call but Post is made on the window's thread.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    /// Creates the window and its controls from the template (not yet shown),
    /// then calls events.OnCreated; false when it cannot be created.
    virtual bool Create() = 0;
    /// Shows the window centred and runs its modal loop until EndModal; returns
    /// the end result.
    virtual int RunModal() = 0;
    /// Calls events.OnEndModal(result), then ends the modal loop.
    virtual void EndModal(int result) = 0;

    // Texts of static and edit controls; a missing id reads as empty and
    // ignores writes. A write is painted at once: commands block the loop.
    virtual bool HasControl(int id) const = 0;
    virtual std::u16string GetText(int id) const = 0;
    virtual void SetText(int id, const std::u16string& text) = 0;
    /// Characters the operator may type into edit id; 0 lifts our limit.
    virtual void SetEditLimit(int id, int maxChars) = 0;
    /// Focus on control id with its whole text selected.
    virtual void FocusAndSelect(int id) = 0;

    // List box id: sorted ascending ignoring case, as the platform sorts.
    virtual int ListCount(int id) const = 0;
    /// Inserts at the sorted place; returns the index or LIST_ERROR.
    virtual int ListAdd(int id, const std::u16string& line) = 0;
    /// ListAdd for each line in turn, with the same end order. A backend may
    /// merge them and update its window once (so it takes the lines).
    // NOLINTNEXTLINE(performance-unnecessary-value-param): a backend's own merge moves them
    virtual void ListAddMany(int id, std::vector<std::u16string> lines)
    {
        for (const std::u16string& line : lines)
            ListAdd(id, line);
    }
    /// Returns the number of lines left or LIST_ERROR.
    virtual int ListDelete(int id, int index) = 0;
    virtual void ListReset(int id) = 0;
    virtual int ListGetSelection(int id) const = 0;
    virtual int ListSetSelection(int id, int index) = 0;
    /// The line, or false when index is out of range.
    virtual bool ListGetText(int id, int index, std::u16string* line) const = 0;

    // Progress bar id.
    virtual void ProgressSetRange(int id, int lower, int upper) = 0;
    /// Returns the previous position.
    virtual int ProgressSetPos(int id, int position) = 0;
    virtual int ProgressGetPos(int id) const = 0;

    /// Starts or restarts window timer id (events.OnTimer); false on failure.
    virtual bool SetTimer(std::uintptr_t id, unsigned elapseMs) = 0;
    virtual bool KillTimer(std::uintptr_t id) = 0;

    /// Large and small window icon from icon resource iconId.
    virtual void SetIcon(int iconId) = 0;
    virtual bool IsIconic() const = 0;

    /// Thread-safe: runs call on the window's thread from its event loop (also
    /// from a message box's loop); dropped once the window is gone.
    virtual void Post(std::function<void()> call) = 0;
};

/// The platform's window for a template; events must outlive it.
std::unique_ptr<WindowBackend> CreateWindowBackend(const DialogTemplate& dialogTemplate, WindowEvents& events);

/// Hook for tests (nullptr: the platform's own). Not thread-safe: set it before
/// any window exists.
using WindowBackendFactory =
    std::function<std::unique_ptr<WindowBackend>(const DialogTemplate& dialogTemplate, WindowEvents& events)>;
void SetWindowBackendFactory(WindowBackendFactory factory);
/// The backend's own window, made when no factory is set.
std::unique_ptr<WindowBackend> CreatePlatformWindowBackend(const DialogTemplate& dialogTemplate, WindowEvents& events);

/// The platform's modal box with an OK button, owned by owner's window, or the
/// application's when owner is null; returns when it is closed. The dialog
/// layer's ShowMessageBox is the one caller.
int ShowPlatformMessageBox(const WindowBackend* owner, const std::u16string& text, const std::u16string& caption,
                           MessageIcon icon);
/// The program file's name without its folder and extension: the caption of a
/// box without one of its own.
std::u16string ApplicationName();

/// The platform's application run: sets up the window system for argv and
/// calls body; returns its exit status.
int RunApplication(int argc, char** argv, const std::function<int()>& body);
/// Registers the common-control classes the window uses (no-op where none).
void InitCommonControls();

}  // namespace orvel::dialog
