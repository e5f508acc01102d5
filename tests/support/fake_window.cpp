// SPDX-License-Identifier: MIT
#include "fake_window.h"

#include <algorithm>
#include <utility>

#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/window_string.h"

namespace orvel::test {

using dialog::LIST_ERROR;

// Plays a dialog window in memory. Create turns the template into a table of controls and then
// tells the events object; after that the controls are read and written by id, while a test sends
// input through Command, FireTimer and posted calls. Nothing happens on its own: timers fire and
// posted calls run only when asked. Calls with an unknown control id change nothing and return an
// empty, zero or error value. ScopedFakeWindows installs the factory that creates these windows.
FakeWindow::FakeWindow(const dialog::DialogTemplate& dialogTemplate, dialog::WindowEvents& events)
    : m_template(dialogTemplate), m_events(events)
{
}

FakeWindow::~FakeWindow() = default;

bool FakeWindow::Create()
{
    if (created)
        return false;
    created = true;
    for (const dialog::ControlTemplate& row : m_template.controls) {
        // These rows get no entry, so calls with this id find no control.
        if (row.id == dialog::ID_STATIC)
            continue;
        Control& control = m_controls[row.id];
        control.text = dialog::Utf8ToUtf16(row.text != nullptr ? row.text : "");
        control.isEdit = row.controlClass == dialog::ControlClass::Edit;
        control.isList = row.controlClass == dialog::ControlClass::ListBox;
        control.isProgress = row.controlClass == dialog::ControlClass::Progress;
    }
    // The controls exist by now, so the handler can use them. True asks for the default focus, the
    // first tab stop in template order; false keeps the focus as the handler left it.
    if (m_events.OnCreated()) {
        for (const dialog::ControlTemplate& row : m_template.controls) {
            if ((row.style & dialog::STYLE_TABSTOP) != 0 && row.id != dialog::ID_STATIC) {
                focus = row.id;
                break;
            }
        }
    }
    return true;
}

// An empty queue ends the run too, where a real window would go on waiting. RunPosted empties the
// queue before running is looked at again, so calls queued behind the one that ends the run are
// still made.
int FakeWindow::RunModal()
{
    running = true;
    // Serves what is posted until the run ends; a test ends it from a posted call.
    while (running && RunPosted() > 0) {
    }
    running = false;
    return m_result;
}

void FakeWindow::EndModal(int result)
{
    // The handler runs before the result is stored and the loop is told to stop.
    m_events.OnEndModal(result);
    m_result = result;
    running = false;
}

void FakeWindow::Command(int id, int notifyCode)
{
    m_events.OnCommand(id, notifyCode);
}

void FakeWindow::FireTimer(std::uintptr_t id)
{
    // A timer that was killed or not set stays silent.
    if (timers.contains(id))
        m_events.OnTimer(id);
}

int FakeWindow::RunPosted()
{
    int ran = 0;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_postMutex);
            if (m_posted.empty())
                return ran;
            call = std::move(m_posted.front());
            m_posted.pop_front();
        }
        // Made without the lock, so the call can post more; those run in this same pass and count
        // too.
        call();
        ++ran;
    }
}

const FakeWindow::Control* FakeWindow::Find(int id) const
{
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? &found->second : nullptr;
}

FakeWindow::Control* FakeWindow::Mutable(int id)
{
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? &found->second : nullptr;
}

bool FakeWindow::HasControl(int id) const
{
    return Find(id) != nullptr;
}

std::u16string FakeWindow::GetText(int id) const
{
    const Control* control = Find(id);
    return control != nullptr ? control->text : std::u16string();
}

void FakeWindow::SetText(int id, const std::u16string& text)
{
    if (Control* control = Mutable(id)) {
        control->text = text;
        ++textWrites[id];
    }
}

void FakeWindow::SetEditLimit(int id, int maxChars)
{
    // Only noted: SetText does not cut a text to this limit.
    if (Control* control = Mutable(id); control != nullptr && control->isEdit)
        control->limit = maxChars;
}

void FakeWindow::FocusAndSelect(int id)
{
    if (HasControl(id))
        focus = id;
}

int FakeWindow::ListCount(int id) const
{
    const Control* control = Find(id);
    return control != nullptr && control->isList ? static_cast<int>(control->lines.size()) : LIST_ERROR;
}

int FakeWindow::ListAdd(int id, const std::u16string& line)
{
    Control* control = Mutable(id);
    if (control == nullptr || !control->isList)
        return LIST_ERROR;
    const dialog::CString text(line);
    const auto at = std::upper_bound(
        control->lines.begin(), control->lines.end(), text,
        [](const dialog::CString& a, const std::u16string& b) { return a.CompareNoCase(dialog::CString(b)) < 0; });
    const auto index = at - control->lines.begin();
    control->lines.insert(at, line);
    return static_cast<int>(index);
}

int FakeWindow::ListDelete(int id, int index)
{
    Control* control = Mutable(id);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->lines.size()))
        return LIST_ERROR;
    control->lines.erase(control->lines.begin() + index);
    // The selection follows its line: with 3 selected, deleting 1 makes it 2, and deleting 3
    // clears it.
    if (control->selection == index)
        control->selection = LIST_ERROR;
    else if (control->selection > index)
        --control->selection;
    return static_cast<int>(control->lines.size());
}

void FakeWindow::ListReset(int id)
{
    if (Control* control = Mutable(id)) {
        control->lines.clear();
        control->selection = LIST_ERROR;
    }
}

int FakeWindow::ListGetSelection(int id) const
{
    const Control* control = Find(id);
    return control != nullptr ? control->selection : LIST_ERROR;
}

int FakeWindow::ListSetSelection(int id, int index)
{
    Control* control = Mutable(id);
    if (control == nullptr)
        return LIST_ERROR;
    // An index out of range clears the selection: with 3 lines, index 3 gives LIST_ERROR.
    control->selection = index >= 0 && index < static_cast<int>(control->lines.size()) ? index : LIST_ERROR;
    return control->selection;
}

bool FakeWindow::ListGetText(int id, int index, std::u16string* line) const
{
    const Control* control = Find(id);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->lines.size()))
        return false;
    *line = control->lines[static_cast<std::size_t>(index)];
    return true;
}

void FakeWindow::ProgressSetRange(int id, int lower, int upper)
{
    if (Control* control = Mutable(id)) {
        control->lower = lower;
        control->upper = upper;
    }
}

int FakeWindow::ProgressSetPos(int id, int position)
{
    Control* control = Mutable(id);
    if (control == nullptr || !control->isProgress)
        return 0;
    // Returns the position held before, and stores the new one without fitting it to the range.
    return std::exchange(control->position, position);
}

int FakeWindow::ProgressGetPos(int id) const
{
    const Control* control = Find(id);
    return control != nullptr ? control->position : 0;
}

bool FakeWindow::SetTimer(std::uintptr_t id, unsigned /*elapseMs*/)
{
    // The elapsed time is ignored; only FireTimer makes the timer go off.
    timers.insert(id);
    return true;
}

bool FakeWindow::KillTimer(std::uintptr_t id)
{
    return timers.erase(id) > 0;
}

void FakeWindow::SetIcon(int iconId)
{
    icon = iconId;
}

bool FakeWindow::IsIconic() const
{
    return false;
}

void FakeWindow::Post(std::function<void()> call)
{
    // Calls may be posted from any thread; they run on the one that calls RunPosted.
    std::lock_guard lock(m_postMutex);
    m_posted.push_back(std::move(call));
}

ScopedFakeWindows::ScopedFakeWindows()
{
    dialog::SetWindowBackendFactory([this](const dialog::DialogTemplate& dialogTemplate,
                                           dialog::WindowEvents& events) -> std::unique_ptr<dialog::WindowBackend> {
        auto window = std::make_unique<FakeWindow>(dialogTemplate, events);
        // Does not own the window: the caller gets it, and the pointer is good only while that
        // window lives.
        m_last = window.get();
        return window;
    });
}

ScopedFakeWindows::~ScopedFakeWindows()
{
    // The factory holds this object's address, so it must be removed before the object is gone.
    dialog::SetWindowBackendFactory(nullptr);
}

}  // namespace orvel::test
