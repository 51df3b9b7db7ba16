// The string grid's combo boxes, 8-bit and Unicode, with typed-text completion from their items.
#include "grid/core/GridEditors.h"
#include "grid/core/GridEditorsInternal.h"
#include "grid/core/Rudiviz.h"
#include "grid/support/Gxutil.h"

#include "framework/controls/Clipbrd.h"
#include "framework/core/TextCodec.h"

#include <algorithm>

using namespace GridEditorsInternal;

// ---- combo boxes ----

namespace {

// Whether a key gives up a combo editor: a list (or an open drop-down) keeps Up and Down for its items and
// leaves sideways; an edit line keeps the sideways keys for its caret.
bool ComboKeyLeaves(Word key, bool listLike)
{
    // These three end the edit in either mode, so KeyDown deals with them itself even while the
    // list is open.
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
        return true;
    // VK_UP gives false here and goes to the base combo to move through the items; VK_LEFT gives
    // true and is passed to the grid.
    if (listLike)
        return key == VK_LEFT || key == VK_RIGHT;
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_UP || key == VK_DOWN;
}

}  // namespace

TGridCombo::TGridCombo(TComponent* owner) : TSGComboBox(owner), FGrid(GridOf(owner))
{
    SetButtonWidth(16);
    // The grid's own lookup completes typed text; the base's completion would complete it twice.
    SetAutoComplete(false);
}

// Windows asks here which keys the control wants for itself instead of leaving them to dialog
// navigation. The base answers first, because WantEnterAndTab works on the message the base has
// filled in.
void TGridCombo::WMGetDlgCode(TMessage& message)
{
    TSGComboBox::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridCombo::WMSetFocus(TWMSetFocus& message)
{
    TSGComboBox::WMSetFocus(message);
    if (FGrid)
        PlaceCaretAtPointer(FGrid->FPlaceCaretAtClick, this);
}

// A key that stays with the combo goes to the base. A leaving key runs through fixed steps: take
// the pick of an open list, write and check the cell, put the old text back on Escape, then close
// through the grid.
void TGridCombo::KeyDown(Word& key, TShiftState shift)
{
    // Kept until KeyUp, where DoLookup reads it. Completing after Backspace or Delete would put
    // back the very tail the user has just removed.
    FLookUp = key != VK_BACK && key != VK_DELETE;
    // Alt+Down must be caught before ComboKeyLeaves is asked, since a closed edit line counts
    // VK_DOWN as a leaving key.
    if (!FGrid || (key == VK_DOWN && shift.Contains(ssAlt))) {
        TSGComboBox::KeyDown(key, shift);
        return;
    }
    // Taken once, before Enter closes the list below, so later steps still go by the state in
    // which the key was pressed.
    const bool listLike = GetStyle() == csDropDownList || GetDroppedDown();
    const bool leaving = ComboKeyLeaves(key, listLike);
    // An open list keeps Up and Down for choosing its items.
    if (!leaving) {
        TSGComboBox::KeyDown(key, shift);
        return;
    }
    // The highlighted index is read before the list closes and becomes the item index before
    // GetText is used below, so the check sees the picked text. With nothing highlighted the index
    // is negative and the old choice stays.
    if (GetDroppedDown() && key == VK_RETURN) {
        const int index = GetDropDownIndex();
        SetDroppedDown(false);
        if (index >= 0 && index != GetItemIndex())
            SetItemIndex(index);
    }
    // An open list has no Up and Down among its leaving keys; a closed edit line checks them as Enter.
    if ((key == VK_TAB || key == VK_RETURN || key == VK_UP || key == VK_DOWN) && FGrid->EditControlChanged()) {
        // The cell must hold the new text before ValidateCell runs. Afterwards the editor reads
        // the cell again, whether the check passed or not, so both show the same text.
        FGrid->SetCurrentCell(GetText());
        if (!FGrid->ValidateCell(GetText())) {
            SetText(FGrid->GetCurrentCell());
            CaretToEnd(this);
            Invalidate();
            // A refused text returns before DoneInplaceEdit, so the editor stays open; clearing
            // the key keeps it from moving the grid.
            key = 0;
            return;
        }
        SetText(FGrid->GetCurrentCell());
    }
    if (key == VK_ESCAPE) {
        const AnsiString cell = FGrid->GetCurrentCell();
        SetText(cell);
        // The cell's text may be none of the items; then IndexOf gives -1 and the item index is
        // left alone.
        const int index = Items()->IndexOf(cell);
        if (index != -1)
            SetItemIndex(index);
    }
    if (key == VK_TAB && FGrid->GetOptions().Contains(goTabs)) {
        FGrid->DoneInplaceEdit(VK_TAB, shift);
        key = 0;
        return;
    }
    Word left = key;
    // The grid gets the arrow directly and moves the cell. DoneInplaceEdit below is then given 0
    // instead of the arrow, so the same key is not handed over twice.
    if (listLike && (key == VK_LEFT || key == VK_RIGHT)) {
        FGrid->HideInplaceEdit();
        Word gridKey = key;
        FGrid->KeyDown(gridKey, shift);
        left = 0;
    }
    // Saved before closing, so that Escape can set the cache again whatever the closing does to
    // it.
    const AnsiString found = FGrid->FEditCache;
    FGrid->DoneInplaceEdit(left, shift);
    // A list cannot show a text that is none of its items and closes on its own choice; Escape puts back
    // the text the edit found.
    if (key == VK_ESCAPE) {
        FGrid->FEditCache = found;
        FGrid->RestoreCache();
    }
    key = 0;
}

void TGridCombo::KeyPress(WideChar& key)
{
    // A typed character can make the base choose another item. Comparing the index before and
    // after the base call is what tells whether to raise OnComboChange.
    const int before = GetItemIndex();
    if (key == 13 && OnReturnKey)
        OnReturnKey(this);
    if (key == 9 || key == 13)
        key = 0;
    TSGComboBox::KeyPress(key);
    if (FGrid && GetItemIndex() != before && FGrid->OnComboChange)
        FGrid->OnComboChange(this, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), GetItemIndex(), GetText());
}

void TGridCombo::KeyUp(Word& key, TShiftState shift)
{
    if (key != VK_RETURN)
        TSGComboBox::KeyUp(key, shift);
    // The lookup waits for the key's release because only then does the text contain the typed
    // character.
    DoLookup();
}

// Looks for an item that starts with the text before the caret, fills in the rest and selects that
// rest, so the next typed character replaces it.
void TGridCombo::DoLookup()
{
    if (!FLookUp || !FGrid || !FGrid->GetLookup() || GetStyle() != csDropDown)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const AnsiString text = GetText();
    // Limits the caret position to the text's length so that substr stays in range: position 5 in
    // a text of 3 characters gives 3.
    const size_t typed = static_cast<size_t>(std::min<int>(GetSelStart(), static_cast<int>(text.size())));
    if (typed == 0)
        return;
    const AnsiString prefix = Upper(text.substr(0, typed), caseSensitive);
    // The combo's own items come first, the grid's lookup list only when they have no match. In
    // that second case index stays -1, so no item is chosen.
    int index = FindLookup(Items(), prefix, caseSensitive);
    AnsiString item;
    if (index != -1) {
        item = Items()->Get(index);
    } else {
        const int other = FindLookup(FGrid->GetLookupItems(), prefix, caseSensitive);
        if (other == -1)
            return;
        item = FGrid->GetLookupItems()->Get(other);
    }
    const AnsiString completed = Completed(text, typed, item);
    // The order matters: choosing an item can replace the edit's text, and setting the text can
    // drop the selection, so the selection comes last.
    if (index != -1)
        SetItemIndex(index);
    SetText(completed);
    SetSelStart(static_cast<int>(typed));
    SetSelLength(static_cast<int>(completed.size() - typed));
    FItemIdx = index;
    FItemChange = true;
}

void TGridCombo::Change()
{
    TSGComboBox::Change();
    // Texts set while the combo is hidden raise no event.
    if (FGrid && FGrid->OnEditChange && GetVisible())
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

bool TGridCombo::DoMouseWheel(TShiftState, int wheelDelta, TPoint)
{
    // An empty list still counts as handled. Without this test the limit below would be Count() -
    // 1 = -1.
    if (Items()->Count() == 0)
        return true;
    int index = GetItemIndex();
    // The last item stays chosen when the wheel goes on past it.
    if (wheelDelta < 0)
        index = std::min(index + 1, Items()->Count() - 1);
    else if (index > 0)
        --index;
    // With three items, wheeling down from 1 gives 2 and then stays at 2; wheeling up stops at 0.
    // With nothing chosen (-1), down picks item 0 and up leaves -1, which raises no event.
    SetItemIndex(index);
    if (FGrid && index >= 0) {
        const int realCol = FGrid->RealColIndex(FGrid->GetCol());
        if (FGrid->OnComboChange)
            FGrid->OnComboChange(FGrid, realCol, FGrid->GetRow(), index, Items()->Get(index));
        if (FGrid->OnComboObjectChange)
            FGrid->OnComboObjectChange(FGrid, realCol, FGrid->GetRow(), index, Items()->Get(index),
                                       Items()->GetObject(index));
    }
    return true;
}

void TGridCombo::DoExit()
{
    // With lookup history on, a new text joins the items for later completion. It is read before
    // the editor is hidden; empty texts and texts already listed are not added.
    if (FGrid && FGrid->GetLookupHistory() && !GetText().empty() && Items()->IndexOf(GetText()) == -1)
        Items()->Add(GetText());
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TSGComboBox::DoExit();
}

TGridUniCombo::TGridUniCombo(TComponent* owner) : TSGUniComboBox(owner), FGrid(GridOf(owner))
{
    SetButtonWidth(16);
    // Off for the same reason as in TGridCombo: DoLookup does the completing.
    SetAutoComplete(false);
}

void TGridUniCombo::WMGetDlgCode(TMessage& message)
{
    TSGUniComboBox::WMGetDlgCode(message);
    WantEnterAndTab(message, FGrid);
}

void TGridUniCombo::WMSetFocus(TWMSetFocus& message)
{
    TSGUniComboBox::WMSetFocus(message);
    if (FGrid)
        PlaceCaretAtPointer(FGrid->FPlaceCaretAtClick, this);
}

void TGridUniCombo::CNCommand(TMessage& message)
{
    // An item picked in the list is told as the grid tells the 8-bit combo's picks.
    if (message.WParamHi() == CBN_SELCHANGE && FGrid && FGrid->OnComboChange) {
        // The index is checked against the item count because the notice can arrive with nothing
        // chosen. The event carries 8-bit text, hence the conversion.
        const int index = GetItemIndex();
        if (index >= 0 && index < GetItems()->GetCount())
            FGrid->OnComboChange(FGrid, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), index,
                                 WideToAnsi(GetItems()->Get(index)));
    }
    TSGUniComboBox::CNCommand(message);
}

// Follows the path of TGridCombo::KeyDown in fewer steps: take the pick of an open list, put back
// the cell's text on Escape, then close through DoneInplaceEdit.
void TGridUniCombo::KeyDown(Word& key, TShiftState shift)
{
    FLookUp = key != VK_BACK && key != VK_DELETE;
    if (!FGrid || (key == VK_DOWN && shift.Contains(ssAlt))) {
        TSGUniComboBox::KeyDown(key, shift);
        return;
    }
    const bool leaving = ComboKeyLeaves(key, GetStyle() == csDropDownList || GetDroppedDown());
    if (!leaving) {
        TSGUniComboBox::KeyDown(key, shift);
        return;
    }
    if (GetDroppedDown() && key == VK_RETURN) {
        const int index = GetDropDownIndex();
        SetDroppedDown(false);
        if (index >= 0)
            SetItemIndex(index);
    }
    if (key == VK_ESCAPE) {
        // The cell is read as wide text so that characters outside the 8-bit code page survive.
        // RealColIndex turns the shown column into the one the cells are stored under.
        const WideString cell = FGrid->GetWideCells(FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow());
        SetWideText(cell);
        const int index = GetItems()->IndexOf(cell);
        if (index != -1)
            SetItemIndex(index);
    }
    const AnsiString found = FGrid->FEditCache;
    // Left and Right get here only from a list; they are passed as 0, so the edit closes without
    // that key.
    FGrid->DoneInplaceEdit(key == VK_LEFT || key == VK_RIGHT ? Word(0) : key, shift);
    // As in the 8-bit combo: Escape puts back the text the edit found, also one that is none of the items.
    if (key == VK_ESCAPE) {
        FGrid->FEditCache = found;
        FGrid->RestoreCache();
    }
    key = 0;
}

void TGridUniCombo::KeyPress(WideChar& key)
{
    const int before = GetItemIndex();
    if (key == 13 && OnReturnKey)
        OnReturnKey(this);
    if (key == 9 || key == 13)
        key = 0;
    TSGUniComboBox::KeyPress(key);
    if (FGrid && GetItemIndex() != before && FGrid->OnComboChange)
        FGrid->OnComboChange(this, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), GetItemIndex(),
                             WideToAnsi(GetWideText()));
}

void TGridUniCombo::KeyUp(Word& key, TShiftState shift)
{
    if (key != VK_RETURN)
        TSGUniComboBox::KeyUp(key, shift);
    DoLookup();
}

// Works like the 8-bit lookup but searches only the combo's own items, and the first match in list
// order wins.
void TGridUniCombo::DoLookup()
{
    if (!FLookUp || !FGrid || !FGrid->GetLookup() || GetStyle() != csDropDown)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const WideString text = GetWideText();
    const size_t typed = static_cast<size_t>(std::min<int>(GetSelStart(), static_cast<int>(text.size())));
    // An empty prefix would match the first item, so a caret at the start completes nothing.
    if (typed == 0)
        return;
    const AnsiString prefix = Upper(WideToAnsi(text.substr(0, typed)), caseSensitive);
    for (int i = 0; i < GetItems()->GetCount(); ++i) {
        const WideString item = GetItems()->Get(i);
        const AnsiString compared = Upper(WideToAnsi(item), caseSensitive);
        if (compared.compare(0, prefix.size(), prefix) != 0 || compared.size() < prefix.size())
            continue;
        // Typing "pa" with an item "Paris" gives "pa" + "ris" = "paris": the user's own letters
        // keep their case, and 5 - 2 = 3 characters end up selected. The min keeps substr from
        // throwing if the item is shorter than the typed part.
        const WideString completed = text.substr(0, typed) + item.substr(std::min(typed, item.size()), 255);
        SetItemIndex(i);
        SetWideText(completed);
        SetSelStart(static_cast<int>(typed));
        SetSelLength(static_cast<int>(completed.size() - typed));
        FItemIdx = i;
        FItemChange = true;
        return;
    }
}

bool TGridUniCombo::DoMouseWheel(TShiftState, int wheelDelta, TPoint)
{
    const int count = GetItems()->GetCount();
    if (count == 0)
        return true;
    int index = GetItemIndex();
    // Stops at both ends as the 8-bit combo does: with a count of 3, index 2 gives min(3, 2) = 2.
    if (wheelDelta < 0)
        index = std::min(index + 1, count - 1);
    else if (index > 0)
        --index;
    SetItemIndex(index);
    if (FGrid && index >= 0 && FGrid->OnComboChange)
        FGrid->OnComboChange(FGrid, FGrid->RealColIndex(FGrid->GetCol()), FGrid->GetRow(), index,
                             WideToAnsi(GetItems()->Get(index)));
    return true;
}

void TGridUniCombo::DoExit()
{
    // The history check comes before hiding, while the editor still holds the text that was typed.
    if (FGrid && FGrid->GetLookupHistory() && !GetWideText().empty() && GetItems()->IndexOf(GetWideText()) == -1)
        GetItems()->Add(GetWideText());
    if (ExitClosesEdit(FGrid))
        FGrid->HideInplaceEdit();
    TSGUniComboBox::DoExit();
}
