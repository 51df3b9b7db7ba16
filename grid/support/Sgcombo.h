// The grid's flat combo box: a combo box that paints its own flat border and drop-down button, turns
// its border sunken while hot or focused, and takes its parent's colour while disabled. The same
// painting, with small differences, serves the Unicode combo box of Sguni.
#pragma once

#include "controls/unicode/Uktstdctrls.h"

// The framework's combo box with the completion of typed text from the items that every combo box of
// the Unicode kit has.
using TSgComboBase = TUktComboCompletion<TUktWideTextControl<TComboBox>>;

// The width of a vertical scroll bar in the framework's classic metrics (SM_CXVSCROLL).
constexpr int SgScrollBarWidth = 17;

// The flat painting on top of a combo box. UniLook selects the Unicode combo's variant of the button and
// its border.
template <class TBase, bool UniLook>
class TSgFlatCombo : public TBase {
public:
    explicit TSgFlatCombo(TComponent* owner);

    bool GetAutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool value) { FAutoFocus = value; }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    bool GetEtched() const { return FEtched; }
    void SetEtched(bool value);
    bool GetFocusBorder() const { return FFocusBorder; }
    void SetFocusBorder(bool value);
    // 14 to 32 pixels; other values are ignored.
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    // The dropped list's width; 0 leaves the combo box's own width.
    int GetDropWidth() const { return FDropWidth; }
    void SetDropWidth(int value);
    // Set by the grid while visual styles are in use: the button is drawn by the theme.
    bool GetIsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool value);
    bool GetHot() const { return FHot; }
    // The sunken border of a hot or focused control (with FocusBorder), and the button's 3D state.
    bool Border3D() const;
    bool Button3D() const;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWindowHandle() override;
    void WMPaint(TWMPaint& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    void WMLButtonDown(TWMMouse& message) override;
    bool OnDropButton(int x) const override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CNCommand(TMessage& message) override;
    void PushToView() override;
    void ShowSelectionOnView() override;
    void Dispatch(TMessage& message) override;

private:
    // True while the window is the one the flat combo paints itself.
    bool Painted() const { return FOwnWindow && this->HandleAllocated(); }
    void PaintText(HDC dc);
    void DrawButton(HDC dc);
    void DrawBorders(HDC dc);
    int CharFromPos(int x);

    bool FAutoFocus = false;
    bool FFlat = true;
    bool FEtched = false;
    bool FFocusBorder = false;
    int FButtonWidth = SgScrollBarWidth + 4;
    int FDropWidth = 0;
    bool FIsWinXP = false;
    bool FHot = false;
    bool FOwnWindow = false;
    TColor FSavedColor;
    bool FSavedParentColor;
};

extern template class TSgFlatCombo<TSgComboBase, false>;

class TSGCustomCombo : public TSgFlatCombo<TSgComboBase, false> {
public:
    using TSgFlatCombo<TSgComboBase, false>::TSgFlatCombo;
    // The version packed one number per byte, major first: 1.2.0.0.
    virtual Cardinal GetVersionNr() const;
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}
};

class TSGComboBox : public TSGCustomCombo {
public:
    using TSGCustomCombo::TSGCustomCombo;
};
