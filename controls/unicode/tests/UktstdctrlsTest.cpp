// The standard controls with wide text: password edit, combo auto-complete and auto-search, memo lines,
// list box items.
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

namespace {

struct TFormFixture : testing::Test {
    TForm Form{nullptr};
    void SetUp() override
    {
        Form.SetBounds(0, 0, 400, 300);
        Form.Show();
    }
};

struct TComboFixture : TFormFixture {
    TUktComboBox* Combo = nullptr;
    std::vector<AnsiString> Events;
    void Make(TComboBoxStyle style, std::initializer_list<const char16_t*> items)
    {
        Combo = new TUktComboBox(&Form);
        Combo->SetParent(&Form);
        Combo->SetStyle(style);
        for (const char16_t* item : items)
            Combo->GetItems()->Add(item);
        Combo->OnClick = [this](TObject*) { Events.push_back("Click"); };
        Combo->OnSelect = [this](TObject*) { Events.push_back("Select"); };
        Combo->SetFocus();
    }
};

} // namespace

using UktEditTest = TFormFixture;

TEST_F(UktEditTest, WidePasswordCharacterAndItsAnsiView)
{
    TAnsiCodePageScope ansi(1252);
    TUktEdit edit(&Form);
    edit.SetParent(&Form);
    edit.SetText(u"тајна");
    edit.SetPasswordChar(u'●');
    EXPECT_EQ(edit.GetDisplayText(), u"●●●●●");
    EXPECT_EQ(edit.GetAnsiPasswordChar(), "*");
    edit.RecreateWnd();
    edit.HandleNeeded();
    EXPECT_EQ(edit.GetPasswordChar(), u'●');
    edit.SetAnsiPasswordChar('#');
    EXPECT_EQ(edit.GetPasswordChar(), u'#');
    EXPECT_EQ(edit.GetText(), u"тајна");
}

TEST_F(UktEditTest, SelectionCountsCodeUnits)
{
    TUktEdit edit(&Form);
    edit.SetParent(&Form);
    edit.SetText(u"Ж😀ab");   // the emoji is two code units
    edit.SetSelStart(1);
    edit.SetSelLength(2);
    EXPECT_EQ(edit.GetSelText(), u"😀");
    edit.SetSelText(u"Ω");
    EXPECT_EQ(edit.GetText(), u"ЖΩab");
}

using UktComboTest = TComboFixture;

TEST_F(UktComboTest, AutoCompleteSelectsTheRestAndFiresOnlyOnAChange)
{
    Make(csDropDown, {u"9600", u"19200"});
    TypeText(WideString(u"1"), Combo);
    EXPECT_EQ(Combo->GetText(), u"19200");
    EXPECT_EQ(Combo->GetSelText(), u"9200");
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Events, (std::vector<AnsiString>{"Click", "Select"}));
    Events.clear();
    TypeText(WideString(u"9"), Combo);
    EXPECT_EQ(Combo->GetText(), u"19200");
    EXPECT_EQ(Combo->GetSelText(), u"200");
    EXPECT_TRUE(Events.empty());
}

TEST_F(UktComboTest, PreservesTheTypedCaseAndInsertsInsideTheText)
{
    Make(csDropDown, {u"Ärmel", u"Apple"});
    TypeText(WideString(u"a"), Combo);
    EXPECT_EQ(Combo->GetText(), u"apple");
    EXPECT_EQ(Combo->GetSelText(), u"pple");
    // The caret inside the text: the key goes in without completion.
    Combo->SetText(u"xz");
    Combo->SetSelStart(1);
    Combo->SetSelLength(0);
    TypeText(WideString(u"A"), Combo);
    EXPECT_EQ(Combo->GetText(), u"xAz");
}

namespace {
class TUniqueCombo : public TUktComboBox {
public:
    using TUktComboBox::TUktComboBox;
    bool GetAutoComplete_UniqueMatchOnly() override { return true; }
};
} // namespace

TEST_F(UktComboTest, UniqueMatchOnlyCompletesOnlyASinglePrefix)
{
    TUniqueCombo combo(&Form);
    combo.SetParent(&Form);
    combo.GetItems()->Add(u"ab1");
    combo.GetItems()->Add(u"ab2");
    combo.GetItems()->Add(u"cd");
    combo.SetFocus();
    TypeText(WideString(u"a"), &combo);
    EXPECT_EQ(combo.GetText(), u"a");
    combo.SetText(u"");
    TypeText(WideString(u"c"), &combo);
    EXPECT_EQ(combo.GetText(), u"cd");
}

TEST_F(UktComboTest, AutoSearchJoinsKeysWithinThePause)
{
    TTestClock clock;
    Make(csDropDownList, {u"9600", u"19200", u"38400"});
    TypeText(WideString(u"1"), Combo);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    AdvanceClock(500);
    TypeText(WideString(u"9"), Combo);   // "19": still 19200
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    AdvanceClock(1250);
    TypeText(WideString(u"9"), Combo);   // after the pause "9" searches alone
    EXPECT_EQ(Combo->GetItemIndex(), 0);
    EXPECT_EQ(Combo->GetText(), u"9600");
}

TEST_F(UktComboTest, ReturnClosesADroppedListAndClearKeepsTheText)
{
    Make(csDropDown, {u"COM1", u"COM2"});
    Combo->SetText(u"COM9");
    Combo->SetDroppedDown(true);
    SendKeyTo(Combo, VK_RETURN);
    EXPECT_FALSE(Combo->GetDroppedDown());
    EXPECT_EQ(Combo->GetText(), u"COM9");
    Combo->GetItems()->Clear();
    EXPECT_EQ(Combo->GetItems()->GetCount(), 0);
    EXPECT_EQ(Combo->GetText(), u"COM9");
    EXPECT_EQ(Combo->GetItems()->Get(-1), u"");
}

TEST_F(UktComboTest, ItemsIndexAndTextSurviveRecreation)
{
    Make(csDropDownList, {u"Ω1", u"Ω2"});
    Combo->SetItemIndex(1);
    Combo->RecreateWnd();
    Combo->HandleNeeded();
    EXPECT_EQ(Combo->GetItems()->GetCount(), 2);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Combo->GetText(), u"Ω2");
    EXPECT_EQ(Combo->GetItems()->IndexOf(u"ω2"), 1);
}

using UktMemoTest = TFormFixture;

TEST_F(UktMemoTest, AddingALineFollowsTheFinalBreak)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {u"a", u"a\r\nb"},
        {u"", u"b\r\n"},
        {u"a\r\n", u"a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        TUktMemo memo(&Form);
        memo.SetParent(&Form);
        memo.SetText(c.before);
        memo.GetLines()->Add(u"b");
        EXPECT_EQ(memo.GetText(), c.after);
    }
    TUktMemo memo(&Form);
    memo.SetParent(&Form);
    memo.GetLines()->SetTextStr(u"x\ny\rz");
    EXPECT_EQ(memo.GetText(), u"x\r\ny\r\nz");
    EXPECT_EQ(memo.GetLines()->GetCount(), 3);
    EXPECT_EQ(memo.GetLines()->Get(1), u"y");
    EXPECT_THROW(memo.GetLines()->Insert(7, u"q"), EStringListError);
}

using UktListBoxTest = TFormFixture;

TEST_F(UktListBoxTest, PutKeepsObjectAndSelectionAndExchangeMovesIt)
{
    TUktListBox list(&Form);
    list.SetParent(&Form);
    TObject marker;
    list.GetItems()->Add(u"a");
    list.GetItems()->Add(u"b");
    list.GetItems()->AddObject(u"c", &marker);
    list.SetItemIndex(2);
    list.GetItems()->Put(2, u"Ц");
    EXPECT_EQ(list.GetItems()->Get(2), u"Ц");
    EXPECT_EQ(list.GetItems()->GetObject(2), &marker);
    EXPECT_EQ(list.GetItemIndex(), 2);
    list.GetItems()->Exchange(2, 0);
    EXPECT_EQ(list.GetItemIndex(), 0);
    EXPECT_EQ(list.GetItems()->Get(0), u"Ц");
    try {
        list.GetItems()->Get(5);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
}

TEST_F(UktListBoxTest, VirtualTextsComeFromTheWideDataEventAndSelectionsCopy)
{
    TUktListBox list(&Form);
    list.SetParent(&Form);
    list.SetStyle(lbVirtual);
    list.SetCount(3);
    list.SetOnData([](TWinControl*, int index, WideString& data) { data = u"Ред " + WideString(1, u'0' + index); });
    WideString text;
    ASSERT_TRUE(list.GetItemTextW(2, text));
    EXPECT_EQ(text, u"Ред 2");
    EXPECT_FALSE(list.GetItemTextW(3, text));
    EXPECT_FALSE(list.GetItemTextW(-1, text));

    TUktListBox source(&Form), target(&Form);
    source.SetParent(&Form);
    target.SetParent(&Form);
    source.SetMultiSelect(true);
    TObject marker;
    for (const char16_t* item : {u"α", u"β", u"γ"})
        source.GetItems()->Add(item);
    source.GetItems()->PutObject(2, &marker);
    source.SetSelected(0, true);
    source.SetSelected(2, true);
    source.CopySelection(&target);
    ASSERT_EQ(target.GetItems()->GetCount(), 2);
    EXPECT_EQ(target.GetItems()->Get(1), u"γ");
    EXPECT_EQ(target.GetItems()->GetObject(1), &marker);
}
