// SPDX-License-Identifier: MIT
// Icons are icon resources, named by id; each platform loads its images.
#pragma once

namespace orvel::dialog {

inline constexpr int kStandardIconSize = 32;  // the standard icon's width and height in pixels

/// An icon resource as a handle: its id, 0 for none.
struct IconHandle {
    int resourceId = 0;

    friend bool operator==(const IconHandle&, const IconHandle&) = default;
};

inline IconHandle LoadIconResource(int resourceId)
{
    return IconHandle{resourceId};
}

}  // namespace orvel::dialog
