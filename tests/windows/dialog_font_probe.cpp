// SPDX-License-Identifier: MIT
// What a dialog of "MS Shell Dlg" 8 pt with the shell-font style gets in this
// Wine prefix: prints "FACE WIDTHxHEIGHT DPI", the face the font mapper chose
// and the dialog base units in pixels at the prefix's scaling. The Wine runner
// asks it once per prefix, so a test never measures a face Windows does not use.
#include <windows.h>

#include <cstdio>
#include <vector>

int main()
{
    SetProcessDPIAware();  // the prefix's own scaling, not the 96 dpi of an unaware program
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return 2;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    // The dialog manager asks for "MS Shell Dlg 2" where the template says
    // "MS Shell Dlg" with DS_SHELLFONT; the mapper substitutes the face.
    HFONT font =
        CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg 2");
    HGDIOBJ previous = SelectObject(screen, font);
    // The face actually realised: the family of the font file, not the name asked for.
    wchar_t face[LF_FACESIZE]{};
    const int faceLength = GetTextFaceW(screen, LF_FACESIZE, face);
    // The names follow the structure in the same buffer.
    std::vector<char> outline(GetOutlineTextMetricsW(screen, 0, nullptr));
    const bool hasOutline =
        !outline.empty() && GetOutlineTextMetricsW(screen, static_cast<UINT>(outline.size()),
                                                   reinterpret_cast<OUTLINETEXTMETRICW*>(outline.data())) != 0;
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    // Base units as the dialog manager takes them: the average width of the 52 Latin letters.
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32W(screen, kLetters, 52, &size);
    const long width = (size.cx / 26 + 1) / 2;
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    char faceUtf8[LF_FACESIZE * 3]{};
    WideCharToMultiByte(CP_UTF8, 0, face, faceLength, faceUtf8, sizeof(faceUtf8) - 1, nullptr, nullptr);
    // The family of the realised file tells a substitute apart from Tahoma itself.
    char familyUtf8[LF_FACESIZE * 3]{};
    if (hasOutline) {
        const auto offset =
            reinterpret_cast<UINT_PTR>(reinterpret_cast<const OUTLINETEXTMETRICW*>(outline.data())->otmpFamilyName);
        const auto* family = reinterpret_cast<const wchar_t*>(outline.data() + offset);
        WideCharToMultiByte(CP_UTF8, 0, family, -1, familyUtf8, sizeof(familyUtf8) - 1, nullptr, nullptr);
    }
    std::printf("%s|%s|%ldx%ld|%d\n", faceUtf8, familyUtf8, width, static_cast<long>(metrics.tmHeight), dpi);
    return 0;
}
