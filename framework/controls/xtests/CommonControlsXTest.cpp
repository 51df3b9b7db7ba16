// A list view of owner data, a tab control and a month calendar in a real window, used with the real
// pointer and keyboard: a click and typed letters select owner items, Page Down scrolls fetching only
// what is shown, the tab under the pointer is hot, a click on a tab below the body selects it, and a
// turned month asks for its bold days.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

class CommonControlsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 640, 420);
        List = new TListView(Form.get());
        List->SetParent(Form.get());
        List->SetBounds(10, 10, 300, 380);
        List->SetViewStyle(vsReport);
        List->GetColumns()->Add()->SetWidth(200);
        List->OnData = [this](TObject*, TListItem* item) {
            Fetched.insert(item->GetIndex());
            // "Charge 00001" ... in order, so typed prefixes find numbers.
            AnsiString number = IntToStr(item->GetIndex() + 1);
            item->SetCaption("Charge " + AnsiString(5 - number.size(), '0') + number);
            item->SetStateIndex(item->GetIndex() == 0 ? 0 : -1);
        };
        List->OnDataFind = [](TObject*, TItemFind, const AnsiString& text, const TPoint&, void*, int start, TSearchDirection, bool, int& index) {
            // A prefix without digits matches every item; "charge 002" first matches "Charge 00200".
            const AnsiString prefix = "charge ";
            if (text.size() <= prefix.size())
                index = start;
            else
                index = std::max(start, StrToIntDef(text.substr(prefix.size()) + AnsiString(5 - (text.size() - prefix.size()), '0'), 1) - 1);
        };
        // One 16 x 16 green picture: the first item's state image and the first tab's image.
        TBitmap green;
        green.SetSize(16, 16);
        green.GetCanvas()->GetBrush()->SetColor(clLime);
        green.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
        auto* images = new TImageList(Form.get());
        images->Add(&green, nullptr);
        List->SetStateImages(images);
        List->SetOwnerData(true);
        List->GetItems()->SetCount(100000);

        Tabs = new TTabControl(Form.get());
        Tabs->SetParent(Form.get());
        Tabs->SetBounds(320, 10, 300, 120);
        Tabs->SetHotTrack(true);
        Tabs->SetTabPosition(tpBottom);
        Tabs->SetImages(images);
        Tabs->OnGetImageIndex = [](TObject*, int tab, int& image) { image = tab == 0 ? 0 : -1; };
        for (const char* caption : {"Drying", "Steaming", "Cooling"})
            Tabs->GetTabs()->Add(caption);

        Calendar = new TMonthCalendar(Form.get());
        Calendar->OnGetMonthInfo = [this](TObject*, Word year, Word month, Cardinal&) { Asked.insert(year * 100 + month); };
        Calendar->SetDate(EncodeDate(2026, 3, 14));
        Calendar->SetParent(Form.get());
        Calendar->SetBounds(320, 150, 220, 170);
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }

    static TPoint Middle(const TRect& rect) { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }

    std::unique_ptr<TForm> Form;
    TListView* List = nullptr;
    TTabControl* Tabs = nullptr;
    TMonthCalendar* Calendar = nullptr;
    std::set<int> Fetched;
    std::set<int> Asked;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(CommonControlsOnScreen, OwnerDataListIsClickedTypedIntoAndScrolled)
{
    Input->Click(ScreenPointOf(List, Middle(List->ItemRect(3))));
    ASSERT_TRUE(WaitUntil([&] { return List->GetItemIndex() == 3; }, 20000));
    EXPECT_EQ(List->GetSelected()->GetCaption(), "Charge 00004");

    Fetched.clear();
    Input->Key(VK_NEXT);
    Input->Key(VK_NEXT);
    ASSERT_TRUE(WaitUntil([&] { return List->GetTopIndex() > 0; }, 20000));
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_LT(Fetched.size(), 120u) << "only shown rows are fetched while scrolling";

    // Letters typed one after another search on from the focused item.
    for (Word key : {Word('C'), Word('H'), Word('A'), Word('R'), Word('G'), Word('E'), Word(VK_SPACE), Word('0'), Word('0'), Word('2')})
        Input->Key(key);
    ASSERT_TRUE(WaitUntil([&] { return List->GetSearchString() == "charge 002"; }, 20000)) << List->GetSearchString();
    EXPECT_EQ(List->GetItemIndex(), 199) << "the first of Charge 00200 to 00299";
}

TEST_F(CommonControlsOnScreen, TabsFollowThePointerAndCalendarAsksForBoldDays)
{
    // The screen shows the first tab's image and the first item's state image.
    std::unique_ptr<TBitmap> shown = GrabFromScreen(Form.get(), 20000);
    const TRect tab = Tabs->TabRect(0), row = List->ItemRect(0);
    const TPoint tabImage = Tabs->ClientToParent({tab.Left + 12, (tab.Top + tab.Bottom) / 2}, Form.get());
    const TPoint stateImage = List->ClientToParent({10, (row.Top + row.Bottom) / 2}, Form.get());
    EXPECT_EQ(PixelOf(shown.get(), tabImage.X, tabImage.Y), clLime);
    EXPECT_EQ(PixelOf(shown.get(), stateImage.X, stateImage.Y), clLime);

    Input->MoveTo(ScreenPointOf(Tabs, Middle(Tabs->TabRect(1))));
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetHotTabIndex() == 1; }, 20000));
    Input->MoveTo(ScreenPointOf(Form.get(), {600, 400}));
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetHotTabIndex() == -1; }, 20000));
    Input->Click(ScreenPointOf(Tabs, Middle(Tabs->TabRect(2))));
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetTabIndex() == 2; }, 20000));

    EXPECT_EQ(Asked, (std::set<int>{202602, 202603, 202604}));
    Asked.clear();
    Input->Click(ScreenPointOf(Calendar, Middle(Calendar->NextButtonRect())));
    ASSERT_TRUE(WaitUntil([&] { return !Asked.empty(); }, 20000));
    EXPECT_EQ(Asked, (std::set<int>{202603, 202604, 202605}));
}
