// SPDX-License-Identifier: MIT
// The handful of framework-style names the window code is written in.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;

#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Message box types: one button set, optionally one icon.
inline constexpr UINT MB_OK = 0x00000000u;
inline constexpr UINT MB_ICONERROR = 0x00000010u;
inline constexpr UINT MB_ICONQUESTION = 0x00000020u;
inline constexpr UINT MB_ICONWARNING = 0x00000030u;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040u;
inline constexpr UINT MB_ICONMASK = 0x000000F0u;
