// A kit menu on a form's menu bar in a real window, worked with the real pointer under an 8-bit code
// page that has no Cyrillic: the bar and its drop-down show the wide captions, pointing at an entry puts
// its wide long hint on a wide status bar, and a click on an entry runs the item.
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UktMenuOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        FPreviousCodePage = GetACP();
        SetAnsiCodePage(1252);
        Form = std::make_unique<TForm>(nullptr);
        Application->SetMainForm(Form.get());
        Form->SetBounds(40, 40, 420, 260);
        auto* menu = new TUktMainMenu(Form.get());
        File = WideNewSubMenu(u"&Датотека", 0, "FileMenu",
                              {WideNewItem(u"&Отвори комору", scCtrl | 'O', false, true, [this](TObject*) { ++Opened; }, 0,
                                           "OpenItem"),
                               WideNewLine(),
                               WideNewItem(u"Из&вештај", 0, false, true, [this](TObject*) { ++Reported; }, 0, "ReportItem")});
        static_cast<TUktMenuItem*>(File->GetItem(0))->SetHint(u"Отвори|Отвара прозор коморе");
        static_cast<TUktMenuItem*>(File->GetItem(2))->SetHint(u"Извештај|Прави извештај о шаржи");
        menu->Items()->Add(File);
        menu->Items()->Add(WideNewItem(u"По&моћ", 0, false, true, nullptr, 0, "HelpItem"));
        Form->SetMenu(menu);
        Status = new TUktStatusBar(Form.get());
        Status->SetParent(Form.get());
        Status->SetAlign(alBottom);
        Status->Panels()->Add()->SetWidth(400);
        Status->SetAutoHint(true);
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    void TearDown() override
    {
        if (!Form)
            return;
        Application->SetMainForm(nullptr);
        Form.reset();
        SetAnsiCodePage(FPreviousCodePage);
    }

    // The middle of a bar item on the screen.
    TPoint BarPoint(TMenuItem* item) const
    {
        const TRect rect = Form->GetMenuBarItemRect(item);
        const TRect insets = Form->GetNonClientInsets();
        return ScreenPointOf(Form.get(), {(rect.Left + rect.Right) / 2 - insets.Left, (rect.Top + rect.Bottom) / 2 - insets.Top});
    }
    static TPoint Middle(const TRect& rect) { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }
    WideString StatusText() const { return Status->Panels()->GetItem(0)->GetText(); }

    std::unique_ptr<TForm> Form;
    TUktMenuItem* File = nullptr;
    TUktStatusBar* Status = nullptr;
    std::unique_ptr<TRealInput> Input;
    int Opened = 0;
    int Reported = 0;

private:
    int FPreviousCodePage = 0;
};

}  // namespace

// What the screen shows of the bar is what framework items with the same captions show under UTF-8.
TEST_F(UktMenuOnScreen, TheBarOnTheScreenShowsTheWideCaptions)
{
    ASSERT_EQ(File->TMenuItem::GetCaption(), "&????????");
    std::unique_ptr<TBitmap> expected;
    {
        SetAnsiCodePage(65001);
        TForm plain(nullptr);
        plain.SetBounds(40, 320, 420, 260);
        auto* menu = new TMainMenu(&plain);
        for (const char* caption : {"&Датотека", "По&моћ"}) {
            auto* item = new TMenuItem(&plain);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        menu->Items()->GetItem(0)->Add(new TMenuItem(&plain));
        plain.SetMenu(menu);
        plain.Show();
        expected = GrabFromScreen(&plain, 20000);
        SetAnsiCodePage(1252);
    }
    std::unique_ptr<TBitmap> shown = GrabFromScreen(Form.get(), 20000);
    ASSERT_EQ(shown->GetWidth(), expected->GetWidth());
    int differing = 0;
    for (int y = 0; y < Form->GetMenuBarHeight(); ++y)
        for (int x = 0; x < shown->GetWidth(); ++x)
            differing += PixelOf(shown.get(), x, y) != PixelOf(expected.get(), x, y);
    EXPECT_EQ(differing, 0) << "the bar on the screen does not show the wide captions";
}

TEST_F(UktMenuOnScreen, AClickOnTheBarOpensTheWideDropDownAndAClickOnAnEntryRunsIt)
{
    Input->Click(BarPoint(File));
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 2; }, 20000)) << "the click did not open the menu";
    EXPECT_EQ(Form->GetMenuBarOpenItem(), File);
    std::vector<TNativeMenuEntry> entries = OpenNativeMenuEntries();
    EXPECT_EQ(entries[0].Text, u"&Отвори комору\tCtrl+O");
    EXPECT_EQ(entries[1].Text, u"Из&вештај");

    // Pointing at an entry shows its wide long hint on the status bar; the wide hint is not what the
    // 8-bit page leaves of it.
    Input->MoveTo(Middle(entries[1].Bounds));
    EXPECT_TRUE(WaitUntil([&] { return StatusText() == u"Прави извештај о шаржи"; }, 20000)) << WideToUtf8(StatusText());

    Input->Click(Middle(entries[0].Bounds));
    ASSERT_TRUE(WaitUntil([&] { return Opened == 1; }, 20000)) << "the click on the entry did not run it";
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, 20000));
    EXPECT_EQ(Reported, 0);
    // The closed menu takes its hint with it.
    EXPECT_TRUE(WaitUntil([&] { return StatusText().empty(); }, 20000)) << WideToUtf8(StatusText());

    // Opened again, a click elsewhere closes it and runs nothing.
    Input->Click(BarPoint(File));
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 2; }, 20000));
    Input->Click(ScreenPointOf(Form.get(), {300, 100}));
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, 20000));
    EXPECT_EQ(Opened, 1);
    EXPECT_EQ(Reported, 0);
}

// The keyboard: Alt with the marked letter of a wide bar caption opens its drop-down, the marked letter of
// a wide entry picks it, and an item's shortcut runs it from an edit that takes every plain character.
TEST_F(UktMenuOnScreen, AltOpensTheBarItemOfItsLetterTheEntrysLetterPicksItAndTheShortcutRunsAnItem)
{
    int started = 0;
    int stopped = 0;
    TUktMenuItem* chamber = WideNewSubMenu(
        u"&Komora пећи", 0, "ChamberMenu",
        {WideNewItem(u"&Pokreni пећ", 0, false, true, [&](TObject*) { ++started; }, 0, "StartItem"),
         WideNewItem(u"Za&ustavi пећ", 0, false, true, [&](TObject*) { ++stopped; }, 0, "StopItem")});
    Form->GetMenu()->Items()->Add(chamber);
    auto* edit = new TUktEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 200, 24);
    ASSERT_TRUE(WaitUntil([&] { return Form->GetMenuBarItemRect(chamber).Width() > 0; }, 20000));
    Input->Click(ScreenPointOf(edit, {50, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));

    Input->Key('K', TShiftState{ssAlt});
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 2; }, 20000)) << "Alt+K opened no menu";
    EXPECT_EQ(Form->GetMenuBarOpenItem(), chamber);
    EXPECT_EQ(OpenNativeMenuEntries()[1].Text, u"Za&ustavi пећ");
    Input->Key('U');
    ASSERT_TRUE(WaitUntil([&] { return stopped == 1; }, 20000)) << "the entry's letter did not pick it";
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, 20000));
    EXPECT_EQ(started, 0);

    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    Input->Key('O', TShiftState{ssCtrl});
    EXPECT_TRUE(WaitUntil([&] { return Opened == 1; }, 20000)) << "Ctrl+O did not run its item";
    EXPECT_EQ(edit->GetText(), u"") << "neither key is text for the edit";
}

// A kit popup menu opened with the right button shows each wide caption with its shortcut after a tab;
// pointing at an entry puts its wide long hint on the status bar, and Enter runs the entry pointed at.
TEST_F(UktMenuOnScreen, ARightClickOpensTheWidePopupWhereTheKeysPickAnEntry)
{
    int copied = 0;
    auto* popup = new TUktPopupMenu(Form.get());
    TUktMenuItem* copy = WideNewItem(u"&Копирај криву", scCtrl | 'P', false, true, [&](TObject*) { ++copied; }, 0, "CopyItem");
    copy->SetHint(u"Копирај|Копира криву у оставу");
    popup->Items()->Add(copy);
    popup->Items()->Add(WideNewItem(u"Ш&тампај", 0, false, true, nullptr, 0, "PrintItem"));
    Form->SetPopupMenu(popup);

    Input->Click(ScreenPointOf(Form.get(), {300, 100}), mbRight);
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 2; }, 20000)) << "the right click opened no menu";
    const std::vector<TNativeMenuEntry> entries = OpenNativeMenuEntries();
    EXPECT_EQ(entries[0].Text, u"&Копирај криву\tCtrl+P");
    EXPECT_EQ(entries[1].Text, u"Ш&тампај");
    Input->MoveTo(Middle(entries[0].Bounds));
    EXPECT_TRUE(WaitUntil([&] { return StatusText() == u"Копира криву у оставу"; }, 20000)) << WideToUtf8(StatusText());
    Input->Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return copied == 1; }, 20000)) << "Enter did not run the entry under the pointer";
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return StatusText().empty(); }, 20000)) << WideToUtf8(StatusText());
}
