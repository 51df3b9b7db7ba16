// The standard lists: the item lists behind list and combo boxes, and the list box with the scroll bar
// of a list the framework draws.
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Clipbrd.h"

#include "framework/controls/qt/StdBackends.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>

using namespace StdCtrlsInternal;

// --- list items -----------------------------------------------------------------------------------

namespace {
// The values are positions in the message tables of the two Msg methods below, so the enum and
// both tables must keep the same order. imGetCount is 6, for example, which picks LB_GETCOUNT for
// a list box and CB_GETCOUNT for a combo box. A value added in the middle shifts all those after
// it, in all three places.
enum TItemsMsg { imAdd, imInsert, imDelete, imReset, imGetText, imGetTextLen, imGetCount, imGetData, imSetData,
                 imFindExact, imGetCurSel, imSetCurSel };
}  // namespace

// Reads the text in two messages, first its length and then its bytes, because the copying message
// has no way to learn the buffer's size.
AnsiString TListControlItems::Get(int index) const
{
    const auto length = FControl->Perform(Msg(imGetTextLen), static_cast<WPARAM>(index), 0);
    if (length < 0) {
        // A list box reports a bad index; a combo box reads it as an empty text.
        if (dynamic_cast<TCustomListBox*>(FControl))
            throw EListError(Format("List index out of bounds (%d)", {index}));
        return AnsiString();
    }
    // One byte more than the length, for the terminator that CopyOut writes. "abc" reports 3,
    // takes a buffer of 4 and is cut back to 3 below; a failed copy gives a negative count and
    // ends as an empty string.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const auto copied = FControl->Perform(Msg(imGetText), static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::max<LRESULT>(0, copied)));
    return buffer;
}

int TListControlItems::GetCount() const { return static_cast<int>(FControl->Perform(Msg(imGetCount))); }

void TListControlItems::Clear() { FControl->Perform(Msg(imReset)); }

void TListControlItems::Delete(int index) { FControl->Perform(Msg(imDelete), static_cast<WPARAM>(index), 0); }

void TListControlItems::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

// The object goes to the position the control answers, not to the one asked for. A list box takes
// a negative index as the end: with three items, index -1 answers 3, and row 3 gets the object.
void TListControlItems::InsertObject(int index, const AnsiString& s, TObject* object)
{
    const auto result = FControl->Perform(Msg(imInsert), static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    if (result < 0)
        throw EOutOfResources("Unable to insert a line");
    if (object)
        PutObject(static_cast<int>(result), object);
}

int TListControlItems::Add(const AnsiString& s) { return AddObject(s, nullptr); }

// The answered index is the row's real place, which in a sorted list box may be anywhere. A
// virtual list box refuses strings with LB_ERR, so adding to one ends in the exception.
int TListControlItems::AddObject(const AnsiString& s, TObject* object)
{
    const auto result = FControl->Perform(Msg(imAdd), 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (result < 0)
        throw EOutOfResources("Unable to insert a line");
    if (object)
        PutObject(static_cast<int>(result), object);
    return static_cast<int>(result);
}

void TListControlItems::Put(int index, const AnsiString& s)
{
    // The object and the selection stay with the position.
    const int selected = static_cast<int>(FControl->Perform(Msg(imGetCurSel)));
    // Reading the object comes before the deletion for a second reason: GetObject throws on a bad
    // index, so the list is still whole when that happens.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
    if (selected == index)
        FControl->Perform(Msg(imSetCurSel), static_cast<WPARAM>(index), 0);
}

// An answer of -1 can mean a bad index or a stored value of -1. The range check tells them apart:
// outside the list it throws, inside it the caller gets a null object.
TObject* TListControlItems::GetObject(int index) const
{
    const auto data = FControl->Perform(Msg(imGetData), static_cast<WPARAM>(index), 0);
    if (data == -1) {
        if (index < 0 || index >= GetCount())
            throw EListError(Format("List index out of bounds (%d)", {index}));
    }
    return reinterpret_cast<TObject*>(data == -1 ? 0 : data);
}

void TListControlItems::PutObject(int index, TObject* object)
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    FControl->Perform(Msg(imSetData), static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

// Swaps two rows by replacing each in place, so the rows between them keep their positions. Both
// indexes are checked before anything changes.
void TListControlItems::Exchange(int index1, int index2)
{
    if (index1 == index2)
        return;
    const int count = GetCount();
    if (index1 < 0 || index1 >= count)
        throw EListError(Format("List index out of bounds (%d)", {index1}));
    if (index2 < 0 || index2 >= count)
        throw EListError(Format("List index out of bounds (%d)", {index2}));
    // The selection moves with the item.
    const int selected = static_cast<int>(FControl->Perform(Msg(imGetCurSel)));
    const AnsiString text1 = Get(index1), text2 = Get(index2);
    TObject* object1 = GetObject(index1);
    TObject* object2 = GetObject(index2);
    BeginUpdate();
    // Each deletion is followed at once by an insertion at the same index, so index2 still names
    // the right row. With A, B, C and indexes 0 and 2 the list goes B C, C B C, C B, C B A. Both
    // texts and objects must be read beforehand, since the first deletion already loses one of
    // them.
    Delete(index1);
    InsertObject(index1, text2, object2);
    Delete(index2);
    InsertObject(index2, text1, object1);
    EndUpdate();
    if (selected == index1)
        FControl->Perform(Msg(imSetCurSel), static_cast<WPARAM>(index2), 0);
    else if (selected == index2)
        FControl->Perform(Msg(imSetCurSel), static_cast<WPARAM>(index1), 0);
}

// newIndex is the row's final position, counted after the row has been taken out. Moving 0 to 2 in
// A, B, C, D leaves B, C, D and then gives B, C, A, D. As newIndex is below the old count, it is
// at most the shortened list's end and the insertion is in range.
void TListControlItems::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    const int count = GetCount();
    if (curIndex < 0 || curIndex >= count)
        throw EListError(Format("List index out of bounds (%d)", {curIndex}));
    if (newIndex < 0 || newIndex >= count)
        throw EListError(Format("List index out of bounds (%d)", {newIndex}));
    const AnsiString text = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, text, object);
}

// The search begins after the given row, so -1 makes it begin at row 0 and the first match wins. A
// list box compares whole texts without regard to case.
int TListControlItems::IndexOf(const AnsiString& s) const
{
    const auto found = FControl->Perform(Msg(imFindExact), static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
    return found < 0 ? -1 : static_cast<int>(found);
}

TListBoxStrings::TListBoxStrings(TCustomListBox* listBox) : TListControlItems(listBox) {}

Cardinal TListBoxStrings::Msg(int what) const
{
    static constexpr Cardinal messages[] = {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                            LB_GETTEXT, LB_GETTEXTLEN, LB_GETCOUNT, LB_GETITEMDATA, LB_SETITEMDATA,
                                            LB_FINDSTRINGEXACT, LB_GETCURSEL, LB_SETCURSEL};
    return messages[what];
}

TComboBoxStrings::TComboBoxStrings(TCustomComboBox* comboBox) : TListControlItems(comboBox) {}

Cardinal TComboBoxStrings::Msg(int what) const
{
    static constexpr Cardinal messages[] = {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                            CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETCOUNT, CB_GETITEMDATA, CB_SETITEMDATA,
                                            CB_FINDSTRINGEXACT, CB_GETCURSEL, CB_SETCURSEL};
    return messages[what];
}

namespace StdCtrlsInternal {

// A null pointer reads as an empty text.
WideString MessageText(LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    return AnsiToWide(text ? AnsiString(text) : AnsiString());
}

// The buffer must hold the text and a terminator, one byte more than the returned length. With a
// null buffer nothing is written and the length alone comes back, still counted in code page bytes
// rather than wide characters.
LRESULT CopyOut(const WideString& text, LPARAM buffer)
{
    const AnsiString ansi = WideToAnsi(text);
    if (buffer) {
        char* out = reinterpret_cast<char*>(buffer);
        std::copy(ansi.begin(), ansi.end(), out);
        out[ansi.size()] = '\0';
    }
    return static_cast<LRESULT>(ansi.size());
}

// Measures on a bitmap's canvas, so the height is known before the control has a window. The
// sample has a capital and a descender, and two pixels are added: a text height of 13 gives rows
// of 15.
int DefaultItemHeight(TFont* font)
{
    TBitmap measure;
    measure.GetCanvas()->SetFont(font);
    return measure.GetCanvas()->TextHeight(WideString(u"Wg")) + 2;
}

}  // namespace StdCtrlsInternal

// --- TCustomListBox -------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TListBoxStrings>(this)), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    // The mouse handling of the framework-drawn bar calls back into the list. The layout is worked
    // out anew at each request, so it follows the current rows and size. The first argument is
    // ignored because the list has a single bar.
    FScrollBarMouse.Layout = [this](int) { return ScrollBarLayout(); };
    FScrollBarMouse.OnStep = [this](int, TScrollBarPart part) { ScrollStep(part); };
    FScrollBarMouse.OnThumb = [this](int, int position, bool) { SetTopIndex(position); };
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItems(TStrings* value) { FItems->Assign(value); }

int TCustomListBox::GetItemIndex() const
{
    return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
}

// Setting the index from code sends no LBN_SELCHANGE, so Changed and Click do not run; those
// follow user input through MoveCaret. A single-selection list clears its selection on -1, while
// LB_SETCARETINDEX refuses -1 and leaves the caret where it was.
void TCustomListBox::SetItemIndex(int value)
{
    if (GetItemIndex() == value)
        return;
    if (FMultiSelect)
        Perform(LB_SETCARETINDEX, static_cast<WPARAM>(value), 0);
    else
        Perform(LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

bool TCustomListBox::GetSelected(int index) const
{
    const auto result = const_cast<TCustomListBox*>(this)->Perform(LB_GETSEL, static_cast<WPARAM>(index), 0);
    if (result < 0)
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return result != 0;
}

// The range check also keeps -1 away from LB_SETSEL, where it would mean all rows. In a
// single-selection list, deselecting a row that is not the selected one changes nothing.
void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    if (FMultiSelect)
        Perform(LB_SETSEL, value ? 1 : 0, index);
    else if (value)
        SetItemIndex(index);
    else if (FItemIndex == index)
        SetItemIndex(-1);
}

int TCustomListBox::GetSelCount() const
{
    return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETSELCOUNT));
}

// The rows' Selected flags count only in multiple selection, so they are cleared on every switch
// and no stale ones come back later. Leaving multiple selection also drops the caret, because
// FItemIndex would otherwise turn into a selected row.
void TCustomListBox::SetMultiSelect(bool value)
{
    if (value == FMultiSelect)
        return;
    FMultiSelect = value;
    for (TEntry& entry : FEntries)
        entry.Selected = false;
    if (!value)
        FItemIndex = -1;
    PushToView();
}

// Sorts the rows already present; later additions find their place in InsertEntry. Switching
// sorting off keeps the present order.
void TCustomListBox::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (!value)
        return;
    // Sorting moves whole entries, so the current row is found again by its text. With "b"
    // selected at 0 in "b", "a", the order becomes "a", "b" and FItemIndex becomes 1. If several
    // rows have that text, the first of them is taken.
    const WideString current = FItemIndex >= 0 && FItemIndex < GetCount() ? FEntries[static_cast<size_t>(FItemIndex)].Text : WideString();
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
        return AnsiCompareText(WideToAnsi(a.Text), WideToAnsi(b.Text)) < 0;
    });
    if (FItemIndex >= 0)
        FItemIndex = FindEntry(FEntries, -1, current, true);
    PushToView();
}

// The style decides in CreateWindowHandle whether the toolkit's view or the framework draws the
// rows, so the window has to be built again. The rows live in FEntries, not in the window, and
// survive this.
void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    RecreateWnd();
}

// A stored height of zero or less means that the rows follow the font.
int TCustomListBox::GetItemHeight() const { return FItemHeight > 0 ? FItemHeight : DefaultItemHeight(GetFont()); }

void TCustomListBox::SetItemHeight(int value)
{
    if (value <= 0 || value == FItemHeight)
        return;
    FItemHeight = value;
    if (FView)
        FView->ShowItemHeight(value);
    Invalidate();
}

void TCustomListBox::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    // The rows of a list without an ItemHeight of its own follow the font, in the view as in the answers.
    if (FView && FItemHeight <= 0)
        FView->ShowItemHeight(GetItemHeight());
}

// The upper limit is the last row, not the last full page, so a framework-drawn list can show its
// last row at the top. An empty list gives 0.
void TCustomListBox::SetTopIndex(int value)
{
    value = std::clamp(value, 0, std::max(0, GetCount() - 1));
    if (FView) {
        // The view scrolls no further than its last row at the bottom; the top it shows is the answer.
        FView->ShowTopIndex(value);
        FTopIndex = FView->TopIndex();
        return;
    }
    if (value == FTopIndex)
        return;
    FTopIndex = value;
    Invalidate();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    RecreateWnd();
}

// Counts whole rows only and never less than one: a client height of 95 with rows of 15 gives 6.
// Framework-drawn rows of variable height are counted here by the common height, so the figure is
// an estimate for them.
int TCustomListBox::VisibleRows() const
{
    if (FView)
        return std::max(1, FView->RowsInView());
    return std::max(1, GetClientHeight() / std::max(1, GetItemHeight()));
}

// A list the toolkit's view shows answers where its rows are from the view; a list the framework draws
// answers from the rows it draws.
TRect TCustomListBox::ItemRect(int index) const
{
    if (TRect shown; FView && FView->ItemRect(index, shown))
        return shown;
    if (FStyle == lbOwnerDrawVariable) {
        int top = 0;
        for (int i = FTopIndex; i < index && i < GetCount(); ++i)
            top += FEntries[static_cast<size_t>(i)].Height;
        const int height = index >= 0 && index < GetCount() ? FEntries[static_cast<size_t>(index)].Height : GetItemHeight();
        return TRect(0, top, GetClientWidth(), top + height);
    }
    // Rows above the first shown one get negative positions: with FTopIndex 5 and a height of 15,
    // row 2 starts at -45.
    const int height = GetItemHeight();
    const int top = (index - FTopIndex) * height;
    return TRect(0, top, GetClientWidth(), top + height);
}

// When no row lies under the point, existing chooses between -1 and the item count, the position
// after the last row. With three rows of 15 and FTopIndex 1, a Y of 20 falls in row 2, and a Y of
// 40 gives -1 or 3.
int TCustomListBox::ItemAtPos(const TPoint& pos, bool existing) const
{
    const int count = GetCount();
    if (pos.X < 0 || pos.X >= GetClientWidth() || pos.Y < 0)
        return existing ? -1 : count;
    if (FView) {
        const int shown = FView->ItemAt(pos);
        return shown >= 0 ? shown : existing ? -1 : count;
    }
    int index = FTopIndex;
    int top = 0;
    while (index < count) {
        const int height = FStyle == lbOwnerDrawVariable ? FEntries[static_cast<size_t>(index)].Height : GetItemHeight();
        if (pos.Y < top + height)
            return index;
        top += height;
        ++index;
    }
    return existing ? -1 : count;
}

// Scrolls no further than needed: a row above the view becomes the first one, a row below it the
// last. With 6 rows in view from 0, index 8 sets the top to 3 and shows rows 3 to 8. An index of
// -1 is ignored, so callers may pass an empty selection.
void TCustomListBox::MakeVisible(int index)
{
    if (index < 0)
        return;
    if (index < FTopIndex)
        SetTopIndex(index);
    else if (index >= FTopIndex + VisibleRows())
        SetTopIndex(index - VisibleRows() + 1);
}

void TCustomListBox::ClearSelection()
{
    // In multiple selection only the flags go; the caret and the anchor stay.
    if (FMultiSelect) {
        for (TEntry& entry : FEntries)
            entry.Selected = false;
        PushToView();
    } else {
        SetItemIndex(-1);
    }
}

void TCustomListBox::SelectAll()
{
    if (!FMultiSelect)
        return;
    Perform(LB_SETSEL, 1, -1);
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::AddItem(const AnsiString& item, TObject* object) { FItems->AddObject(item, object); }

void TCustomListBox::DeleteSelected()
{
    if (FMultiSelect) {
        // Runs from the end, because a deletion shifts only the rows behind it and those have
        // already been looked at.
        for (int i = GetCount() - 1; i >= 0; --i)
            if (FEntries[static_cast<size_t>(i)].Selected)
                FItems->Delete(i);
    } else if (FItemIndex >= 0) {
        FItems->Delete(FItemIndex);
    }
}

// Rows of a virtual list have no stored text, so each call asks OnData again; without a handler
// the text is empty. A bad index gives an empty text too, not an exception.
WideString TCustomListBox::ItemText(int index) const
{
    if (index < 0 || index >= GetCount())
        return WideString();
    if (!IsVirtual())
        return FEntries[static_cast<size_t>(index)].Text;
    AnsiString data;
    if (OnData)
        OnData(const_cast<TCustomListBox*>(this), index, data);
    return AnsiToWide(data);
}

void TCustomListBox::SetCount(int value)
{
    if (!IsVirtual())
        throw EInvalidOperation("Operation not supported on a list box that is not virtual");
    Perform(LB_SETCOUNT, static_cast<WPARAM>(std::max(0, value)), 0);
}

// Puts a row into FEntries and answers its index, or LB_ERR for a virtual list or an index past
// the end. A negative index means append, or the sorted place when FSorted is set. An explicit
// index is obeyed even in a sorted list.
int TCustomListBox::InsertEntry(int index, const WideString& text)
{
    if (IsVirtual())
        return LB_ERR;   // a virtual list holds no strings of its own
    if (index < 0) {
        index = GetCount();
        if (FSorted) {
            const AnsiString ansi = WideToAnsi(text);
            index = 0;
            // Passing over equal texts puts a new row behind its equals, so they keep the order in
            // which they were added. "b" added to "a", "B", "c" goes to index 2.
            while (index < GetCount() && AnsiCompareText(WideToAnsi(FEntries[static_cast<size_t>(index)].Text), ansi) <= 0)
                ++index;
        }
    }
    if (index > GetCount())
        return LB_ERR;
    TEntry entry;
    entry.Text = text;
    entry.Height = GetItemHeight();
    FEntries.insert(FEntries.begin() + index, entry);
    // The row is measured after it is inserted, so that an OnMeasureItem handler can read the item
    // at the index it is given. The height goes through a local variable because a reference into
    // the vector would not survive the vector growing.
    if (FStyle == lbOwnerDrawVariable) {
        int height = FEntries[static_cast<size_t>(index)].Height;
        MeasureItem(index, height);
        FEntries[static_cast<size_t>(index)].Height = height;
    }
    // Indexes at or behind the new row move along so that they still name the same items. With row
    // 2 current, an insertion at 1 or at 2 makes it 3; -1 is below any index and stays.
    if (FItemIndex >= index)
        ++FItemIndex;
    if (FAnchorIndex >= index)
        ++FAnchorIndex;
    PushToView();
    return index;
}

// Carries out the list box messages on FEntries, whether or not a window exists. The item lists
// and many of the control's own methods come through here, so its answers follow the LB_
// conventions, with LB_ERR for a refusal. Messages in the range without a case go to
// DefaultHandler.
void TCustomListBox::HandleListMessage(TMessage& message)
{
    const int count = GetCount();
    // Converting through the signed LPARAM keeps -1 recognizable. For LB_GETSELITEMS the same
    // value is the buffer's capacity, not a row.
    const int index = static_cast<int>(static_cast<LPARAM>(message.WParam));
    const bool valid = index >= 0 && index < count;
    switch (message.Msg) {
    case LB_ADDSTRING: message.Result = InsertEntry(-1, MessageText(message.LParam)); break;
    case LB_INSERTSTRING: message.Result = InsertEntry(index < 0 ? count : index, MessageText(message.LParam)); break;
    case LB_DELETESTRING:
        if (!valid) {
            message.Result = LB_ERR;
            break;
        }
        FEntries.erase(FEntries.begin() + index);
        // Deleting the selected row of a single-selection list leaves nothing selected. In
        // multiple selection the caret passes to the row that moves up, or to the new last one:
        // deleting row 2 of three gives 1, and deleting the only row gives -1.
        if (FItemIndex == index)
            FItemIndex = FMultiSelect ? std::min(index, GetCount() - 1) : -1;
        else if (FItemIndex > index)
            --FItemIndex;
        if (FAnchorIndex >= index)
            FAnchorIndex = std::max(-1, FAnchorIndex - 1);
        if (FTopIndex >= GetCount())
            FTopIndex = std::max(0, GetCount() - 1);
        PushToView();
        message.Result = GetCount();
        break;
    case LB_RESETCONTENT:
        FEntries.clear();
        FItemIndex = FAnchorIndex = -1;
        FTopIndex = 0;
        PushToView();
        break;
    case LB_GETCOUNT: message.Result = count; break;
    case LB_GETTEXT: message.Result = valid ? CopyOut(ItemText(index), message.LParam) : LB_ERR; break;
    case LB_GETTEXTLEN: message.Result = valid ? static_cast<LRESULT>(WideToAnsi(ItemText(index)).size()) : LB_ERR; break;
    case LB_SETCOUNT: {
        if (!IsVirtual()) {
            message.Result = LB_ERR;
            break;
        }
        // A virtual list still keeps one entry per row, for its selection flag, object and height,
        // so GetCount works alike for both kinds. Each new count replaces all the entries, which
        // clears the flags and objects.
        FEntries.assign(message.WParam, TEntry{WideString(), nullptr, false, GetItemHeight()});
        if (FItemIndex >= GetCount())
            FItemIndex = -1;
        if (FTopIndex >= GetCount())
            FTopIndex = 0;
        FAnchorIndex = -1;
        PushToView();
        break;
    }
    case LB_GETITEMDATA: message.Result = valid ? reinterpret_cast<LRESULT>(FEntries[static_cast<size_t>(index)].Object) : LB_ERR; break;
    case LB_SETITEMDATA:
        if (valid)
            FEntries[static_cast<size_t>(index)].Object = reinterpret_cast<TObject*>(message.LParam);
        message.Result = valid ? 0 : LB_ERR;
        break;
    case LB_GETCURSEL: message.Result = FItemIndex; break;
    case LB_SETCURSEL:
        if (FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        // An index out of range clears the selection and still answers LB_ERR; SetItemIndex(-1)
        // depends on this.
        FItemIndex = valid ? index : -1;
        MakeVisible(FItemIndex);
        PushToView();
        message.Result = valid ? index : LB_ERR;
        break;
    case LB_GETCARETINDEX: message.Result = FItemIndex; break;
    case LB_SETCARETINDEX:
        if (!valid) {
            message.Result = LB_ERR;
            break;
        }
        FItemIndex = index;
        MakeVisible(index);
        PushToView();
        break;
    case LB_GETANCHORINDEX: message.Result = FAnchorIndex; break;
    case LB_SETANCHORINDEX: FAnchorIndex = valid ? index : -1; break;
    case LB_GETSEL: {
        const int item = index;
        if (item < 0 || item >= count) {
            message.Result = LB_ERR;
            break;
        }
        // In single selection the Selected flags are not used; the current row is the selected
        // one.
        message.Result = FMultiSelect ? FEntries[static_cast<size_t>(item)].Selected : item == FItemIndex;
        break;
    }
    case LB_SETSEL: {
        if (!FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        const int item = static_cast<int>(message.LParam);
        if (item == -1) {
            for (TEntry& entry : FEntries)
                entry.Selected = message.WParam != 0;
        } else if (item >= 0 && item < count) {
            FEntries[static_cast<size_t>(item)].Selected = message.WParam != 0;
        } else {
            message.Result = LB_ERR;
            break;
        }
        PushToView();
        break;
    }
    case LB_GETSELCOUNT:
        message.Result = FMultiSelect ? std::count_if(FEntries.begin(), FEntries.end(), [](const TEntry& e) { return e.Selected; })
                                      : LB_ERR;
        break;
    case LB_GETSELITEMS: {
        if (!FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        auto* out = reinterpret_cast<int*>(message.LParam);
        int written = 0;
        // Stops when the buffer is full. With rows 1, 3 and 4 selected and room for two, it writes
        // 1 and 3 and answers 2.
        for (int i = 0; i < count && written < index; ++i)
            if (FEntries[static_cast<size_t>(i)].Selected)
                out[written++] = i;
        message.Result = written;
        break;
    }
    case LB_SELITEMRANGE: {
        if (!FMultiSelect) {
            message.Result = LB_ERR;
            break;
        }
        // Both ends are cut to the rows that exist, and a range whose first end lies behind its
        // last changes no row.
        const int first = std::max(0, static_cast<int>(message.LParamLo()));
        const int last = std::min(count - 1, static_cast<int>(message.LParamHi()));
        for (int i = first; i <= last; ++i)
            FEntries[static_cast<size_t>(i)].Selected = message.WParam != 0;
        PushToView();
        break;
    }
    case LB_GETTOPINDEX: message.Result = FTopIndex; break;
    case LB_SETTOPINDEX: SetTopIndex(index); break;
    // The index names the row before the first one examined, and the search wraps. From 2 in a
    // list of five it looks at 3, 4, 0, 1 and then 2 itself, so a sole match is found again.
    case LB_FINDSTRING: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), false); break;
    case LB_FINDSTRINGEXACT: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), true); break;
    case LB_SELECTSTRING: {
        const int found = FindEntry(FEntries, index, MessageText(message.LParam), false);
        // In multiple selection the match is only reported; the caret and the flags do not change.
        if (found >= 0 && !FMultiSelect) {
            FItemIndex = found;
            MakeVisible(found);
            PushToView();
        }
        message.Result = found;
        break;
    }
    case LB_GETITEMHEIGHT:
        message.Result = FStyle == lbOwnerDrawVariable && valid ? FEntries[static_cast<size_t>(index)].Height : GetItemHeight();
        break;
    case LB_SETITEMHEIGHT:
        if (FStyle == lbOwnerDrawVariable && valid)
            FEntries[static_cast<size_t>(index)].Height = static_cast<int>(message.LParamLo());
        else
            SetItemHeight(static_cast<int>(message.LParamLo()));
        break;
    case LB_GETITEMRECT: {
        if (!valid) {
            message.Result = LB_ERR;
            break;
        }
        *reinterpret_cast<TRect*>(message.LParam) = ItemRect(index);
        message.Result = 1;
        break;
    }
    case LB_ITEMFROMPOINT: {
        // The signed 16-bit conversion keeps points left of or above the list negative: 0xFFFF is
        // read as -1, not as 65535. Outside the rows, the answer has 1 in its high word and the
        // last row's index, or 0 for an empty list, in its low word.
        const int item = ItemAtPos({static_cast<SmallInt>(message.LParamLo()), static_cast<SmallInt>(message.LParamHi())}, true);
        message.Result = item < 0 ? MakeLParam(std::max(0, count - 1), 1) : MakeLParam(item, 0);
        break;
    }
    default: DefaultHandler(message); break;
    }
}

// --- the scroll bar of a list the framework draws ---

namespace {
constexpr int ListScrollBarWidth = 17;
}  // namespace

// The bar lies directly right of the client area, in client coordinates: a client width of 100
// puts it at 100 to 117. When a view exists the rectangle is left at its default, as the view
// scrolls by itself. Position, page and range count rows, not pixels.
TScrollBarLayout TCustomListBox::ScrollBarLayout() const
{
    TScrollBarLayout bar;
    if (!FView)
        bar.Bar = TRect(GetClientWidth(), 0, GetClientWidth() + ListScrollBarWidth, GetClientHeight());
    bar.Position = FTopIndex;
    bar.Page = VisibleRows();
    bar.Range = GetCount();
    return bar;
}

TRect TCustomListBox::ScrollPartRect(TScrollPart part) const { return ScrollBarLayout().PartRect(part); }

TCustomListBox::TScrollPart TCustomListBox::ScrollPartAt(TPoint clientPos) const
{
    return ScrollBarLayout().PartAt(clientPos);
}

void TCustomListBox::ScrollStep(TScrollPart part)
{
    // The bar stops at the last full page: with 20 rows and 6 in view, a page down from 12 asks
    // for 18 and gets 14.
    const int maxTop = std::max(0, GetCount() - VisibleRows());
    int top = FTopIndex;
    switch (part) {
    case spLineUp: --top; break;
    case spLineDown: ++top; break;
    case spPageUp: top -= VisibleRows(); break;
    case spPageDown: top += VisibleRows(); break;
    default: return;
    }
    SetTopIndex(std::clamp(top, 0, maxTop));
}

// Sorts messages in a fixed order: the bar's mouse handling, the frame's painting, the LB_
// messages, typed characters, the list's own notifications, and then the base class for the rest.
void TCustomListBox::Dispatch(TMessage& message)
{
    // A press on the bar moves the rows only; the selection and the focus stay where they are.
    if (!FView && FScrollBarMouse.Handle(message))
        return;
    if (message.Msg == WM_NCPAINT) {
        // The base class paints first, so that the bar ends up on top. LParam carries the device
        // context to paint on, and the insets shift the bar from client to window coordinates.
        TWinControl::Dispatch(message);
        if (!FView && message.LParam != 0) {
            const TRect insets = GetNonClientInsets();
            PaintScrollBar(static_cast<HDC>(message.LParam), ScrollBarLayout(), {insets.Left, insets.Top}, GetEnabled(),
                           FScrollBarMouse.HeldPart(0));
        }
        return;
    }
    if (message.Msg >= LB_ADDSTRING && message.Msg <= LB_ITEMFROMPOINT) {
        HandleListMessage(message);
        return;
    }
    if (message.Msg == WM_CHAR) {
        TWinControl::Dispatch(message);
        // A typed character selects the next item that starts with it.
        const auto ch = static_cast<WideChar>(message.WParam);
        // The character is read after the base class has handled the message, so a change made
        // there counts. Spaces and control characters are left out. The search starts behind the
        // current row, so repeating a letter steps through its items: in "Ant", "Apple", "Bear",
        // an "a" at row 0 goes to 1 and another back to 0.
        if (ch > u' ' && !FMultiSelect) {
            const int found = FindEntry(FEntries, FItemIndex, WideString(1, ch), false);
            if (found >= 0)
                MoveCaret(found, TShiftState{}, false);
            message.WParam = 0;
        }
        return;
    }
    if (message.Msg == CN_COMMAND) {
        CNCommand(message);
        return;
    }
    TWinControl::Dispatch(message);
}

// User actions reach the events by this path: SendSelChange or a double click performs CN_COMMAND
// on the list itself, and the notification code in the high word chooses what runs.
void TCustomListBox::CNCommand(TMessage& message)
{
    switch (message.WParamHi()) {
    case LBN_SELCHANGE: Changed(); Click(); break;
    case LBN_DBLCLK: DblClick(); break;
    default: break;
    }
}

void TCustomListBox::SendSelChange()
{
    Perform(CN_COMMAND, CommandWParam(LBN_SELCHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

// The common path of mouse, arrow keys and typed characters: it moves the current row, updates the
// selection by the list's mode and the shift state, scrolls the row into view and reports the
// change. SendSelChange comes last, so handlers already read the new state.
void TCustomListBox::MoveCaret(int index, TShiftState shift, bool byMouse)
{
    const int count = GetCount();
    if (count == 0)
        return;
    // Callers may pass positions beyond either end, such as current - 1 on row 0; they stop at the
    // first or last row.
    index = std::clamp(index, 0, count - 1);
    if (!FMultiSelect) {
        const bool changed = index != FItemIndex;
        FItemIndex = index;
        MakeVisible(index);
        PushToView();
        // A click reports itself even on the selected item; a key only when it moved the selection.
        if (changed || byMouse)
            SendSelChange();
        return;
    }
    // Shift selects everything between the anchor and the row, and Ctrl with it keeps the rows
    // selected before. The anchor stays put, so the next range starts from the same row: with
    // anchor 2, row 5 gives 2 to 5, and row 1 after that gives 1 to 2.
    if (FExtendedSelect && shift.Contains(ssShift) && FAnchorIndex >= 0) {
        if (!shift.Contains(ssCtrl))
            for (TEntry& entry : FEntries)
                entry.Selected = false;
        const int first = std::min(FAnchorIndex, index), last = std::max(FAnchorIndex, index);
        for (int i = first; i <= last; ++i)
            FEntries[static_cast<size_t>(i)].Selected = true;
    } else if (!FExtendedSelect || shift.Contains(ssCtrl)) {
        // In an extended list, Ctrl with a click toggles the row, while Ctrl with a key moves just
        // the caret and the anchor and leaves the flags alone.
        if (byMouse || !FExtendedSelect)
            FEntries[static_cast<size_t>(index)].Selected = !FEntries[static_cast<size_t>(index)].Selected;
        FAnchorIndex = index;
    } else {
        for (TEntry& entry : FEntries)
            entry.Selected = false;
        FEntries[static_cast<size_t>(index)].Selected = true;
        FAnchorIndex = index;
    }
    FItemIndex = index;
    MakeVisible(index);
    PushToView();
    SendSelChange();
}

void TCustomListBox::WMLButtonDown(TWMMouse& message)
{
    // The order matters to handlers: the focus and the selection are settled before the base class
    // handles the press. A press below the last row takes the focus but leaves the selection as it
    // is.
    if (CanFocus() && !Focused())
        SetFocus();
    const int index = ItemAtPos(message.Pos(), true);
    if (index >= 0)
        MoveCaret(index, GetShiftState(), true);
    TWinControl::WMLButtonDown(message);
}

void TCustomListBox::WMLButtonDblClk(TWMMouse& message)
{
    // The second press of a double click is a press too: when it lands on another row than the first
    // (a quick pair of clicks on neighbouring rows), that row is chosen before the double click counts.
    const int index = ItemAtPos(message.Pos(), true);
    if (index >= 0 && index != FItemIndex)
        MoveCaret(index, GetShiftState(), true);
    TWinControl::WMLButtonDblClk(message);
    // Sent only when a row was hit, so a double click on the empty area below the rows does not
    // reach DblClick through this notification.
    if (index >= 0)
        Perform(CN_COMMAND, CommandWParam(LBN_DBLCLK), 0);
}

void TCustomListBox::WMKeyDown(TWMKey& message)
{
    TWinControl::WMKeyDown(message);   // OnKeyDown may take the key
    // Read after the base class has run; a key set to 0 there matches no case and is left alone.
    const Word key = message.CharCode();
    const TShiftState shift = GetShiftState();
    const int current = std::max(FItemIndex, 0);
    switch (key) {
    case VK_UP: MoveCaret(FItemIndex < 0 ? 0 : current - 1, shift, false); break;
    case VK_DOWN: MoveCaret(FItemIndex < 0 ? 0 : current + 1, shift, false); break;
    case VK_HOME: MoveCaret(0, shift, false); break;
    case VK_END: MoveCaret(GetCount() - 1, shift, false); break;
    // A page moves one row less than the view holds, so one row stays as a landmark: with 6 rows
    // in view, Page Down goes from 5 to 10. MoveCaret cuts off any overshoot.
    case VK_PRIOR: MoveCaret(current - VisibleRows() + 1, shift, false); break;
    case VK_NEXT: MoveCaret(current + VisibleRows() - 1, shift, false); break;
    case VK_SPACE:
        if (FMultiSelect && FItemIndex >= 0) {
            FEntries[static_cast<size_t>(FItemIndex)].Selected = !FEntries[static_cast<size_t>(FItemIndex)].Selected;
            FAnchorIndex = FItemIndex;
            PushToView();
            SendSelChange();
            break;
        }
        return;
    default: return;
    }
    // A zero code marks the key as used. Keys that left the switch by return, such as the space
    // bar in a single-selection list, keep their code.
    message.SetCharCode(0);
}

// Claims arrows and characters, which dialog navigation would otherwise take before the list could
// move its selection.
void TCustomListBox::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

bool TCustomListBox::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    if (TWinControl::DoMouseWheelDown(shift, mousePos))
        return true;
    // Scrolls three rows without touching the selection; SetTopIndex keeps the result in range, so
    // the ends need no check here.
    SetTopIndex(FTopIndex + 3);
    return true;
}

bool TCustomListBox::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TWinControl::DoMouseWheelUp(shift, mousePos))
        return true;
    SetTopIndex(FTopIndex - 3);
    return true;
}

// A handler replaces the whole drawing of the row, its background included. PaintWindow has
// already set the brush and the font colour for the row's state, and the default drawing relies on
// them.
void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    FCanvas->FillRect(rect);
    if (index >= 0 && index < GetCount()) {
        // The default drawing: two pixels in, one line, centred vertically, no accelerators.
        TRect textRect = rect;
        textRect.Left += 2;
        DrawTextW(FCanvas->GetHandle(), ItemText(index), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void TCustomListBox::MeasureItem(int index, int& height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

void TCustomListBox::PaintWindow(HDC dc)
{
    FCanvas->AttachToDC(dc);
    FCanvas->SetFont(GetFont());
    FCanvas->GetBrush()->SetColor(GetColor());
    FCanvas->GetBrush()->SetStyle(bsSolid);
    // The whole area is filled first, because the rows may end above its lower edge.
    FCanvas->FillRect(GetClientRect());
    for (int i = FTopIndex; i < GetCount(); ++i) {
        const TRect rect = ItemRect(i);
        // Rows run downwards from FTopIndex, so the first one starting below the area ends the
        // loop. A row cut by the edge is still drawn.
        if (rect.Top >= GetClientHeight())
            break;
        const bool selected = FMultiSelect ? FEntries[static_cast<size_t>(i)].Selected : i == FItemIndex;
        TOwnerDrawState state;
        if (selected)
            state += odSelected;
        if (i == FItemIndex && Focused())
            state += odFocused;
        if (!GetEnabled())
            state += odDisabled;
        // Colours are set again for each row, since they depend on its selection and a drawing
        // handler may have changed them.
        FCanvas->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
        FCanvas->GetBrush()->SetColor(selected ? clHighlight : GetColor());
        FCanvas->GetBrush()->SetStyle(bsSolid);
        DrawItem(i, rect, state);
    }
    FCanvas->FreeHandle();
}

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWindowHandle(const TCreateParams& params)
{
    // Owner-drawn lists paint through the framework's canvas; standard ones show in the toolkit's list.
    if (IsOwnerDraw()) {
        TWinControl::CreateWindowHandle(params);
        return;
    }
    TNativeInput input;
    // When the user scrolls inside the view, FTopIndex is read back from it, so that MakeVisible
    // and LB_GETTOPINDEX work with the rows really shown.
    input.RowsScrolled = [this] {
        if (FView)
            FTopIndex = FView->TopIndex();
    };
    AttachBackend(CreateStdNativeWindow(this, nkListBox, FView, input));
    // The view's rows are the framework's rows, whether ItemHeight was set or comes from the font.
    FView->ShowItemHeight(GetItemHeight());
    // Fills the new view from FEntries, so rows and selection set before the window existed, or
    // kept through a rebuild, appear in it.
    PushToView();
}

void TCustomListBox::DestroyWindowHandle()
{
    // Cleared before the window goes, so that anything running during the teardown, such as
    // RowsScrolled, finds no view to call.
    FView = nullptr;
    TWinControl::DestroyWindowHandle();
}

// Brings the display in line with FEntries, FItemIndex and FTopIndex; code that changes the rows
// or the selection directly calls it afterwards. Without a view a repaint is enough. With one, all
// the texts are handed over again, so the cost of each change grows with the number of rows.
void TCustomListBox::PushToView()
{
    if (!FView) {
        Invalidate();
        return;
    }
    // New items may scroll the view back to its first row; the rows in view stay where they were.
    const int top = FTopIndex;
    std::vector<WideString> texts;
    texts.reserve(FEntries.size());
    for (int i = 0; i < GetCount(); ++i)
        texts.push_back(ItemText(i));
    // The texts go first, because the selection marks and the top row refer to rows the view must
    // already have. FTopIndex may be overwritten through RowsScrolled meanwhile, which is why the
    // local copy is what gets restored.
    FView->ShowItems(texts);
    for (int i = 0; i < GetCount(); ++i)
        FView->ShowItemSelected(i, FMultiSelect ? FEntries[static_cast<size_t>(i)].Selected : i == FItemIndex);
    FView->ShowItemIndex(FItemIndex);
    FView->ShowTopIndex(top);
    // The view may settle on another top row than the one asked for, for instance after the list
    // became shorter, so its answer is kept.
    FTopIndex = FView->TopIndex();
}
