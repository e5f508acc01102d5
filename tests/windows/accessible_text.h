// SPDX-License-Identifier: MIT
// What a screen reader reads of a control: its name or its description from
// the system's accessibility object of the control.
#pragma once

#include <oleacc.h>

#include <string>

#include "platform/dialog/win32/windows_api.h"

namespace orvel::test {

enum class AccessibleText {
    Name,
    Description
};

inline std::wstring ReadAccessible(HWND control, AccessibleText which)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR value = nullptr;
    const HRESULT read = which == AccessibleText::Name ? accessible->get_accName(self, &value)
                                                       : accessible->get_accDescription(self, &value);
    std::wstring text;
    if (read == S_OK && value != nullptr)
        text.assign(value, SysStringLen(value));
    SysFreeString(value);
    accessible->Release();
    return text;
}

}  // namespace orvel::test
