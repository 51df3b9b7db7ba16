// The string grid's groups of options, each a small persistent object the grid owns and publishes: row
// nodes, sizing while typing, mouse and keyboard behaviour, column sizes, HTML export, sorting, the look of
// in-cell controls, the filter, the background, row bands, grouping and modified-row marks; besides them
// a hidden row's record and the component that listens to cell changes.
// A setter stores; where said it repaints the grid. Assign takes only an object of the same class and
// copies what its class copies (some classes leave some properties alone on purpose).
#pragma once

#include "framework/controls/Grids.h"
#include "framework/graphics/Graphics.h"

#include <cstdint>
#include <memory>

class TVedIvuzedOvuv;
class TIntList;

enum TNodeType { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };

class TCellNode : public TPersistent {
public:
    explicit TCellNode(TVedIvuzedOvuv* grid);
    ~TCellNode() override;
    void Assign(TPersistent* source) override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    bool GetExpandOne() const { return FExpandOne; }
    void SetExpandOne(bool value) { FExpandOne = value; }
    TNodeType GetNodeType() const { return FNodeType; }
    void SetNodeType(TNodeType value);
    TColor GetNodeColor() const { return FNodeColor; }
    void SetNodeColor(TColor value) { FNodeColor = value; }
    int GetNodeIndent() const { return FNodeIndent; }
    void SetNodeIndent(int value);
    TBitmap* GetExpandGlyph() const { return FExpandGlyph.get(); }
    void SetExpandGlyph(TBitmap* value) { FExpandGlyph->Assign(value); }
    TBitmap* GetContractGlyph() const { return FContractGlyph.get(); }
    void SetContractGlyph(TBitmap* value) { FContractGlyph->Assign(value); }
    bool GetShowTree() const { return FShowTree; }
    void SetShowTree(bool value);
    bool GetShowTreeFull() const { return FShowTreeFull; }
    void SetShowTreeFull(bool value);
    TColor GetTreeColor() const { return FTreeColor; }
    void SetTreeColor(TColor value);

private:
    void Repaint();
    TVedIvuzedOvuv* FGrid;
    TColor FColor = clSilver;
    bool FExpandOne = false;
    TNodeType FNodeType = cnXP;
    TColor FNodeColor = clBlack;
    int FNodeIndent = 12;
    std::unique_ptr<TBitmap> FExpandGlyph;
    std::unique_ptr<TBitmap> FContractGlyph;
    bool FShowTree = true;
    bool FShowTreeFull = true;
    TColor FTreeColor = clGray;
};

class TSizeWhileTyping : public TPersistent {
public:
    bool Height = false;
    bool Width = false;
};

enum TGridFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TWheelAction { waMoveSelection, waScroll };

class TMouseActions : public TPersistent {
public:
    explicit TMouseActions(TVedIvuzedOvuv* grid) : FGrid(grid) {}
    // Copies everything except HotmailRowSelect and SizeFixedRow.
    void Assign(TPersistent* source) override;

    bool GetHotmailRowSelect() const { return FHotmailRowSelect; }
    void SetHotmailRowSelect(bool value);

    bool AllColumnSize = false;
    bool AllRowSize = false;
    bool AllSelect = false;
    bool AutoSizeColOnDblClick = true;
    bool CaretPositioning = false;
    bool CheckAllCheck = false;
    bool ColSelect = false;
    bool DirectComboDrop = false;
    bool DirectDateDrop = false;
    bool DirectEdit = false;
    // The three disjunct selections are exclusive while the grid is being designed: switching one on
    // there switches the other two off; at run time all three may be on.
    enum TDisjunct { djRow, djCol, djCell };
    // Reads as a bool; assigning it goes through SetDisjunct.
    class TDisjunctSwitch {
    public:
        operator bool() const { return FValue; }
        TDisjunctSwitch& operator=(bool value)
        {
            FOwner->SetDisjunct(FKind, value);
            return *this;
        }
        TDisjunctSwitch& operator=(const TDisjunctSwitch& other) { return *this = other.FValue; }
        TDisjunctSwitch(const TDisjunctSwitch&) = delete;

    private:
        friend class TMouseActions;
        TDisjunctSwitch(TMouseActions* owner, TDisjunct kind) : FOwner(owner), FKind(kind) {}
        TMouseActions* FOwner;
        TDisjunct FKind;
        bool FValue = false;
    };
    bool GetDisjunct(TDisjunct kind) const { return Switch(kind).FValue; }
    void SetDisjunct(TDisjunct kind, bool value);
    TDisjunctSwitch DisjunctRowSelect{this, djRow};
    TDisjunctSwitch DisjunctColSelect{this, djCol};
    TDisjunctSwitch DisjunctCellSelect{this, djCell};
    TGridFixedCellEdit FixedRowsEdit = fceNone;
    TGridFixedCellEdit FixedColsEdit = fceNone;
    bool MoveRowOnNodeClick = false;
    bool NoAutoRangeScroll = false;
    bool NodeAllExpandContract = false;
    bool NoScrollOnPartialRow = false;
    bool PreciseCheckBoxCheck = false;
    bool RangeSelectAndEdit = false;
    bool RowSelect = false;
    bool RowSelectPersistent = false;
    bool SelectOnRightClick = false;
    bool SizeFixedCol = false;
    bool SizeFixedRow = false;
    int WheelIncrement = 0;
    TWheelAction WheelAction = waMoveSelection;

private:
    const TDisjunctSwitch& Switch(TDisjunct kind) const
    {
        return kind == djRow ? DisjunctRowSelect : kind == djCol ? DisjunctColSelect : DisjunctCellSelect;
    }
    TDisjunctSwitch& Switch(TDisjunct kind)
    {
        return kind == djRow ? DisjunctRowSelect : kind == djCol ? DisjunctColSelect : DisjunctCellSelect;
    }
    TVedIvuzedOvuv* FGrid;
    bool FHotmailRowSelect = false;
};

enum TColumnSizeLocation { clRegistry, clIniFile };

// Column widths kept between sessions and the stretched column. Switching Stretch on stretches the
// column at once when the grid has a parent; later size changes keep it stretched.
class TColumnSize : public TPersistent {
public:
    explicit TColumnSize(TVedIvuzedOvuv* grid) : FGrid(grid) {}
    TVedIvuzedOvuv* GetGrid() const { return FGrid; }

    bool Save = false;
    AnsiString Key;
    AnsiString Section;
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);
    int StretchColumn = -1;
    bool SynchWithGrid = false;
    TColumnSizeLocation Location = clRegistry;

private:
    TVedIvuzedOvuv* FGrid;
    bool FStretch = false;
};

enum TAdvanceDirection { adLeftRight, adTopBottom };
enum TInsertPosition { pInsertBefore, pInsertAfter };
enum THomeEndAction { heFirstLastColumn, heFirstLastRow };

class TNavigation : public TPersistent {
public:
    void Assign(TPersistent* source) override;

    bool AllowInsertRow = false;
    bool AllowDeleteRow = false;
    bool AlwaysEdit = false;
    bool AdvanceOnEnter = false;
    bool AdvanceInsert = false;
    bool AutoGotoWhenSorted = false;
    bool AutoGotoIncremental = false;
    bool AutoComboDropSize = false;
    bool AllowClipboardShortCuts = false;
    bool AllowCtrlEnter = true;
    bool AllowSmartClipboard = false;
    bool AllowRTFClipboard = false;
    bool AllowFmtClipboard = false;
    bool AllowClipboardAlways = false;
    bool AllowClipboardRowGrow = true;
    bool AllowClipboardColGrow = true;
    bool AdvanceAuto = false;
    bool AppendOnArrowDown = false;
    bool EditSelectAll = true;
    bool CursorWalkEditor = false;
    bool MoveRowOnSort = false;
    bool ImproveMaskSel = false;
    bool CopyHTMLTagsToClipboard = true;
    bool KeepHorizScroll = false;
    bool LineFeedOnEnter = false;
    bool SkipFixedCells = true;
    bool TabToNextAtEnd = false;
    TAdvanceDirection AdvanceDirection = adLeftRight;
    TAdvanceDirection TabAdvanceDirection = adLeftRight;
    TInsertPosition InsertPosition = pInsertBefore;
    THomeEndAction HomeEndKey = heFirstLastColumn;
};

class THTMLSettings : public TPersistent {
public:
    THTMLSettings();
    ~THTMLSettings() override;
    void Assign(TPersistent* source) override;
    // The column widths the export fills.
    TIntList* GetColWidths() const { return FColWidths.get(); }

    int BorderSize = 1;
    int CellSpacing = 0;
    int CellPadding = 0;
    bool SaveColor = true;
    bool SaveFonts = true;
    AnsiString FooterFile;
    AnsiString HeaderFile;
    AnsiString TableStyle;
    AnsiString PrefixTag;
    AnsiString SuffixTag;
    int Width = 100;
    bool XHTML = false;
    bool ConvertSpecialChars = false;
    bool AutoPreview = false;
    bool NonBreakingText = false;

private:
    std::unique_ptr<TIntList> FColWidths;
};

enum TSortBlankPosition { blFirst, blLast };
enum TSortDirection { sdAscending, sdDescending };

class TSortSettings : public TPersistent {
public:
    explicit TSortSettings(TVedIvuzedOvuv* grid);
    ~TSortSettings() override;
    void Assign(TPersistent* source) override;

    bool GetShow() const { return FShow; }
    void SetShow(bool value);
    int GetRow() const { return FRow; }
    // The sort row lies in the fixed rows: Exception "Sort row should be smaller than number of fixed
    // rows" otherwise, the old value kept.
    void SetRow(int value);
    TBitmap* GetUpGlyph() const { return FUpGlyph.get(); }
    void SetUpGlyph(TBitmap* value) { FUpGlyph->Assign(value); }
    TBitmap* GetDownGlyph() const { return FDownGlyph.get(); }
    void SetDownGlyph(TBitmap* value) { FDownGlyph->Assign(value); }
    TBitmap* GetIndexUpGlyph() const { return FIndexUpGlyph.get(); }
    void SetIndexUpGlyph(TBitmap* value) { FIndexUpGlyph->Assign(value); }
    TBitmap* GetIndexDownGlyph() const { return FIndexDownGlyph.get(); }
    void SetIndexDownGlyph(TBitmap* value) { FIndexDownGlyph->Assign(value); }

    bool AutoSortForGrouping = true;
    bool AutoColumnMerge = false;
    int Column = 0;
    bool IndexShow = false;
    TColor IndexColor = clYellow;
    bool Full = true;
    bool SingleColumn = false;
    bool IgnoreBlanks = false;
    TSortBlankPosition BlankPos = blFirst;
    bool AutoFormat = true;
    TSortDirection Direction = sdAscending;
    TSortDirection InitSortDirection = sdAscending;
    bool FixedCols = false;
    bool NormalCellsOnly = false;
    bool UndoSort = false;

private:
    TVedIvuzedOvuv* FGrid;
    bool FShow = false;
    int FRow = 0;
    std::unique_ptr<TBitmap> FUpGlyph, FDownGlyph, FIndexUpGlyph, FIndexDownGlyph;
};

// The framework's control-style set has the same name, so the grid unit qualifies its own.
namespace Rudiviz {
enum TControlStyle { csClassic, csFlat, csWinXP, csBevelled, csBitmap, csGlyph, csTheme };
}
using enum Rudiviz::TControlStyle;

class TControlLook : public TPersistent {
public:
    explicit TControlLook(TVedIvuzedOvuv* grid);
    ~TControlLook() override;
    // Copies the sizes, style, glyphs, progress margins, colours and the two always-active flags; the
    // gradient colours, the drop-down, flat-button, disabled-look and themed-progress flags stay.
    void Assign(TPersistent* source) override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TColor GetCommentColor() const { return FCommentColor; }
    void SetCommentColor(TColor value);
    TBitmap* GetCheckedGlyph() const { return FCheckedGlyph.get(); }
    void SetCheckedGlyph(TBitmap* value);
    TBitmap* GetUnCheckedGlyph() const { return FUnCheckedGlyph.get(); }
    void SetUnCheckedGlyph(TBitmap* value);
    TBitmap* GetRadioOnGlyph() const { return FRadioOnGlyph.get(); }
    void SetRadioOnGlyph(TBitmap* value);
    TBitmap* GetRadioOffGlyph() const { return FRadioOffGlyph.get(); }
    void SetRadioOffGlyph(TBitmap* value);
    TColor GetFixedGradientFrom() const { return FFixedGradientFrom; }
    // Passes the colour on to the grid's fixed-cell gradient unless it is clNone.
    void SetFixedGradientFrom(TColor value);
    TColor GetFixedGradientTo() const { return FFixedGradientTo; }
    void SetFixedGradientTo(TColor value);
    int GetCheckSize() const { return FCheckSize; }
    void SetCheckSize(int value);
    bool GetCheckAlwaysActive() const { return FCheckAlwaysActive; }
    void SetCheckAlwaysActive(bool value) { FCheckAlwaysActive = value; }
    int GetRadioSize() const { return FRadioSize; }
    void SetRadioSize(int value);
    bool GetRadioAlwaysActive() const { return FRadioAlwaysActive; }
    void SetRadioAlwaysActive(bool value) { FRadioAlwaysActive = value; }
    Rudiviz::TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(Rudiviz::TControlStyle value);
    bool GetDropDownAlwaysVisible() const { return FDropDownAlwaysVisible; }
    void SetDropDownAlwaysVisible(bool value);
    bool GetFlatButton() const { return FFlatButton; }
    void SetFlatButton(bool value);
    bool GetNoDisabledCheckRadioLook() const { return FNoDisabledCheckRadioLook; }
    void SetNoDisabledCheckRadioLook(bool value);
    bool GetNoDisabledButtonLook() const { return FNoDisabledButtonLook; }
    void SetNoDisabledButtonLook(bool value);
    TColor GetProgressBorderColor() const { return FProgressBorderColor; }
    void SetProgressBorderColor(TColor value) { FProgressBorderColor = value; }
    int GetProgressMarginX() const { return FProgressMarginX; }
    void SetProgressMarginX(int value);
    int GetProgressMarginY() const { return FProgressMarginY; }
    void SetProgressMarginY(int value);
    bool GetProgressXP() const { return FProgressXP; }
    void SetProgressXP(bool value);

private:
    void Repaint();
    TVedIvuzedOvuv* FGrid;
    TColor FColor = clBlack;
    TColor FCommentColor = clRed;
    std::unique_ptr<TBitmap> FCheckedGlyph, FUnCheckedGlyph, FRadioOnGlyph, FRadioOffGlyph;
    TColor FFixedGradientFrom = clNone;
    TColor FFixedGradientTo = clNone;
    int FCheckSize = 15;
    bool FCheckAlwaysActive = false;
    int FRadioSize = 10;
    bool FRadioAlwaysActive = false;
    Rudiviz::TControlStyle FControlStyle = csWinXP;
    bool FDropDownAlwaysVisible = false;
    bool FFlatButton = false;
    bool FNoDisabledCheckRadioLook = false;
    bool FNoDisabledButtonLook = false;
    TColor FProgressBorderColor = clGray;
    int FProgressMarginX = 2;
    int FProgressMarginY = 2;
    bool FProgressXP = false;
};

enum TFilterCells { fcVirtual, fcNormal };
enum TFilterOperation { foSHORT, foNONE, foAND, foXOR, foOR };

class TFilterData : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    void Assign(TPersistent* source) override;

    short Column = 0;
    AnsiString Condition;
    bool CaseSensitive = true;
    TFilterCells Data = fcVirtual;
    AnsiString Prefix;
    AnsiString Suffix;
    TFilterOperation Operation = foSHORT;
};

class TFilter : public TCollection {
public:
    explicit TFilter(TVedIvuzedOvuv* grid);
    TPersistent* GetOwner() const override;

    TFilterData* Add();
    // A new item at the end: the index is not used.
    TFilterData* Insert(int index);
    TFilterData* GetItems(int index) const;
    // Assigns into the existing item.
    void SetItems(int index, TFilterData* value);
    // The first item of the column, added when there is none.
    TFilterData* GetColFilter(int col);

private:
    TVedIvuzedOvuv* FGrid;
};

enum TBackGroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
enum TBackGroundCells { bcNormal, bcFixed, bcAll };

class TBackGround : public TPersistent {
public:
    explicit TBackGround(TVedIvuzedOvuv* grid);
    ~TBackGround() override;
    void Assign(TPersistent* source) override;

    int GetTop() const { return FTop; }
    void SetTop(int value);
    int GetLeft() const { return FLeft; }
    void SetLeft(int value);
    TBackGroundDisplay GetDisplay() const { return FDisplay; }
    void SetDisplay(TBackGroundDisplay value);
    TBitmap* GetBitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value);
    TBackGroundCells GetCells() const { return FCells; }
    void SetCells(TBackGroundCells value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor value);

private:
    void Repaint();
    TVedIvuzedOvuv* FGrid;
    int FTop = 0;
    int FLeft = 0;
    TBackGroundDisplay FDisplay = bdTile;
    std::unique_ptr<TBitmap> FBitmap;
    TBackGroundCells FCells = bcNormal;
    TColor FColor = clWindow;
    TColor FColorTo = clBtnFace;
};

// Banded row colours; the colours and lengths repaint only while the bands are active.
class TBands : public TPersistent {
public:
    explicit TBands(TVedIvuzedOvuv* grid) : FGrid(grid) {}
    void Assign(TPersistent* source) override;

    bool GetActive() const { return FActive; }
    void SetActive(bool value);
    TColor GetPrimaryColor() const { return FPrimaryColor; }
    void SetPrimaryColor(TColor value);
    int GetPrimaryLength() const { return FPrimaryLength; }
    void SetPrimaryLength(int value);
    TColor GetSecondaryColor() const { return FSecondaryColor; }
    void SetSecondaryColor(TColor value);
    int GetSecondaryLength() const { return FSecondaryLength; }
    void SetSecondaryLength(int value);
    bool GetPrint() const { return FPrint; }
    void SetPrint(bool value) { FPrint = value; }
    // Taken in 64 bits: two lengths near the end of the int range add up past it.
    std::int64_t GetTotalLength() const { return std::int64_t{FPrimaryLength} + FSecondaryLength; }

private:
    void RepaintWhenActive();
    TVedIvuzedOvuv* FGrid;
    bool FActive = false;
    TColor FPrimaryColor = clInfoBk;
    int FPrimaryLength = 1;
    TColor FSecondaryColor = clWindow;
    int FSecondaryLength = 1;
    bool FPrint = false;
};

class TGrouping : public TPersistent {
public:
    // Copies the header and summary colours, HeaderUnderline, the two merge flags and SummaryLine; the
    // line colours and widths and Summary stay.
    void Assign(TPersistent* source) override;

    TColor HeaderColor = clNone;
    TColor HeaderColorTo = clNone;
    TColor HeaderTextColor = clNone;
    bool HeaderUnderline = false;
    TColor HeaderLineColor = clBlue;
    int HeaderLineWidth = 2;
    bool MergeHeader = false;
    bool MergeSummary = false;
    bool Summary = false;
    TColor SummaryColor = clNone;
    TColor SummaryColorTo = clNone;
    TColor SummaryTextColor = clNone;
    bool SummaryLine = false;
    TColor SummaryLineColor = clBlue;
    int SummaryLineWidth = 2;
};

class TShowModified : public TPersistent {
public:
    void Assign(TPersistent* source) override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    TColor GetColor() const { return FColor; }
    // Stores, then tells OnChange.
    void SetColor(TColor value);

    TNotifyEvent OnChange;

private:
    bool FEnabled = false;
    TColor FColor = clYellow;
};

// A hidden row: its real index, its height and its cells (texts with their objects alongside).
class TGridItem : public TCollectionItem {
public:
    explicit TGridItem(TCollection* collection);
    ~TGridItem() override;

    int GetIdx() const { return FIdx; }
    void SetIdx(int value) { FIdx = value; }
    int GetHeight() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    TStrings* GetItems() const;
    // Copies texts and objects into the item's own list.
    void SetItems(TStrings* value);

private:
    int FIdx = 0;
    int FHeight = 0;
    std::unique_ptr<TStringList> FItems;
};

// Told of every changed range of the grids it is registered with.
class TGridChangeNotifier : public TComponent {
public:
    using TComponent::TComponent;
    virtual void CellsChanged(const TRect& range);
};
