// SPDX-License-Identifier: MIT
// A slice of lines added to the device list at once on the Windows API: the
// list box's own sorted order, the selection kept on its line, and the list
// shown and drawn again after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"

namespace {

using Text = std::u16string;
using orvel::dialog::WindowBackend;
using orvel::test::RunDialog;

std::vector<Text> Lines(const WindowBackend& window)
{
    std::vector<Text> lines;
    for (int i = 0; i < window.ListCount(IDC_LIST_DEVICES); ++i) {
        Text line;
        EXPECT_TRUE(window.ListGetText(IDC_LIST_DEVICES, i, &line));
        lines.push_back(line);
    }
    return lines;
}

TEST(ListAddMany, LinesStandSortedAndTheSelectionStaysOnItsLine)
{
    struct Case {
        const char* what;
        std::vector<Text> listed;
        int selected;  // index in listed, -1: none
        std::vector<Text> added;
        std::vector<Text> expected;
    };
    const Case cases[] = {
        {"into an empty list",
         {},
         -1,
         {u"10.0.0.3", u"10.0.0.1", u"10.0.0.2"},
         {u"10.0.0.1", u"10.0.0.2", u"10.0.0.3"}},
        {"before, between and after the selection, case ignored",
         {u"b", u"d"},
         1,
         {u"E", u"a", u"C", u"f"},
         {u"a", u"b", u"C", u"d", u"E", u"f"}},
        {"equal lines kept, each with a place of its own", {u"m"}, 0, {u"m", u"M", u"a"}, {u"a", u"m", u"m", u"M"}},
        {"one line", {u"x"}, 0, {u"w"}, {u"w", u"x"}},
    };
    RunDialog(kOrvelConfigTemplate, [&](WindowBackend& window, HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_LIST_DEVICES);
        for (const Case& c : cases) {
            window.ListReset(IDC_LIST_DEVICES);
            for (const Text& line : c.listed)
                window.ListAdd(IDC_LIST_DEVICES, line);
            Text selectedLine;
            if (c.selected >= 0) {
                selectedLine = c.listed[static_cast<std::size_t>(c.selected)];
                window.ListSetSelection(IDC_LIST_DEVICES, window.ListCount(IDC_LIST_DEVICES) > 0 ? c.selected : -1);
            }
            window.ListAddMany(IDC_LIST_DEVICES, c.added);

            const std::vector<Text> lines = Lines(window);
            ASSERT_EQ(lines.size(), c.expected.size()) << c.what;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Equal ignoring case: where equal lines stand among themselves is the list box's choice.
                EXPECT_EQ(CompareStringOrdinal(reinterpret_cast<const wchar_t*>(lines[i].c_str()), -1,
                                               reinterpret_cast<const wchar_t*>(c.expected[i].c_str()), -1, TRUE),
                          CSTR_EQUAL)
                    << c.what << ", line " << i;
            }
            if (c.selected >= 0) {
                const int selection = window.ListGetSelection(IDC_LIST_DEVICES);
                ASSERT_GE(selection, 0) << c.what;
                EXPECT_EQ(lines[static_cast<std::size_t>(selection)], selectedLine) << c.what;
            }
            // Redraw off hides a window from the system's point of view; it must be back on.
            EXPECT_TRUE(IsWindowVisible(list)) << c.what;
            RECT update{};
            EXPECT_EQ(GetUpdateRect(list, &update, FALSE), FALSE) << c.what << ": the list waits to be painted";
        }
    });
}

// A later single add is drawn as before: the slice left redraw on.
TEST(ListAddMany, ALineAddedAfterASliceIsPaintedAtOnce)
{
    RunDialog(kOrvelConfigTemplate, [&](WindowBackend& window, HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_LIST_DEVICES);
        window.ListAddMany(IDC_LIST_DEVICES, {u"b", u"c"});
        window.ListAdd(IDC_LIST_DEVICES, u"a");
        RECT update{};
        EXPECT_EQ(GetUpdateRect(list, &update, FALSE), FALSE);
        // An add with redraw on marks the list for painting; with redraw off it would not.
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"d"));
        EXPECT_NE(GetUpdateRect(list, &update, FALSE), FALSE) << "redraw was left off";
    });
}

}  // namespace
