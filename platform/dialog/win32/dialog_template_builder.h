// SPDX-License-Identifier: MIT
// A template table as the dialog manager reads it: an extended dialog
// template in memory, dialog units, font, styles, identifiers and control
// order exactly as the table gives them.
#pragma once

#include <cstdint>
#include <vector>

namespace orvel::dialog {
struct DialogTemplate;
}

namespace orvel::dialog::win32 {

/// The template's bytes as 16-bit words (the dialog manager wants them
/// aligned on 4 bytes; a vector of words from operator new is).
std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate);

}  // namespace orvel::dialog::win32
