// An edit with a small push button inside its right end (F4 or a click on the button fires OnClickBtn),
// its button parts, and the variant that shows a unit between the text and the button and picks the
// unit from a menu.
#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/StdCtrls.h"

#include <memory>

class TPopupMenu;

// A speed button painted themed, flat or classic, with hot tracking.
class TGxSpeedButton : public TSpeedButton {
public:
    explicit TGxSpeedButton(TComponent* owner);
    bool GetIsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool value);
    // Its own flat look, apart from the framework button's.
    bool GetFlat() const { return FOwnFlat; }
    void SetFlat(bool value);
    bool GetHot() const { return FHot; }

protected:
    void Paint() override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;

private:
    bool FIsWinXP = false;
    bool FOwnFlat = false;
    bool FHot = false;
};

// A small window holding one TGxSpeedButton that fills it; a left button released after a press on it
// fires OnClick.
class TSgEditButton : public TWinControl {
public:
    explicit TSgEditButton(TComponent* owner);

    TBitmap* GetGlyph() const { return FButton->GetGlyph(); }
    void SetGlyph(TBitmap* value) { FButton->SetGlyph(value); }
    WideString GetButtonCaption() const { return FButton->GetWideText(); }
    void SetButtonCaption(const WideString& value) { FButton->SetWideText(value); }
    int GetNumGlyphs() const { return FButton->GetNumGlyphs(); }
    void SetNumGlyphs(int value) { FButton->SetNumGlyphs(value); }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    TGxSpeedButton* GetSpeedButton() const { return FButton; }
    void SetBounds(int left, int top, int width, int height) override;
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnClick;

protected:
    void Loaded() override;
    void WMSize(TWMSize& message) override;

private:
    void BtnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FitButton();
    TGxSpeedButton* FButton = nullptr;
    TWinControl* FFocusControl = nullptr;
    bool FFlat = false;
};

// The edit with the embedded button, on any edit of the framework (the Unicode edit of Sguni too).
template <class TBase>
class TSgButtonEdit : public TBase {
public:
    explicit TSgButtonEdit(TComponent* owner);
    ~TSgButtonEdit() override;

    TBitmap* GetGlyph() const { return FButton->GetGlyph(); }
    void SetGlyph(TBitmap* value) { FButton->SetGlyph(value); }
    WideString GetButtonCaption() const { return FButton->GetButtonCaption(); }
    void SetButtonCaption(const WideString& value) { FButton->SetButtonCaption(value); }
    // Reads the last width set (0 until then), while the button itself starts 18 wide. Widths are cut
    // to 0 to 32767 pixels, as is the unit width.
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    bool GetEditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool value) { FEditorEnabled = value; }
    bool GetRightAlign() const { return FRightAlign; }
    void SetRightAlign(bool value);
    bool GetIsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool value);
    TSgEditButton* GetButton() const { return FButton; }
    // The font's text height plus a quarter of the smaller of it and the system font's.
    int GetMinHeight() const;

    // F4 in the edit (sender: the edit) or a click on the button (sender: the button control).
    TNotifyEvent OnClickBtn;

protected:
    virtual void BtnClick(TObject* sender);
    void SetEditRect();
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void WMChar(TWMKey& message) override;
    void WMSize(TWMSize& message) override;
    void CMEnter(TMessage& message) override;

    int FUnitWidth = 0;   // room for a unit text between the text and the button

private:
    TSgEditButton* FButton = nullptr;
    bool FEditorEnabled = true;
    bool FRightAlign = false;
    int FButtonWidth = 0;
    bool FIsWinXP = false;
};

extern template class TSgButtonEdit<TCustomEdit>;

// The edit with the embedded button; it starts with the text 0.
class TSgEditBtn : public TSgButtonEdit<TCustomEdit> {
public:
    explicit TSgEditBtn(TComponent* owner);
};

class TSgUnitLabel;

// The edit with a unit text left of the button; the button opens a menu of the units.
class TSgUnitEditBtn : public TSgEditBtn {
public:
    explicit TSgUnitEditBtn(TComponent* owner);
    ~TSgUnitEditBtn() override;

    TStrings* GetUnits() const { return FUnits.get(); }
    void SetUnits(TStrings* value);
    AnsiString GetUnitID() const { return FUnitID; }
    void SetUnitID(const AnsiString& value);
    // The UnitSpace property: room for the unit text; the writer updates the edit rectangle and repaints.
    int GetUnitSize() const { return FUnitWidth; }
    void SetUnitSize(int value);
    // The menu of units the button opened last (nullptr before the first click).
    TPopupMenu* GetUnitsMenu() const { return FMenu.get(); }

protected:
    void BtnClick(TObject* sender) override;
    void Dispatch(TMessage& message) override;
    void WMSize(TWMSize& message) override;

private:
    void PlaceUnitLabel();
    std::unique_ptr<TStringList> FUnits;
    AnsiString FUnitID;
    std::unique_ptr<TPopupMenu> FMenu;
    TSgUnitLabel* FUnitLabel = nullptr;
};
