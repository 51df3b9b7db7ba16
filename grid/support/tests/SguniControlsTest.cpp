// The Unicode edit, memo, edit with button and combo boxes: characters above 255 through OnKeyPress,
// wide text across new windows, the memo leaving Tab and Enter to the form, and the combo's wide item
// list and keys; input goes through the framework's key and mouse routing.
#include "grid/support/Sguni.h"

#include "framework/controls/Forms.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

constexpr WideChar Zhe = 0x0416;   // a Cyrillic letter outside every 8-bit code page's first half

struct UniControlsTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TEdit* Other = nullptr;
    std::vector<WideChar> Seen;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 250, 100, 21);
    }
    template <class T>
    T* Make(int top, int height = 22)
    {
        auto* control = new T(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(10, top, 200, height);
        return control;
    }
};

}  // namespace

TEST_F(UniControlsTest, CharactersAboveTwoFiftyFiveReachOnKeyPressAs255)
{
    auto* edit = Make<TSgUniEdit>(10);
    edit->SetFocus();
    WideChar replacement = 0xFF;
    edit->OnKeyPress = [&](TObject*, WideChar& key) {
        Seen.push_back(key);
        if (key == 0xFF)
            key = replacement;
    };
    TypeText(WideString{Zhe, u'a'}, edit);
    EXPECT_EQ(edit->GetText(), (WideString{Zhe, u'a'}));
    EXPECT_EQ(Seen, (std::vector<WideChar>{0xFF, u'a'}));
    replacement = 0;   // a handler that drops the key
    TypeText(WideString{Zhe}, edit);
    replacement = u'B';   // or replaces it
    TypeText(WideString{Zhe}, edit);
    EXPECT_EQ(edit->GetText(), (WideString{Zhe, u'a', u'B'}));
}

TEST_F(UniControlsTest, EditKeepsWideTextAndSelection)
{
    auto* edit = Make<TSgUniEdit>(10);
    const WideString text{u'Ш', u'у', u'м', u'a'};
    edit->SetText(text);
    EXPECT_EQ(edit->GetText(), text);
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    EXPECT_EQ(edit->GetSelText(), (WideString{u'у', u'м'}));
    edit->SetSelText(WideString{Zhe});
    EXPECT_EQ(edit->GetText(), (WideString{u'Ш', Zhe, u'a'}));
    EXPECT_FALSE(edit->GetCanUndo());
}

TEST_F(UniControlsTest, MemoWrapsWithoutScrollBarsAndLeavesTabAndEnterToTheForm)
{
    auto* memo = new TSgUniMemo(Form.get());
    memo->SetParent(Form.get());
    EXPECT_EQ(memo->GetWidth(), 200);
    EXPECT_EQ(memo->GetHeight(), 100);
    EXPECT_TRUE(memo->GetWordWrap());
    EXPECT_EQ(memo->GetScrollBars(), ssNone);
    EXPECT_EQ(memo->Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), 0);
    auto* ok = new TButton(Form.get());
    ok->SetParent(Form.get());
    ok->SetBounds(250, 10, 75, 25);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    memo->SetFocus();
    memo->SetText(u"ab");
    memo->SetSelStart(2);
    SendKey(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(memo->GetText(), u"ab");
    SendKey(VK_TAB);
    EXPECT_FALSE(memo->Focused());
}

TEST_F(UniControlsTest, WideTextSurvivesANewWindow)
{
    auto* memo = new TSgUniMemo(Form.get());
    memo->SetParent(Form.get());
    const WideString text{u'Ђ', u'у', u'р', u'\r', u'\n', Zhe};
    memo->SetText(text);
    memo->SetScrollBars(ssVertical);
    memo->SetWordWrap(false);
    EXPECT_EQ(memo->GetText(), text);
    auto* button = Make<TSgUniEditBtn>(120);
    EXPECT_EQ(button->GetText(), u"");   // the Unicode one starts empty
    button->SetText(WideString{Zhe});
    button->SetRightAlign(true);
    EXPECT_EQ(button->GetText(), WideString{Zhe});
}

TEST_F(UniControlsTest, EditWithButtonTakesF4AndItsButton)
{
    auto* edit = Make<TSgUniEditBtn>(10);
    std::vector<TObject*> senders;
    edit->OnClickBtn = [&](TObject* sender) { senders.push_back(sender); };
    SendKeyTo(edit, VK_F4);
    SendClick(edit->GetButton()->GetSpeedButton(), 4, 4);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], edit);
    EXPECT_EQ(senders[1], edit->GetButton());
    edit->SetFocus();
    TypeText(WideString{Zhe}, edit);
    EXPECT_EQ(edit->GetText(), WideString{Zhe});
}

TEST_F(UniControlsTest, ComboItemsAreWideAndKeptByTheCombo)
{
    auto* combo = Make<TSGUniComboBox>(10);
    Sguni::TWideStrings* items = combo->GetItems();
    EXPECT_EQ(items->Add(u"Бор"), 0);
    items->Add(u"Јасен");
    items->Insert(0, u"Храст");
    EXPECT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Get(0), u"Храст");
    EXPECT_EQ(combo->Items()->GetCount(), 3);   // the framework's list of the same combo box
    EXPECT_EQ(items->IndexOf(u"БОР"), 1);
    EXPECT_EQ(items->IndexOf(u"Буква"), -1);
    EXPECT_THROW(items->Insert(9, u"x"), EOutOfResources);
    EXPECT_EQ(items->Count(), 3);
    // A negative index inserts at the end, as the combo box's own insertion does, also when it sorts.
    auto* sorted = Make<TSGUniComboBox>(40);
    sorted->SetSorted(true);
    sorted->GetItems()->Add(u"c");
    sorted->GetItems()->Add(u"b");
    sorted->GetItems()->Insert(-1, u"a");
    sorted->GetItems()->Insert(INT_MIN, u"0");
    EXPECT_EQ(sorted->GetItems()->GetCommaText(), u"b,c,a,0");
    combo->SetText(u"текст");
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(combo->GetText(), u"текст");   // the edit part keeps its text
}

TEST_F(UniControlsTest, ComboSelectsWideItemsAndHandlesItsKeys)
{
    auto* combo = Make<TSGUniComboBox>(10);
    for (const char16_t* item : {u"Храст", u"Бор", u"Јасен"})
        combo->GetItems()->Add(item);
    int changes = 0, clicks = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->OnClick = [&](TObject*) { ++clicks; };
    combo->OnKeyPress = [&](TObject*, WideChar& key) { Seen.push_back(key); };
    combo->SetFocus();
    SendKeyTo(combo, VK_DOWN);
    SendKeyTo(combo, VK_DOWN);
    EXPECT_EQ(combo->GetText(), u"Бор");
    EXPECT_GE(clicks, 2);
    EXPECT_GE(changes, 2);
    // Enter while the list is open only closes it; with the list closed it reaches the edit part.
    SendKeyTo(combo, VK_F4);
    ASSERT_TRUE(combo->GetDroppedDown());
    TypeText(u"\r", combo);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetText(), u"Бор");
    // A letter above 255 arrives intact; OnKeyPress sees 255; Backspace reaches OnKeyPress but does not
    // complete.
    combo->SetText(u"");
    Seen.clear();
    TypeText(WideString{u'Ј'}, combo);
    EXPECT_EQ(combo->GetText(), u"Јасен");   // completed from the items
    SendKeyTo(combo, VK_BACK);
    EXPECT_EQ(combo->GetText(), u"Ј");
    EXPECT_EQ(Seen, (std::vector<WideChar>{0xFF, 8}));
    combo->OnKeyPress = [](TObject*, WideChar& key) { key = 0; };
    TypeText(WideString{Zhe}, combo);
    EXPECT_EQ(combo->GetText(), u"Ј");
}

TEST_F(UniControlsTest, ComboSelectedTextIsEmptyInAListOnlyCombo)
{
    auto* combo = Make<TSGUniComboBox>(10);
    combo->GetItems()->Add(u"Бор");
    combo->SetItemIndex(0);
    combo->SelectAll();
    EXPECT_EQ(combo->GetSelText(), u"Бор");
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(0);
    combo->SelectAll();
    EXPECT_EQ(combo->GetSelText(), u"");
    combo->SetSelText(u"x");
    EXPECT_EQ(combo->GetText(), u"Бор");
}

TEST_F(UniControlsTest, FlatUnicodeComboDrawsItsButtonBorderEvenThemed)
{
    auto* combo = Make<TSGUniComboBox>(10, 21);
    Other->SetFocus();
    const int cw = combo->GetClientWidth(), bw = combo->GetButtonWidth();
    std::unique_ptr<TBitmap> quiet = RenderToImage(combo);
    // Not hot and not focused: the button border is a face-coloured fill, not an edge.
    EXPECT_EQ(PixelOf(quiet.get(), cw - bw + 1, 3), static_cast<TColor>(ColorToRGB(clBtnFace)));
    combo->SetFocus();
    std::unique_ptr<TBitmap> focused = RenderToImage(combo);
    EXPECT_EQ(PixelOf(focused.get(), cw - bw, 3), static_cast<TColor>(ColorToRGB(cl3DLight)));
}
