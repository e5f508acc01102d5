// SPDX-License-Identifier: MIT
#include "tests/support/widget_access.h"

#include "platform/dialog/dialog.h"
#include "platform/dialog/qt/qt_dialog_window.h"

namespace orvel::dialog::qt {

namespace {

// Reaches a dialog's Qt objects by casting its backend to the Qt window; the cast gives null for
// any other backend, which DialogWidget and WidgetOf pass on as null.
QtDialogWindow* WindowOf(const CDialog& dialog)
{
    return dynamic_cast<QtDialogWindow*>(dialog.Backend());
}

}  // namespace

QDialog* DialogWidget(const CDialog& dialog)
{
    return WindowOf(dialog);
}

QWidget* WidgetOf(const CDialog& dialog, int id)
{
    const QtDialogWindow* window = WindowOf(dialog);
    return window != nullptr ? window->Item(id) : nullptr;
}

// Call only while DialogWidget is non-null: a reference cannot report a missing window.
const DialogUnits& UnitsOf(const CDialog& dialog)
{
    return WindowOf(dialog)->Units();
}

}  // namespace orvel::dialog::qt
