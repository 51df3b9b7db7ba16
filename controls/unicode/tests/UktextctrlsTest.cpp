// The radio group: buttons per item laid out column by column, index and column limits, the modify gate;
// the image.
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/Filer.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

namespace {

// A group whose text is 13 pixels high, so the layout is fixed.
class TFixedFontRadioGroup : public TUktRadioGroup {
public:
    using TUktRadioGroup::TUktRadioGroup;
    // CanModify returns this field at the moment it is asked, so a test can close and reopen the
    // gate on a live group.
    bool Modifiable = true;
    // Stands in for the measured text height. Changing it moves nothing by itself; a test must
    // also make the group lay itself out again, for example by changing its font.
    int FontHeight = 13;
    bool CanModify() override { return Modifiable; }

protected:
    int GetFontHeight() override { return FontHeight; }
};

// Five items in a group of 210 by 105 pixels. With 13-pixel text and a 5-pixel bottom margin, 105
// - 13 - 5 = 87 pixels are left for the rows.
struct UktRadioGroupTest : testing::Test {
    TForm Form{nullptr};
    TFixedFontRadioGroup* Group = nullptr;
    void SetUp() override
    {
        Form.SetBounds(0, 0, 300, 200);
        Group = new TFixedFontRadioGroup(&Form);
        Group->SetParent(&Form);
        Group->SetBounds(0, 0, 210, 105);
        for (const char16_t* item : {u"Један", u"Два", u"Три", u"Четири", u"Пет"})
            Group->GetItems()->Add(item);
    }
};

} // namespace

TEST_F(UktRadioGroupTest, ButtonsFillColumnByColumn)
{
    // Five items in two columns need three rows, and 87 / 3 = 29 pixels a row without remainder.
    // The tops are therefore 14, 43 and 72.
    Group->SetColumns(2);
    // Asserted, not just expected, because the loop below asks for buttons by index up to 4.
    ASSERT_EQ(Group->GetButtonCount(), 5);
    struct Case {
        // Index 3 opens the second column: 3 / 3 = 1 and 3 % 3 = 0, so its left is 8 + 100 and its
        // top is that of button 0.
        int index, left, top;
    } cases[] = {{0, 8, 14}, {1, 8, 43}, {2, 8, 72}, {3, 108, 14}, {4, 108, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TUktGroupButton* button = Group->GetButton(c.index);
        EXPECT_EQ(button->GetLeft(), c.left);
        EXPECT_EQ(button->GetTop(), c.top);
        EXPECT_EQ(button->GetWidth(), 100);
        EXPECT_EQ(button->GetHeight(), 29);
        EXPECT_TRUE(button->GetVisible());
    }
    EXPECT_EQ(Group->GetButton(3)->GetCaption(), u"Четири");
}

TEST_F(UktRadioGroupTest, ColumnsAndItemIndexStayInRange)
{
    // Zero would leave the layout nothing to divide by; the count is held between 1 and 16.
    Group->SetColumns(0);
    EXPECT_EQ(Group->GetColumns(), 1);
    Group->SetColumns(20);
    EXPECT_EQ(Group->GetColumns(), 16);
    // Past the end means the last item: 7 with five items becomes 4.
    Group->SetItemIndex(7);
    EXPECT_EQ(Group->GetItemIndex(), 4);
    EXPECT_TRUE(Group->GetButton(4)->GetChecked());
    // Anything below -1 becomes -1, which means no selection, and the button checked before has to
    // lose its mark.
    Group->SetItemIndex(-5);
    EXPECT_EQ(Group->GetItemIndex(), -1);
    EXPECT_FALSE(Group->GetButton(4)->GetChecked());
    // Removing the checked item's line brings the index back into the list.
    Group->SetItemIndex(4);
    // Four items remain, so index 4 is one too far and drops to 3.
    Group->GetItems()->Delete(4);
    EXPECT_EQ(Group->GetItemIndex(), 3);
}

TEST_F(UktRadioGroupTest, ClicksChangeTheIndexOnlyWhenTheGroupMayChange)
{
    Form.Show();
    int changes = 0;
    Group->OnClick = [&](TObject*) { ++changes; };
    TUktGroupButton* second = Group->GetButton(1);
    // One column of five rows makes the buttons 87 / 5 = 17 pixels high, so the point (5, 5) falls
    // inside.
    SendClick(second, 5, 5);
    EXPECT_EQ(Group->GetItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    // With the gate closed a click must leave the index, the button's mark and the OnClick count
    // as they were.
    Group->Modifiable = false;
    SendClick(Group->GetButton(2), 5, 5);
    EXPECT_EQ(Group->GetItemIndex(), 1);
    EXPECT_FALSE(Group->GetButton(2)->GetChecked());
    // An arrow key moves the focus on but checks nothing the group refuses.
    second->SetFocus();
    SendKey(VK_DOWN);
    EXPECT_TRUE(Group->GetButton(2)->Focused());
    EXPECT_EQ(Group->GetItemIndex(), 1);
    EXPECT_FALSE(Group->GetButton(2)->GetChecked());
    // Still 1 after both the refused click and the refused arrow key: a refusal raises no OnClick.
    EXPECT_EQ(changes, 1);
    Group->Modifiable = true;
    // The focus already moved to button 2 during the refused key press, so this key goes on to
    // button 3 and the index jumps from 1 to 3.
    SendKey(VK_DOWN);
    EXPECT_EQ(Group->GetItemIndex(), 3);
    EXPECT_EQ(changes, 2);
}

TEST_F(UktRadioGroupTest, ButtonsFollowTheItemsTheGroupsEnabledStateAndItsFont)
{
    // Item 1 is checked before it is renamed, to show that a rename keeps the selection.
    Group->SetItemIndex(1);
    // A changed item renames its button; new items get buttons at once.
    Group->GetItems()->Put(1, u"Двојка");
    EXPECT_EQ(Group->GetButton(1)->GetCaption(), u"Двојка");
    EXPECT_TRUE(Group->GetButton(1)->GetChecked());
    Group->GetItems()->Add(u"Шест");
    ASSERT_EQ(Group->GetButtonCount(), 6);
    EXPECT_EQ(Group->GetButton(5)->GetCaption(), u"Шест");
    EXPECT_TRUE(Group->GetButton(5)->GetVisible());

    Group->SetEnabled(false);
    // The buttons carry their own enabled state, so the group has to pass its own on to them in
    // both directions.
    for (int i = 0; i < Group->GetButtonCount(); ++i)
        EXPECT_FALSE(Group->GetButton(i)->GetEnabled()) << i;
    Group->SetEnabled(true);
    EXPECT_TRUE(Group->GetButton(0)->GetEnabled());

    // A new font lays the buttons out again: Free = 105 - 20 - 5 = 80, 6 rows of 13, TopMargin 20 + 1 + 1.
    Group->FontHeight = 20;
    // The size differs from the old one whatever that was, so the font really changes and the
    // group reads FontHeight again.
    Group->GetFont()->SetSize(Group->GetFont()->GetSize() + 2);
    EXPECT_EQ(Group->GetButton(0)->GetTop(), 22);
    // One row below the first: 22 + 13.
    EXPECT_EQ(Group->GetButton(1)->GetTop(), 35);
    EXPECT_EQ(Group->GetButton(1)->GetHeight(), 13);

    // Item 1 is still checked here; with no items left the index has to fall to -1.
    Group->GetItems()->Clear();
    EXPECT_EQ(Group->GetButtonCount(), 0);
    EXPECT_EQ(Group->GetItemIndex(), -1);
}

TEST_F(UktRadioGroupTest, ATooSmallGroupGivesButtonsNoNegativeSize)
{
    // The height left for rows would be 6 - 13 - 5 = -12, so without a floor at zero the buttons
    // would get negative sizes.
    Group->SetBounds(0, 0, 4, 6);
    for (int i = 0; i < Group->GetButtonCount(); ++i) {
        EXPECT_GE(Group->GetButton(i)->GetWidth(), 0);
        EXPECT_GE(Group->GetButton(i)->GetHeight(), 0);
    }
}

TEST(UktRadioGroupStream, AnIndexReadWithTheItemsIsCheckedOnlyWithinTheItems)
{
    // The stream gives the index before the items; the group stores it unchecked and builds its buttons
    // once loading is over.
    struct Case {
        int readIndex;
        int itemIndex;
    } cases[] = {{1, 1}, {2, 2}, {9, 2}, {-5, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readIndex);
        TForm form(nullptr);
        auto* group = new TFixedFontRadioGroup(&form);
        group->SetParent(&form);
        group->SetBounds(0, 0, 210, 105);
        // The two flags are set by hand to put the group in the state it has while a stream is
        // being read.
        group->IncludeComponentState(csLoading);
        group->IncludeComponentState(csReading);
        // No items exist yet. A range check at this point would turn a valid 2 into -1 and lose
        // the selection.
        group->SetItemIndex(c.readIndex);
        for (const char16_t* item : {u"Низак", u"Средњи", u"Visok"})
            group->GetItems()->Add(item);
        EXPECT_EQ(group->GetButtonCount(), 0);
        // Reading ends before Loaded is called, so the stored index can now be held against the
        // three items: 9 becomes 2 and -5 becomes -1.
        group->ExcludeComponentState(csReading);
        group->Loaded();

        ASSERT_EQ(group->GetButtonCount(), 3);
        EXPECT_EQ(group->GetItemIndex(), c.itemIndex);
        for (int i = 0; i < 3; ++i) {
            // For index -1 no i matches, so the three buttons must be unchecked.
            EXPECT_EQ(group->GetButton(i)->GetChecked(), i == c.itemIndex) << i;
            EXPECT_TRUE(group->GetButton(i)->GetVisible()) << i;
        }
        EXPECT_EQ(group->GetButton(2)->GetCaption(), u"Visok");
        EXPECT_EQ(group->GetButton(1)->GetTop(), 14 + 29);   // laid out: 3 rows in 105 - 13 - 5 pixels
    }
}

TEST(UktRadioGroupStream, ReadStateBuildsTheButtonsOfTheItemsAndTheIndexRead)
{
    // The group writes its wide items, its index and its columns; the index comes before the items in the
    // stream, and one past them is brought into range.
    struct Case {
        int written;
        int itemIndex;
        int columns;
    } cases[] = {{1, 1, 1}, {9, 2, 2}, {-1, -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TMemoryStream stream;
        {
            // The inner scope destroys the source group and its form before reading starts, so
            // what the second group shows can come only from the stream.
            TForm form(nullptr);
            auto* source = new TFixedFontRadioGroup(&form);
            source->SetCaption(u"Права");
            source->SetColumns(c.columns);
            source->IncludeComponentState(csReading);   // lets the writer keep any index
            for (const char16_t* item : {u"Низак", u"Средњи", u"Visok"})
                source->GetItems()->Add(item);
            // Three items are present, so without the reading flag 9 would be stored as 2 and the
            // stream would never hold an index out of range.
            source->SetItemIndex(c.written);
            TWriter writer(&stream);
            writer.WriteProperties(source);
        }
        // Writing leaves the position at the end; the reader needs it back at the start.
        stream.SetPosition(0);
        TForm form(nullptr);
        auto* group = new TFixedFontRadioGroup(&form);
        group->SetParent(&form);
        group->SetBounds(0, 0, 210, 105);
        TReader reader(&stream);
        group->ReadState(&reader);

        // A flag left set would let later index changes pass unchecked.
        EXPECT_FALSE(group->ComponentState().Contains(csReading));
        EXPECT_EQ(group->GetCaption(), u"Права");
        EXPECT_EQ(group->GetColumns(), c.columns);
        ASSERT_EQ(group->GetButtonCount(), 3);
        EXPECT_EQ(group->GetItemIndex(), c.itemIndex);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(group->GetButton(i)->GetChecked(), i == c.itemIndex) << i;
        EXPECT_EQ(group->GetButton(1)->GetCaption(), u"Средњи");
    }
}

TEST_F(UktRadioGroupTest, FlippingLeavesTheButtonsWhereTheGroupPutThemAndStreamsNone)
{
    // A panel beside the group: its children change sides, the group's buttons do not.
    auto* panel = new TUktPanel(&Form);
    panel->SetParent(&Form);
    panel->SetBounds(0, 110, 200, 80);
    // Without a bevel nothing is taken off the client area, so the docked child sits flush with
    // the edge.
    panel->SetBevelOuter(bvNone);
    auto* docked = new TUktPanel(&Form);
    docked->SetParent(panel);
    docked->SetAlign(alLeft);
    docked->SetWidth(30);
    auto* free = new TUktPanel(&Form);
    free->SetParent(panel);
    free->SetBounds(40, 5, 50, 20);
    TForm stranger(nullptr);
    // Its parent is the panel but its owner is another form. GetChildren with &Form as root must
    // pass over it.
    auto* notOwned = new TUktPanel(&stranger);
    notOwned->SetParent(panel);
    notOwned->SetBounds(100, 5, 10, 10);
    // Taken before the flip, as the mirrored positions are worked out from it.
    const int clientWidth = panel->GetClientWidth();

    std::vector<TComponent*> children;
    panel->GetChildren([&](TComponent* child) { children.push_back(child); }, &Form);
    EXPECT_EQ(children, (std::vector<TComponent*>{docked, free}));

    panel->FlipChildren(false);
    EXPECT_EQ(docked->GetAlign(), alRight);
    EXPECT_EQ(docked->GetLeft(), clientWidth - 30);
    // The 40-pixel gap on the left becomes the gap on the right: new left = client width - old
    // left - width.
    EXPECT_EQ(free->GetLeft(), clientWidth - 40 - 50);
    // The anchor changes sides with the control, or a later resize would pull it away from its new
    // edge.
    EXPECT_TRUE(free->GetAnchors().Contains(akRight));
    EXPECT_FALSE(free->GetAnchors().Contains(akLeft));

    const int buttonLeft = Group->GetButton(0)->GetLeft();
    Group->FlipChildren(true);
    EXPECT_EQ(Group->GetButton(0)->GetLeft(), buttonLeft);
    int reported = 0;
    // Asked with the form and with the group itself as root. Buttons are rebuilt from the items
    // after loading, so streaming them as well would give them twice.
    Group->GetChildren([&](TComponent*) { ++reported; }, &Form);
    Group->GetChildren([&](TComponent*) { ++reported; }, Group);
    EXPECT_EQ(reported, 0);
}

TEST_F(UktRadioGroupTest, TheGroupSeesTheKeysOfItsButtonsFirst)
{
    Form.Show();
    Group->SetItemIndex(1);
    std::vector<Word> downs;
    std::vector<WideChar> presses;
    Group->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        downs.push_back(key);
        if (key == VK_F2)
            key = 0;   // taken by the group: the button never sees it
    };
    Group->OnKeyPress = [&](TObject*, WideChar& key) { presses.push_back(key); };
    Group->GetButton(1)->SetFocus();
    // Makes sure the keys below go to the button, so that what the group records has passed
    // through its preview.
    ASSERT_EQ(Form.GetActiveControl(), Group->GetButton(1));
    SendKey(VK_F2);
    SendKey(VK_ESCAPE);
    EXPECT_EQ(downs, (std::vector<Word>{VK_F2, VK_ESCAPE}));
    // Escape arrives as character 0x1B. F2 gives no character, so one entry is expected.
    EXPECT_EQ(presses, (std::vector<WideChar>{u'\x1B'}));
}

TEST(UktControlBar, KeepsItsBandsAndStreamsItsWideHint)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* bar = new TUktControlBar(&form);
    bar->SetParent(&form);
    bar->SetBounds(0, 0, 300, 60);
    bar->SetHint(u"Алати");
    auto* child = new TUktPanel(&form);
    child->SetParent(bar);
    child->SetBounds(0, 0, 80, 22);
    bar->MoveBand(child, 0, 40);
    EXPECT_GT(bar->BandRect(child).Width(), 0);
    // The qualified call reads the 8-bit hint of the base class: five Cyrillic letters, none of
    // them in code page 1252, give five question marks.
    EXPECT_EQ(bar->TCustomControlBar::GetHint(), "?????");

    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(bar);
    stream.SetPosition(0);
    auto* read = new TUktControlBar(&form);
    TReader reader(&stream);
    reader.ReadProperties(read);
    // The 8-bit hint could give back only question marks, so the wide text must have been written
    // on its own.
    EXPECT_EQ(read->GetHint(), u"Алати");
}

TEST(UktPanelPaint, BevelsBorderAndTheWideCaptionCentredOnItsLine)
{
    TAnsiCodePageScope ansi(1252);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto make = [&](const WideString& caption) {
        auto* panel = new TUktPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(0, 0, 120, 40);
        panel->SetBevelOuter(bvRaised);
        panel->SetBevelInner(bvLowered);
        // From the edge inwards: outer bevel 2, border 3, inner bevel 2. The inner bevel therefore
        // starts at pixel 5 and the face at pixel 7.
        panel->SetBevelWidth(2);
        panel->SetBorderWidth(3);
        panel->SetColor(clYellow);
        panel->SetCaption(caption);
        return panel;
    };
    TUktPanel* wide = make(u"ЂЂЂ");
    const std::unique_ptr<TBitmap> shown = RenderToImage(wide);
    TCanvas* c = shown->GetCanvas();
    EXPECT_EQ(c->GetPixels(0, 0), ColorToRGB(clBtnHighlight));      // outer bevel, raised
    EXPECT_EQ(c->GetPixels(119, 39), ColorToRGB(clBtnShadow));
    EXPECT_EQ(c->GetPixels(3, 3), ColorToRGB(clYellow));            // the border in the panel's colour
    EXPECT_EQ(c->GetPixels(5, 5), ColorToRGB(clBtnShadow));         // inner bevel, lowered
    // The inner bevel's far corner: 119 - 5 and 39 - 5. Lowered reverses the two colours of the
    // raised outer bevel.
    EXPECT_EQ(c->GetPixels(114, 34), ColorToRGB(clBtnHighlight));
    // The caption's wide text is drawn, not its 8-bit copy ("???" under this code page).
    TUktPanel* ansiCopy = make(UktAnsiToWide(UktWideToAnsi(u"ЂЂЂ")));
    const std::unique_ptr<TBitmap> copyShown = RenderToImage(ansiCopy);
    int differing = 0, inked = 0;
    // Covers just the face inside the bevels, 7 to 40 - 7 and 7 to 120 - 7, so bevel pixels count
    // neither as ink nor as a difference.
    for (int y = 7; y < 33; ++y)
        for (int x = 7; x < 113; ++x) {
            differing += c->GetPixels(x, y) != copyShown->GetCanvas()->GetPixels(x, y);
            inked += c->GetPixels(x, y) != ColorToRGB(clYellow);
        }
    EXPECT_GT(differing, 0);
    // Needed beside the first count: a panel that drew no caption at all would also differ from
    // the one showing question marks.
    EXPECT_GT(inked, 0);
}
