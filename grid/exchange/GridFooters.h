// The two strips at the string grid's bottom edge: the floating footer (the grid's last row with column
// aggregates, a column of the current row, or a template filled from it) and the search bar (an edit,
// find next and previous, highlight, match case and close), each with the settings object the grid
// publishes for it.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "grid/core/CellProperties.h"

#include <functional>

class TVedIvuzedOvuv;
class TRudIvizButton;

// ---- floating footer ----

enum TFooterStyle { fsFixedLastRow, fsColumnPreview, fsCustomPreview };

using TCalcFooterEvent = std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value)>;
using TFooterPaintEvent = std::function<void(TObject* sender, int AColumn, TCanvas* Canvas, const TRect& ARect)>;

class TFloatingFooter : public TPersistent {
public:
    explicit TFloatingFooter(TVedIvuzedOvuv* grid) : FGrid(grid) {}

    // Copies the look, style and visibility; Height, EnableCalculation and OnCalcFooter stay.
    void Assign(TPersistent* source) override;
    // Repaints the footer strip.
    void Invalidate();

    int GetHeight() const { return FHeight; }
    // The strip takes height - 1 (also while hidden).
    void SetHeight(int value);
    bool GetVisible() const { return FVisible; }
    // Shows or hides the strip; with fsFixedLastRow the grid's last row becomes its footer row.
    void SetVisible(bool value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TFooterStyle GetFooterStyle() const { return FFooterStyle; }
    void SetFooterStyle(TFooterStyle value);
    int GetColumn() const { return FColumn; }
    void SetColumn(int value);
    AnsiString GetCustomTemplate() const { return FCustomTemplate; }
    void SetCustomTemplate(const AnsiString& value);
    bool GetCalculateHiddenRows() const { return FCalculateHiddenRows; }
    void SetCalculateHiddenRows(bool value) { FCalculateHiddenRows = value; }
    bool GetEnableCalculation() const { return FEnableCalculation; }
    void SetEnableCalculation(bool value) { FEnableCalculation = value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    // The aggregate of a real column; acNONE without a record in the footer cell.
    TColumnCalcType GetColumnCalc(int col) const;
    // Stores the aggregate in the footer cell's record (made when missing) and recalculates the column.
    void SetColumnCalc(int col, TColumnCalcType value);

    TCalcFooterEvent OnCalcFooter;

private:
    TVedIvuzedOvuv* FGrid;
    int FHeight = 0;
    bool FVisible = false;
    TColor FColor = clBtnFace;
    TFooterStyle FFooterStyle = fsFixedLastRow;
    int FColumn = 0;
    AnsiString FCustomTemplate;
    bool FCalculateHiddenRows = false;
    bool FEnableCalculation = true;
    bool FShowHint = false;
};

// The footer strip: a panel of the grid that paints by the footer's style.
class TFooterPanel : public TCustomPanel {
public:
    // The owner is the grid; any other owner is refused with EInvalidCast.
    explicit TFooterPanel(TComponent* owner);

    // A template with every <#n> tag replaced by the text of column n of the current row; a tag whose
    // n is no integer drops out, and an unclosed "<#" is kept as plain text.
    AnsiString HTMLColReplace(const AnsiString& text);
    // The rectangle mirrored across the client width when the grid reads right to left.
    TRect RTLCoord(const TRect& rect);
    // The column whose hint shows, -1 for none.
    int GetHintColumn() const { return FHintColumn; }
    // The column under client x: columns counted from the grid's first one; -1 past the last.
    int ColumnAt(int x);

protected:
    void CreateWnd() override;
    void Paint() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;

private:
    void PaintLastRow();
    void PaintColPreview();
    void PaintCustomPreview();
    // The footer area (cut to the columns' width) and the width of the columns shown.
    TRect FooterArea(int& width);
    TVedIvuzedOvuv* Grid() const { return FGrid; }

    TVedIvuzedOvuv* FGrid;
    int FHintColumn = -1;
};

// ---- search bar ----

class TSearchFooter : public TPersistent {
public:
    explicit TSearchFooter(TPersistent* owner);

    // Copies another search footer's look, captions, hints and search settings (not AutoSearch), quietly.
    void Assign(TPersistent* source) override;
    // Fires OnChange with the footer as sender.
    void Changed();

    bool GetShowFindPrev() const { return FShowFindPrev; }
    void SetShowFindPrev(bool value);
    bool GetShowFindNext() const { return FShowFindNext; }
    void SetShowFindNext(bool value);
    AnsiString GetFindNextCaption() const { return FFindNextCaption; }
    void SetFindNextCaption(const AnsiString& value);
    AnsiString GetFindPrevCaption() const { return FFindPrevCaption; }
    void SetFindPrevCaption(const AnsiString& value);
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    bool GetAutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    bool GetShowClose() const { return FShowClose; }
    void SetShowClose(bool value);
    bool GetShowHighLight() const { return FShowHighLight; }
    void SetShowHighLight(bool value);
    bool GetShowMatchCase() const { return FShowMatchCase; }
    void SetShowMatchCase(bool value);
    AnsiString GetMatchCaseCaption() const { return FMatchCaseCaption; }
    void SetMatchCaseCaption(const AnsiString& value);
    AnsiString GetHintClose() const { return FHintClose; }
    void SetHintClose(const AnsiString& value);
    AnsiString GetHintFindPrev() const { return FHintFindPrev; }
    void SetHintFindPrev(const AnsiString& value);
    AnsiString GetHintHighlight() const { return FHintHighlight; }
    void SetHintHighlight(const AnsiString& value);
    AnsiString GetHintFindNext() const { return FHintFindNext; }
    void SetHintFindNext(const AnsiString& value);
    AnsiString GetHighLightCaption() const { return FHighLightCaption; }
    void SetHighLightCaption(const AnsiString& value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* value);

    bool AutoSearch = true;
    int SearchColumn = -1;
    bool SearchActiveColumnOnly = false;
    // The text of the last find next or previous without AutoSearch.
    AnsiString FLastSearchText;
    TNotifyEvent OnChange;

private:
    void SetAndNotify(AnsiString& field, const AnsiString& value);
    bool FShowFindPrev = true;
    bool FShowFindNext = true;
    AnsiString FFindNextCaption = "Find next";
    AnsiString FFindPrevCaption = "Find previous";
    TColor FColorTo = clBtnFace;
    TColor FColor = clWhite;
    bool FVisible = false;
    bool FAutoThemeAdapt = false;
    bool FShowClose = true;
    bool FShowHighLight = true;
    bool FShowMatchCase = true;
    AnsiString FMatchCaseCaption = "Match case";
    AnsiString FHintClose = "Close";
    AnsiString FHintFindPrev = "Find previous occurence";
    AnsiString FHintHighlight = "Highlight occurences";
    AnsiString FHintFindNext = "Find next occurence";
    AnsiString FHighLightCaption = "Highlight";
    std::unique_ptr<TFont> FFont;
};

// The search bar itself: its child controls and their layout; the grid handles its five events.
class TSearchPanel : public TPanel {
public:
    explicit TSearchPanel(TComponent* owner);

    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor value);

    TEdit* SearchEdit() const { return FSearchEdit; }
    TRudIvizButton* FindNextButton() const { return FFindNextButton; }
    TRudIvizButton* FindPrevButton() const { return FFindPrevButton; }
    TRudIvizButton* CloseButton() const { return FCloseButton; }
    TRudIvizButton* HighlightButton() const { return FHighlightButton; }
    TCheckBox* MatchCaseBox() const { return FMatchCaseBox; }

    // The child controls' own handlers: each fires the matching event with the panel as sender.
    void EditChange(TObject* sender);
    void ForwardClick(TObject* sender);
    void BackwardClick(TObject* sender);
    void ExitClick(TObject* sender);
    void HighlightClick(TObject* sender);

    // The footer's captions and hints as the bar last took them.
    AnsiString FFindNextCaption, FFindPrevCaption, FHighlightCaption, FMatchCaseCaption;
    AnsiString FFindNextHint, FFindPrevHint, FHighlightHint, FCloseHint;

    TNotifyEvent OnForwardClick;
    TNotifyEvent OnBackwardClick;
    TNotifyEvent OnEditChange;
    TNotifyEvent OnExitClick;
    TNotifyEvent OnHighlightClick;

protected:
    void CreateWnd() override;
    void Paint() override;

private:
    TEdit* FSearchEdit;
    TRudIvizButton* FFindNextButton;
    TRudIvizButton* FFindPrevButton;
    TRudIvizButton* FCloseButton;
    TRudIvizButton* FHighlightButton;
    TCheckBox* FMatchCaseBox;
    TColor FColorTo = clNone;
};
