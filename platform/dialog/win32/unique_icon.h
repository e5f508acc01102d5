// SPDX-License-Identifier: MIT
// An icon loaded for one window, destroyed once with its owner.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

struct IconDeleter {
    void operator()(HICON icon) const
    {
        DestroyIcon(icon);
    }
};

using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

}  // namespace orvel::dialog::win32
