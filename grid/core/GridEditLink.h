// The base of user-written cell editors for edCustom cells: the grid drives whatever control a descendant
// supplies, inside the cell or in a borderless popup form. Each link owns its own popup form.
#pragma once

#include "framework/controls/Forms.h"

#include <memory>

class TVedIvuzedOvuv;

enum TEditStyle { esInplace, esPopup };

class TEditLink : public TComponent {
public:
    explicit TEditLink(TComponent* owner);
    ~TEditLink() override;

    // The key protocol, meant as the OnKeyDown handler of the descendant's control.
    virtual void EditKeyDown(TObject* sender, Word& key, TShiftState shift);
    virtual TWinControl* GetEditControl() { return nullptr; }
    virtual void CreateEditor(TWinControl* /*parent*/) {}
    virtual void DestroyEditor() {}
    // Shows and focuses the control (Value) or gives the focus to the grid.
    virtual void SetFocus(bool value);
    virtual void SetRect(TRect r);
    virtual void SetVisible(bool value);
    virtual void SetProperties() {}
    virtual void SetCellProps(TColor /*color*/, TFont* /*font*/) {}
    virtual AnsiString GetEditorValue() { return ""; }
    virtual void SetEditorValue(const AnsiString& /*value*/) {}

    // Meant as the OnExit of the descendant's control.
    void EditExit(TObject* sender);
    // The popup form's deactivation.
    void FormExit(TObject* sender);
    AnsiString GetCellValue();
    void SetCellValue(const AnsiString& value);
    // The popup form with esPopup, the grid with esInplace.
    TWinControl* GetParent();
    void RestoreWinProc();
    void HideEditor();

    TVedIvuzedOvuv* GetGrid() const { return FGrid; }
    void SetGrid(TVedIvuzedOvuv* grid) { FGrid = grid; }
    void SetEditCell(int realCol, int row)
    {
        FEditCol = realCol;
        FEditRow = row;
    }
    int GetEditCol() const { return FEditCol; }
    int GetEditRow() const { return FEditRow; }
    // The link's popup form, made on first use, placed at a screen point and shown.
    TForm* ShowPopupForm(TPoint at);
    TForm* GetPopupForm() const { return FPopupForm.get(); }

    TEditStyle EditStyle = esInplace;
    int PopupLeft = -1;
    int PopupTop = -1;
    int PopupWidth = 0;
    int PopupHeight = 0;
    bool AutoPopupWidth = false;
    bool WantKeyLeftRight = false;
    bool WantKeyUpDown = false;
    bool WantKeyHomeEnd = false;
    bool WantKeyPriorNext = false;
    bool WantKeyReturn = false;
    bool WantKeyEscape = false;
    int Tag = 0;

private:
    void FocusGridForced();
    TVedIvuzedOvuv* FGrid = nullptr;
    int FEditCol = -1;
    int FEditRow = -1;
    bool FForcedExit = false;
    std::unique_ptr<TForm> FPopupForm;
    // The control's own window procedure while the grid answers its dialog code.
    TWndMethod FSavedWndProc;
    TWinControl* FSubclassed = nullptr;
};
