// SPDX-License-Identifier: MIT
// Template 102: the main window's controls as data.
#pragma once

#include "platform/dialog/dialog_template.h"

extern const orvel::dialog::DialogTemplate kOrvelConfigTemplate;
