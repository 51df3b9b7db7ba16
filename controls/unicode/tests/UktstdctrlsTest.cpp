// The standard controls with wide text: password edit, combo auto-complete and auto-search, memo lines,
// list box items, static text auto-size.
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

namespace {

// Exercises edits, combos, memos, list boxes, labels, static texts and group boxes on a shown
// form, mostly with text outside the 8-bit code page. Tests set a control up, type or send
// messages to it, then read back text, selection, index and events. Combo tests go through Make,
// which records the order of OnClick and OnSelect in Events; those that depend on the pause
// between keys hold a test clock and move it with AdvanceClock.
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
        // The form owns the combo, so a test need not delete it.
        Combo = new TUktComboBox(&Form);
        Combo->SetParent(&Form);
        Combo->SetStyle(style);
        for (const char16_t* item : items)
            Combo->GetItems()->Add(item);
        // The handlers are attached after the items are added, so Events holds only what the test
        // itself causes.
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
    // Code page 1252 has no ●, so the 8-bit view shows a star while the wide character stays set.
    EXPECT_EQ(edit.GetAnsiPasswordChar(), "*");
    // The window is destroyed and built again, so the password character must be held by the
    // control and given to the new window.
    edit.RecreateWnd();
    edit.HandleNeeded();
    EXPECT_EQ(edit.GetPasswordChar(), u'●');
    // Setting the 8-bit character replaces the wide one. Neither touches the text, which is only
    // drawn masked.
    edit.SetAnsiPasswordChar('#');
    EXPECT_EQ(edit.GetPasswordChar(), u'#');
    EXPECT_EQ(edit.GetText(), u"тајна");
}

TEST_F(UktEditTest, SelectionCountsCodeUnits)
{
    TUktEdit edit(&Form);
    edit.SetParent(&Form);
    edit.SetText(u"Ж😀ab");   // the emoji is two code units
    // Units 1 and 2 are the two halves of the emoji; a length of 1 would cut the pair.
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
    // "1" is the start of 19200 only. The completed part, "9200", is left selected so that the
    // next key replaces it.
    TypeText(WideString(u"1"), Combo);
    EXPECT_EQ(Combo->GetText(), u"19200");
    EXPECT_EQ(Combo->GetSelText(), u"9200");
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Events, (std::vector<AnsiString>{"Click", "Select"}));
    Events.clear();
    // The key replaces the selected "9200", giving "19", which is completed with "200". The item
    // is still the same, so no event fires.
    TypeText(WideString(u"9"), Combo);
    EXPECT_EQ(Combo->GetText(), u"19200");
    EXPECT_EQ(Combo->GetSelText(), u"200");
    EXPECT_TRUE(Events.empty());
}

TEST_F(UktComboTest, PreservesTheTypedCaseAndInsertsInsideTheText)
{
    // Ärmel comes first but must not match a typed "a": the search ignores case, not the umlaut.
    // The typed small letter stays in front of the completed "pple".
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
    // Without this the next key would join the "a" left in the field.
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
    // 500 is within the pause, so the keys join to "19"; 1250 ends it. Had the last "9" joined as
    // well, "199" would match nothing and the index would stay 1 instead of moving to 0.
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
    // COM9 is not in the list, so closing the list with a choice taken from it would show as a
    // changed text.
    Combo->SetText(u"COM9");
    Combo->SetDroppedDown(true);
    SendKeyTo(Combo, VK_RETURN);
    EXPECT_FALSE(Combo->GetDroppedDown());
    EXPECT_EQ(Combo->GetText(), u"COM9");
    // On Windows, CB_RESETCONTENT empties the edit field along with the list, so the text has to
    // be kept across the call.
    Combo->GetItems()->Clear();
    EXPECT_EQ(Combo->GetItems()->GetCount(), 0);
    EXPECT_EQ(Combo->GetText(), u"COM9");
    // An index outside the combo's items reads as empty text, where a memo's lines and a list
    // box's items throw.
    EXPECT_EQ(Combo->GetItems()->Get(-1), u"");
}

TEST_F(UktComboTest, ItemsIndexAndTextSurviveRecreation)
{
    Make(csDropDownList, {u"Ω1", u"Ω2"});
    Combo->SetItemIndex(1);
    // The strings live in the window's list, so items and index have to be saved before it goes
    // and put back into the new one.
    Combo->RecreateWnd();
    Combo->HandleNeeded();
    EXPECT_EQ(Combo->GetItems()->GetCount(), 2);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Combo->GetText(), u"Ω2");
    // IndexOf ignores case beyond ASCII too: ω2 finds Ω2.
    EXPECT_EQ(Combo->GetItems()->IndexOf(u"ω2"), 1);
}

namespace {
// A combo whose two completion choices a test sets, as a descendant would answer them.
class TTunedCombo : public TUktComboBox {
public:
    using TUktComboBox::TUktComboBox;
    // Both overrides return the current value, so a test can switch the choices on a combo that
    // already exists.
    bool UniqueMatchOnly = false;
    bool PreserveCase = true;
    bool GetAutoComplete_UniqueMatchOnly() override { return UniqueMatchOnly; }
    bool GetAutoComplete_PreserveDataEntryCase() override { return PreserveCase; }
};
} // namespace

TEST_F(UktComboTest, CompletionFollowsTheUniqueMatchAndCaseChoices)
{
    struct Case {
        const char* name;
        bool autoComplete, uniqueOnly, preserveCase;
        std::vector<const char16_t*> items;
        const char16_t* typed;
        const char16_t* text;
        const char16_t* selText;
        // -1 where the typed text was not completed to an item.
        int itemIndex;
        // Each change of item counts two. Typing "11" completes first to 19200 and then moves on
        // to 115200, so that row expects 4.
        int events;   // OnClick and OnSelect together
    } cases[] = {
        {"typed case kept", true, false, true, {u"Apple"}, u"a", u"apple", u"pple", 0, 2},
        {"item as written", true, false, false, {u"Apple"}, u"a", u"Apple", u"pple", 0, 2},
        {"cyrillic", true, false, true, {u"Београд", u"Ниш"}, u"н", u"ниш", u"иш", 1, 2},
        {"shared prefix, unique only", true, true, true, {u"ab1", u"ab2"}, u"a", u"a", u"", -1, 0},
        {"own prefix, unique only", true, true, true, {u"ab1", u"cd"}, u"a", u"ab1", u"b1", 0, 2},
        {"shared prefix, first wins", true, false, true, {u"ab1", u"ab2"}, u"a", u"ab1", u"b1", 0, 2},
        {"second key moves on", true, false, true, {u"9600", u"19200", u"115200"}, u"11", u"115200", u"5200", 2, 4},
        {"no item", true, false, true, {u"9600"}, u"x", u"x", u"", -1, 0},
        {"completion off", false, false, true, {u"Apple"}, u"a", u"a", u"", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new combo for each row, so no text, item or search state carries over to the next.
        TTunedCombo combo(&Form);
        combo.SetParent(&Form);
        combo.UniqueMatchOnly = c.uniqueOnly;
        combo.PreserveCase = c.preserveCase;
        combo.SetAutoComplete(c.autoComplete);
        for (const char16_t* item : c.items)
            combo.GetItems()->Add(item);
        int events = 0;
        combo.OnClick = [&](TObject*) { ++events; };
        combo.OnSelect = [&](TObject*) { ++events; };
        combo.SetFocus();
        TypeText(WideString(c.typed), &combo);
        EXPECT_EQ(combo.GetText(), c.text);
        EXPECT_EQ(combo.GetSelText(), c.selText);
        EXPECT_EQ(combo.GetItemIndex(), c.itemIndex);
        EXPECT_EQ(events, c.events);
    }
}

namespace {
// A combo with a search of its own: items match where the typed text appears anywhere in them.
class TAnywhereCombo : public TUktComboBox, public IUktComboFindString {
public:
    using TUktComboBox::TUktComboBox;
    // Records each query, so a test can see what was asked and from where.
    std::vector<std::pair<WideString, int>> Asked;
    // The search begins after startIndex, so -1 covers the list from its first item. It does not
    // wrap round, and returns -1 when nothing contains the text.
    int FindString(const WideString& value, int startIndex) override
    {
        Asked.emplace_back(value, startIndex);
        for (int i = startIndex + 1; i < GetItems()->GetCount(); ++i)
            if (GetItems()->Get(i).find(value) != WideString::npos)
                return i;
        return -1;
    }
};

// A combo that replaces the prefix search itself: only the last item is ever found.
class TLastItemCombo : public TUktComboBox {
public:
    using TUktComboBox::TUktComboBox;

protected:
    // Both arguments are ignored. For an empty list the result is -1, which also means not found.
    int FindPrefix(int, const WideString&) override { return GetItems()->GetCount() - 1; }
};
} // namespace

TEST_F(UktComboTest, ACombosOwnSearchReplacesThePrefixSearch)
{
    TTestClock clock;
    // Typed keys take two roads: completion in the edit field of csDropDown, and the timed search
    // of csDropDownList. The replacement must hold on both.
    for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
        SCOPED_TRACE(style);
        auto* anywhere = new TAnywhereCombo(&Form);
        anywhere->SetParent(&Form);
        anywhere->SetStyle(style);
        for (const char16_t* item : {u"9600", u"19200", u"38400"})
            anywhere->GetItems()->Add(item);
        anywhere->SetFocus();
        // No item begins with "4"; only 38400 contains it, so index 2 can come only from the
        // combo's own search.
        TypeText(WideString(u"4"), anywhere);
        EXPECT_EQ(anywhere->GetItemIndex(), 2);
        ASSERT_FALSE(anywhere->Asked.empty());
        EXPECT_EQ(anywhere->Asked[0], std::make_pair(WideString(u"4"), -1));
        // Longer than the pause between keys, so the next combo's key starts a new search.
        AdvanceClock(2000);

        auto* last = new TLastItemCombo(&Form);
        last->SetParent(&Form);
        last->SetStyle(style);
        for (const char16_t* item : {u"9600", u"19200", u"38400"})
            last->GetItems()->Add(item);
        last->SetFocus();
        // The usual prefix search would give 9600 at index 0 for this key.
        TypeText(WideString(u"9"), last);
        EXPECT_EQ(last->GetItemIndex(), 2);
        AdvanceClock(2000);
    }
}

TEST_F(UktComboTest, ReturnOrEscapeOnADroppedListOnlyClosesIt)
{
    for (Word key : {Word(VK_RETURN), Word(VK_ESCAPE)}) {
        SCOPED_TRACE(key);
        // Events belongs to the fixture and would otherwise carry over from the round before.
        Events.clear();
        Make(csDropDown, {u"COM1", u"COM2"});
        Combo->SetItemIndex(1);
        // The text extends the selected item's, so taking the list's choice on closing would turn
        // it back into COM2.
        Combo->SetText(u"COM2x");
        Combo->SetDroppedDown(true);
        SendKeyTo(Combo, key);
        EXPECT_FALSE(Combo->GetDroppedDown());
        EXPECT_EQ(Combo->GetText(), u"COM2x");
        EXPECT_TRUE(Events.empty());
        // Make overwrites the pointer in the next round, so this round's combo is removed first.
        delete Combo;
    }
}

TEST_F(UktComboTest, AnUnmatchedSearchKeyLeavesTheSearchTextAlone)
{
    // "1" finds 19200; "x" matches nothing and is not added, so "9" within the pause still searches "19".
    TTestClock clock;
    Make(csDropDownList, {u"9600", u"19200", u"38400"});
    TypeText(WideString(u"1"), Combo);
    AdvanceClock(400);
    TypeText(WideString(u"x"), Combo);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    AdvanceClock(400);
    // The keys lie 400 apart, within the pause. Had "x" restarted the search, this "9" would stand
    // alone and move the index to 0.
    TypeText(WideString(u"9"), Combo);
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    EXPECT_EQ(Combo->GetText(), u"19200");
    EXPECT_EQ(Events, (std::vector<AnsiString>{"Click", "Select"}));   // one change only
}

using UktMemoTest = TFormFixture;

TEST_F(UktMemoTest, AddingALineFollowsTheFinalBreak)
{
    // Add keeps the way the text ends: after "a", which has no final break, the new line gets none
    // either, while a text ending in a break still does. An empty memo gets the line with a break.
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
    // A lone LF and a lone CR each become CR LF, so this makes three lines.
    memo.GetLines()->SetTextStr(u"x\ny\rz");
    EXPECT_EQ(memo.GetText(), u"x\r\ny\r\nz");
    EXPECT_EQ(memo.GetLines()->GetCount(), 3);
    EXPECT_EQ(memo.GetLines()->Get(1), u"y");
    EXPECT_THROW(memo.GetLines()->Insert(7, u"q"), EStringListError);
}

TEST_F(UktMemoTest, LinesAssignedFromThemselvesStayAsTheyWere)
{
    // The wide lines from themselves, and from the memo's 8-bit lines over the same text.
    TUktMemo memo(&Form);
    memo.SetParent(&Form);
    memo.SetText(u"Пећ 7\r\nKiln \U0001F525");
    // Source and target are the same object, so clearing the target before the source has been
    // read would lose the text.
    memo.SetLines(memo.GetLines());
    EXPECT_EQ(memo.GetText(), u"Пећ 7\r\nKiln \U0001F525");
    // The qualified call reaches the base class's 8-bit lines over the same memo. Copying through
    // them must not cost the Cyrillic letters or the emoji.
    memo.GetLines()->Assign(memo.TCustomMemo::GetLines());
    ASSERT_EQ(memo.GetLines()->GetCount(), 2);
    EXPECT_EQ(memo.GetLines()->Get(0), u"Пећ 7");
    EXPECT_EQ(memo.GetLines()->Get(1), u"Kiln \U0001F525");
    TUktStringList list;
    list.Add(u"a");
    list.Add(u"б");
    // The plain string list keeps the same rule with no window behind it.
    list.Assign(&list);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(1), u"б");
}

TEST_F(UktMemoTest, AnIndexOutsideTheLinesIsReportedNotIgnored)
{
    TUktMemo memo(&Form);
    memo.SetParent(&Form);
    memo.SetText(u"прва\r\nдруга");
    // With two lines, Insert accepts 0 to 2, while Get and Delete accept 0 and 1; -1 and 3 are
    // outside both ranges.
    for (int index : {-1, 3}) {
        SCOPED_TRACE(index);
        try {
            memo.GetLines()->Insert(index, u"q");
            FAIL();
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
        EXPECT_THROW(memo.GetLines()->Get(index), EStringListError);
        EXPECT_THROW(memo.GetLines()->Delete(index), EStringListError);
    }
    // The refused calls must leave the text as it was.
    EXPECT_EQ(memo.GetText(), u"прва\r\nдруга");
    memo.GetLines()->Insert(2, u"трећа");   // the end is a valid place
    EXPECT_EQ(memo.GetText(), u"прва\r\nдруга\r\nтрећа");
    memo.GetLines()->Insert(0, u"нулта");
    EXPECT_EQ(memo.GetLines()->Get(0), u"нулта");
    EXPECT_EQ(memo.GetLines()->GetCount(), 4);

    // Setting the text it already has (after the breaks are made CR LF) changes nothing.
    int changes = 0;
    memo.OnChange = [&](TObject*) { ++changes; };
    memo.GetLines()->SetTextStr(u"нулта\nпрва\nдруга\nтрећа");
    EXPECT_EQ(changes, 0);
    // Unlike the rich edit, the memo reports a change made through its lines, and once only.
    memo.GetLines()->SetTextStr(u"нулта");
    EXPECT_EQ(changes, 1);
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
    // A Windows list box has no message that changes a row's text. Replacing the row must
    // therefore carry its object and the selection over to the new one.
    list.GetItems()->Put(2, u"Ц");
    EXPECT_EQ(list.GetItems()->Get(2), u"Ц");
    EXPECT_EQ(list.GetItems()->GetObject(2), &marker);
    EXPECT_EQ(list.GetItemIndex(), 2);
    // The selection follows the item, not the position: Ц moves from 2 to 0 and stays selected.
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
    // A virtual list stores no strings. It has only a count, and asks the event for a row's text
    // when it is needed.
    list.SetStyle(lbVirtual);
    list.SetCount(3);
    // Adding the index to the character 0 gives one digit, so this works for rows 0 to 9.
    list.SetOnData([](TWinControl*, int index, WideString& data) { data = u"Ред " + WideString(1, u'0' + index); });
    WideString text;
    ASSERT_TRUE(list.GetItemTextW(2, text));
    EXPECT_EQ(text, u"Ред 2");
    // The index equal to the count and the negative one return false instead of throwing, as the
    // items' Get does.
    EXPECT_FALSE(list.GetItemTextW(3, text));
    EXPECT_FALSE(list.GetItemTextW(-1, text));

    TUktListBox source(&Form), target(&Form);
    source.SetParent(&Form);
    target.SetParent(&Form);
    // Needed before the two SetSelected calls, since a single-selection list holds one row at a
    // time.
    source.SetMultiSelect(true);
    TObject marker;
    for (const char16_t* item : {u"α", u"β", u"γ"})
        source.GetItems()->Add(item);
    source.GetItems()->PutObject(2, &marker);
    source.SetSelected(0, true);
    source.SetSelected(2, true);
    // Only rows 0 and 2 are copied, each with its object, so γ lands at index 1 in the target.
    source.CopySelection(&target);
    ASSERT_EQ(target.GetItems()->GetCount(), 2);
    EXPECT_EQ(target.GetItems()->Get(1), u"γ");
    EXPECT_EQ(target.GetItems()->GetObject(1), &marker);
}

using UktHotKeyTest = TFormFixture;

TEST_F(UktHotKeyTest, WideCaptionsKeepTheirHotKeysBeyondTheAnsiPage)
{
    // Under 1252 the 8-bit captions are question marks; the hot keys come from the wide captions.
    TAnsiCodePageScope ansi(1252);
    auto* nameEdit = new TUktEdit(&Form);
    nameEdit->SetParent(&Form);
    auto* passwordEdit = new TUktEdit(&Form);
    passwordEdit->SetParent(&Form);
    auto* label = new TUktLabel(&Form);
    label->SetParent(&Form);
    label->SetCaption(u"&Име:");
    // A label cannot take the focus, so its hot key passes it to this control. The static text
    // below does the same for the password edit.
    label->SetFocusControl(nameEdit);
    auto* staticText = new TUktStaticText(&Form);
    staticText->SetParent(&Form);
    staticText->SetCaption(u"&Лозинка");
    staticText->SetFocusControl(passwordEdit);
    auto* button = new TUktButton(&Form);
    button->SetParent(&Form);
    button->SetCaption(u"&Пуск");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    auto* check = new TUktCheckBox(&Form);
    check->SetParent(&Form);
    check->SetCaption(u"&Активна");
    auto* radio = new TUktRadioButton(&Form);
    radio->SetParent(&Form);
    radio->SetCaption(u"&Ручно");
    auto* group = new TUktGroupBox(&Form);
    group->SetParent(&Form);
    group->SetCaption(u"Ре&жим");
    auto* groupEdit = new TUktEdit(&Form);
    // A child of the group box, not of the form: the group's hot key moves the focus to the
    // control inside it.
    groupEdit->SetParent(group);

    // The rows build on each other: after п the click count stays 1, and after а the check box
    // stays checked, so their order matters.
    struct Case {
        // Letters are given in either case, so и must find the И of the label's caption.
        WideChar typed;
        TWinControl* focused;   // nullptr: the focus does not move
        int clicks;
        bool checked, radioChecked;
    } cases[] = {
        {u'и', nameEdit, 0, false, false},
        {u'Л', passwordEdit, 0, false, false},
        {u'п', nullptr, 1, false, false},
        {u'а', check, 1, true, false},
        {u'Р', radio, 1, true, false},   // the radio button takes the focus only
        {u'Ж', groupEdit, 1, true, false},
        {u'?', nullptr, 1, true, false},   // what the 8-bit captions would offer
        {u'x', nullptr, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(WideString(1, c.typed)));
        // Kept because a row without a focus target expects the focus to stay: the button's hot
        // key clicks it without focusing it.
        TWinControl* before = Form.GetActiveControl();
        Form.Perform(CM_DIALOGCHAR, c.typed, 0);
        EXPECT_EQ(Form.GetActiveControl(), c.focused ? c.focused : before);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(check->GetChecked(), c.checked);
        EXPECT_EQ(radio->GetChecked(), c.radioChecked);
    }
}

using UktLabelTest = TFormFixture;

// A label that shows other text than its caption, as a data-aware label shows its record's value.
TEST_F(UktLabelTest, ADescendantsWideLabelTextIsWhatTheLabelDrawsAndSizesTo)
{
    TAnsiCodePageScope ansi(1252);
    // The text returned here differs from the caption "x", so using the caption by mistake would
    // show in both size and pixels.
    struct TRecordLabel : TUktLabel {
        using TUktLabel::TUktLabel;
        WideString GetWideLabelText() override { return u"Hrast Ж"; }
    };
    auto* shown = new TRecordLabel(&Form);
    shown->SetParent(&Form);
    shown->SetCaption(u"x");
    auto* plain = new TUktLabel(&Form);
    plain->SetParent(&Form);
    plain->SetCaption(u"Hrast Ж");
    EXPECT_EQ(shown->GetWidth(), plain->GetWidth());
    EXPECT_EQ(shown->GetHeight(), plain->GetHeight());
    auto a = RenderToImage(shown), b = RenderToImage(plain);
    // Every pixel is compared with a label that has the same text as its caption. The first
    // difference ends the test instead of reporting thousands.
    for (int y = 0; y < b->GetHeight(); ++y)
        for (int x = 0; x < b->GetWidth(); ++x)
            ASSERT_EQ(PixelOf(a.get(), x, y), PixelOf(b.get(), x, y)) << x << "," << y;
}

using UktStaticTextTest = TFormFixture;

// An auto-sized static text takes its wide caption's extent and two border widths on each side, with a
// border or without one; while it is read from a stream it keeps its size until loading ends.
TEST_F(UktStaticTextTest, SizesToItsWideCaptionWithTheBorderOnEachSide)
{
    TAnsiCodePageScope ansi(1252);
    auto* text = new TUktStaticText(&Form);
    text->SetParent(&Form);
    // Measures with a canvas of its own and the control's font, so the expected size does not come
    // from the control under test. The bitmap can be 1 by 1 because nothing is drawn.
    auto extent = [&](const WideString& caption) {
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.GetCanvas()->GetFont()->Assign(text->GetFont());
        return measure.GetCanvas()->TextExtent(caption);
    };
    for (TStaticBorderStyle border : {sbsNone, sbsSingle, sbsSunken}) {
        SCOPED_TRACE(static_cast<int>(border));
        text->SetBorderStyle(border);
        text->SetCaption(u"Лозинка");
        const TSize size = extent(u"Лозинка");
        // Two border widths of one pixel on each side make 4: a caption 60 wide gives a control of
        // 64.
        EXPECT_EQ(text->GetWidth(), size.cx + 4);
        EXPECT_EQ(text->GetHeight(), size.cy + 4);
        text->SetCaption(u"Лозинка оператера");
        EXPECT_EQ(text->GetWidth(), extent(u"Лозинка оператера").cx + 4);
    }

    // Sets the state a control has while it is read from a stream, so the caption below must leave
    // the width at 300. Loaded then makes up for the postponed sizing.
    text->IncludeComponentState(csLoading);
    text->SetBounds(0, 0, 300, 50);
    text->SetCaption(u"Пара");
    EXPECT_EQ(text->GetWidth(), 300);
    text->Loaded();
    EXPECT_EQ(text->GetWidth(), extent(u"Пара").cx + 4);
    EXPECT_EQ(text->GetHeight(), extent(u"Пара").cy + 4);
}

TEST_F(UktMemoTest, LineStartsAndLengthsComeFromTheWindow)
{
    TUktMemo memo(&Form);
    memo.SetParent(&Form);
    memo.SetText(u"прва\r\nдруга\r\n");
    const HWND handle = memo.GetHandle();
    // The first line is 4 long and its break takes 4 and 5, so the second starts at 6. Its five
    // letters and break lead to 13, the empty line after the final break. A line that does not
    // exist gives start -1 and length 0.
    struct Case {
        int line;
        int start;
        int length;
    } cases[] = {{0, 0, 4}, {1, 6, 5}, {2, 13, 0}, {7, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(UktMemo_LineStart(handle, c.line), c.start);
        EXPECT_EQ(UktMemo_LineLength(handle, c.line), c.length);
    }
    EXPECT_EQ(UktMemo_LineLength(handle, 1, 6), 5);
    EXPECT_EQ(UktMemo_LineLength(handle, 1, -5), 0);
}

using UktGroupBoxTest = TFormFixture;

// A group box's frame: with Ctl3D a shadow line with a highlight line inside and below it (an etched
// groove); without Ctl3D one line in the window-frame colour. The kit's box paints as the framework's.
TEST_F(UktGroupBoxTest, TheFrameIsEtchedWithCtl3DAndOneWindowFrameLineWithout)
{
    // The named colours stand for system colours, so they are resolved to RGB before being
    // compared with pixels.
    const COLORREF face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
    const COLORREF frame = static_cast<COLORREF>(ColorToRGB(clWindowFrame));
    const COLORREF shadow = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
    const COLORREF light = static_cast<COLORREF>(ColorToRGB(clBtnHighlight));
    auto* kitBox = new TUktGroupBox(&Form);
    kitBox->SetCaption(u"Режим");
    auto* plainBox = new TGroupBox(&Form);
    plainBox->SetCaption("Mode");
    // Both boxes go through the same checks as their common base, so the wide box is held to the
    // framework's painting.
    for (TCustomGroupBox* box : {static_cast<TCustomGroupBox*>(kitBox), static_cast<TCustomGroupBox*>(plainBox)}) {
        box->SetParent(&Form);
        box->SetBounds(10, 10, 120, 60);
        box->SetColor(clBtnFace);
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.GetCanvas()->SetFont(box->GetFont());
        // The top line runs through the middle of the caption's height, so its row depends on the
        // font: a text height of 13 gives 13 / 2 - 1 = 5.
        const int top = measure.GetCanvas()->TextHeight(WideString(u"0")) / 2 - 1;
        for (const bool ctl3D : {true, false}) {
            SCOPED_TRACE(AnsiString(box == kitBox ? "kit box" : "framework box") + (ctl3D ? ", Ctl3D" : ", flat"));
            box->SetCtl3D(ctl3D);
            const auto image = RenderToImage(box);
            // Outer and inner pixel of each side, away from the caption and the corners.
            const struct {
                int x, y;
                COLORREF with3D, without3D;
            } pixels[] = {
                {80, top, shadow, frame},       {80, top + 1, light, face},
                {0, 40, shadow, frame},         {1, 40, light, face},
                {118, 40, shadow, face},        {119, 40, light, frame},
                {60, 58, shadow, face},         {60, 59, light, frame},
                {60, 57, face, face},           {2, 40, face, face},
            };
            for (const auto& p : pixels)
                EXPECT_EQ(static_cast<COLORREF>(PixelOf(image.get(), p.x, p.y)), ctl3D ? p.with3D : p.without3D)
                    << "at " << p.x << ", " << p.y;
        }
    }
}
