// A wide owner-data list view and wide tabs with images in a real window under an 8-bit code page that
// has no Cyrillic: the screen shows the wide texts the owner supplies, a click with the real pointer
// selects an owner item, and the pointer over a tab makes it hot.
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktforms.h"
#include "framework/controls/ComboBoxEx.h"
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Cyrillic captions that code page 1252 cannot hold, so a detour through 8-bit text would show up
// as wrong letters. The owner-data list repeats them by index: item 4 takes 4 % 3 = 1, the second
// word.
const char16_t* const Woods[] = {u"Буква", u"Храст", u"Јасен"};

// Shows a form with an owner-data list on the left and a tab control at the upper right, and sends
// it real mouse and keyboard input. The form is passed as the owner of the controls, so the raw
// pointers are valid only until TearDown resets Form. The area below the tabs is left free for the
// controls that single tests add.
class UktListOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        // The code page is a process-wide setting, so the old one is saved before the change and
        // put back in TearDown for the tests that follow.
        FPreviousCodePage = GetACP();
        SetAnsiCodePage(1252);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 520, 300);
        List = new TUktListView(Form.get());
        List->SetParent(Form.get());
        List->SetBounds(10, 10, 240, 260);
        List->SetViewStyle(vsList);
        // The captions are made when the list asks for an item, not stored beforehand. The handler
        // is in place before owner data and the count are set, so a request for item data finds
        // it. Only the number goes through UTF-8; the word stays wide throughout.
        List->OnData = [](TObject*, TListItem* item) {
            static_cast<TUktListItem*>(item)->SetCaption(Woods[item->GetIndex() % 3] + Utf8ToWide(" " + IntToStr(item->GetIndex())));
        };
        List->SetOwnerData(true);
        List->Items()->Framework()->SetCount(100000);
        Tabs = new TUktTabControl(Form.get());
        Tabs->SetParent(Form.get());
        Tabs->SetBounds(260, 10, 240, 100);
        Tabs->SetHotTrack(true);
        for (const char16_t* text : {u"Сушење", u"Пара"})
            Tabs->GetTabs()->Add(text);
        Form->Show();
        // Real input goes to whatever is on the screen, so no test may start before the window is
        // there. If this fails, the test body does not run and Input stays null.
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    void TearDown() override
    {
        // A skipped SetUp returns before the form is made and before the code page is saved.
        // Without this check the code page would then be set to the initial 0.
        if (!Form)
            return;
        Form.reset();
        SetAnsiCodePage(FPreviousCodePage);
    }
    static TPoint Middle(const TRect& rect) { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }
    // A page control that takes docked forms, with one sheet of its own.
    TUktPageControl* DockPages()
    {
        // The pages start at y = 120, just below the tabs, which end at 110. The one sheet made
        // here is page 0, so the first form docked becomes page 1.
        auto* pages = new TUktPageControl(Form.get());
        pages->SetParent(Form.get());
        pages->SetBounds(260, 120, 240, 150);
        pages->SetDockSite(true);
        auto* first = new TUktTabSheet(Form.get());
        first->SetPageControl(pages);
        first->SetCaption(u"Преглед");
        return pages;
    }

    std::unique_ptr<TForm> Form;
    TUktListView* List = nullptr;
    TUktTabControl* Tabs = nullptr;
    std::unique_ptr<TRealInput> Input;

private:
    int FPreviousCodePage = 0;
};

}  // namespace

TEST_F(UktListOnScreen, TheScreenShowsTheOwnersWideTextsAndAClickSelectsAnOwnerItem)
{
    // The rows on the screen are what a framework list with the same texts shows under UTF-8.
    std::unique_ptr<TBitmap> expected;
    {
        // The framework list takes 8-bit captions, so it needs UTF-8 as the code page to show
        // these letters. The page goes back to 1252 before the wide list is grabbed, since that
        // list has to manage without UTF-8.
        SetAnsiCodePage(65001);
        TForm plain(nullptr);
        // The size of the form and the bounds of the list match the fixture's, so equal pixels lie
        // at equal coordinates. Its top at 360 is below the fixture's form, which ends at 340, so
        // neither form covers the other.
        plain.SetBounds(40, 360, 520, 300);
        auto* list = new TListView(&plain);
        list->SetParent(&plain);
        list->SetBounds(10, 10, 240, 260);
        list->SetViewStyle(vsList);
        for (int i = 0; i < 20; ++i)
            list->GetItems()->Add()->SetCaption(WideToUtf8(Woods[i % 3]) + " " + IntToStr(i));
        plain.Show();
        expected = GrabFromScreen(&plain, 20000);
        SetAnsiCodePage(1252);
    }
    std::unique_ptr<TBitmap> shown = GrabFromScreen(Form.get(), 20000);
    int differing = 0;
    // Each comparison adds 0 or 1, so the sum is the number of pixels that differ. The scan covers
    // x from 12 to 247 and y from 12 to 267.
    for (int y = 12; y < 268; ++y)
        for (int x = 12; x < 248; ++x)
            differing += PixelOf(shown.get(), x, y) != PixelOf(expected.get(), x, y);
    EXPECT_EQ(differing, 0) << "the list on the screen does not show the wide texts";

    Input->Click(ScreenPointOf(List, Middle(List->ItemRect(4))));
    // The click travels through the window system and arrives later, so the state is polled until
    // it changes or the time runs out.
    ASSERT_TRUE(WaitUntil([&] { return List->GetItemIndex() == 4; }, 20000));
    EXPECT_EQ(List->GetSelected()->GetCaption(), u"Храст 4");

    Input->MoveTo(ScreenPointOf(Tabs, Middle(Tabs->TabRect(1))));
    EXPECT_TRUE(WaitUntil([&] { return Tabs->GetHotTabIndex() == 1; }, 20000));
}

namespace {

// Shows a form with one wide rich edit. It leaves the code page alone and needs no TearDown: the
// members are destroyed in reverse order, Input first and then the form with its control.
class UktRichEditOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 400, 240);
        Rich = new TUktRichEdit(Form.get());
        Rich->SetParent(Form.get());
        Rich->SetBounds(10, 10, 360, 200);
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    std::unique_ptr<TForm> Form;
    TUktRichEdit* Rich = nullptr;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(UktRichEditOnScreen, EnterTypedBreaksTheLineAsOneWindowCharacterAndTwoForUsers)
{
    Input->Click(ScreenPointOf(Rich, {20, 20}));
    // Keys go to the focused control, so typing before the click has taken effect could lose the
    // first letter.
    ASSERT_TRUE(WaitUntil([&] { return Rich->Focused(); }, 20000));
    Input->Key('A');
    Input->Key(VK_RETURN);
    Input->Key('B');
    // The text for users counts the break as two characters: a, CR, LF, b make 4. The window
    // messages count it as one, so the same text has length 3 there, and the caret is at 4 for
    // users and at 3 for the window.
    ASSERT_TRUE(WaitUntil([&] { return Rich->GetText().size() == 4; }, 20000)) << WideToUtf8(Rich->GetText());
    EXPECT_EQ(Rich->GetText(), u"a\r\nb");
    EXPECT_EQ(Rich->Perform(WM_GETTEXTLENGTH, 0, 0), 3);
    EXPECT_EQ(Rich->GetSelStart(), 4);
    DWORD windowCaret = 0;
    // EM_GETSEL writes the start of the selection through its first parameter; the end is not
    // asked for. Nothing is selected here, so the start is the caret.
    Rich->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&windowCaret), 0);
    EXPECT_EQ(windowCaret, 3u);

    // Shift+Left twice from the end selects the break and "b": two window characters, three for users.
    Input->Key(VK_LEFT, {ssShift});
    Input->Key(VK_LEFT, {ssShift});
    // The first step back takes "b", the second takes the whole break. The selection is then CR,
    // LF and b, starting at 1, right after "a".
    ASSERT_TRUE(WaitUntil([&] { return Rich->GetSelLength() == 3; }, 20000)) << Rich->GetSelLength();
    EXPECT_EQ(Rich->GetWideSelText(), u"\r\nb");
    EXPECT_EQ(Rich->GetSelStart(), 1);
}

TEST_F(UktRichEditOnScreen, WithoutWantReturnsOnlyCtrlEnterBreaksATypedLine)
{
    Rich->SetWantReturns(false);
    Input->Click(ScreenPointOf(Rich, {60, 40}));
    ASSERT_TRUE(WaitUntil([&] { return Rich->Focused(); }, 20000));
    Input->Key('A');
    Input->Key(VK_RETURN);
    Input->Key(VK_RETURN, {ssShift});
    Input->Key('B');
    // The letter typed last serves as a marker: once "b" is in the text, the two Enter keys before
    // it have been dealt with. A break from either would make the text longer than 2, and the wait
    // would end with the text in the message.
    ASSERT_TRUE(WaitUntil([&] { return Rich->GetText().size() == 2; }, 20000)) << WideToUtf8(Rich->GetText());
    EXPECT_EQ(Rich->GetText(), u"ab") << "Enter broke the line";
    Input->Key(VK_RETURN, {ssCtrl});
    Input->Key('C');
    // Ctrl+Enter still adds a break: a, b, CR, LF, c make 5.
    ASSERT_TRUE(WaitUntil([&] { return Rich->GetText().size() == 5; }, 20000)) << WideToUtf8(Rich->GetText());
    EXPECT_EQ(Rich->GetText(), u"ab\r\nc");
    EXPECT_EQ(Rich->GetLines()->GetCount(), 2);
}

TEST_F(UktListOnScreen, ADockedFormShowsOnItsOwnTabAndAClickOnItsTabBringsItBack)
{
    auto* pages = DockPages();
    TTabSheet* first = pages->GetPages(0);
    // This form gets no owner, so the test deletes it at the end. Red is the colour looked for on
    // the screen, and without a border the whole area of the form can show it.
    auto* kiln = new TUktForm(nullptr);
    kiln->SetBorderStyle(bsNone);
    kiln->SetColor(clRed);
    kiln->SetCaption(u"Пећ 3");
    kiln->SetVisible(true);
    ASSERT_TRUE(kiln->ManualDock(pages));
    ASSERT_EQ(pages->GetPageCount(), 2);
    TTabSheet* kilnPage = pages->GetPages(1);
    // The point is taken once, while the form is docked, and is used again after the pages have
    // been switched.
    const TPoint inside = ScreenPointOf(kiln, {kiln->GetWidth() / 2, kiln->GetHeight() / 2});
    auto shown = [&] {
        std::unique_ptr<TBitmap> screen = GrabFromScreen(Form.get(), 20000);
        // The grab includes the frame of the form, while ScreenToClient counts from the client
        // area. The insets make up the difference.
        const TPoint at = Form->ScreenToClient(inside);
        const TRect insets = Form->GetNonClientInsets();
        return PixelOf(screen.get(), at.X + insets.Left, at.Y + insets.Top) == ColorToRGB(clRed);
    };
    EXPECT_TRUE(WaitUntil(shown, 20000)) << "the docked form is not on the screen";

    // Bringing the first page to the front hides the docked form, so the click on its tab has
    // something to bring back.
    pages->SetActivePage(first);
    Input->Click(ScreenPointOf(pages, Middle(pages->TabRect(1))));
    ASSERT_TRUE(WaitUntil([&] { return pages->GetActivePage() == kilnPage; }, 20000));
    EXPECT_TRUE(WaitUntil(shown, 20000));
    // Undocking takes the form off its page, and the page goes with it. This is done before the
    // form is deleted.
    ASSERT_TRUE(kiln->ManualDock(nullptr));
    EXPECT_EQ(pages->GetPageCount(), 1);
    delete kiln;
}

TEST_F(UktListOnScreen, AFormDraggedOntoThePagesDocksUnderItsWideCaptionAndFloatsOnItsOwnWhenDraggedOut)
{
    auto* pages = DockPages();
    auto kiln = std::make_unique<TUktForm>(nullptr);
    kiln->SetBorderStyle(bsNone);
    kiln->SetCaption(u"Пећ 3");
    // The form starts at x = 600, to the right of the fixture's form, which ends at 560, so
    // neither end of the drag is covered by the other window.
    kiln->SetBounds(600, 100, 160, 120);
    kiln->SetDragKind(dkDock);
    // With dmAutomatic a press and move of the mouse starts the drag, and dkDock makes it a
    // docking drag; the test calls no drag method itself.
    kiln->SetDragMode(dmAutomatic);
    kiln->Show();
    ASSERT_TRUE(WaitUntilExposed(kiln.get(), 20000));

    Input->Drag(ScreenPointOf(kiln.get(), {20, 20}), ScreenPointOf(pages, {120, 80}));
    ASSERT_TRUE(WaitUntil([&] { return kiln->GetHostDockSite() == pages; }, 20000)) << "not docked";
    ASSERT_EQ(pages->GetPageCount(), 2);
    // GetPages returns the framework's sheet type. The cast shows that the sheet made for the
    // docked form is the wide kind, which the check of the Cyrillic caption needs.
    auto* sheet = dynamic_cast<TUktTabSheet*>(pages->GetPages(1));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetCaption(), u"Пећ 3");
    EXPECT_EQ(kiln->GetParent(), sheet);

    const TRect tab = pages->TabRect(1);
    // This point lies outside the fixture's form, which ends at 560 across and 340 down, so the
    // drop meets no dock site there.
    const TPoint empty{700, 560};
    Input->Drag(ScreenPointOf(pages, {tab.Left + 4, tab.Top + 4}), empty);
    ASSERT_TRUE(WaitUntil([&] { return kiln->GetParent() == nullptr; }, 20000)) << "still docked";
    EXPECT_EQ(pages->GetPageCount(), 1);
    auto floating = [&] {
        // Having no parent does not yet prove that the form can be seen. The windows on the screen
        // are searched for one with its title, in UTF-8, whose bounds contain the drop point.
        for (const TScreenWindow& window : Input->Windows())
            if (window.Title == WideToUtf8(u"Пећ 3") && PtInRect(window.Bounds, empty))
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(floating, 20000)) << "the form does not stand on the screen at the drop point";
}

TEST_F(UktListOnScreen, AClickPicksAnIndentedItemOfAnExtendedComboBox)
{
    auto* combo = new TComboBoxEx(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(260, 130, 200, 24);
    combo->SetStyle(csExDropDownList);
    // The strip gives image 0 in red and image 1 in blue. Fuchsia, the mask colour, is in neither,
    // so no part of them turns transparent.
    const std::unique_ptr<TBitmap> strip = ColourStrip({clRed, clBlue});
    auto* images = new TImageList(Form.get());
    images->AddMasked(strip.get(), clFuchsia);
    combo->SetImages(images);
    combo->ItemsEx()->AddItem(u"Пећ 1", 0);
    combo->ItemsEx()->AddItem(u"Комора 1", 0, -1, -1, 1);
    // The last argument is the indent level and the second the image. Only this item uses image 1,
    // so blue in the closed box can come from no other item.
    combo->ItemsEx()->AddItem(u"Комора 2", 1, -1, -1, 1);
    // Eight pixels from the right edge is on the drop-down button.
    Input->Click(ScreenPointOf(combo, {combo->GetWidth() - 8, combo->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return combo->GetDroppedDown(); }, 20000));
    TCustomListBox* list = combo->GetDropDownList();
    ASSERT_TRUE(WaitUntilExposed(list, 20000));
    // The text of an indented item starts one indent level to the right: click right of that.
    const TRect row = list->ItemRect(2);
    Input->Click(ScreenPointOf(list, {row.Left + 2 + TComboBoxEx::IndentWidth + 20, (row.Top + row.Bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return !combo->GetDroppedDown(); }, 20000));
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(combo->GetWideText(), u"Комора 2");
    // The closed box shows the picked item's image before its text.
    const std::unique_ptr<TBitmap> shot = GrabFromScreen(Form.get());
    const TRect insets = Form->GetNonClientInsets();
    // The frame's insets are added because the grab includes the frame. Ten pixels into the box is
    // on the image, not the text.
    EXPECT_EQ(PixelOf(shot.get(), insets.Left + combo->GetLeft() + 10, insets.Top + combo->GetTop() + combo->GetHeight() / 2),
              ColorToRGB(clBlue));
}

namespace {

// A list of items of its own and a tree beside it, for the label editors the user opens with F2.
class UktLabelEditOnScreen : public ::testing::Test {
protected:
    // The list holds stored items here, unlike the owner-data list above, so an edited caption has
    // somewhere to be kept. The root node is expanded because a test clicks its child, which must
    // be visible for that.
    void SetUp() override
    {
        if (!RealScreenPresent())
            GTEST_SKIP() << "no virtual X screen";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 520, 300);
        List = new TUktListView(Form.get());
        List->SetParent(Form.get());
        List->SetBounds(10, 10, 240, 260);
        List->SetViewStyle(vsList);
        for (const char16_t* text : Woods)
            List->AddItem(text, nullptr);
        Tree = new TUktTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetBounds(260, 10, 240, 260);
        TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Комора");
        Tree->Items()->AddChild(root, u"Пећ");
        root->Expand(false);
        Form->Show();
        ASSERT_TRUE(WaitUntilExposed(Form.get(), 20000));
        Input = std::make_unique<TRealInput>();
    }
    static TPoint Middle(const TRect& rect) { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }
    // Types the letters of text (A-Z) with the real keyboard.
    void Type(const char* text)
    {
        // The codes of the capital letters are also their virtual key codes, which is why callers
        // pass capitals. No Shift is held, so "OAK" arrives as "oak".
        for (const char* c = text; *c; ++c)
            Input->Key(static_cast<Word>(*c));
    }

    std::unique_ptr<TForm> Form;
    TUktListView* List = nullptr;
    TUktTreeView* Tree = nullptr;
    std::unique_ptr<TRealInput> Input;
};

}  // namespace

TEST_F(UktLabelEditOnScreen, F2OnTheFocusedItemOpensItsLabelEditorWhereEnterKeepsAndEscapeDropsTheTyping)
{
    std::vector<WideString> edited;
    int cancelled = 0;
    List->OnEdited = [&](TObject*, TUktListItem*, WideString& s) { edited.push_back(s); };
    List->OnCancelEdit = [&](TObject*, TUktListItem*) { ++cancelled; };
    Input->Click(ScreenPointOf(List, Middle(List->ItemRect(1))));
    // F2 works on the focused item, so the click must have moved the focus to item 1 first.
    ASSERT_TRUE(WaitUntil([&] { return List->GetItemFocused() == List->Items()->GetItem(1); }, 20000));

    Input->Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return List->IsEditing(); }, 20000)) << "F2 opened no label editor";
    // The typing replaces the old caption instead of being added to it, so the expected label is
    // "oak" alone.
    Type("OAK");
    Input->Key(VK_RETURN);
    // The checks below look only once, so all the input sent must have been handled before them.
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(List->IsEditing());
    EXPECT_EQ(List->Items()->GetItem(1)->GetCaption(), u"oak");
    EXPECT_EQ(edited, std::vector<WideString>{u"oak"});
    EXPECT_TRUE(List->Focused()) << "the keyboard did not go back to the list";

    Input->Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return List->IsEditing(); }, 20000));
    Type("ASH");
    Input->Key(VK_ESCAPE);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(List->IsEditing());
    EXPECT_EQ(List->Items()->GetItem(1)->GetCaption(), u"oak");
    EXPECT_EQ(cancelled, 1);
    // The count is still 1 from the first edit: Escape raises OnCancelEdit and not OnEdited.
    EXPECT_EQ(edited.size(), 1u);

    List->SetReadOnly(true);
    Input->Key(VK_F2);
    // An editor that should not open gives nothing to wait for. The test waits until F2 has been
    // handled and then checks that none is there.
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(List->IsEditing()) << "a read-only list keeps its labels";
}

TEST_F(UktLabelEditOnScreen, F2OnTheSelectedNodeOpensItsTextEditorAndEnterKeepsTheTyping)
{
    TTreeNode* child = Tree->Items()->GetFirstNode()->GetFirstChild();
    Input->Click(ScreenPointOf(Tree, Middle(Tree->NodeRect(child))));
    ASSERT_TRUE(WaitUntil([&] { return Tree->GetSelected() == child; }, 20000));
    Input->Key(VK_F2);
    ASSERT_TRUE(WaitUntil([&] { return Tree->IsEditing(); }, 20000)) << "F2 opened no text editor";
    Type("ELM");
    Input->Key(VK_RETURN);
    ASSERT_TRUE(Input->WaitUntilHandled());
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(static_cast<TUktTreeNode*>(child)->GetText(), u"elm");
    // The root and its child make 2; an Enter that reached the tree as well might have changed the
    // nodes.
    EXPECT_EQ(Tree->Items()->GetCount(), 2) << "the Enter that ended the edit did nothing else";
    EXPECT_TRUE(Tree->Focused()) << "the keyboard did not go back to the tree";
}

TEST_F(UktListOnScreen, AClickOnAColumnHeaderTellsTheColumnWithItsWideCaption)
{
    // The list must leave owner data before it can be given an item of its own, and only the
    // report style shows column headers.
    List->SetOwnerData(false);
    List->SetViewStyle(vsReport);
    for (const char16_t* caption : {u"Комора", u"Температура"})
        List->Columns()->Add()->SetCaption(caption);
    // The widths fix where the clicks land: column 0 covers x from 0 to 89 and column 1 from 90 to
    // 209, so 130 is in the second and 30 in the first.
    List->Columns()->GetItem(0)->SetWidth(90);
    List->Columns()->GetItem(1)->SetWidth(120);
    TUktListItem* item = List->Items()->Add();
    item->SetCaption(u"Пећ 1");
    item->SubItems()->Add(u"72 °C");
    std::vector<WideString> clicked;
    List->OnColumnClick = [&](TObject*, TListColumn* column) {
        auto* wide = dynamic_cast<TUktListColumn*>(column);
        // A column that is not the wide kind is recorded as "?", so the comparison at the end
        // fails with a readable value instead of a null pointer being used.
        clicked.push_back(wide ? wide->GetCaption() : WideString(u"?"));
    };
    ASSERT_TRUE(WaitUntil([&] { return List->ColumnAtPos(130) == 1; }, 20000));
    Input->Click(ScreenPointOf(List, {130, 8}));
    ASSERT_TRUE(WaitUntil([&] { return !clicked.empty(); }, 20000)) << "the header click reached no OnColumnClick";
    Input->Click(ScreenPointOf(List, {30, 8}));
    ASSERT_TRUE(WaitUntil([&] { return clicked.size() == 2; }, 20000));
    EXPECT_EQ(clicked, (std::vector<WideString>{u"Температура", u"Комора"}));
}

TEST_F(UktListOnScreen, TabsAndPagesSwitchWithTheMouseAndCtrlTab)
{
    // The tab control: a click on a tab, then Ctrl+Tab and Ctrl+Shift+Tab on the focused control.
    int changes = 0;
    Tabs->OnChange = [&](TObject*) { ++changes; };
    // A third tab makes going round differ from stepping back: the index runs 1, 2, 0, 2, 1
    // through the click and the keys below.
    Tabs->GetTabs()->Add(u"Хлађење");
    Tabs->SetTabIndex(0);
    Input->Click(ScreenPointOf(Tabs, Middle(Tabs->TabRect(1))));
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetTabIndex() == 1; }, 20000)) << "the click selected no tab";
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(WaitUntil([&] { return Tabs->Focused(); }, 20000)) << "the clicked tab control has no keyboard";
    Input->Key(VK_TAB, {ssCtrl});
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetTabIndex() == 2; }, 20000));
    Input->Key(VK_TAB, {ssCtrl});
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetTabIndex() == 0; }, 20000)) << "Ctrl+Tab does not go round";
    Input->Key(VK_TAB, {ssCtrl, ssShift});
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetTabIndex() == 2; }, 20000));
    Input->Key(VK_LEFT);
    ASSERT_TRUE(WaitUntil([&] { return Tabs->GetTabIndex() == 1; }, 20000)) << "Left chose no tab";
    EXPECT_TRUE(Tabs->Focused()) << "an arrow took the keyboard away from the tabs";
    // The click, the three Ctrl+Tab steps and the Left key make five changes. SetTabIndex(0) above
    // added none.
    EXPECT_EQ(changes, 5);

    // The page control: a click on a tab shows its sheet; Ctrl+Tab in an edit on a sheet turns the page.
    auto* pages = DockPages();
    auto* second = new TUktTabSheet(Form.get());
    second->SetPageControl(pages);
    second->SetCaption(u"Подешавања");
    auto* edit = new TUktEdit(Form.get());
    // The edit sits on the first sheet, so the keyboard focus is inside the page when Ctrl+Tab is
    // pressed, not on the tabs themselves.
    edit->SetParent(pages->GetPages(0));
    edit->SetBounds(10, 10, 100, 24);
    pages->SetActivePage(pages->GetPages(0));
    // The sheet and the edit were added to a form already on the screen; the clicks need a tab
    // with a width and an edit with a window.
    ASSERT_TRUE(WaitUntil([&] { return pages->TabRect(1).Width() > 0 && edit->HandleAllocated(); }, 20000));
    Input->Click(ScreenPointOf(pages, Middle(pages->TabRect(1))));
    ASSERT_TRUE(WaitUntil([&] { return pages->GetActivePage() == second; }, 20000)) << "the click turned no page";
    Input->Click(ScreenPointOf(pages, Middle(pages->TabRect(0))));
    ASSERT_TRUE(WaitUntil([&] { return pages->GetActivePage() == pages->GetPages(0); }, 20000));
    Input->Click(ScreenPointOf(edit, {20, 12}));
    ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
    Input->Key(VK_TAB, {ssCtrl});
    ASSERT_TRUE(WaitUntil([&] { return pages->GetActivePage() == second; }, 20000)) << "Ctrl+Tab in a sheet turned no page";
    Input->Key(VK_TAB, {ssCtrl, ssShift});
    ASSERT_TRUE(WaitUntil([&] { return pages->GetActivePage() == pages->GetPages(0); }, 20000));
}

TEST_F(UktListOnScreen, ADayPickedWithTheMouseSetsThePickersDateAndTheCalendarsWholeDay)
{
    auto* picker = new TUktDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    picker->SetBounds(260, 120, 160, 24);
    picker->SetShowCheckbox(true);
    picker->SetChecked(false);
    // The time 08:30 is there to be kept: picking another day may change only the date part.
    picker->SetDateTime(EncodeDate(2026, 3, 9) + EncodeTime(8, 30, 0, 0));
    picker->SetHint(u"Датум пуњења");
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    auto* calendar = new TUktMonthCalendar(Form.get());
    calendar->SetParent(Form.get());
    calendar->SetBounds(10, 10, 240, 200);
    // The added 0.75 is 18:00. The click must leave the bare date, since the wait below compares
    // with a value that has no time.
    calendar->SetDate(EncodeDate(2026, 3, 9) + 0.75);
    ASSERT_TRUE(WaitUntil([&] { return picker->HandleAllocated() && calendar->HandleAllocated(); }, 20000));
    // The 17th of the shown month, wherever the month puts it.
    const auto dayPoint = [](TMonthCalendar* month, TDateTime wanted) {
        // The point is found by asking the calendar which day lies under it, in steps of two
        // pixels, so no layout is assumed. The first hit is near the top left corner of the cell,
        // and 4 more pixels each way move inside it. A day not shown gives -1, which the
        // assertions after each call catch.
        for (int y = 0; y < month->GetHeight(); y += 2)
            for (int x = 0; x < month->GetWidth(); x += 2)
                if (month->DayAt(x, y) == wanted)
                    return TPoint{x + 4, y + 4};
        return TPoint{-1, -1};
    };

    const TPoint day = dayPoint(calendar, EncodeDate(2026, 3, 17));
    ASSERT_GE(day.X, 0);
    Input->Click(ScreenPointOf(calendar, day));
    ASSERT_TRUE(WaitUntil([&] { return calendar->GetDate() == EncodeDate(2026, 3, 17); }, 20000)) << calendar->GetDate();

    // The picker's check box first, then a day of its drop-down calendar; the time of day stays.
    Input->Click(ScreenPointOf(picker, {8, picker->GetHeight() / 2}));
    ASSERT_TRUE(WaitUntil([&] { return picker->GetChecked(); }, 20000)) << "the click on the check box did not check it";
    const TRect button = picker->DropDownButtonRect();
    Input->Click(ScreenPointOf(picker, Middle(button)));
    // DropDownCalendar is null while the calendar is closed, so the pointer is fetched only after
    // this wait.
    ASSERT_TRUE(WaitUntil([&] { return picker->DropDownCalendar() != nullptr; }, 20000)) << "the calendar did not drop down";
    TMonthCalendar* dropped = picker->DropDownCalendar();
    ASSERT_TRUE(WaitUntilExposed(dropped, 20000));
    const TPoint pickedDay = dayPoint(dropped, EncodeDate(2026, 3, 24));
    ASSERT_GE(pickedDay.X, 0);
    Input->Click(ScreenPointOf(dropped, pickedDay));
    ASSERT_TRUE(WaitUntil([&] { return !picker->GetDroppedDown(); }, 20000)) << "the click on a day left the calendar open";
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", picker->GetDateTime()), "24.03.2026 08:30");
    EXPECT_TRUE(picker->GetChecked());
    // Checking the box and picking the day each count as a change; further notifications are
    // allowed.
    EXPECT_GE(changes, 2);
    EXPECT_EQ(picker->GetHint(), u"Датум пуњења");
}

TEST_F(UktListOnScreen, ThePointerOverAControlShowsItsWideLongHintOnTheStatusBar)
{
    Application->SetMainForm(Form.get());
    auto* bar = new TUktStatusBar(Form.get());
    bar->SetParent(Form.get());
    bar->SetAutoHint(true);
    bar->Panels()->Add()->SetWidth(300);
    auto* button = new TUktButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(260, 200, 120, 30);
    button->SetCaption(u"Пара");
    // The text before the bar is the short hint and the text after it the long one. Only the long
    // one is expected on the status bar.
    button->SetHint(u"Пара|Пушта пару у комору");
    auto* edit = new TUktEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(260, 150, 120, 24);
    edit->SetHint(u"Сушење|Температура сушења");
    ASSERT_TRUE(WaitUntilExposed(button, 20000));
    ASSERT_TRUE(WaitUntilExposed(edit, 20000));
    Input->MoveTo(ScreenPointOf(button, {60, 15}));
    EXPECT_TRUE(WaitUntil([&] { return bar->Panels()->GetItem(0)->GetText() == u"Пушта пару у комору"; }, 20000))
        << "over the button: " << WideToUtf8(bar->Panels()->GetItem(0)->GetText());
    // The pointer goes straight from the button to the edit, so the new hint must replace the old
    // one in the panel.
    Input->MoveTo(ScreenPointOf(edit, {60, 12}));
    EXPECT_TRUE(WaitUntil([&] { return bar->Panels()->GetItem(0)->GetText() == u"Температура сушења"; }, 20000))
        << "over the edit: " << WideToUtf8(bar->Panels()->GetItem(0)->GetText());
    // TearDown frees the form next, so the application must no longer refer to it as its main
    // form.
    Application->SetMainForm(nullptr);
}

TEST_F(UktListOnScreen, AToolButtonMadeFromAMenuItemRunsItWhenClicked)
{
    auto* toolBar = new TUktToolBar(Form.get());
    toolBar->SetParent(Form.get());
    toolBar->SetShowCaptions(true);
    TUktMainMenu menu(nullptr);
    int opened = 0;
    TUktMenuItem* open = WideNewItem(u"&Отвори", 0, false, true, nullptr, 0, "OpenItem");
    // The item was made without a handler, so the one that counts is attached here, before the
    // menu goes to the tool bar.
    open->OnClick = [&](TObject*) { ++opened; };
    menu.Items()->Add(open);
    toolBar->SetMenu(&menu);
    ASSERT_EQ(toolBar->GetButtonCount(), 1);
    auto* toolButton = static_cast<TUktToolButton*>(toolBar->GetButtons(0));
    EXPECT_EQ(toolButton->GetCaption(), u"&Отвори");
    ASSERT_TRUE(WaitUntilExposed(toolBar, 20000));
    Input->Click(ScreenPointOf(toolButton, {toolButton->GetWidth() / 2, toolButton->GetHeight() / 2}));
    EXPECT_TRUE(WaitUntil([&] { return opened == 1; }, 20000)) << "the tool button made from the menu ran no item";
    // The menu is a local and ends with this test, while the tool bar lives until TearDown frees
    // the form. The link has to be cut first.
    toolBar->SetMenu(nullptr);
}

// A button that stands for a menu item with sub-items is how a user reaches them: a click drops them
// down with their wide captions, and a click on an entry runs that item.
TEST_F(UktListOnScreen, AToolButtonOfAMenuItemWithSubItemsDropsThemDownAndAnEntryRunsItsItem)
{
    auto* toolBar = new TUktToolBar(Form.get());
    toolBar->SetParent(Form.get());
    TUktMainMenu menu(nullptr);
    int reported = 0;
    menu.Items()->Add(WideNewSubMenu(u"&Датотека", 0, "FileMenu",
                                     {WideNewItem(u"&Отвори", scCtrl | 'O', false, true, nullptr, 0, "OpenItem"),
                                      WideNewItem(u"Из&вештај", 0, false, true, [&](TObject*) { ++reported; }, 0, "ReportItem")}));
    toolBar->SetMenu(&menu);
    auto* toolButton = static_cast<TUktToolButton*>(toolBar->GetButtons(0));
    ASSERT_TRUE(WaitUntilExposed(toolBar, 20000));
    Input->Click(ScreenPointOf(toolButton, {toolButton->GetWidth() / 2, toolButton->GetHeight() / 2}));
    // The list opens as a native menu outside the form, so its entries are read from the system
    // rather than from a control.
    ASSERT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().size() == 2; }, 20000)) << "the click dropped no sub-items down";
    std::vector<TNativeMenuEntry> entries = OpenNativeMenuEntries();
    // An entry with a shortcut shows it after a tab; the second item has shortcut 0 and shows its
    // caption alone.
    EXPECT_EQ(entries[0].Text, u"&Отвори\tCtrl+O");
    EXPECT_EQ(entries[1].Text, u"Из&вештај");
    EXPECT_GE(entries[0].Bounds.Top, ScreenPointOf(toolButton, {0, toolButton->GetHeight()}).Y - 1) << "the list opens below the button";
    // The bounds of an entry are already in screen coordinates, so they go to Click without
    // ScreenPointOf.
    Input->Click(Middle(entries[1].Bounds));
    EXPECT_TRUE(WaitUntil([&] { return reported == 1; }, 20000)) << "the entry ran no item";
    EXPECT_TRUE(WaitUntil([&] { return OpenNativeMenuEntries().empty(); }, 20000));
    toolBar->SetMenu(nullptr);
}
