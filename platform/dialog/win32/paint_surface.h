// SPDX-License-Identifier: MIT
// A paint of the dialog: the paint context is opened on the first drawing
// call (or at the end, to validate the window) and closed once.
#pragma once

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog::win32 {

class DialogPaintSurface final : public PaintSurface {
public:
    /// icon: the window's big icon, resource iconId (null when none was set).
    DialogPaintSurface(HWND window, int iconId, HICON icon);
    ~DialogPaintSurface() override;
    DialogPaintSurface(const DialogPaintSurface&) = delete;
    DialogPaintSurface& operator=(const DialogPaintSurface&) = delete;

    int Width() const override;
    int Height() const override;
    void FillBackground() override;
    void DrawIcon(int x, int y, int iconId) override;

    /// Opens the paint context if nothing drew, so the window is validated.
    void Finish();

private:
    HDC Context();

    HWND m_window;
    int m_iconId;
    HICON m_icon;
    RECT m_client{};
    PAINTSTRUCT m_paint{};
    HDC m_context = nullptr;
};

}  // namespace orvel::dialog::win32
