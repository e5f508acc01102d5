// SPDX-License-Identifier: MIT
// The Qt side of a dialog, for the Qt tests and the benchmarks: its window
// widget, a control's widget, and the object names they are found by.
// Kept out of the backend, which needs none of it.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/dialog/qt/dialog_units.h"
#include "platform/dialog/qt/qt_control_factory.h"

namespace orvel::dialog {
class CDialog;
}

namespace orvel::dialog::qt {

/// The dialog's window widget; null before Create, after DoModal, or when the
/// window is not Qt's.
QDialog* DialogWidget(const CDialog& dialog);
/// The widget of control id, or null.
QWidget* WidgetOf(const CDialog& dialog, int id);
/// Dialog units of the dialog's window (its font's).
const DialogUnits& UnitsOf(const CDialog& dialog);

}  // namespace orvel::dialog::qt
