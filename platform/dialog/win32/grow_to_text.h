// SPDX-License-Identifier: MIT
// The template's boxes are laid out for one face at one size; Windows picks
// the face (Tahoma, Microsoft Sans Serif, Segoe UI, ...) and the scaling.
// Where the font the dialog got needs more room than a control's box, the
// control grows to its widest text, measured now in that font, to the right
// and into free space only: no control moves, none shrinks, none comes to lie
// over another.
#pragma once

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

/// dialog holds the template's controls, created by the dialog manager.
void GrowControlsToTheirTexts(HWND dialog, const DialogTemplate& dialogTemplate);

}  // namespace orvel::dialog::win32
