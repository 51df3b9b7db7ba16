// The kit's database grid, its columns and titles, the cell editor and its drop-down lists.
#include "controls/unicode/Uktdbgrids.h"

#include "controls/unicode/Uktgraphics.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Timers.h"

#include <algorithm>

// =============================================================================================
// Column titles

WideString TUktColumnTitle::DefaultCaption() const
{
    // The field's wide display name comes first. A column that has no field yet falls back on its
    // 8-bit field name, widened.
    if (TField* field = GetColumn()->GetField())
        return GetWideDisplayName(field);
    return UktAnsiToWide(GetColumn()->GetFieldName());
}

bool TUktColumnTitle::IsCaptionAssigned() const
{
    // The framework's flag alone decides whether a caption was set. FCaption is not consulted, so
    // text left in it does not count while the flag is clear.
    return GetColumn()->GetAssignedValues().Contains(cvTitleCaption);
}

WideString TUktColumnTitle::GetCaption()
{
    if (!IsCaptionAssigned())
        return DefaultCaption();
    // Both texts go in, because a caption set through TColumnTitle's own setter reaches the 8-bit
    // one without passing through FCaption.
    return GetSyncedWideString(FCaption, TColumnTitle::GetCaption());
}

void TUktColumnTitle::SetCaption(const WideString& value)
{
    // A column that is not stored hands the caption to the framework in 8-bit form and leaves
    // FCaption as it was.
    if (!GetColumn()->IsStored()) {
        TColumnTitle::SetCaption(UktWideToAnsi(value));
        return;
    }
    if (IsCaptionAssigned() && GetCaption() == value)
        return;
    // Setting the text already shown changes nothing. A title that still reads as its default
    // therefore stays unassigned and goes on following the field's display name.
    if (value == GetCaption())
        return;
    // The wide text is set before the 8-bit one, so a repaint started by the framework's setter
    // already finds the new caption here.
    FCaption = value;
    TColumnTitle::SetCaption(UktWideToAnsi(value));
}

bool TUktColumnTitle::IsCaptionStored()
{
    // An assigned caption that equals the default is not written out, so after loading the title
    // follows the field again.
    return IsCaptionAssigned() && GetCaption() != DefaultCaption();
}

void TUktColumnTitle::Assign(TPersistent* source)
{
    TColumnTitle::Assign(source);
    auto* other = dynamic_cast<TUktColumnTitle*>(source);
    // The framework's Assign knows the 8-bit caption, so the wide one is copied after it. A source
    // that is another kind of title, or whose caption is unassigned, leaves the framework's result
    // standing.
    if (other != nullptr && other->IsCaptionAssigned())
        SetCaption(other->GetCaption());
}

void TUktColumnTitle::DefineProperties(TFiler* filer)
{
    TColumnTitle::DefineProperties(filer);
    UktPersistent_DefineWideProperties(filer, {{"Caption", pkWideString, [this] { return GetCaption(); },
                                                [this](const WideString& v) { SetCaption(v); },
                                                [this] { return IsCaptionStored(); }, NoDefault}});
}

void TUktColumnTitle::RestoreDefaults()
{
    FCaption.clear();
    TColumnTitle::RestoreDefaults();
}

// =============================================================================================
// Columns

TUktColumn::~TUktColumn()
{
    // The handler captures this column and calls into its TColumn part. It is taken off first, so
    // that destroying the list cannot call back into a column that is itself being destroyed.
    if (FWidePickList)
        FWidePickList->OnChange = nullptr;
}

TColumnTitle* TUktColumn::CreateTitle()
{
    return new TUktColumnTitle(this);
}

TUktStrings* TUktColumn::GetPickList()
{
    // The list and its handler are made on first request, so both exist exactly when FWidePickList
    // is set.
    if (!FWidePickList) {
        FWidePickList = std::make_unique<TUktStringList>();
        FWidePickList->OnChange = [this](TObject*) {
            // The framework's 8-bit list follows, so the grid sees a column with a pick list.
            TStrings* ansi = TColumn::GetPickList();
            // The whole 8-bit list is rebuilt on each change of the wide one, between BeginUpdate
            // and EndUpdate so that it counts as one change. Characters the code page cannot hold
            // are lost in this copy alone; the cell editor fills its list from the wide entries.
            ansi->BeginUpdate();
            ansi->Clear();
            for (int i = 0; i < FWidePickList->GetCount(); ++i)
                ansi->Add(UktWideToAnsi(FWidePickList->Get(i)));
            ansi->EndUpdate();
        };
    }
    return FWidePickList.get();
}

void TUktColumn::SetPickList(TUktStrings* value)
{
    // Null drops the wide list and the framework's copy together. Any other list is assigned to
    // the wide one, whose OnChange handler then brings the 8-bit list into line.
    if (value == nullptr) {
        FWidePickList.reset();
        TColumn::SetPickList(nullptr);
        return;
    }
    GetPickList()->Assign(value);
}

void TUktColumn::DefineProperties(TFiler* filer)
{
    TColumn::DefineProperties(filer);
    UktDefineThroughFiler(filer, nullptr, [this](TUktFiler* kitFiler) {
        UktDefineNested(kitFiler, "PickList", [this](TUktFiler* nested) { UktStrings_DefineProperties(nested, GetPickList()); });
    });
}

// =============================================================================================
// Data link

void TUktGridDataLink::RecordChanged(TField* field)
{
    TGridDataLink::RecordChanged(field);
    auto* grid = static_cast<TUktCustomDBGrid*>(GetGrid());
    TField* selected = grid->GetSelectedField();
    // A null field means the whole record may have changed. A change to a field other than the
    // selected one does not concern the cell editor.
    if (selected == nullptr || (field != nullptr && field != selected))
        return;
    TInplaceEdit* editor = grid->TCustomDBGrid::GetInplaceEditor();
    // FEditText holds the text last loaded into the editor or typed there. When the field already
    // reads the same, as after UpdateData has written it, the editor is left alone and keeps its
    // selection.
    if (editor != nullptr && grid->GetEditorMode() && ::GetWideText(selected) != grid->FEditText) {
        editor->Invalidate();
        editor->SetSelLength(0);
    }
}

// =============================================================================================
// Pick list

TUktPopupListbox::TUktPopupListbox(TComponent* owner) : TUktCustomListBox(owner)
{
    SetVisible(false);
    SetTabStop(false);
    SetItemHeight(11);
}

void TUktPopupListbox::KeyPress(WideChar& key)
{
    // Backspace and Escape both forget the whole typed prefix, then go on to the inherited
    // handling. Other control keys, such as Enter, go on too but keep the prefix.
    if (key == 8 || key == 27) {
        FTypedText.clear();
    } else if (key >= 32) {
        const DWORD now = static_cast<DWORD>(TimerClockMs());
        // The unsigned 32-bit difference stays right when the clock wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512. A pause of more than 2000 ms starts a new prefix; exactly 2000
        // still continues the old one.
        if (static_cast<DWORD>(now - FLastKeyTick) > 2000)
            FTypedText.clear();
        FLastKeyTick = now;
        // Beyond 32 characters the prefix stops growing; further keys are still swallowed and
        // search with the same prefix.
        if (FTypedText.size() < 32)
            FTypedText += key;
        // The first entry that begins with the prefix is selected. With "Berlin" before "Bern",
        // typing "Ber" stays on "Berlin" and the next "n" moves to "Bern". When no entry matches,
        // the selection stays where it was.
        for (int i = 0; i < GetItems()->GetCount(); ++i) {
            const WideString item = GetItems()->Get(i);
            if (item.size() >= FTypedText.size() && WideCompareText(item.substr(0, FTypedText.size()), FTypedText) == 0) {
                SetItemIndex(i);
                break;
            }
        }
        // The character has been used for the search, so it is cleared and the inherited handling
        // is skipped.
        key = 0;
        return;
    }
    TUktCustomListBox::KeyPress(key);
}

void TUktPopupListbox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TUktCustomListBox::MouseUp(button, shift, x, y);
    // Releasing the button inside the box accepts the choice, and releasing it outside closes the
    // list without one. The right and bottom limits are exclusive: x equal to the width is already
    // outside.
    if (auto* editor = dynamic_cast<TInplaceEditList*>(GetOwner()))
        editor->CloseUp(x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight());
}

// =============================================================================================
// Lookup list

TUktPopupDataList::TUktPopupDataList(TComponent* owner) : TUktCustomListBox(owner)
{
    SetVisible(false);
    SetTabStop(false);
    SetStyle(lbOwnerDrawFixed);
}

void TUktPopupDataList::PaintWindow(HDC dc)
{
    TCanvas* canvas = GetCanvas();
    // The canvas borrows the caller's device context for this call, so both ways out, normal and
    // by exception, must release it with FreeHandle.
    static_cast<TControlCanvas*>(canvas)->AttachToDC(dc);
    try {
        canvas->SetFont(GetFont());
        const int count = GetItems()->GetCount();
        const int top = GetTopIndex();
        const int selectedIndex = GetItemIndex();
        // A key is chosen, or the list shows later records than its first: no row is marked as the start.
        const bool keySelected = selectedIndex >= 0 || top > 0;
        const int width = GetClientWidth();
        const int rowHeight = GetItemHeight();
        // At least one row is drawn even when FRowCount is zero. The loop tests the top of a row,
        // so a row cut off by the bottom edge is drawn too: with rows of 13 in a height of 30, the
        // rows at 0, 13 and 26 appear.
        for (int i = 0; i < std::max(FRowCount, 1) && i * rowHeight < GetClientHeight(); ++i) {
            const TRect row{0, i * rowHeight, width, (i + 1) * rowHeight};
            canvas->GetFont()->SetColor(GetEnabled() ? GetFont()->GetColor() : clGrayText);
            canvas->GetBrush()->SetColor(GetColor());
            canvas->GetBrush()->SetStyle(bsSolid);
            // With no key chosen and the list at its start, the first row gets the focus rectangle
            // without the highlight colours, even if the list is empty.
            bool selected = !keySelected && i == 0;
            const int record = top + i;
            if (record < count) {
                if (record == selectedIndex) {
                    canvas->GetFont()->SetColor(clHighlightText);
                    canvas->GetBrush()->SetColor(clHighlight);
                    selected = true;
                }
                const WideString text = GetItems()->Get(record);
                const int shown = WideCanvasTextWidth(canvas, text);
                // In a width of 100, a text 40 wide starts at 2 when left-aligned, at 57 when
                // right-aligned and at 30 when centred.
                int x = 2;
                if (FListAlignment == taRightJustify)
                    x = width - shown - 3;
                else if (FListAlignment == taCenter)
                    x = (width - shown) / 2;
                WideCanvasTextRect(canvas, row, x, row.Top, text);
            } else {
                canvas->FillRect(row);
            }
            if (selected)
                canvas->DrawFocusRect(row);
        }
        // Below the last row, if the list is taller than its rows.
        const long long used = static_cast<long long>(std::max(FRowCount, 1)) * rowHeight;
        // The product is computed in 64 bits, so a large row count cannot overflow it. Inside this
        // branch it is below the client height, which makes the cast back to int exact.
        if (used < GetClientHeight()) {
            canvas->GetBrush()->SetColor(GetColor());
            canvas->FillRect(TRect{0, static_cast<int>(used), width, GetClientHeight()});
        }
    } catch (...) {
        static_cast<TControlCanvas*>(canvas)->FreeHandle();
        throw;
    }
    static_cast<TControlCanvas*>(canvas)->FreeHandle();
}

void TUktPopupDataList::Fill(TDataSet* dataSet, const AnsiString& keyField, const AnsiString& listField,
                             const TDbValue& keyValue)
{
    GetItems()->BeginUpdate();
    GetItems()->Clear();
    // FKeys runs parallel to the items: entry i of both comes from the same record. GetKeyValue
    // relies on this, so they are cleared and filled together.
    FKeys.clear();
    int selected = -1;
    // A missing or closed dataset leaves the list empty with nothing selected.
    if (dataSet != nullptr && dataSet->GetActive()) {
        TField* key = dataSet->FieldByName(keyField);
        TField* shown = dataSet->FieldByName(listField);
        FListAlignment = shown->GetAlignment();
        // The walk below moves the dataset's cursor, so its place is kept and its controls are
        // disabled meanwhile. On both ways out the bookmark is restored before the controls are
        // enabled, so they do not show the records passed over.
        const TBookmark position = dataSet->GetBookmark();
        dataSet->DisableControls();
        try {
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                GetItems()->Add(GetWideDisplayText(shown));
                FKeys.push_back(key->GetValue());
                // Keys are compared as text, so values of different types match when they read the
                // same. A null key selects nothing, and if several records match, the last one
                // wins because the loop runs on.
                if (!keyValue.IsNull() && FKeys.back().AsString() == keyValue.AsString())
                    selected = static_cast<int>(FKeys.size()) - 1;
            }
        } catch (...) {
            dataSet->GotoBookmark(position);
            dataSet->EnableControls();
            GetItems()->EndUpdate();
            throw;
        }
        dataSet->GotoBookmark(position);
        dataSet->EnableControls();
    }
    GetItems()->EndUpdate();
    SetItemIndex(selected);
}

TDbValue TUktPopupDataList::GetKeyValue() const
{
    const int index = GetItemIndex();
    // No selection, or an index beyond the keys, gives a null value.
    return index >= 0 && index < static_cast<int>(FKeys.size()) ? FKeys[static_cast<size_t>(index)] : TDbValue();
}

void TUktPopupDataList::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TUktCustomListBox::MouseUp(button, shift, x, y);
    if (auto* editor = dynamic_cast<TInplaceEditList*>(GetOwner()))
        editor->CloseUp(x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight());
}

// =============================================================================================
// Cell editor

TDBGridInplaceEdit::TDBGridInplaceEdit(TUktCustomDBGrid* grid)
    : TInplaceEditList(grid), FLookupDataSource(new TDataSource(this))
{
}

TDBGridInplaceEdit::~TDBGridInplaceEdit()
{
    // The active list is released before the boxes are deleted, so the editor does not go on
    // pointing at a destroyed one.
    SetActiveList(nullptr);
    ForgetList();
    delete FLookupList;
    delete FWidePickListBox;
}

void TDBGridInplaceEdit::Notification(TComponent* component, TOperation operation)
{
    TInplaceEditList::Notification(component, operation);
    if (operation != opRemove || (component != FLookupList && component != FWidePickListBox))
        return;
    // A box destroyed elsewhere is also dropped as the active list. Clearing its pointer
    // afterwards lets the getter make a new one on the next request.
    if (GetActiveList() == component) {
        ForgetList();
        SetActiveList(nullptr);
    }
    if (component == FLookupList)
        FLookupList = nullptr;
    else
        FWidePickListBox = nullptr;
}

TUktCustomDBGrid* TDBGridInplaceEdit::UktGrid() const
{
    return static_cast<TUktCustomDBGrid*>(GetGrid());
}

TUktPopupListbox* TDBGridInplaceEdit::GetWidePickListBox()
{
    // The editor is the box's owner, and the box's MouseUp finds the editor through that ownership
    // to close the list.
    if (FWidePickListBox == nullptr)
        FWidePickListBox = new TUktPopupListbox(this);
    return FWidePickListBox;
}

TUktPopupDataList* TDBGridInplaceEdit::GetLookupList()
{
    if (FLookupList == nullptr)
        FLookupList = new TUktPopupDataList(this);
    return FLookupList;
}

void TDBGridInplaceEdit::UpdateContents()
{
    TInplaceEditList::UpdateContents();
    // A lookup field takes precedence over a pick list. A cell with neither has no active list.
    if (GetUseLookupList())
        SetActiveList(GetLookupList());
    else if (GetEditStyle() == esPickList)
        SetActiveList(GetWidePickListBox());
    else
        SetActiveList(nullptr);
    TUktCustomDBGrid* grid = UktGrid();
    const int index = grid->GetSelectedIndex();
    if (index >= 0 && index < grid->GetColumns()->Count()) {
        TUktColumn* column = grid->GetColumns()->GetColumn(index);
        SetReadOnly(column->GetReadOnly());
        SetFont(column->GetFont());
    }
}

void TDBGridInplaceEdit::DropDown()
{
    // An open list is not filled again, so the selection the user has moved to is kept.
    if (GetListVisible())
        return;
    TUktCustomDBGrid* grid = UktGrid();
    TUktColumn* column = grid->GetColumns()->GetColumn(grid->GetSelectedIndex());
    TField* field = column->GetField();
    if (GetUseLookupList() && field != nullptr) {
        TUktPopupDataList* list = GetLookupList();
        list->SetColor(GetColor());
        list->SetFont(GetFont());
        // No more rows than the screen can show: a list taller than the screen has rows no one sees.
        const int screenRows = std::max(1, (Screen ? Screen->GetHeight() : 768) / std::max(1, list->GetItemHeight()));
        // A row count of zero still shows one row. On a screen 768 high with items of 16, the
        // limit is 48 rows. The limit itself is at least 1, as std::clamp needs an upper bound no
        // lower than its lower one.
        const int rows = std::clamp(column->GetDropDownRows(), 1, screenRows);
        list->SetRowCount(rows);
        // The key field belongs to the grid's own dataset. Its present value is what Fill looks
        // for among the keys of the lookup dataset.
        TField* key = field->GetDataSet()->FieldByName(field->GetKeyFields());
        FLookupDataSource->SetDataSet(field->GetLookupDataSet());
        list->Fill(FLookupDataSource->GetDataSet(), field->GetLookupKeyFields(), field->GetLookupResultField(), key->GetValue());
        list->SetHeight(list->GetItemHeight() * rows + 4);
        list->SetWidth(GetWidth());
    } else if (GetEditStyle() == esPickList) {
        TUktPopupListbox* list = GetWidePickListBox();
        TUktStrings* entries = column->GetPickList();
        list->GetItems()->Assign(entries);
        SetDropDownRows(column->GetDropDownRows());
        const int count = list->GetItems()->GetCount();
        const int rows = GetDropDownRows();
        // The height fits the smaller of the two counts, and a row count of zero or less fits all
        // entries. With items of 11 and 7 rows allowed, 3 entries give 37 and 20 entries give 81.
        list->SetHeight(list->GetItemHeight() * (rows > 0 && count >= rows ? rows : count) + 4);
        const WideString text = GetWideText();
        list->SetItemIndex(text.empty() ? -1 : list->GetItems()->IndexOf(text));
        // The list grows to its widest entry and never shrinks below its width.
        TBitmap measure;
        // The small bitmap serves just to provide a canvas that measures text in the list's font.
        measure.SetSize(1, 1);
        measure.GetCanvas()->SetFont(list->GetFont());
        int width = list->GetClientWidth();
        for (int i = 0; i < count; ++i)
            width = std::max(width, WideCanvasTextWidth(measure.GetCanvas(), list->GetItems()->Get(i)) + 6);
        // The measured width is a client width, so the part outside the client area is added back.
        // With a box of 100, a client width of 96 and a widest text of 150, width becomes 156 and
        // the box 160.
        list->SetWidth(width + (list->GetWidth() - list->GetClientWidth()));
    }
    // The list is filled, sized and given its selection before the inherited code drops it down.
    TInplaceEditList::DropDown();
}

void TDBGridInplaceEdit::CloseUp(bool accept)
{
    // A second call, once the list is hidden, ends here and so cannot write the choice twice.
    if (!GetListVisible())
        return;
    // The choice is read while the list is still open, so closing it cannot disturb the value
    // written below.
    TCustomListBox* active = GetActiveList();
    TDbValue value;
    if (active != nullptr && active == FLookupList)
        value = FLookupList->GetKeyValue();
    else if (active != nullptr && active == FWidePickListBox && FWidePickListBox->GetItemIndex() >= 0)
        value = TDbValue::Wide(FWidePickListBox->GetItems()->Get(FWidePickListBox->GetItemIndex()));
    // Hidden without a choice, then the choice goes to the field.
    TInplaceEditList::CloseUp(false);
    if (!accept)
        return;
    TUktCustomDBGrid* grid = UktGrid();
    TField* field = grid->GetSelectedField();
    if (field == nullptr)
        return;
    // A lookup choice goes into the key field, not the selected field, and needs that key to be
    // modifiable and the dataset to enter edit mode. A pick-list choice goes into the selected
    // field as wide text; without a chosen entry the value is null and nothing is written.
    if (active != nullptr && active == FLookupList) {
        TField* key = field->GetDataSet()->FieldByName(field->GetKeyFields());
        if (key->GetCanModify() && grid->GetDataLink()->Edit())
            key->SetValue(value);
    } else if (!value.IsNull() && grid->CanEditModify()) {
        ::SetWideText(field, value.AsWideString());
    }
}

void TUktDBGridInplaceEdit::UpdateContents()
{
    TDBGridInplaceEdit::UpdateContents();
    // The wide text replaces whatever the inherited call loaded, and GetWideEditText sets the
    // grid's FEditText to match. Modified is cleared last, since loading a cell is not an edit.
    SetText(UktGrid()->GetWideEditText());
    SetModified(false);
}

void TUktDBGridInplaceEdit::DblClick()
{
    // While this is set, the grid's SetEditText takes the text passed to it rather than the
    // editor's own. It must be cleared on an exception too, or later typing would pass through the
    // 8-bit text.
    FInDblClick = true;
    try {
        TDBGridInplaceEdit::DblClick();
    } catch (...) {
        FInDblClick = false;
        throw;
    }
    FInDblClick = false;
}

// =============================================================================================
// Grid

TDBGridColumns* TUktCustomDBGrid::CreateColumns()
{
    return new TUktDBGridColumns(this);
}

TGridDataLink* TUktCustomDBGrid::CreateDataLink()
{
    // TUktGridDataLink casts its grid to TUktCustomDBGrid without a check, which holds because
    // this grid passes itself here.
    return new TUktGridDataLink(this);
}

TInplaceEdit* TUktCustomDBGrid::CreateEditor()
{
    return new TUktDBGridInplaceEdit(this);
}

TField* TUktCustomDBGrid::GetColField(int aCol) const
{
    const int dataColumn = RawToDataColumn(aCol);
    // A grid column that stands for no data column gives null, which GetWideEditText turns into
    // empty text.
    if (dataColumn < 0 || dataColumn >= GetColumns()->Count())
        return nullptr;
    return GetColumns()->GetColumn(dataColumn)->GetField();
}

WideString TUktCustomDBGrid::GetWideEditText()
{
    TField* field = GetColField(GetCol());
    // Reading the text also records it. RecordChanged compares the field with FEditText, and
    // UpdateData writes it back, so a new cell must replace the previous cell's text here.
    FEditText = field != nullptr ? ::GetWideText(field) : WideString();
    return FEditText;
}

void TUktCustomDBGrid::SetEditText(const AnsiString& value)
{
    TUktDBGridInplaceEdit* editor = GetInplaceEditor();
    // The value arrives in 8 bits, so the editor's wide text is preferred to it. Without an
    // editor, or during a double click, the passed value is widened instead. The inherited call
    // below still receives the 8-bit text.
    FEditText = editor != nullptr && !editor->InDblClick() ? editor->GetText() : UktAnsiToWide(value);
    TCustomDBGrid::SetEditText(value);
}

void TUktCustomDBGrid::UpdateData()
{
    // FEditText is written rather than the framework's 8-bit copy, so characters outside the code
    // page reach the field.
    if (TField* field = GetSelectedField())
        ::SetWideText(field, FEditText);
}

// The dx margin applies to left-aligned text alone, while dy applies to each alignment. In a cell
// from 10 to 110 with dx 2, a text 40 wide starts at 12 when left-aligned, at 67 when
// right-aligned and at 40 when centred.
void WriteWideCellText(TCanvas* canvas, const TRect& rect, int dx, int dy, const WideString& text, TAlignment alignment)
{
    const int width = WideCanvasTextWidth(canvas, text);
    int left = rect.Left + dx;
    if (alignment == taRightJustify)
        left = rect.Right - width - 3;
    else if (alignment == taCenter)
        left = rect.Left + (rect.Right - rect.Left) / 2 - width / 2;
    WideCanvasTextRect(canvas, rect, left, rect.Top + dy, text);
}

void TUktCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState)
{
    TField* field = column != nullptr ? column->GetField() : nullptr;
    TAlignment alignment = column != nullptr ? column->GetAlignment() : taLeftJustify;
    // Where the field is to be mirrored for right-to-left reading, left alignment becomes right
    // and right becomes left.
    if (UseRightToLeftAlignmentForField(field, alignment))
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    // The cell is filled with the canvas's present brush before the text, so a column without a
    // field still gets its background.
    GetCanvas()->FillRect(rect);
    WriteWideCellText(GetCanvas(), rect, 2, 2, field != nullptr ? GetWideDisplayText(field) : WideString(), alignment);
}

void TUktCustomDBGrid::DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState)
{
    GetCanvas()->FillRect(rect);
    WriteWideCellText(GetCanvas(), rect, 2, 2, field != nullptr ? GetWideDisplayText(field) : WideString(),
                      field != nullptr ? field->GetAlignment() : taLeftJustify);
}

void TUktCustomDBGrid::DrawTitleCell(int column, const TRect& rect)
{
    // The index goes straight into the columns, unlike the raw grid column that GetColField first
    // converts.
    TUktColumnTitle* title = GetColumns()->GetColumn(column)->GetTitle();
    WriteWideCellText(GetCanvas(), rect, 2, 2, title->GetCaption(), title->GetAlignment());
}
