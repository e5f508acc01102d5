// SPDX-License-Identifier: MIT
// A modal dialog built from a template table over the platform's window
// (window_backend.h): the window timer, the exchange between members and
// controls, the routing of control events to OnCommand, and the cancel
// command (button 2 or Escape) ending the run with result 2.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/window_backend.h"
#include "platform/dialog/window_string.h"

namespace orvel::dialog {

class CDataExchange;

class CDialog {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    /// Creates the window and its controls and runs OnInitDialog before the
    /// window is shown (a platform whose dialog manager makes the controls in
    /// the modal run does both when DoModal starts it); false if created
    /// already or the platform cannot.
    bool Create();
    /// Creates the window unless it exists, shows it and runs the modal loop;
    /// returns the end result. The window is destroyed before it returns.
    int DoModal();
    void EndDialog(int result);

    /// false pushes members into controls; true reads them back and returns
    /// false when a length check stopped it.
    bool UpdateData(bool bSaveAndValidate = true);

    /// Modal box owned by this window with an OK button; an empty caption
    /// gives the application name.
    int MessageBox(const CString& text, const CString& caption = CString(), MessageIcon icon = MessageIcon::None);

    /// Starts (or restarts) window timer id; returns id, 0 on failure.
    std::uintptr_t SetTimer(std::uintptr_t id, unsigned elapseMs);
    bool KillTimer(std::uintptr_t id);

    /// Large and small window icon from an icon resource.
    void SetIcon(int iconId);
    bool IsIconic() const;

    /// From any thread while the window exists (the receive threads stop
    /// posting when the modal run ends): runs call on the window's thread
    /// from its event loop.
    void Post(std::function<void()> call);

    /// The platform's window; null before Create and after DoModal.
    WindowBackend* Backend() const
    {
        return m_backend.get();
    }

protected:
    /// Base: the first push exchange. Return true to focus the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnTimer(std::uintptr_t id);
    /// A control's notification (NOTIFY_CLICKED for buttons, NOTIFY_SELCHANGE
    /// for lists); base ends the run on kIdCancel. True when handled.
    virtual bool OnCommand(int id, int notifyCode);
    /// Base: the platform paints the window as a plain dialog.
    virtual void OnPaint();
    /// Called when the modal run ends, before the controls go.
    virtual void OnEndModal(int result);

    /// The surface of the paint in progress; only inside OnPaint.
    PaintSurface* PaintContext() const
    {
        return m_paint;
    }

private:
    /// What the window tells the dialog, handed to its virtual handlers.
    class Events final : public WindowEvents {
    public:
        explicit Events(CDialog& dialog) : m_dialog(dialog) {}
        bool OnCreated() override;
        void OnCommand(int id, int notifyCode) override;
        void OnTimer(std::uintptr_t id) override;
        bool OnPaint(PaintSurface& surface) override;
        void OnEndModal(int result) override;

    private:
        CDialog& m_dialog;
    };

    const DialogTemplate& m_template;
    Events m_events{*this};
    std::unique_ptr<WindowBackend> m_backend;
    PaintSurface* m_paint = nullptr;
    bool m_paintedHere = false;
};

}  // namespace orvel::dialog
