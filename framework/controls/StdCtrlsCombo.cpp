// The combo box: the edit with its drop-down list in a popup window of its own.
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

// --- TCustomComboBox ------------------------------------------------------------------------------

// The list a combo box drops down: a popup window of its own below the combo box. It never takes the
// focus; the keys stay with the combo box.
class TComboDropList : public TCustomListBox {
public:
    // The list has no owner component; the combo box holds it in FDropList and creates a new one
    // for each opening. It is owner-drawn in every style, so the rows pass through DrawItem below,
    // where the combo box can draw them. It stays hidden until SetDroppedDown has filled and
    // placed it.
    explicit TComboDropList(TCustomComboBox* combo) : TCustomListBox(nullptr), FCombo(combo)
    {
        SetStyle(combo->GetStyle() == csOwnerDrawVariable ? lbOwnerDrawVariable : lbOwnerDrawFixed);
        SetTabStop(false);
        SetVisible(false);
    }

    // Moves the highlight only. The index is set directly, so following the mouse neither clicks
    // nor changes the combo box's selection, which waits for the release of the button.
    void Track(int index)
    {
        if (index == FItemIndex)
            return;
        FItemIndex = index;
        MakeVisible(index);
        Invalidate();
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TCustomListBox::CreateParams(params);
        // The inherited style is replaced and not added to, because a popup must not be a child
        // window. With no parent window it can reach beyond the edges of the form.
        params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL;
        params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        params.WndParent = 0;
    }
    // The press is swallowed so that the inherited handling does not run; the item is picked on
    // the release.
    void WMLButtonDown(TWMMouse&) override {}
    void PaintWindow(HDC dc) override
    {
        // An owner-drawing handler draws on the combo box's canvas: it shows on this list meanwhile.
        FCombo->FCanvas->AttachToDC(dc);
        try {
            TCustomListBox::PaintWindow(dc);
        } catch (...) {
            // The canvas must let go of the DC on both ways out, since the DC is lent only for
            // this paint.
            FCombo->FCanvas->FreeHandle();
            throw;
        }
        FCombo->FCanvas->FreeHandle();
    }
    void MeasureItem(int index, int& height) override { FCombo->MeasureItem(index, height); }
    void WMMouseMove(TWMMouse& message) override
    {
        if (const int index = ItemAtPos(message.Pos(), true); index >= 0)
            Track(index);
        TCustomListBox::WMMouseMove(message);
    }
    void WMLButtonUp(TWMMouse& message) override
    {
        const int index = ItemAtPos(message.Pos(), true);
        TCustomListBox::WMLButtonUp(message);
        // This has to be the last step. DropListPicked closes the drop-down, which destroys this
        // list, so no member may be used after the call. A release that hits no item leaves the
        // list open.
        if (index >= 0)
            FCombo->DropListPicked(index);
    }
    void DrawItem(int index, TRect rect, TOwnerDrawState state) override
    {
        if (FCombo->DrawsItems()) {
            // PaintWindow has attached the combo box's canvas to the DC being painted. The font
            // and brush prepared for this row are on the list's own canvas, so they are copied
            // over before the combo box draws.
            TCanvas* target = FCombo->GetCanvas();
            target->SetFont(GetCanvas()->GetFont());
            target->SetBrush(GetCanvas()->GetBrush());
            FCombo->DrawItem(index, rect, state);
            return;
        }
        TCustomListBox::DrawItem(index, rect, state);
    }

private:
    // Not owned. The combo box destroys the list first in its own destructor, so the pointer stays
    // valid for the list's whole life.
    TCustomComboBox* FCombo;
};

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TTextEditControl(owner), FItems(std::make_unique<TComboBoxStrings>(this)), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
    // OnClick tells of a picked item (CBN_SELCHANGE), never of the click that opens the list.
    FControlStyle -= csClickEvents;
    SetBounds(0, 0, 145, 21);
    SetAutoSelect(true);
}

// The list points back to this object and uses its canvas and items, so it goes while those still
// exist.
TCustomComboBox::~TCustomComboBox() { FDropList.reset(); }

void TCustomComboBox::SetItems(TStrings* value) { FItems->Assign(value); }

void TCustomComboBox::SetItemIndex(int value)
{
    if (value == FItemIndex)
        return;
    // The message ends in ChangeSelection with byUser false, so a selection made by the program
    // sends no CBN_SELCHANGE. An index outside the list, say 9 with three items, selects nothing
    // and empties the text.
    Perform(CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // An open list took its drawing style from the old value in its constructor, so it is closed;
    // the next opening builds one that fits.
    SetDroppedDown(false);
    RecreateWnd();
}

int TCustomComboBox::GetItemHeight() const { return FItemHeight > 0 ? FItemHeight : DefaultItemHeight(GetFont()); }

// Zero and negative heights are ignored. Until a positive one is set, GetItemHeight works the
// height out from the font.
void TCustomComboBox::SetItemHeight(int value)
{
    if (value > 0)
        FItemHeight = value;
}

void TCustomComboBox::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (!value)
        return;
    // Sorting moves the entries, so the selected one is remembered by its text and looked up again
    // afterwards. With "b", "a" and "b" selected, the index goes from 0 to 1. Turning sorting off
    // leaves the order as it stands.
    const WideString current = FItemIndex >= 0 ? FEntries[static_cast<size_t>(FItemIndex)].Text : WideString();
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
        return AnsiCompareText(WideToAnsi(a.Text), WideToAnsi(b.Text)) < 0;
    });
    if (FItemIndex >= 0)
        FItemIndex = FindEntry(FEntries, -1, current, true);
    PushItems();
}

void TCustomComboBox::Clear()
{
    SetWideText(WideString());
    FItems->Clear();
}

void TCustomComboBox::AddItem(const AnsiString& item, TObject* object) { FItems->AddObject(item, object); }

// A negative index means the end of the list or, when sorted, the place after all entries that
// compare less or equal. Adding "b" to a sorted "a", "c" gives index 1. An index of zero or more
// is used as it is even in a sorted list; one equal to the size appends, and a larger one gives
// CB_ERR.
int TCustomComboBox::InsertEntry(int index, const WideString& text)
{
    if (index < 0) {
        index = static_cast<int>(FEntries.size());
        if (FSorted) {
            const AnsiString ansi = WideToAnsi(text);
            index = 0;
            while (index < static_cast<int>(FEntries.size()) &&
                   AnsiCompareText(WideToAnsi(FEntries[static_cast<size_t>(index)].Text), ansi) <= 0)
                ++index;
        }
    }
    if (index > static_cast<int>(FEntries.size()))
        return CB_ERR;
    FEntries.insert(FEntries.begin() + index, TEntry{text, nullptr});
    // The selected item keeps its selection when an entry goes in at or before it. With nothing
    // selected, FItemIndex is -1 and never reaches index.
    if (FItemIndex >= index)
        ++FItemIndex;
    PushItems();
    return index;
}

// FEntries is the master copy; the view and an open drop-down list hold copies that are replaced
// as a whole here. Code that changes the entries has to call this afterwards. The index is sent
// after the items, since it refers to the new list.
void TCustomComboBox::PushItems()
{
    std::vector<WideString> texts;
    texts.reserve(FEntries.size());
    for (const TEntry& entry : FEntries)
        texts.push_back(entry.Text);
    if (FView) {
        FView->ShowItems(texts);
        FView->ShowItemIndex(FItemIndex);
    }
    if (FDropList) {
        FDropList->Items()->Clear();
        for (const WideString& text : texts)
            FDropList->Items()->Add(WideToAnsi(text));
    }
}

// Sets the index, the text and the view together. An index outside the list becomes -1, which also
// empties the text. With byUser a real change is reported as CBN_SELCHANGE, and this comes last so
// that handlers see the finished selection.
void TCustomComboBox::ChangeSelection(int index, bool byUser)
{
    if (index < -1 || index >= static_cast<int>(FEntries.size()))
        index = -1;
    // The text is compared too: picking the item that is already current still counts as a change
    // when the edit shows something else.
    const bool changed = index != FItemIndex || (index >= 0 && GetWideText() != FEntries[static_cast<size_t>(index)].Text);
    FItemIndex = index;
    SetTextQuietly(index >= 0 ? FEntries[static_cast<size_t>(index)].Text : WideString());
    if (FView)
        FView->ShowItemIndex(index);
    if (byUser && changed)
        Perform(CN_COMMAND, CommandWParam(CBN_SELCHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (value == FDroppedDown || (value && FStyle == csSimple))
        return;
    if (value) {
        // The notification goes out before the list is built, so an OnDropDown handler can still
        // fill the items; PushItems then copies them in.
        Perform(CN_COMMAND, CommandWParam(CBN_DROPDOWN), 0);
        FDroppedDown = true;
        FDropList = std::make_unique<TComboDropList>(this);
        FDropList->SetFont(GetFont());
        FDropList->SetItemHeight(GetItemHeight());
        PushItems();
        static_cast<TComboDropList*>(FDropList.get())->Track(FItemIndex);
        // With 20 entries, FDropDownCount 8 and a row height of 16, the list is 8 * 16 + 2 = 130
        // high. An empty list still gets one row, 18 high. FDropDownCount must be at least 1,
        // since std::clamp needs its lower bound not to exceed the upper.
        const int rows = std::clamp(static_cast<int>(FEntries.size()), 1, FDropDownCount);
        const TPoint origin = ClientToScreen({0, GetHeight()});
        FDropList->SetBounds(origin.X, origin.Y, std::max(GetWidth(), FDroppedWidth), rows * GetItemHeight() + 2);
        // Without a window on show the state still becomes dropped down, but the popup stays
        // hidden.
        if (HandleAllocated() && IsShowing()) {
            FDropList->SetVisible(true);
            FDropList->HandleNeeded();
        }
        if (FView)
            FView->ShowDown(true);
    } else {
        // Cleared before the list is destroyed, so a further request to close that arrives
        // meanwhile returns at the top. CBN_CLOSEUP goes out last, when the list is gone.
        FDroppedDown = false;
        FDropList.reset();
        if (FView)
            FView->ShowDown(false);
        Perform(CN_COMMAND, CommandWParam(CBN_CLOSEUP), 0);
    }
}

// The item is selected before the list closes, so OnClick and OnSelect run ahead of OnCloseUp. The
// caller is a method of the list that is destroyed here.
void TCustomComboBox::DropListPicked(int index)
{
    if (index >= 0)
        ChangeSelection(index, true);
    SetDroppedDown(false);
}

void TCustomComboBox::SendChange()
{
    Perform(CN_COMMAND, CommandWParam(CBN_EDITCHANGE), static_cast<LPARAM>(HandleAllocated() ? GetHandle() : 0));
}

void TCustomComboBox::CNCommand(TMessage& message)
{
    switch (message.WParamHi()) {
    case CBN_DROPDOWN: DropDown(); break;
    case CBN_CLOSEUP: CloseUp(); break;
    case CBN_SELCHANGE:
        Click();
        Select();
        break;
    case CBN_EDITCHANGE: {
        // The typed text selects the item it names, if any.
        const int match = FindEntry(FEntries, -1, GetWideText(), true);
        // The index is set directly and not through ChangeSelection, which would replace the text
        // the user is still typing. Text that names no item gives -1.
        FItemIndex = match;
        if (FView)
            FView->ShowItemIndex(match);
        Change();
        break;
    }
    default: break;
    }
}

// OnChange stands in for a missing OnSelect: with both set, picking an item calls only OnSelect.
void TCustomComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // The canvas must already be attached to a DC, as TComboDropList::PaintWindow does. An index
    // outside the list paints only the background, and DT_NOPREFIX shows an ampersand as it is.
    TCanvas* canvas = FCanvas.get();
    canvas->FillRect(rect);
    if (index >= 0 && index < static_cast<int>(FEntries.size())) {
        TRect textRect = rect;
        textRect.Left += 2;
        DrawTextW(canvas->GetHandle(), FEntries[static_cast<size_t>(index)].Text, -1, &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void TCustomComboBox::MeasureItem(int index, int& height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TTextEditControl::CreateParams(params);
    params.Style |= WS_VSCROLL;
}

void TCustomComboBox::CreateWindowHandle(const TCreateParams&)
{
    TNativeInput input;
    NativeInput(input);
    // A width set by CB_SETDROPPEDWIDTH lasts only as long as the window it was set on.
    FDroppedWidth = 0;
    AttachBackend(CreateStdNativeWindow(this, nkComboBox, FView, input));
    FView->ShowReadOnly(!IsEditable());
    PushItems();
    PushToView();
}

void TCustomComboBox::Dispatch(TMessage& message)
{
    // The whole range goes to HandleComboMessage. Messages without a case there end in
    // DefaultHandler and do not reach the edit's Dispatch.
    if (message.Msg >= CB_GETEDITSEL && message.Msg <= CB_INITSTORAGE) {
        HandleComboMessage(message);
        return;
    }
    if (message.Msg == CM_CANCELMODE) {
        CMCancelMode(message);
        return;
    }
    if (message.Msg == WM_SYSKEYDOWN && (message.WParam == VK_DOWN || message.WParam == VK_UP)) {
        // Alt+Down and Alt+Up open and close the list, as they do in the system's combo box.
        TWMKey key(message);
        // DoKeyDown lets the key handlers go first; if they take the key, the list stays as it is.
        // Otherwise the key code is set to zero to mark the key as used.
        if (!DoKeyDown(key)) {
            SetDroppedDown(!FDroppedDown);
            message.WParam = 0;
        }
        return;
    }
    TTextEditControl::Dispatch(message);
}

void TCustomComboBox::HandleComboMessage(TMessage& message)
{
    const int count = static_cast<int>(FEntries.size());
    // WParam is unsigned, so it goes through LPARAM to turn a passed -1 back into -1. It is read
    // for every message but means an index only in some; count is the size before any change made
    // below.
    const int index = static_cast<int>(static_cast<LPARAM>(message.WParam));
    const bool valid = index >= 0 && index < count;
    switch (message.Msg) {
    case CB_GETEDITSEL: {
        const int start = GetSelStart(), end = start + GetSelLength();
        // Both pointers are optional. The result carries start and end as well, packed into 16
        // bits each.
        if (message.WParam)
            *reinterpret_cast<DWORD*>(message.WParam) = static_cast<DWORD>(start);
        if (message.LParam)
            *reinterpret_cast<DWORD*>(message.LParam) = static_cast<DWORD>(end);
        message.Result = MakeLParam(start, end);
        break;
    }
    case CB_SETEDITSEL: {
        if (!IsEditable()) {
            message.Result = CB_ERR;
            break;
        }
        // Each half is a signed 16-bit number, so 0xFFFF reads as -1. A start of -1 removes the
        // selection at the caret, and an end of -1 means the end of the text: 0 and -1 on "Apple"
        // select 0 to 5.
        const int start = static_cast<SmallInt>(message.LParamLo());
        const int end = static_cast<SmallInt>(message.LParamHi());
        if (start < 0)
            SetSelection(FCaret, FCaret);
        else
            SetSelection(start, end < 0 ? static_cast<int>(FText.size()) : end);
        message.Result = 1;
        break;
    }
    case CB_LIMITTEXT: SetMaxLength(static_cast<int>(message.WParam)); message.Result = 1; break;
    case CB_ADDSTRING: message.Result = InsertEntry(-1, MessageText(message.LParam)); break;
    // A negative index becomes count, so the item is appended even when the list is sorted.
    // CB_ADDSTRING passes -1 on instead and gets the sorted place.
    case CB_INSERTSTRING: message.Result = InsertEntry(index < 0 ? count : index, MessageText(message.LParam)); break;
    case CB_DELETESTRING:
        if (!valid) {
            message.Result = CB_ERR;
            break;
        }
        FEntries.erase(FEntries.begin() + index);
        // With item 3 selected, deleting item 1 moves the index to 2. Deleting the selected item
        // leaves nothing selected, while the text is not touched here.
        if (FItemIndex == index)
            FItemIndex = -1;
        else if (FItemIndex > index)
            --FItemIndex;
        PushItems();
        message.Result = static_cast<LRESULT>(FEntries.size());
        break;
    case CB_RESETCONTENT:
        FEntries.clear();
        FItemIndex = -1;
        // The list goes; an editable combo box keeps what its edit shows.
        if (!IsEditable())
            SetTextQuietly(WideString());
        PushItems();
        break;
    case CB_GETCOUNT: message.Result = count; break;
    case CB_GETCURSEL: message.Result = FItemIndex; break;
    case CB_SETCURSEL:
        ChangeSelection(valid ? index : -1, false);
        message.Result = valid ? index : CB_ERR;
        break;
    case CB_GETLBTEXT: message.Result = valid ? CopyOut(FEntries[static_cast<size_t>(index)].Text, message.LParam) : CB_ERR; break;
    // The length is that of the text converted to AnsiString, which may differ from its number of
    // wide characters.
    case CB_GETLBTEXTLEN: message.Result = valid ? static_cast<LRESULT>(WideToAnsi(FEntries[static_cast<size_t>(index)].Text).size()) : CB_ERR; break;
    case CB_GETITEMDATA: message.Result = valid ? reinterpret_cast<LRESULT>(FEntries[static_cast<size_t>(index)].Object) : CB_ERR; break;
    case CB_SETITEMDATA:
        // Only the pointer is stored. Removing an entry does not delete the object it refers to.
        if (valid)
            FEntries[static_cast<size_t>(index)].Object = reinterpret_cast<TObject*>(message.LParam);
        message.Result = valid ? 0 : CB_ERR;
        break;
    case CB_FINDSTRING: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), false); break;
    case CB_FINDSTRINGEXACT: message.Result = FindEntry(FEntries, index, MessageText(message.LParam), true); break;
    // The last argument false asks for a match on the beginning of the text. When nothing matches,
    // the selection stays and the result is negative.
    case CB_SELECTSTRING: {
        const int found = FindEntry(FEntries, index, MessageText(message.LParam), false);
        if (found >= 0)
            ChangeSelection(found, false);
        message.Result = found;
        break;
    }
    case CB_SHOWDROPDOWN: SetDroppedDown(message.WParam != 0); message.Result = 1; break;
    case CB_SETDROPPEDWIDTH:
        // The list is never narrower than the combo box: at a width of 145, asking for 100 gives
        // 145 and asking for 200 gives 200. An open list keeps its size, as SetDroppedDown reads
        // the value when opening.
        FDroppedWidth = std::max(0, static_cast<int>(static_cast<LPARAM>(message.WParam)));
        message.Result = std::max(GetWidth(), FDroppedWidth);
        break;
    case CB_GETDROPPEDWIDTH: message.Result = std::max(GetWidth(), FDroppedWidth); break;
    case CB_GETDROPPEDSTATE: message.Result = FDroppedDown ? 1 : 0; break;
    case CB_GETITEMHEIGHT: message.Result = GetItemHeight(); break;
    case CB_SETITEMHEIGHT: SetItemHeight(static_cast<int>(message.LParam)); break;
    case CB_GETDROPPEDCONTROLRECT: {
        const TPoint origin = ClientToScreen({0, 0});
        // LParam must point to a TRect. The rectangle covers the combo box and its list, open or
        // not, with the row count of SetDroppedDown: a height of 21 with three rows of 16 gives 21
        // + 48 + 2 = 71.
        const int rows = std::clamp(count, 1, FDropDownCount);
        *reinterpret_cast<TRect*>(message.LParam) = Bounds(origin.X, origin.Y, GetWidth(), GetHeight() + rows * GetItemHeight() + 2);
        message.Result = 1;
        break;
    }
    default: DefaultHandler(message); break;
    }
}

bool TCustomComboBox::EditKeyDown(Word key, TShiftState shift)
{
    const int count = static_cast<int>(FEntries.size());
    if ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt)) {
        SetDroppedDown(!FDroppedDown);
        return true;
    }
    if (key == VK_F4) {
        SetDroppedDown(!FDroppedDown);
        return true;
    }
    if (FDroppedDown && (key == VK_RETURN || key == VK_ESCAPE)) {
        // Closing the list is all these keys do while it is open.
        SetDroppedDown(false);
        return true;
    }
    // -2 stands for a key that does not move the selection. -1 would not do, because Up on the
    // first item gives it; the clamp below turns that into 0. With FDropDownCount 8, Page Up from
    // item 10 goes to 3.
    int target = -2;
    switch (key) {
    case VK_UP: target = FItemIndex < 0 ? 0 : FItemIndex - 1; break;
    case VK_DOWN: target = FItemIndex < 0 ? 0 : FItemIndex + 1; break;
    case VK_PRIOR: target = FItemIndex - (FDropDownCount - 1); break;
    case VK_NEXT: target = FItemIndex < 0 ? 0 : FItemIndex + (FDropDownCount - 1); break;
    case VK_HOME:
    case VK_END:
        // While the list is closed, Home and End in an editable combo box belong to the caret and
        // go on to the edit.
        if (IsEditable() && !FDroppedDown)
            break;
        target = key == VK_HOME ? 0 : count - 1;
        break;
    default: break;
    }
    if (target != -2) {
        // In an empty list these keys are used up without effect.
        if (count > 0) {
            target = std::clamp(target, 0, count - 1);
            if (target != FItemIndex)
                ChangeSelection(target, true);
            if (FDropList)
                static_cast<TComboDropList*>(FDropList.get())->Track(target);
        }
        return true;
    }
    if (!IsEditable())
        return key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE;
    return TTextEditControl::EditKeyDown(key, shift);
}

bool TCustomComboBox::EditChar(WideChar ch)
{
    if (!IsEditable()) {
        // A list-only combo box selects the next item that starts with the character.
        if (ch >= u' ') {
            // The search starts from the current item, so typing the same letter again steps on to
            // the next match. If it comes back to the current item, nothing changes and nothing is
            // reported.
            const int found = FindEntry(FEntries, FItemIndex, WideString(1, ch), false);
            if (found >= 0 && found != FItemIndex) {
                ChangeSelection(found, true);
                if (FDropList)
                    static_cast<TComboDropList*>(FDropList.get())->Track(found);
            }
        }
        return true;
    }
    // Enter and Escape are used up here, so their characters never reach the edit's text.
    if (ch == u'\r' || ch == u'\x1b')
        return true;
    return TTextEditControl::EditChar(ch);
}

// The button is a square at the right edge, as wide as the combo box is high: with a client width
// of 145 and a height of 21 it starts at x = 124.
bool TCustomComboBox::OnDropButton(int x) const
{
    // A list-only combo box opens and closes on a click anywhere; an editable one on its button.
    return !IsEditable() || x >= GetClientWidth() - GetHeight();
}

void TCustomComboBox::WMLButtonDown(TWMMouse& message)
{
    if (OnDropButton(message.XPos())) {
        if (CanFocus() && !Focused())
            SetFocus();
        SetDroppedDown(!FDroppedDown);
        // The edit's own handler is skipped, so a click on the button does not move the caret or
        // start a selection.
        TWinControl::WMLButtonDown(message);
        return;
    }
    TTextEditControl::WMLButtonDown(message);
}

void TCustomComboBox::WMLButtonDblClk(TWMMouse& message)
{
    if (OnDropButton(message.XPos())) {
        if (CanFocus() && !Focused())
            SetFocus();
        // The second press of a double click toggles again, so a double click on the button opens
        // the list and closes it.
        SetDroppedDown(!FDroppedDown);
        TWinControl::WMLButtonDblClk(message);
        return;
    }
    TTextEditControl::WMLButtonDblClk(message);
}

void TCustomComboBox::WMGetDlgCode(TMessage& message)
{
    TTextEditControl::WMGetDlgCode(message);
    // While the list is open, Enter and Escape have to reach EditKeyDown, which closes the list,
    // and not the form's default or cancel button.
    if (FDroppedDown)
        message.Result |= DLGC_WANTALLKEYS;
}

void TCustomComboBox::CMTextChanged(TMessage& message)
{
    if (FText != FKnownText) {
        // A text set from outside: a list-only combo box selects the item it names.
        if (!IsEditable()) {
            const int found = FindEntry(FEntries, -1, FText, true);
            // A text that names no item gives -1, and ChangeSelection then empties the text, so a
            // list-only combo box never keeps a text outside its list.
            ChangeSelection(found, false);
        } else {
            SetTextQuietly(FText);
        }
    }
    TWinControl::CMTextChanged(message);
}

void TCustomComboBox::CMExit(TMessage& message)
{
    // The list must not stay open once the focus is gone, since the keys that work it come through
    // the combo box.
    SetDroppedDown(false);
    TTextEditControl::CMExit(message);
}

void TCustomComboBox::CMCancelMode(TMessage& message)
{
    // A click on the list itself must leave it open, or it would be destroyed before the release
    // that picks the item. With the list already closed, SetDroppedDown returns at once.
    if (reinterpret_cast<TControl*>(message.LParam) != FDropList.get())
        SetDroppedDown(false);
}
