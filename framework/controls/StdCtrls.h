// The standard controls: labels and static texts, single- and multi-line edits, push buttons, check
// boxes and radio buttons, group boxes, combo boxes, list boxes and scroll bars.
//
// Each control keeps its own state and answers its messages (EM_*, CB_*, LB_*, BM_*, WM_SETTEXT /
// WM_GETTEXT); the native part (a toolkit widget) only shows that state. Keys reach an edit as WM_KEYDOWN
// and WM_CHAR and are applied to the text here, so typed text, Modified and OnChange behave the same
// whether the keys come from a person or from a test.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/controls/ScrollBarParts.h"

#include <memory>
#include <vector>

class TNativeView;
struct TNativeInput;
class TBasicAction;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight { taLeftJustifyLR, taRightJustifyLR };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
enum TOwnerDrawStateFlag { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

using TDrawItemEvent = std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, int index, int& height)>;
using TLBGetDataEvent = std::function<void(TWinControl* control, int index, AnsiString& data)>;

// --- labels ---------------------------------------------------------------------------------------

// A caption's text in the canvas's font with a clear background; disabled text is drawn embossed
// (highlight one pixel down-right, then the shadow over it).
void FramedText(TCanvas* canvas, TRect rect, const WideString& text, UINT flags, bool enabled);

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The control an accelerator ("&x" in the caption) focuses.
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    void SetAutoSize(bool value) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    // Draws the caption with the label's rules; DT_CALCRECT in flags measures instead.
    virtual void DoDrawText(TRect& rect, UINT flags);
    virtual AnsiString GetLabelText() const;
    void AdjustBounds();
    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    virtual void CMDialogChar(TMessage& message);

private:
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    bool FTransparent = false;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// A label with a window of its own (it can have a border and take part in tab order as a static).
class TCustomStaticText : public TCustomControl {
public:
    explicit TCustomStaticText(TComponent* owner);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TStaticBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TStaticBorderStyle value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    void SetAutoSize(bool value) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    // Sizes an auto-sized control to its text (with the border's two pixels a side when it has one);
    // nothing while it is loading or when AutoSize is off.
    virtual void AdjustBounds();
    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void Dispatch(TMessage& message) override;

private:
    TAlignment FAlignment = taLeftJustify;
    TStaticBorderStyle FBorderStyle = sbsNone;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TStaticText : public TCustomStaticText {
public:
    using TCustomStaticText::TCustomStaticText;
};

// --- edits ----------------------------------------------------------------------------------------

// The editing engine of edits and of a combo box's edit part: the text, the selection, typing, undo and
// the EM_* messages.
class TTextEditControl : public TWinControl {
public:
    explicit TTextEditControl(TComponent* owner);
    ~TTextEditControl() override;

    // Positions and lengths count UTF-16 code units of the text.
    int GetSelStart() const;
    void SetSelStart(int value);
    int GetSelLength() const;
    void SetSelLength(int value);
    AnsiString GetSelText() const;
    void SetSelText(const AnsiString& value);
    WideString GetSelTextW() const;
    void SetSelTextW(const WideString& value);
    void SelectAll();
    void ClearSelection();
    void Clear();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool GetCanUndo() const { return FUndoValid; }
    void Undo();
    void ClearUndo() { FUndoValid = false; }

    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    // 0: the text shows as it is; another character: every character shows as this one.
    WideChar GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(WideChar value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool GetModified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    bool GetHideSelection() const { return FHideSelection; }
    // True: the selection shows only while the edit has the focus.
    void SetHideSelection(bool value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool GetOEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool value) { FOEMConvert = value; }
    // What the window displays: the text, or one password character per character.
    WideString GetDisplayText() const;
    TNativeView* NativeView() const { return FView; }

    TNotifyEvent OnChange;

protected:
    virtual bool IsMultiLine() const { return false; }
    // A multi-line edit whose native part shows character and paragraph attributes.
    virtual bool IsRichText() const { return false; }
    virtual void Change();
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void DestroyWindowHandle() override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    void WMLButtonDown(TWMMouse& message) override;
    // A double click takes the focus as a press does and selects the word under the pointer.
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMMouseMove(TWMMouse& message) override;
    virtual void CNCommand(TMessage& message);
    virtual void HandleEditMessage(TMessage& message);

    // Where a single-line edit places its text (a memo keeps its own alignment).
    TAlignment GetLineAlignment() const { return FLineAlignment; }
    void SetLineAlignment(TAlignment value);
    // Replaces the selection by text as typing would (read-only, MaxLength and CharCase applied),
    // marks the text modified and sends EN_CHANGE once. False when nothing changed.
    bool ReplaceSelection(const WideString& text, bool canUndo);
    // Applies a key to the text and caret; true when the edit used it.
    virtual bool EditKeyDown(Word key, TShiftState shift);
    virtual bool EditChar(WideChar ch);
    void SetSelection(int anchor, int caret);
    int LineStart(int position) const;
    int LineEnd(int position) const;
    // Shows the selection on the native part (hidden there while unfocused, with HideSelection).
    virtual void ShowSelectionOnView();
    // Shows the text and selection on the native part.
    virtual void PushToView();
    virtual void SendChange();
    WideString ApplyCharCase(const WideString& text) const;

    // Shows text without a change notification (a combo box showing its selected item).
    void SetTextQuietly(const WideString& text);
    void NativeInput(TNativeInput& input);

    TNativeView* FView = nullptr;
    int FAnchor = 0;    // the fixed end of the selection
    int FCaret = 0;     // the moving end (where the caret is)
    WideString FKnownText;   // the text as the edit last saw it; CM_TEXTCHANGED compares against it

private:
    friend class TMemoStrings;
    void NativeTextEdited(const WideString& text);
    int FMaxLength = 0;
    WideChar FPasswordChar = 0;
    bool FReadOnly = false;
    bool FModified = false;
    bool FAutoSelect = true;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FOEMConvert = false;
    TAlignment FLineAlignment = taLeftJustify;
    // The formatting rectangle of EM_SETRECT (client coordinates); without one the text uses the whole
    // client area.
    bool FHasFormatRect = false;
    TRect FFormatRect;
    void ShowFormatRect();
    bool FUndoValid = false;
    WideString FUndoText;
    int FUndoAnchor = 0, FUndoCaret = 0;
    bool FMouseSelecting = false;
    // The character index at a client point, as the widget lays the text out (its points count from
    // its outer edge, the client's from inside the border); -1 without a widget.
    int CharAtClientPoint(TPoint client) const;
    // A character outside the basic plane comes as two WM_CHARs; the first waits here for the second so
    // that the character goes in whole or not at all.
    WideChar FPendingHighSurrogate = 0;
};

class TCustomEdit : public TTextEditControl {
public:
    explicit TCustomEdit(TComponent* owner) : TTextEditControl(owner) {}
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

class TCustomMemo;

// The lines of a memo, a view over the memo's text (lines end with CR LF in the text).
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}
    AnsiString Get(int index) const override;
    int GetCount() const override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const AnsiString& s) override;
    void Put(int index, const AnsiString& s) override;
    AnsiString GetTextStr() const override;
    void SetTextStr(const AnsiString& text) override;

protected:
    void SetUpdateState(bool updating) override;

private:
    std::vector<WideString> Lines() const;
    void SetLines(const std::vector<WideString>& lines, bool finalBreak);
    TCustomMemo* FMemo;
};

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;
    TStrings* GetLines() const { return FLines.get(); }
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // The caret as a column (X) and line (Y).
    TPoint GetCaretPos() const;
    void SetCaretPos(const TPoint& value);

protected:
    bool IsMultiLine() const override { return true; }
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void WMGetDlgCode(TMessage& message) override;
    void HandleEditMessage(TMessage& message) override;
    bool EditKeyDown(Word key, TShiftState shift) override;
    bool EditChar(WideChar ch) override;
    // The wheel scrolls the text while some of it is out of view.
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

private:
    friend class TMemoStrings;
    std::unique_ptr<TMemoStrings> FLines;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TAlignment FAlignment = taLeftJustify;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

// --- buttons --------------------------------------------------------------------------------------

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* owner);
    ~TButtonControl() override;
    TNativeView* NativeView() const { return FView; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }

protected:
    // The button's action link also follows the action's Checked (check boxes, radio buttons).
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    void CreateNative(int kind);
    void DestroyWindowHandle() override;
    void CMTextChanged(TMessage& message) override;
    virtual void PushToView() {}
    // A click of a windowed button: mouse up inside it after a mouse down in it.
    void WMLButtonDown(TWMMouse& message) override;
    void WMLButtonUp(TWMMouse& message) override;
    void WMMouseMove(TWMMouse& message) override;
    void Dispatch(TMessage& message) override;
    void CMDialogChar(TWMKey& message) override;
    // The button's own reaction to a click (state change, then Click()).
    virtual void ButtonClicked() { Click(); }
    bool FPressed = false;   // the mouse went down in the button and is held
    bool FInside = false;
    TNativeView* FView = nullptr;

private:
    bool FWordWrap = false;
};

class TCustomButton;
using TButtonActionHook = void (*)(TCustomButton*);

class TCustomButton : public TButtonControl {
public:
    explicit TCustomButton(TComponent* owner);
    // Enter in the form clicks the Default button unless the focused control is another button;
    // Escape clicks the Cancel button.
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // Clicking sets the parent form's ModalResult to this value (mrNone: nothing).
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    void Click() override;
    // True while the button is the one Enter clicks (the default button, or a focused button).
    bool GetActive() const { return FActive; }

protected:
    void CreateWindowHandle(const TCreateParams& params) override;
    void CreateParams(TCreateParams& params) override;
    void PushToView() override;
    void Dispatch(TMessage& message) override;
    void WMKeyDown(TWMKey& message) override;
    void WMKeyUp(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    virtual void CMDialogKey(TWMKey& message) override;
    virtual void CMFocusChanged(TMessage& message) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false;
    bool FSpaceDown = false;
    TModalResult FModalResult = mrNone;
};

class TButton : public TCustomButton {
public:
    using TCustomButton::TCustomButton;
};

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* owner);
    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState value);
    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    TLeftRight GetAlignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);

protected:
    void CreateWindowHandle(const TCreateParams& params) override;
    void PushToView() override;
    // The next state of a click: unchecked, checked, grayed (when allowed), unchecked ...
    virtual void Toggle();
    void ButtonClicked() override { Toggle(); }
    void WMKeyDown(TWMKey& message) override;
    void WMKeyUp(TWMKey& message) override;
    void Dispatch(TMessage& message) override;
    void CMDialogChar(TWMKey& message) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TLeftRight FAlignment = taRightJustifyLR;
    bool FSpaceDown = false;
};

class TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// Radio buttons with the same parent form one group: checking one unchecks the others.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* owner);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);
    TLeftRight GetAlignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);

protected:
    void CreateWindowHandle(const TCreateParams& params) override;
    void PushToView() override;
    void ButtonClicked() override;
    void WMKeyDown(TWMKey& message) override;
    void Dispatch(TMessage& message) override;
    void CMDialogChar(TWMKey& message) override;
    void WMSetFocus(TWMSetFocus& message) override;

private:
    bool FChecked = false;
    TLeftRight FAlignment = taRightJustifyLR;
};

// --- group box ------------------------------------------------------------------------------------

class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* owner);

protected:
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;
    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void Dispatch(TMessage& message) override;
};

class TGroupBox : public TCustomGroupBox {
public:
    using TCustomGroupBox::TCustomGroupBox;
};

// --- list boxes -----------------------------------------------------------------------------------

class TCustomListBox;
class TCustomComboBox;

// Items of a list or combo box: the strings live in the control (so LB_* / CB_* messages and the items
// agree); an object may go with each string.
class TListControlItems : public TStrings {
public:
    AnsiString Get(int index) const override;
    int GetCount() const override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, TObject* object) override;
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* object) override;
    void Put(int index, const AnsiString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const AnsiString& s) const override;

protected:
    explicit TListControlItems(TWinControl* control) : FControl(control) {}
    virtual Cardinal Msg(int what) const = 0;   // 0 add, 1 insert, 2 delete, 3 reset, 4 gettext ...
    TWinControl* FControl;
};

class TListBoxStrings : public TListControlItems {
public:
    explicit TListBoxStrings(TCustomListBox* listBox);

protected:
    Cardinal Msg(int what) const override;
};

class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings* GetItems() const { return FItems.get(); }
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    int GetItemIndex() const;
    void SetItemIndex(int value);
    int GetCount() const { return static_cast<int>(FEntries.size()); }
    // The number of items of a virtual list (lbVirtual, lbVirtualOwnerDraw); their texts come from OnData.
    void SetCount(int value);
    // The selection state of an item (multi-select lists); EListError for a bad index.
    bool GetSelected(int index) const;
    void SetSelected(int index, bool value);
    int GetSelCount() const;
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool value) { FExtendedSelect = value; }
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool value);
    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    int GetItemHeight() const;
    void SetItemHeight(int value);
    int GetTopIndex() const { return FTopIndex; }
    void SetTopIndex(int value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The item under a client point; -1 when existing is true and there is none there.
    int ItemAtPos(const TPoint& pos, bool existing) const;
    TRect ItemRect(int index) const;
    void ClearSelection();
    void SelectAll();
    void Clear();
    void AddItem(const AnsiString& item, TObject* object);
    void DeleteSelected();
    TCanvas* GetCanvas() const { return FCanvas.get(); }
    TCanvas* Canvas() const { return FCanvas.get(); }
    TNativeView* NativeView() const { return FView; }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TLBGetDataEvent OnData;

protected:
    friend class TListBoxStrings;
    friend class TListControlItems;
    struct TEntry {
        WideString Text;
        TObject* Object = nullptr;
        bool Selected = false;
        int Height = 0;   // owner-draw variable
    };

    bool IsOwnerDraw() const { return FStyle != lbStandard && FStyle != lbVirtual; }
    bool IsVirtual() const { return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw; }
    // The text of an item: stored, or asked from OnData for a virtual list (a list that keeps wide texts
    // of its own may answer them).
    virtual WideString ItemText(int index) const;
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void DestroyWindowHandle() override;
    void PaintWindow(HDC dc) override;
    void Dispatch(TMessage& message) override;
    void WMLButtonDown(TWMMouse& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMKeyDown(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void CMFontChanged(TMessage& message) override;
    virtual void HandleListMessage(TMessage& message);
    virtual void CNCommand(TMessage& message);
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    int InsertEntry(int index, const WideString& text);   // sorted lists choose the index
    void MoveCaret(int index, TShiftState shift, bool byMouse);
    void SendSelChange();
    void PushToView();
    int VisibleRows() const;
    void MakeVisible(int index);

public:
    // The parts of the scroll bar a list drawn by the framework (owner-drawn lists, a combo box's
    // drop-down) draws beside its rows, in client coordinates (the bar lies right of the client area).
    using TScrollPart = TScrollBarPart;
    using enum TScrollBarPart;
    TScrollPart ScrollPartAt(TPoint clientPos) const;
    TRect ScrollPartRect(TScrollPart part) const;

protected:
    std::vector<TEntry> FEntries;
    int FItemIndex = -1;   // single select: the selection; multi select: the caret
    int FAnchorIndex = -1;

private:
    std::unique_ptr<TListBoxStrings> FItems;
    std::unique_ptr<TControlCanvas> FCanvas;
    TNativeView* FView = nullptr;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FSorted = false;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 0;   // 0: from the font
    int FTopIndex = 0;
    TBorderStyle FBorderStyle = bsSingle;
    TScrollBarMouse FScrollBarMouse{this};
    TScrollBarLayout ScrollBarLayout() const;
    void ScrollStep(TScrollPart part);
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

// --- combo boxes ----------------------------------------------------------------------------------

class TComboBoxStrings : public TListControlItems {
public:
    explicit TComboBoxStrings(TCustomComboBox* comboBox);

protected:
    Cardinal Msg(int what) const override;
};

class TCustomComboBox : public TTextEditControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TStrings* GetItems() const { return FItems.get(); }
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    bool GetDroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool value);
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value) { FDropDownCount = value > 0 ? value : 1; }
    int GetItemHeight() const;
    void SetItemHeight(int value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool value);
    // While the list is dropped down: the item the keys or the mouse point at (-1 none).
    int GetDropDownIndex() const { return FDropIndex; }
    // The list shown while the combo box is dropped down (a popup window below it; nullptr when closed).
    // The mouse moving over it tracks an item, a button released on an item picks it.
    TCustomListBox* GetDropDownList() const { return FDropList.get(); }
    void Clear();
    void AddItem(const AnsiString& item, TObject* object);
    TCanvas* GetCanvas() const { return FCanvas.get(); }
    TCanvas* Canvas() const { return FCanvas.get(); }

    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    friend class TComboBoxStrings;
    friend class TListControlItems;
    friend class TComboDropList;
    struct TEntry {
        WideString Text;
        TObject* Object = nullptr;
    };
    void SendChange() override;
    // The drop-down list picked an item (or was closed without one: index -1).
    void DropListPicked(int index);

    bool IsEditable() const { return FStyle == csDropDown || FStyle == csSimple; }
    // Where a press opens or closes the list.
    virtual bool OnDropButton(int x) const;
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
    void CNCommand(TMessage& message) override;
    bool EditKeyDown(Word key, TShiftState shift) override;
    bool EditChar(WideChar ch) override;
    void WMLButtonDown(TWMMouse& message) override;
    // The second press of a quick second click on the button comes as a double click: it opens or
    // closes the list as a press does.
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMGetDlgCode(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void CMCancelMode(TMessage& message);
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    // Whether DrawItem draws the list's items (the owner-draw styles, or a combo box that draws its own).
    virtual bool DrawsItems() const { return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable; }
    virtual void HandleComboMessage(TMessage& message);
    // Moves the selection to index and shows its text; sends CBN_SELCHANGE when byUser.
    void ChangeSelection(int index, bool byUser);
    int InsertEntry(int index, const WideString& text);
    void PushItems();

    std::vector<TEntry> FEntries;
    int FItemIndex = -1;

private:
    std::unique_ptr<TComboBoxStrings> FItems;
    std::unique_ptr<TControlCanvas> FCanvas;
    std::unique_ptr<TCustomListBox> FDropList;
    TComboBoxStyle FStyle = csDropDown;
    bool FDroppedDown = false;
    int FDropIndex = -1;
    int FDropDownCount = 8;
    int FItemHeight = 0;
    bool FSorted = false;
    bool FSelecting = false;
    int FDroppedWidth = 0;   // CB_SETDROPPEDWIDTH; belongs to the window, as the system's does
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

// --- scroll bar -----------------------------------------------------------------------------------

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* sender, TScrollCode scrollCode, int& scrollPos)>;

class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);
    ~TScrollBar() override;
    TScrollBarKind GetKind() const { return FKind; }
    void SetKind(TScrollBarKind value);
    int GetMin() const { return FMin; }
    void SetMin(int value) { SetParams(FPosition, value, FMax); }
    int GetMax() const { return FMax; }
    void SetMax(int value) { SetParams(FPosition, FMin, value); }
    int GetPosition() const { return FPosition; }
    void SetPosition(int value) { SetParams(value, FMin, FMax); }
    // Raises EInvalidOperation "Scroll bar property out of range" when max < min.
    void SetParams(int position, int min, int max);
    int GetPageSize() const { return FPageSize; }
    void SetPageSize(int value);
    int GetSmallChange() const { return FSmallChange; }
    void SetSmallChange(int value) { FSmallChange = value; }
    int GetLargeChange() const { return FLargeChange; }
    void SetLargeChange(int value) { FLargeChange = value; }
    // The scroll request a person makes (arrow, page area, thumb); what CN_HSCROLL/CN_VSCROLL carry.
    void Scroll(TScrollCode code, int thumbPos = 0);
    TNativeView* NativeView() const { return FView; }

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void DestroyWindowHandle() override;
    void Dispatch(TMessage& message) override;
    void WMKeyDown(TWMKey& message) override;
    void WMGetDlgCode(TMessage& message) override;
    // A notch of the wheel moves the bar three small changes (down: toward Max).
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    virtual void Change();
    void PushToView();

private:
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
    int FSmallChange = 1, FLargeChange = 1;
    TNativeView* FView = nullptr;
};

// Strips the accelerator marks from a caption ("&&" stays as one "&").
AnsiString StripHotKey(const AnsiString& text);
// The accelerator character of a caption (0: none), upper-cased.
WideChar GetHotKey(const WideString& text);
// True when ch is the accelerator of the caption (case-insensitive).
bool IsAccel(Word ch, const AnsiString& caption);
