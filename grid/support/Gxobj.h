// Auxiliary objects of the string grid: integer lists that remember the cell they belong to, the
// list of sort columns with their directions, the list of controls placed in cells, pictures named by
// file, and the themed push button of the grid's find bar.
#pragma once

#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/core/Classes.h"
#include "framework/graphics/Graphics.h"

#include <array>
#include <functional>

class TControl;

// Told of a change of a list that belongs to a cell.
using TImageChangeEvent = std::function<void(TObject* sender, int acol, int arow)>;

// 32-bit signed integers in a list's slots, with the cell they belong to.
class TIntList : public TList {
public:
    TIntList(int col, int row);

    int GetInteger(int index) const;
    // Fires OnChange.
    void SetInteger(int index, int value);
    int Items(int index) const { return GetInteger(index); }
    // Add and Delete fire OnChange; Insert and Clear do not.
    int Add(int value);
    void Delete(int index);
    void Insert(int index, int value);
    int IndexOf(int value) const;
    // The items as decimal numbers joined by ",". Writing takes comma text (blanks skipped): the
    // list is cleared and each part added; a part that is not an integer raises EConvertError and
    // the parts before it stay.
    AnsiString GetStrValue() const;
    void SetStrValue(const AnsiString& value);

    int GetCol() const { return FCol; }
    int GetRow() const { return FRow; }

    TImageChangeEvent OnChange;

protected:
    void Changed();

private:
    int FCol;
    int FRow;
};

// Sort columns in priority order: the column in bits 0-30, bit 31 set for a descending column.
class TSortIndexList : public TIntList {
public:
    TSortIndexList() : TIntList(0, 0) {}

    static constexpr unsigned DescendingBit = 0x80000000u;

    void AddIndex(int column, bool ascending);
    // The position of the column's entry, or -1.
    int FindIndex(int column) const;
    // Flips the direction of the column's entry; nothing when the column is absent.
    void ToggleIndex(int column);
    int GetSortColumns(int position) const;
    // Replaces the column and keeps the direction.
    void SetSortColumns(int position, int column);
    // True for an ascending entry (bit 31 clear), the sense AddIndex gives the flag.
    bool GetSortDirections(int position) const;
    void SetSortDirections(int position, bool ascending);
};

// A control placed in a cell.
class TControlItem : public TObject {
public:
    TControlItem(int col, int row, TControl* control) : FCol(col), FRow(row), FControl(control) {}

    int GetCol() const { return FCol; }
    int GetRow() const { return FRow; }
    TControl* GetControl() const { return FControl; }

private:
    int FCol;
    int FRow;
    TControl* FControl;
};

// The controls placed in cells. The list owns its items, not the controls.
class TControlList : public TList {
public:
    TControlList() = default;
    ~TControlList() override;

    int AddControl(int col, int row, TControl* control);
    // The first item for the cell, or -1.
    int ControlIndex(int col, int row) const;
    TControlItem* GetControl(int index) const;
    // True when a windowed control of the list has this window handle.
    bool HasHandle(HWND handle) const;
    void RemoveControl(int index);
};

// A picture the grid shows by file name: the file is read when the name is set (for its size) and again
// on every draw. A file that cannot be read raises the framework picture's error; the name is stored
// all the same and the size keeps its previous value.
class TFilePicture : public TPersistent {
public:
    TFilePicture() = default;
    // Copies the name and size of another TFilePicture without reading the file; any other source
    // raises the framework's assignment error.
    void Assign(TPersistent* source) override;

    AnsiString GetFilename() const { return FFilename; }
    void SetFileName(const AnsiString& name);
    // The name and size as a stored cell recorded them, without reading the file.
    void SetStored(const AnsiString& name, int width, int height)
    {
        FFilename = name;
        FWidth = width;
        FHeight = height;
    }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    // Stretches the file's picture into rect; nothing when no file name is set.
    void DrawPicture(TCanvas* canvas, const TRect& rect);

private:
    AnsiString FFilename;
    int FWidth = 0;
    int FHeight = 0;
};

// ---- Drop arrows and the dragged column's caption ----------------------------------------------

class TCustomImageList;

enum TArrowDirection { arrUp, arrDown, arrLeft, arrRight };

// A small lime arrow (11 x 11 pixels at most) marking a drop position while columns are dragged. The
// window takes the arrow's outline as its region. arrLeft points right and arrRight points left: the
// grid places each beside the edge it marks.
class TArrowWindow : public TPanel {
public:
    TArrowWindow(TComponent* owner, TArrowDirection direction);
    TArrowDirection GetDirection() const { return FDirection; }
    // The outline's seven corners for a direction.
    static std::array<TPoint, 7> Outline(TArrowDirection direction);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Paint() override;

private:
    TArrowDirection FDirection;
    std::array<TPoint, 7> FArrow{};
};

// The floating caption shown at a column header while the column is dragged: a disabled, bordered
// topmost popup that paints its caption plainly (centred, with an ellipsis) or, when it holds an end
// tag, as cell markup. Changing the fields does not repaint by itself.
class TPopupButton : public TCustomControl {
public:
    explicit TPopupButton(TComponent* owner);

    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value) { FFlat = value; }
    TColor GetGradFrom() const { return FGradFrom; }
    void SetGradFrom(TColor value) { FGradFrom = value; }
    TColor GetGradTo() const { return FGradTo; }
    void SetGradTo(TColor value) { FGradTo = value; }
    TCustomImageList* GetCaptionImages() const { return FCaptionImages; }
    void SetCaptionImages(TCustomImageList* value) { FCaptionImages = value; }
    // Paints the caption onto canvas over rect (what Paint does with the control's own canvas).
    void PaintTo(TCanvas* canvas, const TRect& rect);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    bool FFlat = false;
    TColor FGradFrom = clNone;
    TColor FGradTo = clNone;
    TCustomImageList* FCaptionImages = nullptr;
};

// ---- Themed grid button -------------------------------------------------------------------------

enum TRudIvizButtonStyle { tasButton, tasCheck };

class TRudIvizButton;

// Ties a TRudIvizButton to an action: caption, Down (the action's Checked) and the group follow it.
class TRudIvizButtonActionLink : public TControlActionLink {
public:
    explicit TRudIvizButtonActionLink(TRudIvizButton* client);
    bool IsCaptionLinked() const override;
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetCaption(const AnsiString& value) override;
    void SetChecked(bool value) override;
    void SetGroupIndex(int value) override;

protected:
    void AssignClient() override;
    TRudIvizButton* FClient;
};

// A windowless push button with hot tracking, an optional check style, glyphs by state with a drop
// shadow, gradient faces by state, rounded corners, an optional drop-down part, and colour looks that
// follow the visual style's colour scheme.
class TRudIvizButton : public TGraphicControl {
public:
    explicit TRudIvizButton(TComponent* owner);
    ~TRudIvizButton() override;

    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool GetAutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    bool GetAutoXPStyle() const { return FAutoXPStyle; }
    void SetAutoXPStyle(bool value) { FAutoXPStyle = value; }
    TColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor GetBorderDownColor() const { return FBorderDownColor; }
    void SetBorderDownColor(TColor value) { FBorderDownColor = value; }
    TColor GetBorderHotColor() const { return FBorderHotColor; }
    void SetBorderHotColor(TColor value) { FBorderHotColor = value; }
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor value);
    TColor GetColorHot() const { return FColorHot; }
    void SetColorHot(TColor value) { FColorHot = value; }
    TColor GetColorHotTo() const { return FColorHotTo; }
    void SetColorHotTo(TColor value) { FColorHotTo = value; }
    TColor GetColorDown() const { return FColorDown; }
    void SetColorDown(TColor value) { FColorDown = value; }
    TColor GetColorDownTo() const { return FColorDownTo; }
    void SetColorDownTo(TColor value) { FColorDownTo = value; }
    TColor GetColorChecked() const { return FColorChecked; }
    void SetColorChecked(TColor value);
    TColor GetColorCheckedTo() const { return FColorCheckedTo; }
    void SetColorCheckedTo(TColor value);
    bool GetDown() const { return FDown; }
    void SetDown(bool value);
    bool GetDropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool value);
    TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Copies the bitmap; an empty GlyphDisabled becomes its grey copy.
    void SetGlyph(TBitmap* value);
    TBitmap* GetGlyphHot() const { return FGlyphHot.get(); }
    void SetGlyphHot(TBitmap* value) { FGlyphHot->Assign(value); }
    TBitmap* GetGlyphDown() const { return FGlyphDown.get(); }
    void SetGlyphDown(TBitmap* value) { FGlyphDown->Assign(value); }
    TBitmap* GetGlyphDisabled() const { return FGlyphDisabled.get(); }
    void SetGlyphDisabled(TBitmap* value) { FGlyphDisabled->Assign(value); }
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int GetMargin() const { return FMargin; }
    // Values below -1 are refused.
    void SetMargin(int value);
    bool GetRounded() const { return FRounded; }
    void SetRounded(bool value);
    bool GetShaded() const { return FShaded; }
    // Switching it on remakes the glyph's shadow.
    void SetShaded(bool value);
    bool GetShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int value);
    TRudIvizButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TRudIvizButtonStyle value);
    TButtonState GetState() const { return FState; }
    bool GetHot() const { return FHot; }
    TBitmap* GetShadow() const { return FShadow.get(); }

    // Applies the colour look of the visual style's colour scheme (look 1 without one).
    void ThemeAdapt();
    // Colour looks 0 to 6; other numbers change nothing.
    void SetLook(int look);

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void WndProc(TMessage& message) override;

    TNotifyEvent OnDropDown;

protected:
    // The button's link also follows the action's Checked and GroupIndex.
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMSysColorChange(TMessage& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;

private:
    friend class TRudIvizButtonActionLink;

    void GenerateShade();
    void UpdateTracking();
    void UpdateExclusive();
    void CMButtonPressed(TMessage& message);
    void CMDialogChar(TMessage& message);
    bool Designing() const;
    void DrawButtonGlyph(TCanvas* canvas, const TPoint& position, TButtonState state);
    void DrawButtonText(TCanvas* canvas, TRect textRect, TButtonState state);

    std::unique_ptr<TBitmap> FGlyph;
    std::unique_ptr<TBitmap> FGlyphHot;
    std::unique_ptr<TBitmap> FGlyphDown;
    std::unique_ptr<TBitmap> FGlyphDisabled;
    std::unique_ptr<TBitmap> FShadow;
    bool FAllowAllUp = false;
    bool FAutoThemeAdapt = false;
    bool FAutoXPStyle = false;
    TColor FBorderColor = clNone;
    TColor FBorderDownColor = clNone;
    TColor FBorderHotColor = clNone;
    TColor FColorTo = clNone;
    TColor FColorHot = 0;
    TColor FColorHotTo = clNone;
    TColor FColorDown = 0;
    TColor FColorDownTo = clNone;
    TColor FColorChecked = clGray;
    TColor FColorCheckedTo = clNone;
    bool FDown = false;
    bool FDropDownButton = false;
    TPopupMenu* FDropDownMenu = nullptr;
    bool FFlat = false;
    int FGroupIndex = 0;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    bool FRounded = false;
    bool FShaded = true;
    bool FShowCaption = true;
    int FSpacing = 4;
    TRudIvizButtonStyle FStyle = tasButton;
    TButtonState FState = bsUp;
    bool FHot = false;
    bool FDragging = false;
};
