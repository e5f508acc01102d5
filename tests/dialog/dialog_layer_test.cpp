// SPDX-License-Identifier: MIT
// The dialog layer over the fake window: what it asks of a window backend for
// the exchange, the routing, the modal run, the timer, the list box and the
// message boxes, whichever platform draws.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/list_box.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/progress_ctrl.h"
#include "platform/dialog/static_ctrl.h"
#include "platform/dialog/win_app.h"
#include "small_dialog.h"
#include "tests/support/fake_window.h"

namespace orvel::dialog {
namespace {

using orvel::test::FakeWindow;

using test::SmallDialog;

// Each test gets a fresh fixture: fake windows in place of a platform's, and a message box hook
// that records calls. A test makes a dialog, acts on it through its members or through the fake
// window, and then compares both sides.
class DialogLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The hook answers OK at once, so a box never holds up a test. It keeps a pointer to this
        // fixture.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return kIdOk;
        });
    }
    void TearDown() override
    {
        // The hook points at this fixture, so it has to go before the fixture is destroyed.
        SetMessageBoxHook(nullptr);
    }
    // Dereferences without a check: call it only after a dialog has been created. Where a test
    // makes several dialogs in turn, it gives the newest window.
    FakeWindow& Window()
    {
        return *windows.Last();
    }

    // A fixture member outlives the dialogs local to a test body, so their windows can still be
    // torn down against it.
    orvel::test::ScopedFakeWindows windows;
    std::vector<MessageBoxCall> boxes;
};

TEST_F(DialogLayerTest, CreateRunsTheFirstPushAndFocusesTheFirstTabStop)
{
    SmallDialog dialog;
    // An assertion that stops the test, since the lines below read the window.
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.Create());         // once only
    EXPECT_EQ(Window().GetText(10), u"");  // the placeholder replaced by the empty member
    // The limits 3 and 2 come with the first push; the typing and read-back tests build on these
    // numbers.
    EXPECT_EQ(Window().Find(11)->limit, 3);
    EXPECT_EQ(Window().Find(12)->limit, 2);
    EXPECT_EQ(Window().focus, kIdCancel);
    // The same push binds the control members, so they can be used as soon as Create returns.
    EXPECT_TRUE(dialog.list.IsAttached());
    EXPECT_TRUE(dialog.displayControl.IsAttached());
    EXPECT_EQ(dialog.displayControl.GetDlgCtrlID(), 10);
}

TEST_F(DialogLayerTest, PushWritesOnlyControlsThatDiffer)
{
    SmallDialog dialog;
    dialog.Create();
    // Counted after Create, whose own push may have written already; only the difference matters
    // from here on.
    const int writes = Window().textWrites[11];
    dialog.first = "123";
    dialog.UpdateData(false);
    EXPECT_EQ(Window().GetText(11), u"123");
    EXPECT_EQ(Window().textWrites[11], writes + 1);
    dialog.UpdateData(false);  // equal now: untouched
    EXPECT_EQ(Window().textWrites[11], writes + 1);
    // The operator's differing text gets the member back.
    Window().SetText(11, u"9");
    // The comparison is with the text now in the control, not with the last value pushed: the
    // member is still 123, yet the 9 is replaced.
    dialog.UpdateData(false);
    EXPECT_EQ(Window().GetText(11), u"123");
    // A push is not cut by the limit, which holds typing only.
    dialog.first = "Неизвестная";
    // Eleven letters against a limit of 3 arrive whole.
    dialog.UpdateData(false);
    EXPECT_EQ(Window().GetText(11), u"Неизвестная");
}

TEST_F(DialogLayerTest, PushComparesUpTo255Characters)
{
    // The two lengths on either side of the boundary, each with a new dialog.
    for (const std::size_t length : {std::size_t{255}, std::size_t{256}}) {
        SmallDialog dialog;
        dialog.Create();
        dialog.display = CString::FromUtf8(std::string(length, '7'));
        dialog.UpdateData(false);
        const int writes = Window().textWrites[10];
        dialog.UpdateData(false);
        // The second push carries the same text. At 255 characters it is compared and skipped, so
        // the count stays; at 256 it is written again although nothing changed.
        EXPECT_EQ(Window().textWrites[10], length > 255 ? writes + 1 : writes) << length;
    }
}

TEST_F(DialogLayerTest, ReadBackStopsAtTheFirstOverlongEdit)
{
    SmallDialog dialog;
    dialog.Create();
    Window().SetText(10, u"shown");
    Window().SetText(11, u"12");
    Window().SetText(12, u"abc");  // over its limit of 2
    dialog.display = "stale";
    // The exchange reads 10 and 11, then meets three characters in 12 where two are allowed,
    // reports that and returns false.
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.display, CString("shown"));  // displays are read too
    EXPECT_EQ(dialog.first, CString("12"));
    EXPECT_EQ(dialog.second, CString("abc"));  // keeps the text just read
    ASSERT_EQ(boxes.size(), 1u);
    // The number in the message is the limit of the control that failed.
    EXPECT_EQ(boxes[0].text, CString("Enter no more than 2 characters."));
    EXPECT_EQ(boxes[0].caption, CString(ApplicationName()));
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(boxes[0].owned);
    EXPECT_EQ(Window().focus, 12);
    // Within the limits the read-back goes through.
    Window().SetText(12, u"ab");
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DialogLayerTest, CancelEndsTheModalRunWithTwo)
{
    SmallDialog dialog;
    dialog.Create();
    // Work posted before the run is carried out inside it. Command 15 comes first to show that an
    // ordinary command leaves the run going.
    dialog.Post([&] { Window().Command(15); });
    dialog.Post([&] { Window().Command(kIdCancel); });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    // A command is logged as control id, slash, notification code. Cancel is routed like the
    // others before the run ends with its id.
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"command 15/0", "command 2/0", "end 2"}));
    EXPECT_EQ(dialog.Backend(), nullptr);  // the window is gone with the run
}

TEST_F(DialogLayerTest, TimerEventsReachOnTimer)
{
    SmallDialog dialog;
    dialog.Create();
    EXPECT_EQ(dialog.SetTimer(7, 1000), std::uintptr_t{7});
    Window().FireTimer(7);
    Window().FireTimer(8);  // not started: no event
    EXPECT_TRUE(dialog.KillTimer(7));
    EXPECT_FALSE(dialog.KillTimer(7));
    Window().FireTimer(7);
    // Of the three firings only the first is logged: timer 8 was never started, and the last came
    // after the kill.
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"timer 7"}));
}

TEST_F(DialogLayerTest, ListBoxFollowsTheWindowsSortedPlaces)
{
    SmallDialog dialog;
    dialog.Create();
    CListBox& list = dialog.list;
    for (const char* line : {"b", "A", "a2", "10.0.0.2  x", "10.0.0.10  x", "B"})
        EXPECT_GE(list.AddString(line), 0);
    // Order goes character by character, not by number: after the common 10.0.0. the 1 of 10 sorts
    // before 2. The equal b and B stay in the order they were added.
    const std::vector<std::u16string> expected{u"10.0.0.10  x", u"10.0.0.2  x", u"A", u"a2", u"b", u"B"};
    EXPECT_EQ(Window().Find(14)->lines, expected);
    ASSERT_EQ(list.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        CString text;
        // The return value is the length in UTF-16 units.
        EXPECT_EQ(list.GetText(i, text), static_cast<int>(expected[static_cast<std::size_t>(i)].size()));
        EXPECT_EQ(text.Utf16(), expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(list.ContainsLine("10.0.0.2  X"));
    // The search starts below row 1 and ignores case, so it stops at A in row 2.
    EXPECT_EQ(list.FindString(1, "a"), 2);
    // Deleting returns the number of lines left, here five of six.
    EXPECT_EQ(list.DeleteString(2), 5);
    EXPECT_EQ(Window().Find(14)->lines.size(), 5u);
    EXPECT_EQ(list.SetCurSel(0), 0);
    EXPECT_EQ(list.GetCurSel(), 0);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(Window().Find(14)->lines.empty());
    // The lookup behind ContainsLine must be emptied together with the rows.
    EXPECT_FALSE(list.ContainsLine("b"));
}

TEST_F(DialogLayerTest, ContainsLineIsAWholeLineIgnoringCase)
{
    SmallDialog dialog;
    dialog.Create();
    CListBox& list = dialog.list;
    list.AddString("10.0.0.1  Приложение");
    list.AddString("10.0.0.2  Настройка ");
    std::vector<CString> slice;
    for (int i = 10; i < 30; ++i) {
        CString line;
        line.Format("10.0.1.%d  Настройка ", i);
        slice.push_back(line);
    }
    list.AddStrings(slice);
    // The list box reads the window's list, line for line.
    const std::vector<std::u16string>& shown = Window().Find(14)->lines;
    ASSERT_EQ(list.GetCount(), static_cast<int>(shown.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
        CString line;
        list.GetText(i, line);
        EXPECT_EQ(line.Utf16(), shown[static_cast<std::size_t>(i)]);
    }
    const struct {
        const char* text;
        bool listed;
    } cases[] = {
        {"10.0.0.1  Приложение", true},
        {"10.0.0.1  ПРИЛОЖЕНИЕ", true},
        {"10.0.0.1  пРИЛОЖЕНИе", true},
        {"10.0.0.1  Приложени", false},
        {"10.0.0.1  Приложение ", false},
        {"10.0.0.11  Приложение", false},
        {"10.0.0.2  НАСТРОЙКА ", true},
        {"10.0.0.2  Настройка", false},
        {"10.0.1.29  настройка ", true},
        {"10.0.1.30  Настройка ", false},
        {"", false},
    };
    // Case may differ, in Cyrillic too; a missing letter, a trailing space more or less, or an
    // extra digit makes it another line.
    for (const auto& probe : cases)
        EXPECT_EQ(list.ContainsLine(probe.text), probe.listed) << probe.text;
    EXPECT_EQ(list.FindString(-1, "10.0.0.1  п"), 0);
    EXPECT_EQ(list.FindString(-1, "10.0.1.2"), 12);  // 10.0.1.20, the first from the top
    list.DeleteString(0);
    EXPECT_FALSE(list.ContainsLine("10.0.0.1  Приложение"));
}

TEST_F(DialogLayerTest, ProgressAndStaticAreViewsOnTheirControls)
{
    SmallDialog dialog;
    CProgressCtrl& progress = dialog.progress;
    EXPECT_EQ(progress.SetPos(5), 0);  // detached: nothing happens
    dialog.Create();
    progress.SetRange(0, 100);
    // SetPos returns the position before the call. The 0 also shows that the 5 set while detached
    // was not kept for later.
    EXPECT_EQ(progress.SetPos(40), 0);
    EXPECT_EQ(progress.SetPos(50), 40);
    EXPECT_EQ(progress.GetPos(), 50);
    EXPECT_EQ(Window().Find(16)->position, 50);
    Window().SetText(10, u"10.0.0.9");
    // The text was changed in the window behind the control's back, so the control has to read it
    // there and not from a copy.
    EXPECT_EQ(dialog.displayControl.GetWindowText(), CString("10.0.0.9"));
}

TEST_F(DialogLayerTest, MessageBoxesOwnedOrTheApplications)
{
    // Without a dialog the box has no owner and warns by default; a dialog's own box is owned and
    // carries no icon by default.
    AfxMessageBox("one");
    AfxMessageBox("two", MessageIcon::Information);
    SmallDialog dialog;
    dialog.Create();
    dialog.MessageBox("three");
    dialog.MessageBox("four", "Предупреждение");
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(boxes[0].owned);
    EXPECT_EQ(boxes[1].icon, MessageIcon::Information);
    EXPECT_EQ(boxes[2].icon, MessageIcon::None);
    EXPECT_TRUE(boxes[2].owned);
    EXPECT_EQ(boxes[2].caption, CString(ApplicationName()));
    EXPECT_EQ(boxes[3].caption, CString("Предупреждение"));
    EXPECT_EQ(boxes[3].text, CString("four"));
}

// Needs neither fake windows nor the hook, hence no fixture. The expected name is that of the test
// program, so renaming the program breaks this test.
TEST(WinAppTest, RegistryKeyIsTheOneWindowsWouldUse)
{
    // The program file's name without its extension, with or without a window system.
    EXPECT_EQ(CString(ApplicationName()), CString("dialog_layer_test"));
    CWinApp app;
    EXPECT_TRUE(app.RegistryKey().IsEmpty());
    app.SetRegistryKey("Local AppWizard-Generated Applications");
    EXPECT_EQ(app.RegistryKey(), CString("Local AppWizard-Generated Applications"));
}

}  // namespace
}  // namespace orvel::dialog
