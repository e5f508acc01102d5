// SPDX-License-Identifier: MIT
// Accessible names on the Windows API, read as a screen reader reads them
// (the system's accessibility object of each control): a control with a name
// of its own in the template says that name, every other one keeps what the
// system gives it, and no visible text changes.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/win32/windows_api.h"
#include "platform/sys/win32/wide_text.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"

namespace {

using namespace orvel::dialog;
using orvel::sys::win32::WideToUtf8;

struct ReleaseInterface {
    void operator()(IUnknown* object) const
    {
        object->Release();
    }
};
template <typename Interface>
using Held = std::unique_ptr<Interface, ReleaseInterface>;

Held<IAccessible> AccessibleOf(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return nullptr;
    return Held<IAccessible>(accessible);
}

std::wstring NameOf(IAccessible& accessible)
{
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring text;
    if (accessible.get_accName(self, &name) == S_OK && name != nullptr)
        text.assign(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

std::wstring AccessibleName(HWND control)
{
    const Held<IAccessible> accessible = AccessibleOf(control);
    return accessible ? NameOf(*accessible) : L"(no accessible object)";
}

// The object's identity: what QueryInterface answers for IUnknown.
IUnknown* IdentityOf(IUnknown& object)
{
    IUnknown* identity = nullptr;
    if (FAILED(object.QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity))))
        return nullptr;
    identity->Release();  // the object itself still holds it
    return identity;
}

std::wstring WindowText(HWND control)
{
    wchar_t text[256]{};
    GetWindowTextW(control, text, 256);
    return text;
}

constexpr std::uint32_t kChild = STYLE_CHILD | STYLE_VISIBLE;

// Two edits after one label: the system names both after the label (the second
// after the ":" before it); the template names the first one itself.
constexpr std::array<ControlTemplate, 6> kControls{{
    {ID_STATIC, ControlClass::Static, "MAC адрес для установки:", kChild | STATIC_LEFT, 0, 4, 4, 100, 10},
    {101, ControlClass::Edit, "", kChild | STYLE_BORDER | STYLE_TABSTOP, 0, 4, 16, 20, 12, "MAC адрес, 1-й байт"},
    {ID_STATIC, ControlClass::Static, ":", kChild | STATIC_LEFT, 0, 26, 16, 8, 10},
    {102, ControlClass::Edit, "", kChild | STYLE_BORDER | STYLE_TABSTOP, 0, 36, 16, 20, 12},
    {103, ControlClass::Button, "Установить", kChild | STYLE_TABSTOP, 0, 4, 32, 50, 14, "Установить MAC адрес"},
    {104, ControlClass::ListBox, "", kChild | STYLE_BORDER | STYLE_TABSTOP, 0, 60, 4, 50, 40},
}};

constexpr DialogTemplate kTemplate{
    1, "Имена",   STYLE_POPUP | STYLE_VISIBLE | STYLE_CAPTION | DIALOG_SETFONT, 0, 0, 0, 120, 50, "MS Shell Dlg",
    8, kControls,
};

TEST(AccessibleNames, TheTemplatesNameIsTheOneAScreenReaderHears)
{
    orvel::test::RunDialog(kTemplate, [](WindowBackend&, HWND dialog) {
        EXPECT_EQ(WideToUtf8(AccessibleName(GetDlgItem(dialog, 101))), "MAC адрес, 1-й байт");
        EXPECT_EQ(WideToUtf8(AccessibleName(GetDlgItem(dialog, 103))), "Установить MAC адрес");
        // Visible texts stay as they are.
        EXPECT_EQ(WideToUtf8(WindowText(GetDlgItem(dialog, 103))), "Установить");
        EXPECT_EQ(WindowText(GetDlgItem(dialog, 101)), L"");
        // Without a name of its own a control keeps the system's: the label before it.
        EXPECT_EQ(WideToUtf8(AccessibleName(GetDlgItem(dialog, 102))), ":");
    });
}

// A screen reader may keep the object after the window is gone: the name it
// then reads is still the control's own, not memory the window gave back.
TEST(AccessibleNames, AnObjectKeptAfterTheWindowEndedStillSaysItsName)
{
    Held<IAccessible> kept;
    orvel::test::RunDialog(kTemplate, [&](WindowBackend&, HWND dialog) {
        kept = AccessibleOf(GetDlgItem(dialog, 101));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(WideToUtf8(NameOf(*kept)), "MAC адрес, 1-й байт");
    });
    ASSERT_NE(kept, nullptr);
    // What the ended window gave back is handed out again and overwritten.
    std::vector<std::wstring> reuse(64, std::wstring(40, L'#'));
    EXPECT_EQ(WideToUtf8(NameOf(*kept)), "MAC адрес, 1-й байт");
}

// COM's rules for one object: every interface it answers leads back to the
// same IUnknown, and to each of the others it answers.
TEST(AccessibleNames, EveryInterfaceTheObjectAnswersIsTheObjectItself)
{
    const IID asked[] = {__uuidof(IUnknown),   __uuidof(IDispatch),    __uuidof(IAccessible),
                         __uuidof(IOleWindow), __uuidof(IEnumVARIANT), __uuidof(IServiceProvider),
                         __uuidof(IStream)};
    orvel::test::RunDialog(kTemplate, [&](WindowBackend&, HWND dialog) {
        HWND control = GetDlgItem(dialog, 101);
        const Held<IAccessible> accessible = AccessibleOf(control);
        ASSERT_NE(accessible, nullptr);
        IUnknown* const identity = IdentityOf(*accessible);
        ASSERT_NE(identity, nullptr);
        std::vector<const IID*> answered;
        for (const IID& iid : asked) {
            IUnknown* object = nullptr;
            if (FAILED(accessible->QueryInterface(iid, reinterpret_cast<void**>(&object)))) {
                EXPECT_EQ(object, nullptr);
                continue;
            }
            const Held<IUnknown> held(object);
            answered.push_back(&iid);
            EXPECT_EQ(IdentityOf(*object), identity) << "interface " << answered.size();
            // Back from it to IAccessible: the same object, with our name.
            IAccessible* again = nullptr;
            ASSERT_EQ(object->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&again)), S_OK);
            const Held<IAccessible> heldAgain(again);
            EXPECT_EQ(WideToUtf8(NameOf(*again)), "MAC адрес, 1-й байт");
        }
        EXPECT_GE(answered.size(), 3u);
        // The window behind the object is still found from it.
        HWND found = nullptr;
        EXPECT_EQ(WindowFromAccessibleObject(accessible.get(), &found), S_OK);
        EXPECT_EQ(found, control);
    });
}

// Template 102 as a screen reader meets it: every control the keyboard reaches
// has a name, and no two share one.
TEST(AccessibleNames, EveryFocusableControlOfTheWindowHasANameOfItsOwn)
{
    orvel::test::RunDialog(kOrvelConfigTemplate, [](WindowBackend&, HWND dialog) {
        std::set<std::wstring> names;
        int focusable = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) == 0)
                continue;
            ++focusable;
            const std::wstring name = AccessibleName(child);
            EXPECT_FALSE(name.empty()) << "control " << GetDlgCtrlID(child) << " has no name";
            EXPECT_TRUE(names.insert(name).second)
                << "control " << GetDlgCtrlID(child) << " shares the name \"" << WideToUtf8(name) << '"';
        }
        EXPECT_EQ(focusable, 29);
    });
}

}  // namespace
