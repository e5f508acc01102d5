// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/paint_surface.h"

#include "platform/dialog/win32/system_error.h"

namespace orvel::dialog::win32 {

// Lends the dialog a drawing surface for one WM_PAINT. The client size is read at once, but
// BeginPaint waits until Context is first called, so a surface that drew nothing leaves the update
// region for the dialog's default paint. Both drawing calls and Finish go through Context, and the
// destructor ends the paint only if one was begun.
DialogPaintSurface::DialogPaintSurface(HWND window, int iconId, HICON icon)
    : m_window(window), m_iconId(iconId), m_icon(icon)
{
    if (GetClientRect(m_window, &m_client) == FALSE)
        ReportSystemError("GetClientRect");
}

DialogPaintSurface::~DialogPaintSurface()
{
    if (m_context != nullptr)
        EndPaint(m_window, &m_paint);
}

int DialogPaintSurface::Width() const
{
    return m_client.right - m_client.left;
}

int DialogPaintSurface::Height() const
{
    return m_client.bottom - m_client.top;
}

HDC DialogPaintSurface::Context()
{
    if (m_context == nullptr) {
        m_context = BeginPaint(m_window, &m_paint);
        if (m_context == nullptr)
            ReportSystemError("BeginPaint");
    }
    return m_context;
}

void DialogPaintSurface::FillBackground()
{
    // The dialog's default handling of this message fills the background of a minimized window's
    // icon.
    if (HDC context = Context())
        SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
}

void DialogPaintSurface::DrawIcon(int x, int y, int iconId)
{
    HICON icon = m_icon;
    // The window's own icon is reused for its id; another id, or no icon set, needs a load.
    if (iconId != m_iconId || icon == nullptr) {
        // A shared icon belongs to the system: nothing to destroy.
        icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
        if (icon == nullptr) {
            ReportSystemError("LoadImageW");
            return;
        }
    }
    HDC context = Context();
    if (context != nullptr && ::DrawIcon(context, x, y, icon) == FALSE)
        ReportSystemError("DrawIcon");
}

void DialogPaintSurface::Finish()
{
    Context();
}

}  // namespace orvel::dialog::win32
