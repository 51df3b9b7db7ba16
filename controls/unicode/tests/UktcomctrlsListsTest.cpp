// The wide list view and tree view: items, columns, sub-items and nodes beside the framework's 8-bit
// copies, sorting, editing labels, the node stream and tree text files.
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktstreaming.h"
#include "framework/core/Filer.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/core/SysUtils.h"
#include "framework/system/TestClock.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The form is a member without an owner, so each test gets a fresh one. Controls that a test body
// declares as locals and owns by &Form are destroyed when the body returns, before the form itself
// goes, so nothing is freed twice. Controls made with new and left alone are the form's to free.
struct TViewFixture : testing::Test {
    TForm Form{nullptr};
    void SetUp() override
    {
        Form.SetBounds(0, 0, 400, 300);
        // The window is shown before a derived fixture adds its control, because the typing, focus
        // and label editor tests need a live window under the control.
        Form.Show();
    }
};

struct TListFixture : TViewFixture {
    TUktListView* List = nullptr;
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so without this call the form would be neither
        // sized nor shown.
        TViewFixture::SetUp();
        List = new TUktListView(&Form);
        List->SetParent(&Form);
        List->SetBounds(0, 0, 300, 200);
        // Report style is what makes columns and sub-items visible. The owner-data, painting and
        // drop target tests depend on its rows.
        List->SetViewStyle(vsReport);
    }
    // Collects the captions in item order, so one comparison checks both the texts and the result
    // of a sort.
    std::vector<WideString> Captions()
    {
        std::vector<WideString> result;
        for (int i = 0; i < List->Items()->Count(); ++i)
            result.push_back(List->Items()->GetItem(i)->GetCaption());
        return result;
    }
};

struct TTreeFixture : TViewFixture {
    TUktTreeView* Tree = nullptr;
    void SetUp() override
    {
        TViewFixture::SetUp();
        Tree = new TUktTreeView(&Form);
        Tree->SetParent(&Form);
        Tree->SetBounds(0, 0, 300, 200);
    }
    // The tree (the fixture's, unless another is given) as text: one line per node, "." per level.
    WideString Shape(TUktTreeView* view = nullptr)
    {
        WideString result;
        // GetNext walks depth first: a node, then its children, then its next sibling. Together
        // with the dots this makes the string describe the hierarchy completely: a root A with
        // child B and a second root C gives "A|.B|C|". A collapsed branch is walked too, since
        // GetNext does not depend on what is visible.
        for (TUktTreeNode* node = (view ? view : Tree)->Items()->GetFirstNode(); node; node = node->GetNext())
            result += WideString(static_cast<size_t>(node->GetLevel()), u'.') + node->GetText() + u"|";
        return result;
    }
};

// Gives the four bytes lowest first, whatever the byte order of the machine. For 281, which is
// 0x119, they are 19 01 00 00. The cast to unsigned keeps the shift well defined for negative
// values.
std::string Int32Bytes(int value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// One node record without children: Size, five indexes/Data fields of 0, Count 0, the text length
// and the text; sizeField replaces the Size written.
std::string NodeRecord(const std::string& text, int sizeField = -1)
{
    // Six integers take 24 bytes and the length byte makes 25, so a record with an empty text has
    // Size 25 and one with "abc" has 28. The Size field does not count its own four bytes.
    std::string body = Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0);
    // The length is a single byte, so the text passed in may have at most 255 bytes. A longer one
    // would wrap and describe a different record.
    body += static_cast<char>(text.size());
    body += text;
    return Int32Bytes(sizeField >= 0 ? sizeField : static_cast<int>(body.size())) + body;
}

} // namespace

using UktListViewTest = TListFixture;

// Each item has two stores for its texts, and either side can be changed. The test writes on one
// side and reads on the other, in both directions, including adding, replacing and deleting
// sub-items.
TEST_F(UktListViewTest, WideCaptionsAndSubItemsKeepTheirTextsBesideThe8BitCopies)
{
    // Fixes the 8-bit code page for the scope, so the expected bytes do not depend on the machine.
    // In 1252 Š is 8A, š is 9A and é is E9, while a Cyrillic letter has no code and becomes "?".
    TAnsiCodePageScope ansi(1252);
    TUktListItem* item = List->Items()->Add();
    item->SetCaption(u"Ђурђевак");
    TObject marker;
    item->SubItems()->AddObject(u"Šljiva", &marker);
    item->SubItems()->Add(u"Жута");
    EXPECT_EQ(item->GetCaption(), u"Ђурђевак");
    // The qualified call reaches the framework's own getter, which the kit's class hides. Eight
    // Cyrillic letters give eight question marks, so the wide caption above cannot have been
    // rebuilt from this copy.
    EXPECT_EQ(item->TListItem::GetCaption(), "????????");
    TStrings* ansiSubItems = item->TListItem::GetSubItems();
    ASSERT_EQ(ansiSubItems->GetCount(), 2);
    EXPECT_EQ(ansiSubItems->Get(0), "\x8Aljiva");
    // The object is reachable from both sides at the same index, so a conversion of the text must
    // not drop or move the pointer beside it.
    EXPECT_EQ(ansiSubItems->GetObject(0), &marker);
    EXPECT_EQ(item->SubItems()->GetObject(0), &marker);
    EXPECT_EQ(item->SubItems()->Get(1), u"Жута");   // not taken back from its 8-bit "????"

    // Code that knows only the 8-bit side: the wide side follows, keeping texts that still match.
    item->TListItem::SetCaption("Caf\xE9");
    EXPECT_EQ(item->GetCaption(), u"Café");
    ansiSubItems->Add("Nar");
    ansiSubItems->Put(0, "Kru\x9Aka");
    ASSERT_EQ(item->SubItems()->GetCount(), 3);
    EXPECT_EQ(item->SubItems()->Get(0), u"Kruška");
    EXPECT_EQ(item->SubItems()->Get(1), u"Жута");
    EXPECT_EQ(item->SubItems()->Get(2), u"Nar");
    ansiSubItems->Delete(2);
    EXPECT_EQ(item->SubItems()->GetCount(), 2);
    // Deleting now goes the other way, from the wide list to the 8-bit one. Both must lose the
    // same index, otherwise the remaining wide text would be paired with the wrong 8-bit copy.
    item->SubItems()->Delete(0);
    EXPECT_EQ(ansiSubItems->GetCount(), 1);
    EXPECT_EQ(item->SubItems()->Get(0), u"Жута");
    // One sub-item is left, so index 5 is out of range and must raise an exception rather than
    // return a null object.
    EXPECT_THROW(item->SubItems()->GetObject(5), Exception);
}

// Assign has to recognise its source. A kit column hands over its wide caption, and a framework
// column has only 8 bits, which are converted through the code page.
TEST_F(UktListViewTest, ColumnsHoldWideCaptionsAndAssignFromEitherKind)
{
    TAnsiCodePageScope ansi(1252);
    TUktListColumn* column = List->Columns()->Add();
    column->SetCaption(u"Назив");
    EXPECT_EQ(List->Columns()->GetItem(0)->GetCaption(), u"Назив");
    EXPECT_EQ(column->TListColumn::GetCaption(), "?????");

    TUktListColumn* copy = List->Columns()->Add();
    copy->Assign(column);
    EXPECT_EQ(copy->GetCaption(), u"Назив");
    TListView plain(&Form);
    TListColumn* ansiColumn = plain.Columns()->Add();
    ansiColumn->SetCaption("Men\xFC");
    // The copy already holds a Cyrillic caption from the first Assign, so this also checks that an
    // old wide text does not survive an assignment from a framework column.
    copy->Assign(ansiColumn);
    EXPECT_EQ(copy->GetCaption(), u"Menü");
}

TEST_F(UktListViewTest, ItemAssignCopiesTextsImagesIndentObjectsAndCheckedState)
{
    TObject marker;
    TUktListItem* source = List->Items()->Add();
    source->SetCaption(u"Ćevapi");
    source->SetImageIndex(3);
    source->SetIndent(2);
    source->SetOverlayIndex(1);
    source->SetStateIndex(4);
    source->SubItems()->AddObject(u"Ωmega", &marker);
    source->SetChecked(true);
    TUktListItem* target = List->Items()->Add();
    // Gives the target a sub-item of its own, so the count of 1 after the Assign shows that the
    // list is replaced and not appended to.
    target->SubItems()->Add(u"old");
    target->Assign(source);
    EXPECT_EQ(target->GetCaption(), u"Ćevapi");
    EXPECT_EQ(target->GetImageIndex(), 3);
    EXPECT_EQ(target->GetIndent(), 2);
    EXPECT_EQ(target->GetOverlayIndex(), 1);
    EXPECT_EQ(target->GetStateIndex(), 4);
    ASSERT_EQ(target->SubItems()->GetCount(), 1);
    EXPECT_EQ(target->SubItems()->Get(0), u"Ωmega");
    EXPECT_EQ(target->SubItems()->GetObject(0), &marker);
    EXPECT_TRUE(target->GetChecked());

    // The typed insertion and replacement of items copy the same way.
    TUktListItem* inserted = List->Items()->AddItem(source, 0);
    // Index 0 pushes source to 1 and target to 2. The pointer source stays valid, because
    // inserting moves positions and not the objects.
    EXPECT_EQ(List->Items()->GetItem(0), inserted);
    EXPECT_EQ(inserted->GetCaption(), u"Ćevapi");
    EXPECT_EQ(inserted->SubItems()->GetObject(0), &marker);
    // An index past the end appends: with three items present, 99 becomes 3. A null source leaves
    // the new item without copied contents.
    TUktListItem* last = List->Items()->AddItem(nullptr, 99);
    EXPECT_EQ(last, List->Items()->GetItem(3));
    // SetItem copies the contents of source into the item at index 3 and leaves source itself in
    // its place.
    List->Items()->SetItem(3, source);
    EXPECT_EQ(List->Items()->GetItem(3)->GetCaption(), u"Ćevapi");
    EXPECT_TRUE(List->Items()->GetItem(3)->GetChecked());
}

// An 8-bit comparison would find the three captions equal and could not order them. The right
// order therefore shows that the wide texts are compared.
TEST_F(UktListViewTest, SortsByWideCaptionsUnlessOnCompareDecides)
{
    TAnsiCodePageScope ansi(1252);   // every Cyrillic caption is "???" in 8 bits
    for (const char16_t* caption : {u"Вук", u"Ана", u"Бор"})
        List->Items()->Add()->SetCaption(caption);
    List->AlphaSort();
    EXPECT_EQ(Captions(), (std::vector<WideString>{u"Ана", u"Бор", u"Вук"}));
    List->OnCompare = [](TObject*, TListItem* a, TListItem* b, int, int& compare) {
        // The casts hold because the list accepts only items derived from TUktListItem. The
        // negated result reverses the order, which tells the handler's work apart from the default
        // sort.
        compare = -WideCompareStr(static_cast<TUktListItem*>(a)->GetCaption(), static_cast<TUktListItem*>(b)->GetCaption());
    };
    List->AlphaSort();
    EXPECT_EQ(Captions(), (std::vector<WideString>{u"Вук", u"Бор", u"Ана"}));
}

// The items are 0 Šljiva, 1 Жута, 2 šljivovica and 3 Жутица. The search ignores case, and a
// partial match means that the caption begins with the text, so a text longer than the caption
// never matches.
TEST_F(UktListViewTest, FindCaptionHonoursPartialInclusiveAndWrap)
{
    for (const char16_t* caption : {u"Šljiva", u"Жута", u"šljivovica", u"Жутица"})
        List->Items()->Add()->SetCaption(caption);
    struct Case {
        // May lie outside the items. A start below 0 searches from the first item, and INT_MAX
        // must not overflow when the search steps to the item after it.
        int start;
        const char16_t* value;
        // Without inclusive the search begins after start. With wrap it goes on from the first
        // item once the end is reached: from 2, "šljiv" skips item 2, passes 3 and finds 0.
        bool partial, inclusive, wrap;
        int expected;   // index, -1 for none
    } cases[] = {
        {0, u"ŠLJIVA", false, false, false, -1},   // the start item itself is skipped
        {0, u"ŠLJIVA", false, true, false, 0},
        {0, u"šljiv", true, false, false, 2},
        {2, u"šljiv", true, false, true, 0},
        {2, u"šljiv", true, false, false, -1},
        {-1, u"жут", true, false, false, 1},
        {0, u"Жутицаа", true, true, true, -1},
        {INT_MAX, u"жут", true, false, true, 1},   // past every item: only the wrap finds one
        {INT_MAX, u"жут", true, false, false, -1},
        {INT_MIN, u"жут", true, true, false, 1},
    };
    for (const Case& c : cases) {
        TUktListItem* found = List->FindCaption(c.start, c.value, c.partial, c.inclusive, c.wrap);
        // Turns a missing item into -1, so a failure prints as an index and the null pointer is
        // not dereferenced.
        EXPECT_EQ(found ? found->GetIndex() : -1, c.expected) << WideToUtf8(c.value) << " from " << c.start;
    }
}

// In this mode the list stores no texts. It asks OnData for an item each time one is needed, so
// the test checks fetching, painting and searching by way of the events.
TEST_F(UktListViewTest, OwnerDataItemsCarryWideTextsAndSearchesTheWideFindEvent)
{
    TAnsiCodePageScope ansi(1252);
    List->Columns()->Add()->SetWidth(100);
    List->Columns()->Add()->SetWidth(100);
    List->OnData = [](TObject*, TListItem* item) {
        auto* wide = static_cast<TUktListItem*>(item);
        wide->SetCaption(u"Ђ" + Utf8ToWide(IntToStr(item->GetIndex())));
        // Only even items get a sub-item. That makes a leftover visible: after item 4 was fetched
        // with one, item 7 must come back with none.
        if (item->GetIndex() % 2 == 0)
            wide->SubItems()->Add(u"Жута");
    };
    List->SetOwnerData(true);
    // Only the number of items is set. The texts come from OnData when an item is asked for, so a
    // thousand items need no thousand captions.
    List->Items()->Framework()->SetCount(1000);
    EXPECT_EQ(List->Items()->GetItem(4)->SubItems()->Get(0), u"Жута");
    TUktListItem* odd = List->Items()->GetItem(7);
    EXPECT_EQ(odd->GetCaption(), u"Ђ7");
    EXPECT_EQ(odd->SubItems()->GetCount(), 0) << "the wide sub-items of the last fetch are gone";
    RenderToImage(List);
    // The point lies one pixel inside row 3, so the hit test must find that row and fetch its item
    // through OnData.
    EXPECT_EQ(List->GetItemAt(10, List->ItemRect(3).Top + 1)->GetCaption(), u"Ђ3");

    // The wide find event gets the wide text; without it the 8-bit one gets its 8-bit form.
    std::vector<WideString> wideSearches;
    List->OnDataFind = [&](TObject*, TItemFind, const WideString& text, const TPoint&, void*, int start, TSearchDirection, bool, int& index) {
        wideSearches.push_back(text);
        // Answers with a position that follows from start, so the result 11 for a start of 10
        // proves that the handler decided and that start was passed on.
        index = start + 1;
    };
    TUktListItem* found = List->FindCaption(10, u"Ђ1", true, true, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetIndex(), 11);
    EXPECT_EQ(wideSearches, (std::vector<WideString>{u"Ђ1"}));
    // The wide event is tried first, so it has to be cleared before the 8-bit one can be reached.
    List->OnDataFind = nullptr;
    AnsiString narrow;
    // The kit's class declares an event of the same name with a wide text, so the framework's
    // event needs the qualified name.
    List->TListView::OnDataFind = [&](TObject*, TItemFind, const AnsiString& text, const TPoint&, void*, int, TSearchDirection, bool, int& index) {
        narrow = text;
        // An index of -1 means nothing was found, and FindCaption turns it into a null pointer.
        index = -1;
    };
    EXPECT_EQ(List->FindCaption(0, u"Ђé", false, false, true), nullptr);
    EXPECT_EQ(narrow, "?\xE9");

    // Typed characters go to the same search.
    TTestClock clock;
    List->TListView::OnDataFind = [](TObject*, TItemFind, const AnsiString&, const TPoint&, void*, int, TSearchDirection, bool, int& index) { index = 42; };
    List->SetFocus();
    // The two characters gather into one search string. The handler answers 42 whatever the text
    // is, so the caption Ђ42 shows that the found index became the selection.
    TypeText(WideString(u"Ђ4"), List);
    EXPECT_EQ(List->GetSearchString(), u"Ђ4");
    EXPECT_EQ(List->GetSelected()->GetCaption(), u"Ђ42");
}

// The kit casts its items and nodes to its own classes, so a class chosen in an event must derive
// from them. A derived class is used as asked and a framework class is refused with an exception.
TEST_F(UktListViewTest, ItemAndNodeClassesMustBeTheKitsOwn)
{
    struct TPlainItem : TListItem { using TListItem::TListItem; };
    struct TKitItem : TUktListItem { using TUktListItem::TUktListItem; };
    List->OnCreateItemClass = [](TObject*, TListItemClass& itemClass) { itemClass = ListItemClass<TKitItem>(); };
    EXPECT_NE(dynamic_cast<TKitItem*>(List->Items()->Add()), nullptr);
    List->OnCreateItemClass = [](TObject*, TListItemClass& itemClass) { itemClass = ListItemClass<TPlainItem>(); };
    try {
        List->Items()->Add();
        FAIL() << "a framework item class was accepted";
    } catch (const EUktInternalError& error) {
        EXPECT_EQ(error.Message(), "Internal Error: OnCreateItemClass.ItemClass must inherit from TUktListItem.");
    }
    // The item from the accepted class is the only one. The refused Add must not leave a half-made
    // item in the list.
    EXPECT_EQ(List->Items()->Count(), 1);

    TUktTreeView tree(&Form);
    tree.SetParent(&Form);
    tree.OnCreateNodeClass = [](TObject*, TTreeNodeClass& nodeClass) { nodeClass = TreeNodeClass<TTreeNode>(); };
    EXPECT_THROW(tree.Items()->Add(nullptr, u"x"), EUktInternalError);
    EXPECT_EQ(tree.Items()->GetCount(), 0);
}

// Recreating a window destroys the native control along with what it holds. In 1252 the Cyrillic
// texts would come back as question marks if they were restored from the 8-bit side, so they have
// to be kept wide outside the window.
TEST_F(UktListViewTest, ANewWindowKeepsEveryWideTextTheSortTypeAndTheTabIndex)
{
    TAnsiCodePageScope ansi(1252);
    TUktListItem* item = List->Items()->Add();
    item->SetCaption(u"Ђурђевак");
    item->SubItems()->Add(u"Жута");
    TUktTreeView tree(&Form);
    tree.SetParent(&Form);
    tree.Items()->Add(nullptr, u"Корен");
    tree.SetSortType(stText);
    TUktTabControl tabs(&Form);
    tabs.SetParent(&Form);
    for (const char16_t* text : {u"Северна", u"Južna", u"Пара"})
        tabs.GetTabs()->Add(text);
    // Neither the first tab nor the default, so a new window that merely starts afresh would show
    // up in the check below.
    tabs.SetTabIndex(1);

    List->RecreateWnd();
    tree.RecreateWnd();
    tabs.RecreateWnd();
    EXPECT_EQ(List->Items()->GetItem(0)->GetCaption(), u"Ђурђевак");
    EXPECT_EQ(List->Items()->GetItem(0)->SubItems()->Get(0), u"Жута");
    EXPECT_EQ(tree.Items()->GetFirstNode()->GetText(), u"Корен");
    EXPECT_EQ(tree.GetSortType(), stText);
    EXPECT_EQ(tabs.GetTabs()->Get(2), u"Пара");
    EXPECT_EQ(tabs.GetTabIndex(), 1);
}

TEST_F(UktListViewTest, EnumeratorStopsOnTheLastItem)
{
    auto empty = List->Items()->GetEnumerator();
    // MoveNext must be called before the first item can be read, and on an empty list it fails at
    // once.
    EXPECT_FALSE(empty->MoveNext());
    List->AddItem(u"Један", nullptr);
    List->AddItem(u"Два", &Form);
    EXPECT_EQ(List->Items()->GetItem(1)->GetData(), &Form);
    auto enumerator = List->Items()->GetEnumerator();
    std::vector<WideString> seen;
    while (enumerator->MoveNext())
        seen.push_back(enumerator->GetCurrent()->GetCaption());
    EXPECT_EQ(seen, (std::vector<WideString>{u"Један", u"Два"}));
    // The failed MoveNext that ended the loop leaves the enumerator on the last item, so
    // GetCurrent is still valid here.
    EXPECT_EQ(enumerator->GetCurrent()->GetCaption(), u"Два");
}

TEST_F(UktListViewTest, EditingALabelTakesTheTypedTextThroughOnEdited)
{
    TUktListItem* item = List->Items()->Add();
    item->SetCaption(u"Ђак");
    // Runs when an edit is accepted and may change the text before it is stored. The added mark
    // shows that the caption comes from the handler's version and not straight from the editor.
    List->OnEdited = [](TObject*, TUktListItem*, WideString& s) { s += u"!"; };
    int cancelled = 0;
    // The comparison adds 1 only when the event names the item being edited, so the final count
    // checks both the number of calls and their argument.
    List->OnCancelEdit = [&](TObject*, TUktListItem* edited) { cancelled += edited == item; };

    List->EditCaption(item);
    ASSERT_TRUE(List->IsEditing());
    // The typed text replaces the old caption as a whole, since nothing of "Ђак" remains in the
    // result.
    TypeText(WideString(u"Ђорђе"));
    SendKey(VK_RETURN);
    EXPECT_FALSE(List->IsEditing());
    EXPECT_EQ(item->GetCaption(), u"Ђорђе!");

    List->EditCaption(item);
    TypeText(WideString(u"x"));
    SendKey(VK_ESCAPE);
    EXPECT_FALSE(List->IsEditing());
    // Escape must skip OnEdited as well. Had it run, the caption would be "x!".
    EXPECT_EQ(item->GetCaption(), u"Ђорђе!");
    EXPECT_EQ(cancelled, 1);
}

// While a label is edited the keyboard belongs to the editor, yet the list's own key events are to
// see each key before it. Setting the key to 0 in a handler takes it away from the editor.
TEST_F(UktListViewTest, TheListsKeyEventsSeeItsLabelEditorsKeysFirstAndTakeThemThere)
{
    List->AddItem(u"Бор", nullptr);
    std::vector<Word> downs, ups;
    WideString pressed;
    List->OnKeyDown = [&](TObject* sender, Word& key, TShiftState) {
        EXPECT_EQ(sender, List);
        // Recorded before the key is cleared, so an Escape that is taken still counts.
        downs.push_back(key);
        if (key == VK_ESCAPE)
            key = 0;   // the list's handler keeps Escape from cancelling the edit
    };
    List->OnKeyUp = [&](TObject*, Word& key, TShiftState) { ups.push_back(key); };
    List->OnKeyPress = [&](TObject*, WideChar& key) {
        pressed += key;
        if (key == u'q')
            key = 0;   // and keeps q out of the label
    };
    List->EditCaption(List->Items()->GetItem(0));
    TypeText(WideString(u"aqЖ"));
    SendKey(VK_ESCAPE);
    EXPECT_TRUE(List->IsEditing()) << "the Escape the list took did not cancel the edit";
    SendKey(VK_RETURN);
    EXPECT_FALSE(List->IsEditing());
    EXPECT_EQ(List->Items()->GetItem(0)->GetCaption(), u"aЖ");
    // Only the first three characters are compared, since Escape and Return may add characters of
    // their own afterwards. The q is among them, because the handler sees it before dropping it.
    EXPECT_EQ(pressed.substr(0, 3), u"aqЖ");
    // Exactly one each: a key that reached the list both through its editor and directly would be
    // counted twice.
    EXPECT_EQ(std::count(downs.begin(), downs.end(), VK_ESCAPE), 1);
    EXPECT_EQ(std::count(downs.begin(), downs.end(), VK_RETURN), 1);
    EXPECT_FALSE(ups.empty());
}

// The same list is painted twice, once with Ж and once with the "?" that Ж becomes in 1252. If the
// painting used the 8-bit texts, the two images would be equal.
TEST_F(UktListViewTest, PaintsTheWideTexts)
{
    TAnsiCodePageScope ansi(1252);
    List->Columns()->Add()->SetCaption(u"Ж");
    List->Items()->Add()->SetCaption(u"Ж");
    TUktListView ansiOnly(&Form);
    ansiOnly.SetParent(&Form);
    // Size and view style match the fixture's list, so the glyphs are the only intended difference
    // between the images.
    ansiOnly.SetBounds(0, 0, 300, 200);
    ansiOnly.SetViewStyle(vsReport);
    ansiOnly.Columns()->Add()->SetInheritedCaption("?");
    ansiOnly.Items()->Add()->SetInheritedCaption("?");
    auto wide = RenderToImage(List);
    auto question = RenderToImage(&ansiOnly);
    bool differs = false;
    // The top left corner holds the start of the header and of the first row. One differing pixel
    // is enough, and both loops then stop.
    for (int y = 0; y < 40 && !differs; ++y)
        for (int x = 0; x < 40 && !differs; ++x)
            differs = PixelOf(wide.get(), x, y) != PixelOf(question.get(), x, y);
    EXPECT_TRUE(differs);
}

using UktTreeViewTest = TTreeFixture;

// Writes a tree with nested nodes, a second root and a character outside the 16-bit range, reads
// it into another tree and compares. The indexes all differ, so swapped fields would be noticed.
TEST_F(UktTreeViewTest, NodeStreamKeepsTextsIndexesAndShape)
{
    TAnsiCodePageScope ansi(1252);
    TUktTreeNodes* nodes = Tree->Items();
    TUktTreeNode* root = nodes->Add(nullptr, u"Ђурђевак");
    root->SetImageIndex(2);
    root->SetSelectedIndex(5);
    root->SetStateIndex(1);
    root->SetOverlayIndex(4);
    nodes->AddChild(root, u"Šljivovica");
    nodes->AddChild(nodes->AddChild(root, u"Жута"), u"😀 ok");
    nodes->Add(root, u"Čačak");
    EXPECT_EQ(root->TTreeNode::GetText(), "????????");

    TUktMemoryStream stream;
    nodes->WriteData(&stream);
    TUktTreeView copy(&Form);
    // WriteData leaves the position at the end of what it wrote, so the stream must be rewound
    // before reading.
    stream.SetPosition(0);
    copy.Items()->ReadData(&stream);
    TUktTreeView* original = Tree;
    const WideString shape = Shape();
    // Shape reads the member Tree by default, so it is pointed at the copy for one call. It must
    // be set back, because the copy is a local that dies with the test.
    Tree = &copy;
    EXPECT_EQ(Shape(), shape);
    Tree = original;
    EXPECT_EQ(shape, u"Ђурђевак|.Šljivovica|.Жута|..😀 ok|Čačak|");
    TUktTreeNode* readRoot = copy.Items()->GetFirstNode();
    EXPECT_EQ(readRoot->GetImageIndex(), 2);
    EXPECT_EQ(readRoot->GetSelectedIndex(), 5);
    EXPECT_EQ(readRoot->GetStateIndex(), 1);
    EXPECT_EQ(readRoot->GetOverlayIndex(), 4);

    // An empty tree writes a count of 0.
    TUktTreeView empty(&Form);
    TUktMemoryStream emptyStream;
    empty.Items()->WriteData(&emptyStream);
    // The count is a 32-bit integer and no records follow it.
    EXPECT_EQ(emptyStream.GetSize(), 4);
}

// The length byte allows 255 bytes of text, and the UTF-8 marker takes 3 of them, so 252 remain. A
// longer text is cut at a whole character, never in the middle of a surrogate pair.
TEST_F(UktTreeViewTest, LongTextsAreCutToTheRecordWithoutSplittingASurrogatePair)
{
    WideString emojis;
    for (int i = 0; i < 63; ++i)
        emojis += u"😀";
    struct Case {
        WideString text;
        // U+0800 and U+FFFD take three bytes each, so 84 of them fill the 252 exactly and the 85th
        // is dropped. For the emojis, 1 + 62 * 4 is 249 bytes and 1 + 62 * 2 is 125 code units.
        size_t kept;    // code units read back
        // The fixed 25 bytes, the 3 of the marker and the text: 25 + 3 + 252 is 280, and 25 + 3 +
        // 249 is 277.
        int size;       // the record's Size field
    } cases[] = {
        {WideString(300, u'a'), 252, 280},
        {WideString(84, u'\u0800'), 84, 280},
        {WideString(85, u'\uFFFD'), 84, 280},
        // "a" and 62 pairs fill 252 bytes; half of the 63rd pair would still fit in 255.
        {u"a" + emojis, 125, 277},
    };
    for (const Case& c : cases) {
        Tree->Items()->Clear();
        Tree->Items()->Add(nullptr, c.text);
        TUktMemoryStream stream;
        Tree->Items()->WriteData(&stream);
        // Skips the count of top-level nodes to reach the Size field of the first record.
        stream.SetPosition(4);
        int size = 0;
        stream.ReadBuffer(&size, 4);
        EXPECT_EQ(size, c.size);
        stream.SetPosition(0);
        // Reads back into the tree that wrote the stream. The nodes it held are replaced, so the
        // first node is the one read and not the long original.
        Tree->Items()->ReadData(&stream);
        EXPECT_EQ(Tree->Items()->GetFirstNode()->GetText(), c.text.substr(0, c.kept));
    }
}

// A record is valid only if its Size lies between 25 and 280 and equals 25 plus the length byte.
// Each case breaks one of these rules or ends the stream too early, and the reader must raise
// EReadError rather than read on at a wrong position.
TEST_F(UktTreeViewTest, RecordsOfABadSizeOrCutShortAreRefusedWithAReadError)
{
    // The literal is split because a, b and c are hex digits: written together, they would be
    // taken as part of the last \x escape.
    const std::string good = NodeRecord("\xEF\xBB\xBF" "abc");
    struct Case {
        const char* name;
        // Where the length is short of the size, 13 extra bytes follow: 25 + 2 + 13 is the 40 that
        // Size claims. The stream is then long enough, and only the mismatch of length and size
        // can cause the refusal.
        std::string bytes;
    } cases[] = {
        {"size below the fixed part", Int32Bytes(1) + NodeRecord("", 24)},
        {"size beyond the record area", Int32Bytes(1) + NodeRecord(std::string(255, 'x'), 281)},
        {"text length beyond the size", Int32Bytes(1) + NodeRecord("abcdefghij", 30)},
        {"text length short of the size", Int32Bytes(1) + NodeRecord("ab", 40) + std::string(13, 'x')},
        {"stream ends inside a record", Int32Bytes(1) + good.substr(0, good.size() - 2)},
        {"fewer records than counted", Int32Bytes(2) + good},
    };
    for (const Case& c : cases) {
        TStringStream stream(c.bytes);
        EXPECT_THROW(Tree->Items()->ReadData(&stream), EReadError) << c.name;
    }
    // A sound stream is read into the same tree after the failures. The result holds "abc" alone,
    // so the refused reads leave nothing behind that disturbs a later one.
    TStringStream stream(Int32Bytes(1) + good);
    Tree->Items()->ReadData(&stream);
    EXPECT_EQ(Shape(), u"abc|");
}

// Records nest as deep as their counts say, so a small stream could demand a great depth. The
// reader stops at MaxReadDepth with a read error.
TEST_F(UktTreeViewTest, RecordsNestedPastTheBoundAreRefusedWithAReadError)
{
    // Each level a node with one child; the last has none.
    const std::string parent = Int32Bytes(25) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) +
                               Int32Bytes(0) + Int32Bytes(1) + std::string(1, '\0');
    // Builds a chain of the given number of parents, each with one child, and a childless node at
    // the end. It therefore holds levels + 1 nodes, the last of them at level levels.
    const auto chain = [&](int levels) {
        std::string bytes = Int32Bytes(1);
        for (int i = 0; i < levels; ++i)
            bytes += parent;
        return bytes + NodeRecord("");
    };
    TStringStream fits(chain(TUktTreeNode::MaxReadDepth));
    Tree->Items()->ReadData(&fits);
    EXPECT_EQ(Tree->Items()->GetCount(), TUktTreeNode::MaxReadDepth + 1);
    // One level past the bound checks the exact limit. The much longer chain checks that a depth
    // far beyond it ends in the same exception.
    for (int levels : {TUktTreeNode::MaxReadDepth + 1, 200000}) {
        TStringStream deep(chain(levels));
        EXPECT_THROW(Tree->Items()->ReadData(&deep), EReadError) << levels;
    }
}

// The marker alone does not decide. In the first record E9 would open a three-byte UTF-8 sequence,
// but "t" cannot continue it, so the bytes after the marker are read through the code page. The
// second record has no marker and is read that way from the start.
TEST_F(UktTreeViewTest, TextsWithoutTheMarkerOrWithBadUtf8AreRead8Bit)
{
    TAnsiCodePageScope ansi(1252);
    TStringStream stream(Int32Bytes(2) + NodeRecord("\xEF\xBB\xBF" "\xE9t\xE9") + NodeRecord("caf\xE9"));
    Tree->Items()->ReadData(&stream);
    EXPECT_EQ(Shape(), u"été|café|");
}

// The wide nodes are stored in a property of their own, and it is left out when it would only
// repeat what the ancestor has or when there is nothing to store.
TEST_F(UktTreeViewTest, Utf8DataIsWrittenOnlyWhenItDiffersFromTheAncestor)
{
    TAnsiCodePageScope ansi(1252);
    TUktTreeView ancestor(&Form);
    // Runs DefineProperties with a writing filer and returns what it collected, so each check
    // starts from an empty list.
    const auto written = [&](TUktTreeNodes* against) {
        TUktFiler writer(true, nullptr);
        Tree->Items()->DefineProperties(&writer, against);
        return writer.Properties;
    };
    EXPECT_TRUE(written(nullptr).empty());   // no nodes, no ancestor
    TUktTreeNode* node = Tree->Items()->Add(nullptr, u"Ђак");
    ancestor.Items()->Add(nullptr, u"Ђак");
    EXPECT_TRUE(written(ancestor.Items()).empty());
    node->SetText(u"Ђаци");   // the same "????" in 8 bits
    const std::vector<TUktStreamProperty> properties = written(ancestor.Items());
    // An assertion that ends the test, since the next lines index the first element.
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].Name, "Utf8Data");
    EXPECT_EQ(properties[0].Value.Type, vaBinary);

    TUktFiler reader(false, nullptr);
    reader.Properties = properties;
    // Reading goes through the same DefineProperties with a filer in read mode. The ancestor's old
    // node is replaced, so its count stays 1.
    ancestor.Items()->DefineProperties(&reader, nullptr);
    EXPECT_EQ(ancestor.Items()->GetFirstNode()->GetText(), u"Ђаци");
    EXPECT_EQ(ancestor.Items()->GetCount(), 1);
}

// The data pointers are copied as they are: both trees then refer to the same payload, and neither
// makes a copy of it.
TEST_F(UktTreeViewTest, AssignCopiesTheWholeTreeWithItsData)
{
    int payload = 0;
    TUktTreeNode* root = Tree->Items()->AddObject(nullptr, u"Корен", &payload);
    Tree->Items()->AddChildObject(root, u"Грана", &Form);
    TUktTreeView copy(&Form);
    copy.Items()->Add(nullptr, u"old");
    copy.SetItems(Tree->Items());
    ASSERT_EQ(copy.Items()->GetCount(), 2);
    EXPECT_EQ(copy.Items()->GetFirstNode()->GetText(), u"Корен");
    EXPECT_EQ(copy.Items()->GetFirstNode()->GetData(), &payload);
    // The index counts nodes of every level in depth-first order, so 1 is the child of the first
    // root.
    EXPECT_EQ(copy.Items()->GetNodeFromIndex(1)->GetData(), &Form);
    EXPECT_TRUE(copy.Items()->GetFirstNode()->IsEqual(root));
}

TEST_F(UktTreeViewTest, TypedNavigationAndInsertedNodesKeepWideTexts)
{
    TUktTreeNodes* nodes = Tree->Items();
    TUktTreeNode* root = nodes->Add(nullptr, u"Корен");
    TUktTreeNode* first = nodes->AddChild(root, u"Прва");
    TUktTreeNode* last = nodes->AddChild(root, u"Друга");
    // A collapsed node's children are not visible, so without this GetNextVisible could not reach
    // the second child from the first.
    root->SetExpanded(true);
    EXPECT_EQ(root->GetLastChild(), last);
    EXPECT_EQ(root->GetNextChild(first), last);
    EXPECT_EQ(root->GetPrevChild(last), first);
    EXPECT_EQ(last->GetPrev(), first);
    EXPECT_EQ(first->GetNextVisible(), last);
    EXPECT_EQ(first->GetPrevVisible(), root);
    EXPECT_EQ(nodes->GetNode(last->GetItemId()), last);

    // Created unattached, with the node list only as its owner. InsertNode gives it a place before
    // last and hands back the same pointer, and from then on the tree holds it.
    auto* made = new TUktTreeNode(nodes, nullptr);
    EXPECT_EQ(nodes->InsertNode(made, last, u"Уметнута", &Form), made);
    EXPECT_EQ(Shape(), u"Корен|.Прва|.Уметнута|.Друга|");
    EXPECT_EQ(made->GetData(), &Form);
    // Copies the contents of made into the node at index 0. The node itself is not exchanged, so
    // the pointer first stays valid and shows the new text.
    root->SetItem(0, made);
    EXPECT_EQ(first->GetText(), u"Уметнута");
    nodes->ClearCache();
    // With the cache emptied the index has to be counted anew: root 0, first 1, made 2, last 3.
    EXPECT_EQ(nodes->GetNodeFromIndex(3), last);
}

// The number of blanks before a text is its level, and a line may be at most one level deeper than
// the node before it. Loading accepts spaces or TABs, while saving writes TABs.
TEST_F(UktTreeViewTest, TreeTextsLoadByIndentAndSaveWithTabs)
{
    struct Case {
        WideString text;
        WideString shape;
    } cases[] = {
        {u"A\n\tB\n\t\tC\nD", u"A|.B|..C|D|"},
        {u"\tA\n\tB", u"A|.B|"},   // the first line is top-level whatever its indent
        {u"A\n B\n  C\n D", u"A|.B|..C|.D|"},   // spaces count like TABs
        {u"Ђ\n\tŠ\n\t\tЖ\n\t\t\tč\nЋ", u"Ђ|.Š|..Ж|...č|Ћ|"},
        {u"", u""},
    };
    // Each case loads into the same tree, so a match also shows that LoadTree removes the nodes of
    // the case before. The empty text must leave no node at all.
    for (const Case& c : cases) {
        TUktTreeStrings lines;
        lines.SetTextStr(c.text);
        lines.LoadTree(Tree);
        EXPECT_EQ(Shape(), c.shape) << WideToUtf8(c.text);
    }
    TUktTreeStrings saved;
    Tree->Items()->Clear();
    TUktTreeNode* a = Tree->Items()->Add(nullptr, u"A");
    Tree->Items()->AddChild(Tree->Items()->AddChild(a, u"B"), u"C");
    saved.SaveTree(Tree);
    ASSERT_EQ(saved.GetCount(), 3);
    EXPECT_EQ(saved.Get(2), u"\t\tC");
}

// A is at level 0, so the next line may be at level 0 or 1, and two TABs ask for 2. The load stops
// there with an exception, and A remains because it was added before the bad line was met.
TEST_F(UktTreeViewTest, ALineIndentedTooDeepStopsTheLoadWithTheNodesBuiltSoFar)
{
    TUktTreeStrings lines;
    lines.SetTextStr(u"A\n\t\tB");
    try {
        lines.LoadTree(Tree);
        FAIL() << "no error";
    } catch (const ETreeViewError& e) {
        EXPECT_STREQ(e.what(), "Invalid level (2) for item \"B\"");
    }
    EXPECT_EQ(Shape(), u"A|");
}

TEST_F(UktTreeViewTest, FileRoundTripRebuildsShapeAndTexts)
{
    TScratchFolder folder;
    TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Ђурђевак");
    Tree->Items()->AddChild(Tree->Items()->AddChild(root, u"Šljiva"), u"Жута 😀");
    // Passing root as the first argument adds a sibling of it, so this is a second top-level node.
    Tree->Items()->Add(root, u"Čačak");
    const WideString shape = Shape();
    Tree->SaveToFile(folder.WidePath("tree.txt"));
    Tree->Items()->Clear();
    Tree->LoadFromFile(folder.WidePath("tree.txt"));
    EXPECT_EQ(Shape(), shape);

    TUktTreeView empty(&Form);
    empty.SaveToFile(folder.WidePath("empty.txt"));
    TUktTreeStrings lines;
    lines.LoadFromFile(folder.WidePath("empty.txt"));
    // An empty tree is written as a file that yields no lines, not one empty line, which would
    // load as a node.
    EXPECT_EQ(lines.GetCount(), 0);
}

// The file stores levels as leading blanks and nodes as lines, so a text that begins with a space
// or TAB would come back at another level, and one with a line break would come back as two nodes.
// Such texts are refused.
TEST_F(UktTreeViewTest, ATextThatWouldNotLoadBackIsRefusedBeforeAnythingIsWritten)
{
    TScratchFolder folder;
    const WideString path = folder.WidePath("tree.txt");
    TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Пећ 7");
    Tree->Items()->AddChild(root, u"Šarža");
    Tree->SaveToFile(path);
    for (const WideString& text : {WideString(u" Пећ 8"), WideString(u"\tКомора"), WideString(u"prva\r\ndruga")}) {
        SCOPED_TRACE(WideToUtf8(text));
        TUktTreeNode* odd = Tree->Items()->AddChild(root, text);
        TUktTreeStrings lines;
        lines.Add(u"kept");
        EXPECT_THROW(lines.SaveTree(Tree), ETreeViewError);
        // The strings still hold only their own line, so the texts are checked before the target
        // is cleared or filled.
        EXPECT_EQ(lines.GetCount(), 1);
        EXPECT_THROW(Tree->SaveToFile(path), ETreeViewError);
        // Removed so that the next round has a single unsuitable text and fails because of that
        // one.
        odd->Delete();
    }
    // The file saved before is still the whole tree; a text with inner spaces and TABs saves as it is.
    Tree->Items()->AddChild(root, u"a \tb ");
    // Loading rebuilds the nodes, so the unsaved child disappears and the pointer root must not be
    // used from here on. That is why the next lines ask for the first node again.
    Tree->LoadFromFile(path);
    EXPECT_EQ(Shape(), u"Пећ 7|.Šarža|");
    Tree->Items()->AddChild(Tree->Items()->GetFirstNode(), u"a \tb ");
    Tree->SaveToFile(path);
    Tree->LoadFromFile(path);
    EXPECT_EQ(Shape(), u"Пећ 7|.Šarža|.a \tb |");
}

TEST_F(UktTreeViewTest, TheFormStreamAndTheKitStreamReadBackTheSameNodes)
{
    TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Пећ 7");
    // The second text is an "e" followed by a combining accent. It must come back as two code
    // units and not be joined into a single é.
    Tree->Items()->AddChild(Tree->Items()->AddChild(root, u"Šarža 😀"), u"e\u0301");
    Tree->Items()->Add(nullptr, u"Ћ");
    const WideString shape = Shape();

    // The framework's form stream and the kit's own, each written from the tree and read into a new one.
    const struct Road {
        // Plain function pointers: the lambdas capture nothing and so convert to them, which lets
        // both pairs stand in one table.
        void (*Write)(TStream*, TControl*);
        void (*Read)(TStream*, TControl*);
    } roads[] = {
        {[](TStream* s, TControl* c) { WriteComponentState(s, c); }, [](TStream* s, TControl* c) { ReadComponentState(s, c); }},
        {UktWriteControl, UktReadControl},
    };
    for (const Road& road : roads) {
        TMemoryStream stream;
        road.Write(&stream, Tree);
        // Reading starts at the current position, which writing has moved to the end.
        stream.SetPosition(0);
        TUktTreeView read(&Form);
        read.SetParent(&Form);
        road.Read(&stream, &read);
        EXPECT_EQ(Shape(&read), shape);
    }
}

TEST_F(UktTreeViewTest, SortsByWideTextsUnlessOnCompareDecides)
{
    TAnsiCodePageScope ansi(1252);
    TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Ж");
    for (const char16_t* text : {u"Вук", u"Ана", u"Бор"})
        Tree->Items()->AddChild(root, text);
    Tree->Items()->Add(nullptr, u"Б");
    // Setting the sort type sorts the nodes at once, on every level and within each parent. The
    // children of Ж move with it when Б goes to the front.
    Tree->SetSortType(stText);
    EXPECT_EQ(Shape(), u"Б|Ж|.Ана|.Бор|.Вук|");
    Tree->OnCompare = [](TObject*, TUktTreeNode* a, TUktTreeNode* b, int, int& compare) {
        compare = -WideCompareStr(a->GetText(), b->GetText());
    };
    Tree->AlphaSort();
    EXPECT_EQ(Shape(), u"Ж|.Вук|.Бор|.Ана|Б|");

    // Ordered by the nodes' data: stData sorts through OnCompare, and without one leaves the order.
    Tree->SetSortType(stNone);
    int rank = 0;
    // Numbers the nodes in walking order and keeps the remainder by 3: Ж 1, Вук 2, Бор 0, Ана 1, Б
    // 2. The children then sort to Бор, Ана, Вук, and Ж stays before Б. The values are stored as
    // pointers but are never dereferenced here.
    for (TUktTreeNode* node = Tree->Items()->GetFirstNode(); node; node = node->GetNext())
        node->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(++rank % 3)));
    Tree->OnCompare = [](TObject*, TUktTreeNode* a, TUktTreeNode* b, int, int& compare) {
        compare = static_cast<int>(reinterpret_cast<std::intptr_t>(a->GetData()) -
                                   reinterpret_cast<std::intptr_t>(b->GetData()));
    };
    Tree->SetSortType(stData);
    EXPECT_EQ(Shape(), u"Ж|.Бор|.Ана|.Вук|Б|");
}

// With stText the order is kept up after each change and not only when sorting is asked for.
// Adding, renaming, editing and loading are tried in turn.
TEST_F(UktTreeViewTest, ASortedTreeKeepsAddedRenamedAndEditedNodesInTheirPlaces)
{
    TAnsiCodePageScope ansi(1252);
    Tree->SetSortType(stText);
    TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Ж");
    for (const char16_t* text : {u"Вук", u"Ана", u"Бор"})
        Tree->Items()->AddChild(root, text);
    // AddFirst asks for the first place among the roots, but the sort order wins and Я ends up
    // after Ж.
    Tree->Items()->AddFirst(root, u"Я");
    EXPECT_EQ(Shape(), u"Ж|.Ана|.Бор|.Вук|Я|");
    // Index 2 is Вук at this point. Renamed to Арс it moves between Ана and Бор, so an index taken
    // before a rename may name another node afterwards.
    root->GetItem(2)->SetText(u"Арс");
    EXPECT_EQ(Shape(), u"Ж|.Ана|.Арс|.Бор|Я|");
    const WideString typed = u"Глог";
    // Hands in the text as the result of an edit. Ана is at index 0, and as Глог it goes behind
    // Бор.
    Tree->Edit(root->GetItem(0), &typed);
    EXPECT_EQ(Shape(), u"Ж|.Арс|.Бор|.Глог|Я|");
    TUktStringList lines;
    lines.SetText(u"Ш\n\tЦ\n\tБ\nА");
    TUktMemoryStream file;
    lines.SaveToStream(&file);
    // LoadFromStream reads from the current position, so the stream is rewound after the save.
    file.SetPosition(0);
    Tree->LoadFromStream(&file);
    EXPECT_EQ(Shape(), u"А|Ш|.Б|.Ц|");

    // Turning the sort off leaves the nodes as they stand, and Ђ is then simply appended.
    Tree->SetSortType(stNone);
    Tree->Items()->Add(nullptr, u"Ђ");
    EXPECT_EQ(Shape(), u"А|Ш|.Б|.Ц|Ђ|");
}

TEST_F(UktTreeViewTest, EditingANodeTakesTheTextAndACancelChangesNothing)
{
    TAnsiCodePageScope ansi(1252);
    TUktTreeNode* node = Tree->Items()->Add(nullptr, u"Ђак");
    int cancelled = 0;
    Tree->OnCancelEdit = [&](TObject*, TUktTreeNode* edited) { cancelled += edited == node; };
    Tree->EditText(node);
    TypeText(WideString(u"Šljiva"));
    SendKey(VK_RETURN);
    EXPECT_EQ(node->GetText(), u"Šljiva");
    Tree->EditText(node);
    TypeText(WideString(u"x"));
    SendKey(VK_ESCAPE);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(node->GetText(), u"Šljiva");
    // The first edit ended with Return and must not count, so 1 is the Escape alone.
    EXPECT_EQ(cancelled, 1);

    // A text changed through the framework's 8-bit side is taken over by the next wide read.
    node->TTreeNode::SetText("Caf\xE9");
    EXPECT_EQ(node->GetText(), u"Café");
}

// Selections copied between the kit's list controls keep their wide texts and objects; a framework list
// gets the 8-bit form.
TEST_F(UktListViewTest, SelectionsCopyBetweenListControlsAsWideItems)
{
    TAnsiCodePageScope ansi(1252);
    TObject marker;
    auto* combo = new TUktComboBox(&Form);
    combo->SetParent(&Form);
    combo->AddItem(u"Ђурђевак", &marker);
    combo->AddItem(u"Šljiva", nullptr);
    // Only the selected entry is copied, so the list gets one item although the combo box has two.
    combo->SetItemIndex(0);
    combo->CopySelection(List);
    ASSERT_EQ(List->Items()->Count(), 1);
    EXPECT_EQ(List->Items()->GetItem(0)->GetCaption(), u"Ђурђевак");
    EXPECT_EQ(List->Items()->GetItem(0)->GetData(), &marker);

    List->AddItem(u"Жута", nullptr);
    // Must come before the selections: with single selection, choosing the second item would drop
    // the first.
    List->SetMultiSelect(true);
    List->Items()->GetItem(0)->SetSelected(true);
    List->Items()->GetItem(1)->SetSelected(true);
    auto* wideList = new TUktListBox(&Form);
    wideList->SetParent(&Form);
    List->CopySelection(wideList);
    ASSERT_EQ(wideList->GetItems()->GetCount(), 2);
    EXPECT_EQ(wideList->GetItems()->Get(1), u"Жута");
    EXPECT_EQ(wideList->GetItems()->GetObject(0), &marker);
    auto* plain = new TListBox(&Form);
    plain->SetParent(&Form);
    WideListControl_AddItem(plain, u"Café Ж", nullptr);
    // The target knows no wide strings, so é survives as E9 through the code page and Ж becomes
    // "?".
    EXPECT_EQ(plain->GetItems()->Get(0), "Caf\xE9 ?");
}

// A node or item can be deleted while its label is being edited. The editor must then let go of
// it: Return closes the edit without calling OnEdited, because there is nothing left to store the
// text in.
TEST_F(UktTreeViewTest, AnEditEndsQuietlyWhenItsNodeOrItemWasDeleted)
{
    TUktTreeNode* node = Tree->Items()->Add(nullptr, u"Ђак");
    int edited = 0;
    Tree->OnEdited = [&](TObject*, TUktTreeNode*, WideString&) { ++edited; };
    Tree->EditText(node);
    node->Delete();
    SendKey(VK_RETURN);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(edited, 0);

    auto* list = new TUktListView(&Form);
    list->SetParent(&Form);
    TUktListItem* item = list->Items()->Add();
    list->OnEdited = [&](TObject*, TUktListItem*, WideString&) { ++edited; };
    list->EditCaption(item);
    list->Items()->Delete(0);
    SendKey(VK_RETURN);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(edited, 0);
    list->EditCaption(list->Items()->Add());
    // Destroying the list must also end an edit in progress. The form owns the list, and deleting
    // it here takes it off the form, so it is not freed again.
    delete list;   // with its editor open
}

TEST_F(UktListViewTest, FocusDropTargetAndTopItemAreTheKitsItemsAndTheDropTargetFollowsItsItem)
{
    for (const char16_t* caption : {u"Прва", u"Друга", u"Трећа", u"Четврта"})
        List->Items()->Add()->SetCaption(caption);
    // A list that was just filled has no focused item, and the getter returns null rather than the
    // first item.
    EXPECT_EQ(List->GetItemFocused(), nullptr);
    List->SetItemFocused(List->Items()->GetItem(2));
    EXPECT_EQ(List->GetItemFocused()->GetCaption(), u"Трећа");
    EXPECT_EQ(List->GetTopItem()->GetCaption(), u"Прва");
    EXPECT_EQ(List->GetTopItem()->GetUktOwner(), List->GetItems());

    // The drop target is drawn as the selection is.
    const TRect row = List->ItemRect(1);
    // One pixel inside the corner of the row is background and not text, so its colour tells
    // whether the row is highlighted. It is taken once before the drop target is set, for
    // comparison.
    const TColor before = PixelOf(RenderToImage(List).get(), row.Left + 1, row.Top + 1);
    List->SetDropTarget(List->Items()->GetItem(1));
    EXPECT_EQ(PixelOf(RenderToImage(List).get(), row.Left + 1, row.Top + 1), ColorToRGB(clHighlight));
    EXPECT_NE(before, ColorToRGB(clHighlight));

    // The target was at index 1 and is now at 0. It has to follow the item, since a stored index
    // would now name Трећа.
    List->Items()->Delete(0);   // the target moves up with its item
    EXPECT_EQ(List->GetDropTarget()->GetCaption(), u"Друга");
    List->Items()->Delete(0);   // and goes with it
    EXPECT_EQ(List->GetDropTarget(), nullptr);
}

TEST_F(UktListViewTest, ColumnsAreFoundByIndexAndByTheTagTheyKeepWhenTheyMove)
{
    for (const char16_t* caption : {u"Име", u"Вредност", u"Јединица"})
        List->Columns()->Add()->SetCaption(caption);
    // Moves the first column to the end, which gives Вредност, Јединица, Име. The column's ID does
    // not change with its position, so it still finds Име at index 2.
    List->Columns()->GetItem(0)->SetIndex(2);
    EXPECT_EQ(List->ColumnFromIndex(0)->GetCaption(), u"Вредност");
    EXPECT_EQ(List->GetColumnFromTag(List->Columns()->GetItem(2)->GetID())->GetCaption(), u"Име");
    // The two lookups fail differently: an unknown tag gives null, while an index past the last
    // column raises EListError.
    EXPECT_EQ(List->GetColumnFromTag(-1), nullptr);
    EXPECT_THROW(List->ColumnFromIndex(3), EListError);

    TUktListView other(&Form);
    other.SetListColumns(List->GetListColumns());
    EXPECT_EQ(other.GetListColumns()->GetItem(2)->GetCaption(), u"Име");
}

TEST_F(UktTreeViewTest, TopItemSelectionsAndDropTargetAreTheKitsNodes)
{
    // The height leaves room for only a few of the 13 nodes, so the tree can be scrolled and the
    // top item can differ from the first node.
    Tree->SetBounds(0, 0, 300, 60);   // a few rows
    TUktTreeNode* root = Tree->Items()->Add(nullptr, u"Корен");
    TUktTreeNode* deep = nullptr;
    for (int i = 0; i < 12; ++i)
        deep = Tree->Items()->AddChild(root, WideString(u"Чвор ") + UktAnsiToWide(IntToStr(i)));
    root->SetExpanded(false);

    // The node lies in a collapsed branch, so SetTopItem has to expand its parent before it can
    // scroll to it.
    Tree->SetTopItem(Tree->Items()->GetFirstNode()->GetItem(3));
    EXPECT_TRUE(root->GetExpanded());
    EXPECT_EQ(Tree->GetTopItem()->GetText(), u"Чвор 3");
    Tree->SetTopItem(deep);   // the last rows stay at the bottom
    // The last node cannot be at the top, because the view does not scroll past its end.
    EXPECT_NE(Tree->GetTopItem(), deep);

    TList list;
    // An entry put in beforehand shows that GetSelections clears the list, even when nothing is
    // selected and it returns null.
    list.Add(root);
    EXPECT_EQ(Tree->GetSelections(&list), nullptr);
    EXPECT_EQ(list.Count(), 0);
    Tree->SetSelected(deep);
    EXPECT_EQ(Tree->GetSelections(&list), deep);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0), deep);

    Tree->SetDropTarget(deep);
    EXPECT_EQ(Tree->GetDropTarget(), deep);
    EXPECT_EQ(Tree->GetTreeNodes(), Tree->GetItems());
    root->Delete();   // the target goes with its branch
    // Deleting root destroys its children too, so deep now points to a freed node. The tree must
    // have dropped its own reference, and the test no longer touches deep.
    EXPECT_EQ(Tree->GetDropTarget(), nullptr);
}
