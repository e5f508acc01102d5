// SPDX-License-Identifier: MIT
// Texts across the seam and Qt's strings: both UTF-16, so a copy converts.
#pragma once

#include <QString>

#include "platform/dialog/window_backend.h"
#include "platform/dialog/window_string.h"

namespace orvel::dialog::qt {

inline QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString ToQString(const CString& text)
{
    return ToQString(text.Utf16());
}

inline std::u16string ToText(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

inline CString ToCString(const QString& text)
{
    return CString(ToText(text));
}

}  // namespace orvel::dialog::qt
