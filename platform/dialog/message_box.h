// SPDX-License-Identifier: MIT
// Modal message boxes with one OK button. Tests install a hook that records
// each box and answers at once, so no test ever waits on one.
#pragma once

#include <functional>

#include <QString>

#include "win_types.h"

class QWidget;

namespace orvel::dialog {

enum class MessageIcon {
    None,
    Error,
    Question,
    Warning,
    Information
};

struct MessageBoxCall {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
};

/// Returns the answer (IDOK); an empty hook restores the real boxes.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

/// The program file's name without its extension.
QString AppName();

/// A box owned by owner (may be null); an empty caption gives AppName().
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type);

}  // namespace orvel::dialog

/// The application's box: caption AppName(), and an OK box without an icon of
/// its own gets the warning icon.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
