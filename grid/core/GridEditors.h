// The string grid's editors: its text editor (TGxInplaceEdit), the edit controls it shows over a cell for
// the other editor types, its rich-text control, the fixed-cell editor and the controls that edit the
// markup controls inside a cell. Each knows its grid and speaks the grid's key protocol: which keys stay in
// the control, which close it and move on, when the value is validated and how Escape restores the cell.
#pragma once

#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/Grids.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "grid/support/Sgcombo.h"
#include "grid/support/Sgedit.h"
#include "grid/support/Sgspin.h"
#include "grid/support/Sguni.h"

class TVedIvuzedOvuv;

// The text editor of the text editor types (edNormal, edNumeric, edFloat, edPassword and the case types).
class TGxInplaceEdit : public TInplaceEdit {
public:
    explicit TGxInplaceEdit(TVedIvuzedOvuv* grid);
    TVedIvuzedOvuv* Grid() const { return FOwnerGrid; }
    // The cell is right-aligned. Changing it or the word wrap makes the window again.
    bool GetVAlign() const { return FVAlign; }
    void SetVAlign(bool value);
    // Taken from the grid's word wrap whenever the window is made.
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Below 1: no limit.
    int GetLengthLimit() const { return FLengthLimit; }
    void SetLengthLimit(int value) { FLengthLimit = value; }
    void UpdateContents() override;

protected:
    // Multi-line with Navigation.AllowCtrlEnter (not for passwords), right-aligned with VAlign, wrapping
    // with the grid's word wrap; Ctrl+Enter breaks lines.
    void CreateParams(TCreateParams& params) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void Change() override;
    void WMKeyDown(TWMKey& message) override;
    void WMChar(TWMKey& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    // A double click in the editor is one on its cell as well.
    void DblClick() override;
    void Dispatch(TMessage& message) override;

private:
    // Lookup completion from the grid's LookupItems.
    void DoChange();
    // After a refused value: the text from the cell, then all selected or the caret at the end.
    void ResetAfterRefusal(const AnsiString& text);
    // The clipboard messages: the grid's clipboard events (the editor as Sender) may refuse each; a
    // paste is filtered by the cell's editor type and written to the cell at once.
    void WMCopy(TMessage& message);
    void WMCut(TMessage& message);
    void WMPaste(TMessage& message);
    // Tab is a key of the editor while the grid moves between cells with it.
    void CMWantSpecialKey(TMessage& message);
    // The current row grows with the lines typed (SizeWhileTyping.Height); lines counts the text's lines,
    // 0 for auto-sizing the row to its cells.
    void GrowRow(int lines);
    bool GetEditorMode() const;
    TVedIvuzedOvuv* FOwnerGrid;
    bool FVAlign = false;
    bool FWordWrap = false;
    int FLengthLimit = 0;
    bool FLookupKey = true;
};

// A character passes the numeric (integer) or float filter of the text editor for the given text and
// caret; beep tells that a refusal sounds. Shared by the text editor and the edit-with-button editors.
bool GridNumericCharAllowed(WideChar ch, const AnsiString& text, int selStart, bool& beep);
bool GridFloatCharAllowed(WideChar ch, const AnsiString& text, int selStart, const AnsiString& selText, bool& beep);

class TGridCheckBox : public TCheckBox {
public:
    explicit TGridCheckBox(TComponent* owner);
    void ReCreate() { RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMGetDlgCode(TMessage& message) override;
    void DoExit() override;

private:
    TVedIvuzedOvuv* FGrid;
};

class TGridSpin : public TSgSpinEdit {
public:
    explicit TGridSpin(TComponent* owner);
    void ReCreate() { RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void WMChar(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void UpClick(TObject* sender) override;
    void DownClick(TObject* sender) override;
    void Change() override;
    void DoExit() override;

private:
    void FireSpin(bool up);
    TVedIvuzedOvuv* FGrid;
};

// The Unicode edit, memo and edit with button: validated as wide text.
// The wide one-line edits' key protocol with the grid, over the Unicode kit's edit with or without a button.
template <class TBase>
class TGridWideLineEdit : public TBase {
public:
    TGridWideLineEdit(TComponent* owner, bool buttonLeaves);
    void ReCreate() { this->RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void WMChar(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void DoExit() override;

    TVedIvuzedOvuv* FGrid;

private:
    bool FButtonLeaves;
};
extern template class TGridWideLineEdit<TSgUniEdit>;
extern template class TGridWideLineEdit<TSgUniEditBtn>;

class TGridUniEdit : public TGridWideLineEdit<TSgUniEdit> {
public:
    explicit TGridUniEdit(TComponent* owner);
};

class TGridUniMemo : public TSgUniMemo {
public:
    explicit TGridUniMemo(TComponent* owner);
    void ReCreate() { RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void WMChar(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void DoExit() override;

private:
    TVedIvuzedOvuv* FGrid;
};

class TGridUniEditBtn : public TGridWideLineEdit<TSgUniEditBtn> {
public:
    explicit TGridUniEditBtn(TComponent* owner);
};

// The combo editors. The lookup switch, the forced flag, the chosen item and the item-changed flag belong
// to the editor: Backspace and Delete switch lookup off until the next other key.
class TGridCombo : public TSGComboBox {
public:
    explicit TGridCombo(TComponent* owner);
    void ReCreate() { RecreateWnd(); }
    bool GetLookUp() const { return FLookUp; }
    bool GetItemChange() const { return FItemChange; }
    int GetItemIdx() const { return FItemIdx; }
    TNotifyEvent OnReturnKey;

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void WMGetDlgCode(TMessage& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void Change() override;
    void DoExit() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
    void DoLookup();
    TVedIvuzedOvuv* FGrid;
    bool FLookUp = true;
    bool FItemChange = false;
    int FItemIdx = -1;
};

class TGridUniCombo : public TSGUniComboBox {
public:
    explicit TGridUniCombo(TComponent* owner);
    void ReCreate() { RecreateWnd(); }
    bool GetLookUp() const { return FLookUp; }
    TNotifyEvent OnReturnKey;

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void WMGetDlgCode(TMessage& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void CNCommand(TMessage& message) override;
    void DoExit() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
    void DoLookup();
    TVedIvuzedOvuv* FGrid;
    bool FLookUp = true;
    bool FItemChange = false;
    int FItemIdx = -1;
};

// The date and time picker of edDateEdit, edDateEditUpDown and edTimeEdit.
class TGridDatePicker : public TDateTimePicker {
public:
    explicit TGridDatePicker(TComponent* owner);
    void ReCreate() { RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void WMGetDlgCode(TMessage& message) override;
    // The picker's border is painted over in the window colour, so it sits in the cell without a frame.
    void Paint() override;
    void DoExit() override;

private:
    TVedIvuzedOvuv* FGrid;
};

class TGridEditBtn : public TSgEditBtn {
public:
    explicit TGridEditBtn(TComponent* owner);
    void ReCreate() { RecreateWnd(); }
    // The button and F4: the grid's ellipsis action on the text.
    void ExtClick(TObject* sender);

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void WMChar(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void Change() override;
    void DoExit() override;

private:
    TVedIvuzedOvuv* FGrid;
};

class TGridUnitEditBtn : public TSgUnitEditBtn {
public:
    explicit TGridUnitEditBtn(TComponent* owner);
    void ReCreate() { RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void WMChar(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void DoExit() override;

private:
    TVedIvuzedOvuv* FGrid;
};

class TGridButton : public TButton {
public:
    explicit TGridButton(TComponent* owner);
    void ReCreate() { RecreateWnd(); }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMGetDlgCode(TMessage& message) override;
    void DoExit() override;

private:
    void Close();
    TVedIvuzedOvuv* FGrid;
};

// The grid's rich-text control: the editor of edRichEdit cells and the engine that reads RTF cell texts.
class TGxRichEdit : public TRichEdit {
public:
    explicit TGxRichEdit(TComponent* owner);
    void ReCreate() { RecreateWnd(); }
    // While locked (the editor being filled with the cell) the text's size requests leave the row as it is.
    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }
    bool GetLocked() const { return FLocked; }
    // Raises (positive twips) or lowers the selected characters; sub- and superscript are 40 twips
    // below and above the baseline. The questions look at the selection's first character.
    void SelFormat(int offset) { GetSelAttributes()->SetOffset(offset); }
    void SelNormal() { SelFormat(0); }
    void SelSubscript() { SelFormat(-40); }
    void SelSuperscript() { SelFormat(40); }
    bool IsSelNormal() const { return GetSelAttributes()->GetOffset() == 0; }
    bool IsSelSubscript() const { return GetSelAttributes()->GetOffset() == -40; }
    bool IsSelSuperscript() const { return GetSelAttributes()->GetOffset() == 40; }

protected:
    void KeyDown(Word& key, TShiftState shift) override;
    void DoExit() override;
    void Dispatch(TMessage& message) override;

private:
    // The grid's editor asks for a height its text needs: with SizeWhileTyping.Height the edited row
    // grows to it while it stays inside the grid.
    void RequestSize(const TRect& requested);
    TVedIvuzedOvuv* FGrid;
    bool FLocked = false;
};

// The editor of a fixed cell.
class TGridTransEdit : public TCustomEdit {
public:
    explicit TGridTransEdit(TComponent* owner);
    void SetCell(int col, int row)
    {
        FCol = col;
        FRow = row;
    }
    int GetEditCol() const { return FCol; }
    int GetEditRow() const { return FRow; }
    // Stores the text in the fixed cell; false when OnCellValidate refuses it (the editor stays open).
    bool StopEdit();

protected:
    void KeyPress(WideChar& key) override;
    void DoExit() override;

private:
    TVedIvuzedOvuv* FGrid;
    int FCol = -1;
    int FRow = -1;
};

// The editors of a cell's markup EDIT, PASSWORD, MASK and COMBO controls.
class TControlEdit : public TMaskEdit {
public:
    explicit TControlEdit(TComponent* owner);

protected:
    void KeyPress(WideChar& key) override;
    void WMGetDlgCode(TMessage& message) override;

private:
    TVedIvuzedOvuv* FGrid;
};

class TControlCombo : public TSGComboBox {
public:
    explicit TControlCombo(TComponent* owner);

protected:
    void KeyPress(WideChar& key) override;
    void WMGetDlgCode(TMessage& message) override;

private:
    TVedIvuzedOvuv* FGrid;
};
