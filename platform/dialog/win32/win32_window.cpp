// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/win32_window.h"

#include <objbase.h>

#include <utility>

#include "platform/dialog/win32/accessible_name.h"
#include "platform/dialog/win32/dialog_template_builder.h"
#include "platform/dialog/win32/enter_on_button.h"
#include "platform/dialog/win32/grow_to_text.h"
#include "platform/dialog/win32/paint_surface.h"
#include "platform/dialog/win32/system_error.h"
#include "platform/dialog/win32/wide_text.h"
#include "platform/dialog/win32/whole_lines.h"

namespace orvel::dialog::win32 {

namespace {

// Runs a dialog through the system's dialog manager. Create turns the template into words, and
// RunModal blocks while DialogProc passes messages to the object whose pointer WM_INITDIALOG
// brought. The On... handlers translate them into WindowEvents calls. m_window is set in
// OnInitDialog and cleared in OnDestroy; outside that span the control calls find no window and do
// nothing or return an empty, zero or error value. Controls are addressed by template id, and most
// changes to them are painted at once.
HINSTANCE ProgramInstance()
{
    return GetModuleHandleW(nullptr);
}

// Loaded without LR_SHARED, so the icon is ours to destroy, which UniqueIcon does. Null after a
// reported failure.
UniqueIcon LoadIconSized(int iconId, int sizeMetricX, int sizeMetricY)
{
    UniqueIcon icon(static_cast<HICON>(LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                  GetSystemMetrics(sizeMetricX), GetSystemMetrics(sizeMetricY), 0)));
    if (!icon)
        ReportSystemError("LoadImageW");
    return icon;
}

}  // namespace

Win32Window::Win32Window(const DialogTemplate& dialogTemplate, WindowEvents& events)
    : m_template(dialogTemplate), m_events(events)
{
    for (const ControlTemplate& control : m_template.controls) {
        // Labels share ID_STATIC, so the id tells nothing about which one is meant, and their
        // commands are not handled.
        if (control.id != ID_STATIC)
            m_classes.emplace(control.id, control.controlClass);
    }
}

Win32Window::~Win32Window() = default;

bool Win32Window::Create()
{
    // The words are built once; a second Create fails and leaves them as they are.
    if (!m_templateWords.empty())
        return false;
    m_templateWords = BuildDialogTemplate(m_template);
    return !m_templateWords.empty();
}

int Win32Window::RunModal()
{
    // Create is optional before RunModal, which builds the words itself if there are none.
    if (m_templateWords.empty() && !Create())
        return -1;
    const auto* dialog = reinterpret_cast<const DLGTEMPLATE*>(m_templateWords.data());
    // Returns only after EndDialog, with the result given there. The pointer to this object comes
    // back as lParam of WM_INITDIALOG.
    const INT_PTR result = DialogBoxIndirectParamW(ProgramInstance(), dialog, nullptr, &Win32Window::DialogProc,
                                                   reinterpret_cast<LPARAM>(this));
    if (result == -1)
        ReportSystemError("DialogBoxIndirectParamW");
    return static_cast<int>(result);
}

void Win32Window::EndModal(int result)
{
    // The listener hears of the end even if there is no window. EndDialog only marks the modal
    // loop to stop, so m_window stays valid until WM_DESTROY.
    m_events.OnEndModal(result);
    if (m_window != nullptr && EndDialog(m_window, result) == FALSE)
        ReportSystemError("EndDialog");
}

INT_PTR CALLBACK Win32Window::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Window*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return self->OnInitDialog(window);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr)
        return FALSE;  // the messages before WM_INITDIALOG (WM_SETFONT) take their default
    switch (message) {
    case WM_COMMAND:
        return self->OnCommandMessage(wParam, lParam);
    case WM_TIMER:
        return self->OnTimerMessage(wParam);
    case WM_PAINT:
        return self->OnPaintMessage();
    case WM_QUERYDRAGICON:
        return self->OnQueryDragIcon();
    case WM_DESTROY:
        return self->OnDestroy();
    case DM_GETDEFID:
        return self->OnGetDefaultId(window);
    case PostedCalls::kMessage:
        self->m_posted.ServeOne();
        return TRUE;
    case WM_DPICHANGED:
        // Moved to a monitor of another scaling: the dialog manager lays the
        // dialog out anew in the font of that scaling; the texts are measured
        // again once it has.
        PostMessageW(window, kMeasureAgain, 0, 0);
        return FALSE;
    case kMeasureAgain:
        GrowControlsToTheirTexts(window, self->m_template);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR Win32Window::OnInitDialog(HWND window)
{
    m_window = window;
    // The controls live as long as the window: their handles are looked up once.
    for (const auto& [id, controlClass] : m_classes) {
        if (HWND control = GetDlgItem(window, id); control != nullptr)
            m_controls.emplace(id, control);
    }
    GrowControlsToTheirTexts(window, m_template);
    KeepDisplayLinesWhole();
    NameControls();
    TakeEnterOnButtons();
    const bool focusFirstTabStop = m_events.OnCreated();
    CentreOnScreen();
    m_posted.Open(window);
    // TRUE: the dialog manager gives the focus to the first tab stop.
    return focusFirstTabStop ? TRUE : FALSE;
}

INT_PTR Win32Window::OnCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the id and the high word the notification code. An id of -1 arrives here
    // as 65535 and is not found in m_classes.
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Escape (and a close request) comes as IDCANCEL without a control.
    if (id == IDCANCEL && lParam == 0) {
        m_events.OnCommand(IDCANCEL, NOTIFY_CLICKED);
        return TRUE;
    }
    const auto found = m_classes.find(id);
    if (found == m_classes.end())
        return FALSE;
    // The class must be checked with the code, since codes overlap between classes: 1 is
    // LBN_SELCHANGE for a list box but BN_PAINT for a button.
    if (found->second == ControlClass::Button && code == BN_CLICKED) {
        m_events.OnCommand(id, NOTIFY_CLICKED);
        return TRUE;
    }
    if (found->second == ControlClass::ListBox && code == LBN_SELCHANGE) {
        m_events.OnCommand(id, NOTIFY_SELCHANGE);
        return TRUE;
    }
    return FALSE;
}

INT_PTR Win32Window::OnTimerMessage(WPARAM wParam)
{
    if (wParam == PostedCalls::kTimer) {
        m_posted.ServeAfterInput();
        return TRUE;
    }
    m_posted.Retry();
    m_events.OnTimer(static_cast<std::uintptr_t>(wParam));
    return TRUE;
}

INT_PTR Win32Window::OnPaintMessage()
{
    DialogPaintSurface surface(m_window, m_iconId, m_bigIcon.get());
    if (!m_events.OnPaint(surface))
        return FALSE;  // the dialog's own paint (the destructor has opened no context)
    // Validates the window even if OnPaint drew nothing; otherwise Windows would keep sending
    // WM_PAINT.
    surface.Finish();
    return TRUE;
}

INT_PTR Win32Window::OnGetDefaultId(HWND window)
{
    // No default command: Enter presses the button that has the focus (the
    // button takes the key itself) and nothing else. Without this the dialog manager would take the last
    // default-styled button of the template, "Поиск устройств", for Enter in
    // an edit box or the list, and a typed value would start a search.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
    // TRUE says that the answer is in DWLP_MSGRESULT. The 0 there lacks DC_HASDEFID, which means
    // no default button.
    return TRUE;
}

INT_PTR Win32Window::OnQueryDragIcon()
{
    // For this message the dialog procedure's return value is itself the answer, without
    // DWLP_MSGRESULT. Null until SetIcon has succeeded, and then the system uses its default icon.
    return reinterpret_cast<INT_PTR>(m_bigIcon.get());
}

INT_PTR Win32Window::OnDestroy()
{
    m_posted.Close();
    m_window = nullptr;
    m_controls.clear();
    return FALSE;
}

void Win32Window::NameControls()
{
    // The children stand in template order, labels (which share one id) included.
    HWND child = GetWindow(m_window, GW_CHILD);
    bool comReady = false;
    for (const ControlTemplate& control : m_template.controls) {
        if (child == nullptr)
            break;
        if (control.accessibleName != nullptr) {
            if (!comReady) {
                // The answer to an accessibility query is a marshalled COM object.
                const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
                comReady = SUCCEEDED(started) || started == RPC_E_CHANGED_MODE;
                if (!comReady) {
                    SetLastError(static_cast<DWORD>(started));
                    ReportSystemError("CoInitializeEx");
                    return;
                }
            }
            const bool display = control.controlClass == ControlClass::Static && control.id != ID_STATIC;
            m_accessibleNames.push_back({WideFromUtf8(control.accessibleName), display});
            SetAccessibleName(child, &m_accessibleNames.back());
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
}

void Win32Window::KeepDisplayLinesWhole() const
{
    for (const ControlTemplate& control : m_template.controls) {
        const bool wordBreaking = (control.style & STATIC_TYPEMASK) == STATIC_LEFT;
        if (control.controlClass == ControlClass::Static && control.id != ID_STATIC && wordBreaking &&
            (control.exStyle & EXSTYLE_CLIENTEDGE) != 0) {
            if (HWND display = Control(control.id); display != nullptr)
                ShowWholeLinesOnly(m_window, display);
        }
    }
}

void Win32Window::TakeEnterOnButtons() const
{
    for (const ControlTemplate& control : m_template.controls) {
        const std::uint32_t kind = control.style & BUTTON_TYPEMASK;
        if (control.controlClass != ControlClass::Button || (kind != BUTTON_PUSH && kind != BUTTON_DEFPUSH))
            continue;
        if (HWND button = Control(control.id))
            PressOnEnter(button);
    }
}

void Win32Window::CentreOnScreen() const
{
    RECT frame{};
    if (GetWindowRect(m_window, &frame) == FALSE) {
        ReportSystemError("GetWindowRect");
        return;
    }
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in.
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE) {
        ReportSystemError("GetMonitorInfoW");
        return;
    }
    const RECT& work = monitor.rcWork;
    // The work area leaves out the taskbar and need not start at 0. With an area from 60 to 1920
    // and a frame 400 wide, x is 60 + (1860 - 400) / 2 = 790.
    const int x = work.left + ((work.right - work.left) - (frame.right - frame.left)) / 2;
    const int y = work.top + ((work.bottom - work.top) - (frame.bottom - frame.top)) / 2;
    if (SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) == FALSE)
        ReportSystemError("SetWindowPos");
}

HWND Win32Window::Control(int id) const
{
    if (m_window == nullptr)
        return nullptr;
    // GetDlgItem lists the window's children through the server under Wine:
    // tens of microseconds, several times for every line of a slice.
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? found->second : GetDlgItem(m_window, id);
}

LRESULT Win32Window::SendToControl(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND control = Control(id);
    // A missing control answers 0, which is also a valid list index; the list methods therefore
    // check HasControl first.
    return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

void Win32Window::PaintNow(int id) const
{
    // Paints what is pending now instead of when the queue is idle, so a change shows even while
    // the caller keeps this thread busy.
    if (HWND control = Control(id); control != nullptr && UpdateWindow(control) == FALSE)
        ReportSystemError("UpdateWindow");
}

bool Win32Window::HasControl(int id) const
{
    return Control(id) != nullptr;
}

std::u16string Win32Window::GetText(int id) const
{
    HWND control = Control(id);
    if (control == nullptr)
        return {};
    const int length = GetWindowTextLengthW(control);
    if (length <= 0)
        return {};
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, buffer.data(), length + 1);
    return FromWide(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Win32Window::SetText(int id, const std::u16string& text)
{
    HWND control = Control(id);
    if (control == nullptr)
        return;
    if (SetWindowTextW(control, ToWide(text).c_str()) == FALSE)
        ReportSystemError("SetWindowTextW");
    PaintNow(id);
}

void Win32Window::SetEditLimit(int id, int maxChars)
{
    // 0 is the edit control's own "no limit of ours".
    SendToControl(id, EM_SETLIMITTEXT, static_cast<WPARAM>(maxChars > 0 ? maxChars : 0), 0);
}

void Win32Window::FocusAndSelect(int id)
{
    HWND control = Control(id);
    if (control == nullptr)
        return;
    // The dialog manager's own focus move, which keeps the default button right.
    SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    // From 0 to -1 selects the whole text, so typing replaces it.
    SendMessageW(control, EM_SETSEL, 0, -1);
}

int Win32Window::ListCount(int id) const
{
    return HasControl(id) ? static_cast<int>(SendToControl(id, LB_GETCOUNT, 0, 0)) : 0;
}

int Win32Window::ListAdd(int id, const std::u16string& line)
{
    if (!HasControl(id))
        return LIST_ERROR;
    const std::wstring wide = ToWide(line);
    const auto index = static_cast<int>(SendToControl(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    if (!m_listAddsBatched)
        PaintNow(id);
    return index < 0 ? LIST_ERROR : index;  // LB_ERR, LB_ERRSPACE
}

void Win32Window::ListAddMany(int id, std::vector<std::u16string> lines)
{
    HWND list = Control(id);
    if (list == nullptr || lines.empty()) {
        WindowBackend::ListAddMany(id, std::move(lines));
        return;
    }
    // With redraw on, a sorted list box with a scroll bar repaints the bar on
    // every add: about 4 ms a line under Wine, seconds for a slice.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Room for the slice in one step; the list box grows a few items at a time.
    std::size_t characters = 0;
    for (const std::u16string& line : lines)
        characters += line.size() + 1;
    SendMessageW(list, LB_INITSTORAGE, static_cast<WPARAM>(lines.size()),
                 static_cast<LPARAM>(characters * sizeof(wchar_t)));
    m_listAddsBatched = true;
    WindowBackend::ListAddMany(id, std::move(lines));
    m_listAddsBatched = false;
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // The scroll bar is the frame's: RDW_FRAME repaints it with the lines.
    if (RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW) == FALSE)
        ReportSystemError("RedrawWindow");
}

int Win32Window::ListDelete(int id, int index)
{
    if (!HasControl(id))
        return LIST_ERROR;
    // The list box answers with the number of lines left, not with an index.
    const auto left = static_cast<int>(SendToControl(id, LB_DELETESTRING, static_cast<WPARAM>(index), 0));
    PaintNow(id);
    return left < 0 ? LIST_ERROR : left;
}

void Win32Window::ListReset(int id)
{
    SendToControl(id, LB_RESETCONTENT, 0, 0);
    PaintNow(id);
}

int Win32Window::ListGetSelection(int id) const
{
    if (!HasControl(id))
        return LIST_ERROR;
    const auto index = static_cast<int>(SendToControl(id, LB_GETCURSEL, 0, 0));
    return index < 0 ? LIST_ERROR : index;
}

int Win32Window::ListSetSelection(int id, int index)
{
    if (!HasControl(id))
        return LIST_ERROR;
    // Index -1 clears the selection, and the list box answers LB_ERR for that too, so the result
    // is LIST_ERROR.
    const auto result = static_cast<int>(SendToControl(id, LB_SETCURSEL, static_cast<WPARAM>(index), 0));
    PaintNow(id);
    return result < 0 ? LIST_ERROR : result;
}

bool Win32Window::ListGetText(int id, int index, std::u16string* line) const
{
    if (!HasControl(id) || index < 0)
        return false;
    const auto length = static_cast<int>(SendToControl(id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    if (length < 0)
        return false;
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = static_cast<int>(
        SendToControl(id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())));
    if (copied < 0)
        return false;
    *line = FromWide(buffer.data(), static_cast<std::size_t>(copied));
    return true;
}

void Win32Window::ProgressSetRange(int id, int lower, int upper)
{
    SendToControl(id, PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
    PaintNow(id);
}

int Win32Window::ProgressSetPos(int id, int position)
{
    // PBM_SETPOS answers with the position before the change.
    const auto previous = static_cast<int>(SendToControl(id, PBM_SETPOS, static_cast<WPARAM>(position), 0));
    PaintNow(id);
    return previous;
}

int Win32Window::ProgressGetPos(int id) const
{
    return static_cast<int>(SendToControl(id, PBM_GETPOS, 0, 0));
}

bool Win32Window::SetTimer(std::uintptr_t id, unsigned elapseMs)
{
    if (m_window == nullptr)
        return false;
    // With no callback the ticks arrive as WM_TIMER in OnTimerMessage. An id already in use
    // restarts that timer with the new interval.
    if (::SetTimer(m_window, id, elapseMs, nullptr) == 0) {
        ReportSystemError("SetTimer");
        return false;
    }
    return true;
}

bool Win32Window::KillTimer(std::uintptr_t id)
{
    return m_window != nullptr && ::KillTimer(m_window, id) != FALSE;
}

void Win32Window::SetIcon(int iconId)
{
    if (m_window == nullptr)
        return;
    UniqueIcon big = LoadIconSized(iconId, SM_CXICON, SM_CYICON);
    UniqueIcon small = LoadIconSized(iconId, SM_CXSMICON, SM_CYSMICON);
    // Both sizes are loaded before anything changes, so a failure keeps the old pair and its id.
    if (!big || !small)
        return;
    // The window only borrows the handle; m_bigIcon and m_smallIcon keep the icons alive.
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    // The old icons are released only once the window no longer uses them.
    m_bigIcon = std::move(big);
    m_smallIcon = std::move(small);
    // DialogPaintSurface compares against this id to reuse the big icon.
    m_iconId = iconId;
}

bool Win32Window::IsIconic() const
{
    return m_window != nullptr && ::IsIconic(m_window) != FALSE;
}

void Win32Window::Post(std::function<void()> call)
{
    m_posted.Post(std::move(call));
}

}  // namespace orvel::dialog::win32
