// SPDX-License-Identifier: MIT
// Icon 128 as Windows picks from it: for every size it asks for at 100-200 %
// scaling and in Explorer, the system's own choice from the icon group is an
// image of exactly that size, so nothing is scaled and blurred on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/dialog/win32/windows_api.h"

namespace {

const BYTE* ResourceBytes(LPCWSTR name, LPCWSTR type, DWORD* size)
{
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, name, type);
    if (found == nullptr)
        return nullptr;
    *size = SizeofResource(self, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(self, found)));
}

std::uint32_t BigEndian(const BYTE* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// An icon image's width: a DIB's header, or a PNG's IHDR.
int ImageWidth(const BYTE* image, DWORD size, bool* png)
{
    static constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    *png = size >= 24 && std::memcmp(image, kSignature, sizeof kSignature) == 0;
    if (*png)
        return static_cast<int>(BigEndian(image + 16));
    BITMAPINFOHEADER header{};
    if (size < sizeof header)
        return 0;
    std::memcpy(&header, image, sizeof header);
    return header.biWidth;
}

TEST(IconSizes, EverySizeWindowsAsksForHasAnImageOfItsOwn)
{
    DWORD groupSize = 0;
    const BYTE* group = ResourceBytes(MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, &groupSize);
    ASSERT_NE(group, nullptr) << "no icon 128";
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        const int id = LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group), TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << size;
        DWORD imageSize = 0;
        const BYTE* image = ResourceBytes(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */, &imageSize);
        ASSERT_NE(image, nullptr) << size;
        bool png = false;
        EXPECT_EQ(ImageWidth(image, imageSize, &png), size) << "the image Windows takes for " << size << " px";
        EXPECT_EQ(png, size == 256) << size << " px: kept as PNG only at 256";
        // And it loads as an icon of that size.
        HICON icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

}  // namespace
