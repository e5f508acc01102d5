// SPDX-License-Identifier: MIT
// The one way this folder sees the Windows headers: wide API only, and the
// A/W macros that would rename our own functions (MessageBox, GetWindowText,
// LoadIcon, ...) taken away again.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#include <commctrl.h>

#undef CreateWindow
#undef DrawText
#undef GetWindowText
#undef LoadIcon
#undef MessageBox
#undef SetWindowText
#undef DialogBox
#undef IsIconic
