// The string grid: the base grid with its groups of settings, per-cell attributes answered through
// virtual questions (the cell's record first, then the events), in-cell graphics and controls, typed views
// of cell text, header rows and columns filled from string lists, and the hooks its descendants and the
// exchange code override.
// State by concern: the settings objects (GridSettings), the cell graphics (CellGraphic), the cell records
// and merged blocks (the base grid). Definitions: Rudiviz.cpp (construction, loading, copying, the owner
// form, hooks), GridAttributes.cpp (attribute questions and accessors), GridCellGraphics.cpp (graphics and
// in-cell controls), GridCellTypes.cpp (cell kinds, typed values, headers and small accessors).
#pragma once

#include "grid/core/Basegrid.h"
#include "grid/core/CellGraphic.h"
#include "grid/core/DragScrollOptions.h"
#include "grid/core/GridEditors.h"
#include "grid/exchange/GridDragDrop.h"
#include "grid/exchange/GridFooters.h"
#include "grid/exchange/GridHints.h"
#include "grid/exchange/PrintSettings.h"
#include "grid/core/GridSettings.h"
#include "grid/core/HiddenColumns.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TCustomForm;
class TIntList;
class TSortIndexList;
class TControlList;
class THTMLPictureCache;
class TArrowWindow;
class TPopupButton;
class TCustomImageList;
class TPictureContainer;
class TVedIvuzedOvuvCheck;
class TFilePicture;
class TCustomIniFile;

// The grid's failures: bad typed values, an invalid row, a print column out of range.
VD_DECLARE_EXCEPTION(ZOriDidiDeriv, Exception);

enum TCellBorder { cbTop, cbLeft, cbRight, cbBottom };
using TCellBorders = TSet<TCellBorder>;
enum TGridLook { glStandard, glSoft, glClassic, glGradient, glXP, glListView };
enum TScrollType { ssNormal, ssFlat, ssEncarta };
enum TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
enum TScrollBarAlways { saNone, saVert, saHorz, saBoth };
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
enum TXPColorScheme { xpNone, xpBlue, xpGreen, xpGray };
// The format a column sorts by.
enum TSortStyle {
    ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU, ssShortDateUS,
    ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML, ssImages, ssCheckBox, ssUnicode,
    ssAlphaNumeric, ssAlphaNumericNoCase
};

using TGridHintEvent = std::function<void(TObject* sender, int ARow, int ACol, AnsiString& hintstr)>;
using TCellBalloonEvent =
    std::function<void(TObject* sender, int ACol, int ARow, AnsiString& ATitle, AnsiString& AText, int& AIcon)>;
using TGridColorEvent =
    std::function<void(TObject* sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont)>;
using TGridBorderEvent =
    std::function<void(TObject* sender, int ARow, int ACol, TPen* APen, TCellBorders& Borders)>;
using TGridAlignEvent =
    std::function<void(TObject* sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign)>;
using TGridFormatEvent =
    std::function<void(TObject* sender, int ACol, TSortStyle& AStyle, AnsiString& aPrefix, AnsiString& aSuffix)>;
using THasComboEvent = std::function<void(TObject* sender, int ACol, int ARow, bool& HasComboBox)>;
using TGetEditorTypeEvent = std::function<void(TObject* sender, int ACol, int ARow, TEditorType& AEditor)>;
using TDateTimeChangeEvent = std::function<void(TObject* sender, int ACol, int ARow, TDateTime ADateTime)>;
using TIsFixedCellEvent = std::function<void(TObject* sender, int ARow, int ACol, bool& IsFixed)>;
using TCanEditCellEvent = std::function<void(TObject* sender, int ARow, int ACol, bool& CanEdit)>;
using TIsPasswordCellEvent = std::function<void(TObject* sender, int ARow, int ACol, bool& IsPassword)>;
using TGetWordWrapEvent = std::function<void(TObject* sender, int ACol, int ARow, bool& WordWrap)>;
using TGetCheckEvent = std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value)>;
using TCellValueEvent = std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value)>;
using TSelectionChangedEvent =
    std::function<void(TObject* sender, int ALeft, int ATop, int ARight, int ABottom)>;
using TRowEvent = std::function<void(TObject* sender, int ARow)>;
using TCanAddRowEvent = std::function<void(TObject* sender, bool& CanAdd)>;
using TCanInsertRowEvent = std::function<void(TObject* sender, int ARow, bool& CanInsert)>;
using TClickCellEvent = std::function<void(TObject* sender, int ARow, int ACol)>;
// What an export, a copy or a search reports through ExportNotification.
enum TGridExportState { esExportStart, esExportNewRow, esExportDone, esExportFail, esExportSelRow };
// What a paste reports through ImportNotification.
enum TGridImportState { isImportStart, isImportNewRow, isImportDone, isImportFail, isImportSelRow };
// The last clipboard operation of the grid.
enum TClipOperation { coCut, coCopy };
// A value about to be pasted into a cell; Allow false skips the cell.
using TBeforeCellPasteEvent =
    std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value, bool& Allow)>;
using TBeforeCellPasteWideEvent =
    std::function<void(TObject* sender, int ACol, int ARow, WideString& Value, bool& Allow)>;
// The options of a search, one bit each in declaration order (fnMatchCase = 1).
enum TFindParameter {
    fnMatchCase, fnMatchFull, fnMatchRegular, fnDirectionLeftRight, fnMatchStart, fnFindInCurrentRow,
    fnFindInCurrentCol, fnIncludeFixed, fnAutoGoto, fnIgnoreHTMLTags, fnBackward, fnIncludeHiddenColumns,
    fnFindInPresetCol, fnFindInPresetRow
};
using TFindParameters = TSet<TFindParameter>;
using TCustomCompareEvent =
    std::function<void(TObject* sender, const AnsiString& str1, const AnsiString& str2, int& Res)>;
using TRawCompareEvent = std::function<void(TObject* sender, int ACol, int Row1, int Row2, int& Res)>;
// A percentage of a file being read or written.
using TGridProgressEvent = std::function<void(TObject* sender, short progress)>;
using TRowChangedEvent = std::function<void(TObject* sender, int OldRow, int NewRow)>;
using TCellsChangedEvent = std::function<void(TObject* sender, const TRect& R)>;
using TCustomCellDrawEvent = std::function<void(TObject* sender, TCanvas* canvas, int ACol, int ARow,
                                                 TGridDrawState AState, const TRect& ARect, bool printing)>;
// The size a cell needs (on a page, in tenths of a millimetre), changed as the program wants.
using TCustomCellSizeEvent =
    std::function<void(TObject* sender, TCanvas* canvas, int ACol, int ARow, TPoint& ASize, bool printing)>;
using TGridBorderPropEvent = std::function<void(TObject* sender, int ARow, int ACol, TPen* leftPen, TPen* topPen,
                                                TPen* rightPen, TPen* bottomPen)>;
using TFloatFormatEvent =
    std::function<void(TObject* sender, int ACol, int ARow, bool& IsFloat, AnsiString& FloatFormat)>;

// The in-place editing events.
class TEditLink;
using TCellValidateEvent =
    std::function<void(TObject* sender, int ACol, int ARow, AnsiString& Value, bool& Valid)>;
using TCellValidateWideEvent =
    std::function<void(TObject* sender, int ACol, int ARow, WideString& Value, bool& Valid)>;
using TEllipsClickEvent = std::function<void(TObject* sender, int ACol, int ARow, AnsiString& S)>;
using TComboChangeEvent =
    std::function<void(TObject* sender, int ACol, int ARow, int AItemIndex, const AnsiString& ASelection)>;
using TComboObjectChangeEvent = std::function<void(TObject* sender, int ACol, int ARow, int AItemIndex,
                                                   const AnsiString& ASelection, TObject* AObject)>;
using TSpinClickEvent = std::function<void(TObject* sender, int ACol, int ARow, int AValue, bool UpDown)>;
using TFloatSpinClickEvent = std::function<void(TObject* sender, int ACol, int ARow, double AValue, bool UpDown)>;
using TDateSpinClickEvent =
    std::function<void(TObject* sender, int ACol, int ARow, TDateTime AValue, bool UpDown)>;
using TEditChangeEvent = std::function<void(TObject* sender, int ACol, int ARow, const AnsiString& Value)>;
using TChangingEvent = std::function<void(TObject* sender, int OldIndex, int NewIndex, bool& Allow)>;
using TCellChangingEvent =
    std::function<void(TObject* sender, int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow)>;
using TAutoAdvanceEvent =
    std::function<void(TObject* sender, int FromRow, int FromCol, int& ToRow, int& ToCol, bool& Allow)>;
using TEditorPropEvent = std::function<void(TObject* sender, int ACol, int ARow, TEditLink* AEditLink)>;
using TControlComboListEvent =
    std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& CtrlID, const AnsiString& CtrlType,
                       const AnsiString& CtrlVal, TStrings* Values, bool& Edit, int& DropCount)>;
using TControlEditDoneEvent = std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& CtrlID,
                                                 const AnsiString& CtrlType, const AnsiString& CtrlVal)>;
// A markup control of a cell was clicked (ARow, ACol: the display cell).
using TControlClickEvent = TControlEditDoneEvent;
using TAllowEvent = std::function<void(TObject* sender, bool& Allow)>;

// The clipboard format of the grid's binary cells ("TVedIvuzedOvuv Cells"), registered when the
// program starts.
extern const UINT CF_GRIDCELLS;

class TVedIvuzedOvuv : public TBaseGrid {
public:
    explicit TVedIvuzedOvuv(TComponent* owner);
    ~TVedIvuzedOvuv() override;
    void BeforeDestruction() override;

    // Copies look, settings, dimensions, options and cells from another grid of this kind; any other
    // source changes nothing.
    void Assign(TPersistent* source) override;
    void Loaded() override;
    // The grid's published properties, as rows of the published-property table (GridPublished.cpp).
    void DefineProperties(TFiler* filer) override;
    // Skipped once after FSkipInvalidate was set.
    void Invalidate() override;
    // With IntegralHeight the height is cut to whole rows.
    void SetBounds(int left, int top, int width, int height) override;

    // --- version ---
    virtual int GetVersionNr();
    virtual AnsiString GetVersionString();
    // The version number as a.b.c.d; setting it changes nothing.
    AnsiString GetVersion();
    void SetVersion(const AnsiString&) {}

    // --- settings objects ---
    TCellNode* GetCellNode() const { return FCellNode; }
    TSizeWhileTyping* GetSizeWhileTyping() const { return FSizeWhileTyping; }
    TMouseActions* GetMouseActions() const { return FMouseActions; }
    TColumnSize* GetColumnSize() const { return FColumnSize; }
    TNavigation* GetNavigation() const { return FNavigation; }
    THTMLSettings* GetHTMLSettings() const { return FHTMLSettings; }
    TSortSettings* GetSortSettings() const { return FSortSettings; }
    TControlLook* GetControlLook() const { return FControlLook; }
    TFilter* GetFilter() const { return FFilter; }
    TBackGround* GetBackGround() const { return FBackGround; }
    // Takes the settings and repaints.
    void SetBackground(TBackGround* value);
    TBands* GetBands() const { return FBands; }
    TGrouping* GetGrouping() const { return FGrouping; }
    TShowModified* GetShowModified() const { return FShowModified; }
    void SetShowModified(TShowModified* value) { FShowModified->Assign(value); }
    TSearchFooter* GetSearchFooter() const { return FSearchFooter; }
    TFloatingFooter* GetFloatingFooter() const { return FFloatingFooter; }
    TPrintSettings* GetPrintSettings() const { return FPrintSettings; }
    TDragDropSettings* GetDragDropSettings() const { return FDragDropSettings; }
    TDragScrollOptions* GetDragScrollOptions() const { return FDragScrollOptions; }
    void SetDragScrollOptions(TDragScrollOptions* value) { FDragScrollOptions->Assign(value); }
    TBalloonSettings* GetBalloon() const { return FBalloon; }
    void SetBalloonSettings(TBalloonSettings* value) { FBalloon->Assign(value); }
    TCollection* GetHiddenRows() const { return FHiddenRows; }
    void RegisterNotifier(TGridChangeNotifier* notifier);
    void UnRegisterNotifier(TGridChangeNotifier* notifier);

    // --- fonts, colours, look ---
    TFont* GetFixedFont() const { return FFixedFont; }
    // Copies the font and repaints.
    void SetFixedFont(TFont* value);
    TFont* GetActiveCellFont() const { return FActiveCellFont; }
    void SetActiveCellFont(TFont* value);
    bool GetActiveCellShow() const { return FActiveCellShow; }
    void SetActiveCellShow(bool value);
    TColor GetActiveCellColor() const { return FActiveCellColor; }
    void SetActiveCellColor(TColor value);
    TColor GetActiveCellColorTo() const { return FActiveCellColorTo; }
    void SetActiveCellColorTo(TColor value);
    TGridLook GetLook() const { return FLook; }
    void SetLook(TGridLook value);
    TColor GetLookGradFrom() const { return FLookGradFrom; }
    TColor GetLookGradTo() const { return FLookGradTo; }
    // The colour as RGB, then a repaint.
    void SetLookGradFrom(TColor value);
    void SetLookGradTo(TColor value);
    TColor GetSelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor value);
    TColor GetSelectionColorTo() const { return FSelectionColorTo; }
    void SetSelectionColorTo(TColor value);
    TColor GetSelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor value);
    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor value) { FHintColor = value; }
    TColor GetURLColor() const { return FURLColor; }
    void SetURLColor(TColor value);
    TVAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment value);
    TColor GetScrollColor() const { return FScrollColor; }
    TScrollType GetScrollType() const { return FScrollType; }
    int GetScrollWidth() const { return FScrollWidth; }
    // Flat and hot-track bars are drawn by the grid at ScrollWidth, their track in ScrollColor (clNone: the
    // standard colour) and their arrows in ScrollArrowColor; only the bars whose content does not fit show.
    // ssNormal brings the standard bars back (GridScroll.cpp).
    void SetScrollType(TScrollType value);
    void SetScrollColor(TColor value);
    void SetScrollWidth(int value);
    TColor GetScrollArrowColor() const { return GetBarArrowColor(); }
    void SetScrollArrowColor(TColor value) { SetBarArrowColor(value); }
    TScrollBarAlways GetScrollBarAlways() const { return FScrollBarAlways; }
    TIntelliPan GetIntelliPan() const { return FIntelliPan; }
    bool GetIntelliZoom() const { return FIntelliZoom; }
    bool GetEnableWheel() const { return FEnableWheel; }
    bool GetEnableHTML() const { return FEnableHTML; }
    void SetEnableHTML(bool value);
    bool GetEnhRowColMove() const { return FEnhRowColMove; }
    TEditorType GetDefaultEditor() const { return FDefaultEditor; }
    void SetDefaultEditor(TEditorType value) { FDefaultEditor = value; }
    bool GetAutoSize() const { return FAutoSize; }
    // Switched on, the columns are fitted to their cells at once.
    void SetAutoSizeP(bool value);
    bool GetAutoNumAlign() const { return FAutoNumAlign; }
    void SetAutoNumAlign(bool value) { FAutoNumAlign = value; }
    bool GetAutoThemeAdapt() const { return FAutoThemeAdapt; }
    bool GetAnchorHint() const { return FAnchorHint; }
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value)
    {
        FIntegralHeight = value;
        SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    }
    bool GetSizeWithForm() const { return FSizeWithForm; }
    void SetSizeWithForm(bool value) { FSizeWithForm = value; }
    bool GetFixedRowAlways() const { return FFixedRowAlways; }
    void SetFixedRowAlways(bool value) { FFixedRowAlways = value; }
    bool GetFixedColAlways() const { return FFixedColAlways; }
    void SetFixedColAlways(bool value) { FFixedColAlways = value; }
    int GetFixedRowHeight() const { return FFixedRowHeight; }
    // The width of column 0.
    int GetFixedColWidth() const { return GetColWidths(0); }
    // The "%"-pattern floats are written with.
    AnsiString GetFloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const AnsiString& value) { FFloatFormat = value; }
    TPoint GetXYOffset() const { return FXYOffset; }
    TCursor GetCursorEx() const { return GetCursor(); }
    // Also the cursor the mouse code returns to.
    void SetCursorEx(TCursor value);
    TCursor GetNormalCursor() const { return FNormalCursor; }
    // Published values read by the painting, editing, hint, scrolling and filtering code.
    bool GetFlat() const { return FFlat; }
    // Each repaints the grid (SetFlat not while loading, the URL look only while URLs are shown).
    void SetFlat(bool value);
    bool GetFixedAsButtons() const { return FFixedAsButtons; }
    void SetFixedAsButtons(bool value) { FFixedAsButtons = value; }
    bool GetHovering() const { return FHovering; }
    void SetHovering(bool value) { FHovering = value; }
    bool GetEnableBlink() const { return FEnableBlink; }
    void SetEnableBlink(bool value) { FEnableBlink = value; }
    bool GetURLShow() const { return FURLShow; }
    void SetURLShow(bool value);
    bool GetURLFull() const { return FURLFull; }
    void SetURLFull(bool value);
    bool GetURLEdit() const { return FURLEdit; }
    void SetURLEdit(bool value) { FURLEdit = value; }
    bool GetSelectionRectangle() const { return FSelectionRectangle; }
    void SetSelectionRectangle(bool value);
    bool GetSelectionResizer() const { return FSelectionResizer; }
    void SetSelectionResizer(bool value);
    bool GetSelectionRTFKeep() const { return FSelectionRTFKeep; }
    void SetSelectionRTFKeep(bool value) { FSelectionRTFKeep = value; }
    bool GetShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool value);
    bool GetHideFocusRect() const { return FHideFocusRect; }
    void SetHideFocusRect(bool value) { FHideFocusRect = value; }
    bool GetHintShowCells() const { return FHintShowCells; }
    void SetHintShowCells(bool value) { FHintShowCells = value; }
    bool GetHintShowLargeText() const { return FHintShowLargeText; }
    void SetHintShowLargeText(bool value) { FHintShowLargeText = value; }
    bool GetHintShowSizing() const { return FHintShowSizing; }
    void SetHintShowSizing(bool value) { FHintShowSizing = value; }
    bool GetHTMLHint() const { return FHTMLHint; }
    void SetHTMLHint(bool value) { FHTMLHint = value; }
    bool GetEditWithTags() const { return FEditWithTags; }
    void SetEditWithTags(bool value) { FEditWithTags = value; }
    bool GetEnhTextSize() const { return FEnhTextSize; }
    void SetEnhTextSize(bool value) { FEnhTextSize = value; }
    bool GetMultilinecells() const { return FMultilinecells; }
    void SetMultilinecells(bool value) { FMultilinecells = value; }
    bool GetOemConvert() const { return FOemConvert; }
    void SetOemConvert(bool value) { FOemConvert = value; }
    int GetMaxEditLength() const { return FMaxEditLength; }
    // Also limits the text editor when it exists.
    void SetMaxEditLength(int value);
    bool GetExcelStyleDecimalSeparator() const { return FExcelStyleDecimalSeparator; }
    void SetExcelStyleDecimalSeparator(bool value) { FExcelStyleDecimalSeparator = value; }
    bool GetLookup() const { return FLookup; }
    void SetLookup(bool value) { FLookup = value; }
    bool GetLookupCaseSensitive() const { return FLookupCaseSensitive; }
    void SetLookupCaseSensitive(bool value) { FLookupCaseSensitive = value; }
    bool GetLookupHistory() const { return FLookupHistory; }
    void SetLookupHistory(bool value) { FLookupHistory = value; }
    bool GetScrollSynch() const { return FScrollSynch; }
    void SetScrollSynch(bool value) { FScrollSynch = value; }
    bool GetScrollProportional() const { return FScrollProportional; }
    // Switched off, the bars go back to counting columns and rows (GridScroll.cpp).
    void SetScrollProportional(bool value);
    TScrollHintType GetScrollHints() const { return FScrollHints; }
    void SetScrollHints(TScrollHintType value) { FScrollHints = value; }
    bool GetFilterActive() const { return FFilterActive; }
    // On: the rows that fail the filter are hidden. Off: every hidden row comes back, whoever hid it.
    void SetFilterActive(bool value);
    int GetFixedFooters() const { return FFixedFooters; }
    // Each repaints the grid.
    void SetFixedFooters(int value);
    int GetFixedRightCols() const { return FFixedRightCols; }
    void SetFixedRightCols(int value);
    TBitmap* GetRowIndicator() const { return FRowIndicator; }
    void SetRowIndicator(TBitmap* value);
    // Switched on, the grid takes the running visual style's scheme at once and repaints.
    void SetAutoThemeAdapt(bool value);
    void SetAnchorHint(bool value) { FAnchorHint = value; }
    // Stores the value and shows or hides the bars it keeps (GridScroll.cpp).
    void SetScrollBarAlways(TScrollBarAlways value);
    void SetIntelliPan(TIntelliPan value) { FIntelliPan = value; }
    void SetIntelliZoom(bool value) { FIntelliZoom = value; }
    void SetEnableWheel(bool value) { FEnableWheel = value; }
    void SetEnhRowColMove(bool value) { FEnhRowColMove = value; }
    // Not owned; cleared when the component goes.
    TCustomImageList* GetGridImages() const { return FGridImages; }
    void SetGridImages(TCustomImageList* value);
    TPictureContainer* GetPictureContainer() const { return FPictureContainer; }
    void SetPictureContainer(TPictureContainer* value);
    TVedIvuzedOvuvCheck* GetCellChecker() const { return FCellChecker; }
    void SetCellChecker(TVedIvuzedOvuvCheck* value);

    // --- headers ---
    // Line i is the header of column i (row 0) or of row i (column 0); backslash-n in a line breaks it.
    TStringList* GetColumnHeaders() const { return FColumnHeaders; }
    // Takes the lines, then shows them over emptied header cells.
    void SetColumnHeaders(TStrings* value);
    TStringList* GetRowHeaders() const { return FRowHeaders; }
    void SetRowHeaders(TStrings* value);
    void ShowColumnHeaders();
    void ClearColumnHeaders();
    void ShowRowHeaders();
    void ClearRowHeaders();
    TStringList* GetLookupItems() const { return FLookupItems; }
    // Copies the lines; none changes nothing.
    void SetLookupItems(TStrings* value);

    // --- cell attribute accessors (real column, storage row) ---
    void SetColors(int col, int row, TColor value);
    TColor GetColors(int col, int row) const;
    void SetColorsTo(int col, int row, TColor value);
    TColor GetColorsTo(int col, int row) const;
    void SetFontColors(int col, int row, TColor value);
    TColor GetFontColors(int col, int row) const;
    void SetFontStyles(int col, int row, TFontStyles value);
    TFontStyles GetFontStyles(int col, int row) const;
    void SetFontNames(int col, int row, const AnsiString& value);
    AnsiString GetFontNames(int col, int row) const;
    void SetFontSizes(int col, int row, int value);
    int GetFontSizes(int col, int row) const;
    void SetAlignments(int col, int row, TAlignment value);
    TAlignment GetAlignments(int col, int row) const;
    void SetReadOnly(int col, int row, bool value);
    bool GetReadOnly(int col, int row);
    void SetWordWraps(int col, int row, bool value);
    bool GetWordWraps(int col, int row);
    // Every normal column of the row; clNone frees the cells' records (all their attributes).
    void SetRowColor(int row, TColor value);
    void SetRowColorTo(int row, TColor value);
    void SetRowFontColor(int row, TColor value);
    // A control placed over the cell (null takes it away); the control stays its owner's.
    void SetCellControls(int col, int row, TControl* control);
    TControl* GetCellControls(int col, int row) const;
    int GetCellControlCount() const { return FCellControlCount; }
    AnsiString GetCheckTrueText() const { return FCheckTrueText; }
    void SetCheckTrueText(const AnsiString& value) { FCheckTrueText = value; }
    AnsiString GetCheckFalseText() const { return FCheckFalseText; }
    void SetCheckFalseText(const AnsiString& value) { FCheckFalseText = value; }
    // Rows by their place before sorting: the current row of an unsorted index, and its cells.
    int UnSortedRowIndex(int index) const;
    // The reverse: the row a row held before sorting, as a real row.
    int SortedRowIndex(int row) const;
    AnsiString GetUnSortedCell(int col, int index);
    void SetUnSortedCell(int col, int index, const AnsiString& text);
    // The column order: for each position, the index the column there had when the order was set.
    TIntList* GetColumnOrder() const { return FColumnOrder; }
    void SetColumnOrder();
    // Moves the columns back into the recorded order.
    void ResetColumnOrder();
    WideString GetWideCells(int col, int row);
    // Always stores the encoded form.
    void SetWideCells(int col, int row, const WideString& value);
    void RepaintRow(int row);

    // --- cell graphics (real cells) ---
    virtual TCellGraphic* GetCellGraphic(int col, int row);
    TCellGraphic* CreateCellGraphic(int col, int row);
    bool FreeCellGraphic(int col, int row);
    bool RemoveCellGraphic(int col, int row, TCellType cellType);
    virtual TPoint GetCellGraphicSize(int col, int row);
    // For a page: width and height are the printed cell's, factor the page's scale to the screen.
    virtual TPoint GetPrintGraphicSize(int col, int row, int width, int height, double factor);
    void AddBitmap(int col, int row, TBitmap* bitmap, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign);
    TBitmap* CreateBitmap(int col, int row, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign);
    TBitmap* GetBitmap(int col, int row);
    void RemoveBitmap(int col, int row);
    void AddPicture(int col, int row, TPicture* picture, bool transparent, TStretchMode stretchMode, int margin,
                    TCellHAlign hAlign, TCellVAlign vAlign);
    TPicture* CreatePicture(int col, int row, bool transparent, TStretchMode stretchMode, int margin,
                            TCellHAlign hAlign, TCellVAlign vAlign);
    TPicture* GetPicture(int col, int row);
    void RemovePicture(int col, int row);
    void AddFilePicture(int col, int row, TFilePicture* picture, bool transparent, TStretchMode stretchMode,
                        int margin, TCellHAlign hAlign, TCellVAlign vAlign);
    TFilePicture* CreateFilePicture(int col, int row, bool transparent, TStretchMode stretchMode, int margin,
                                    TCellHAlign hAlign, TCellVAlign vAlign);
    TFilePicture* GetFilePicture(int col, int row);
    void RemoveFilePicture(int col, int row);
    void AddIcon(int col, int row, TIcon* icon, TCellHAlign hAlign, TCellVAlign vAlign);
    TIcon* CreateIcon(int col, int row, TCellHAlign hAlign, TCellVAlign vAlign);
    void RemoveIcon(int col, int row);
    // The image kinds need GridImages and do nothing without it.
    void AddImageIdx(int col, int row, int index, TCellHAlign hAlign, TCellVAlign vAlign);
    bool GetImageIdx(int col, int row, int& index);
    void RemoveImageIdx(int col, int row);
    void AddDataImage(int col, int row, int offset, TCellHAlign hAlign, TCellVAlign vAlign);
    void RemoveDataImage(int col, int row);
    bool HasDataImage(int col, int row);
    void AddMultiImage(int col, int row, int dir, TCellHAlign hAlign, TCellVAlign vAlign);
    void RemoveMultiImage(int col, int row);
    void AddProgress(int col, int row, TColor color, TColor bkColor);
    void AddProgressEx(int col, int row, TColor color, TColor textColor, TColor bkColor, TColor bkTextColor);
    void AddProgressFormatted(int col, int row, TColor color, TColor textColor, TColor bkColor, TColor bkTextColor,
                              const AnsiString& format, int min, int max);
    void RemoveProgress(int col, int row);
    void AddProgressPie(int col, int row, TColor color, int value);
    void SetProgressPie(int col, int row, int value);
    void RemoveProgressPie(int col, int row);
    void AddRangeIndicator(int col, int row, int range, TColor posColor, TColor negColor, bool showValue);
    void RemoveRangeIndicator(int col, int row);
    void AddComment(int col, int row, const AnsiString& comment);
    void AddColorComment(int col, int row, const AnsiString& comment, TColor color);
    bool IsComment(int col, int row, AnsiString& comment);
    void RemoveComment(int col, int row);
    void RemoveAllComments();
    void AddMarker(int col, int row, int errFrom, int errLen);
    void RemoveMarker(int col, int row);
    void RemoveAllMarkers();
    void GetMarker(int col, int row, int& errFrom, int& errLen);
    void AddButton(int col, int row, int width, int height, const AnsiString& caption, TCellHAlign hAlign,
                   TCellVAlign vAlign);
    void AddBitButton(int col, int row, int width, int height, const AnsiString& caption, TBitmap* glyph,
                      TCellHAlign hAlign, TCellVAlign vAlign);
    TBitmap* CreateBitButton(int col, int row, int width, int height, const AnsiString& caption, TCellHAlign hAlign,
                             TCellVAlign vAlign);
    // The button operations take a display column.
    void SetButtonText(int col, int row, const AnsiString& caption);
    AnsiString GetButtonText(int col, int row);
    void PushButton(int col, int row, bool pressed);
    void RemoveButton(int col, int row);
    bool HasButton(int col, int row);
    TRect ButtonRect(int col, int row);
    void AddCheckBox(int col, int row, bool state, bool data);
    void RemoveCheckBox(int col, int row);
    bool HasCheckBox(int col, int row);
    bool HasDataCheckBox(int col, int row);
    bool HasDataCell(int col, int row);
    bool HasStaticEdit(int col, int row);
    void AddRadio(int col, int row, int dir, int index, TStrings* strings);
    TStrings* CreateRadio(int col, int row, int dir, int index);
    bool GetRadioIdx(int col, int row, int& index);
    bool SetRadioIdx(int col, int row, int index);
    TStrings* GetRadioStrings(int col, int row);
    bool IsRadio(int col, int row);
    void RemoveRadio(int col, int row);
    void AddRotated(int col, int row, int angle, const AnsiString& text);
    void SetRotated(int col, int row, int angle);
    void RemoveRotated(int col, int row);
    bool IsRotated(int col, int row, int& angle);
    // The state of any of the four check-box kinds; false for other cells.
    bool GetCheckBoxState(int col, int row, bool& state);
    bool SetCheckBoxState(int col, int row, bool state);
    virtual bool ToggleCheck(int col, int row, bool fromEdit);
    bool ToggleCheckBox(int col, int row) { return ToggleCheck(col, row, false); }
    void CheckAll(int col);
    void UnCheckAll(int col);
    bool ToggleRadio(int col, int row, bool fromEdit);
    bool IsInCheckBox(int col, int row, int x, int y);

    // --- cell kinds and typed values ---
    virtual TCellType GetCellType(int col, int row);
    TIntList* GetCellImages(int col, int row);
    intptr_t GetCellImageIdx(int col, int row);
    // A row whose column 0 carries a node or a grouping summary.
    bool IsNode(int row) { return row >= 0 && GetCellType(0, row) == ctNode; }
    bool IsSummary(int row) { return row >= 0 && GetCellType(0, row) == ctSummary; }
    // Empty or "-" reads 0; ZOriDidiDeriv for any other text that is not a number.
    int GetInts(int col, int row);
    void SetInts(int col, int row, int value);
    double GetFloats(int col, int row);
    void SetFloats(int col, int row, double value);
    // Floats by real row: a hidden row's saved text is read and written too.
    double GetAllFloats(int col, int realRow);
    void SetAllFloats(int col, int realRow, double value);
    AnsiString GetCtrlVal(int col, int row, const AnsiString& ctrlId);
    void SetCtrlVal(int col, int row, const AnsiString& ctrlId, const AnsiString& value);
    // ZOriDidiDeriv "Columns is not in valid range" outside 0 .. 511.
    int GetPrintColWidth(int index) const;
    int GetPrintColOffset(int index) const;

    // --- hooks ---
    // The text as shown: a number through OnGetFloatFormat's format when the event asks for one.
    virtual AnsiString GetFormattedCell(int col, int row);
    virtual AnsiString CalcCell(int col, int row);
    virtual AnsiString SaveCell(int col, int row);
    virtual void LoadCell(int col, int row, const AnsiString& value);
    virtual void SelectionChanged(int left, int top, int right, int bottom);
    virtual void QueryAddRow(bool& canAdd);
    virtual void QueryInsertRow(int row, bool& canInsert);

    // --- file exchange (grid/exchange: GridFiles.cpp, GridDelimited.cpp) ---
    // Every load reads and checks the whole input before it changes the grid: a damaged input raises
    // ZOriDidiDeriv (or EConvertError for a bad number in the stream variant) and leaves the grid as it was.
    // The grid's own text file: absolute coordinates, column widths, one line per non-empty cell.
    void SaveToFile(const AnsiString& fileName);
    void LoadFromFile(const AnsiString& fileName);
    // The same lines with coordinates relative to the first saved cell; reading stops at the first
    // line that is not part of it and leaves the stream there.
    void SaveToStream(TStream* stream);
    void LoadFromStream(TStream* stream);
    // Delimited text: fields quoted as spreadsheets expect, quoted fields may run over several lines.
    void SaveToCSV(const AnsiString& fileName) { OutputToCSV(fileName, false); }
    void AppendToCSV(const AnsiString& fileName) { OutputToCSV(fileName, true); }
    void OutputToCSV(const AnsiString& fileName, bool append);
    void LoadFromCSV(const AnsiString& fileName) { InputFromCSV(fileName, false); }
    // Adds the file's rows after the existing ones.
    void InsertFromCSV(const AnsiString& fileName) { InputFromCSV(fileName, true); }
    void InputFromCSV(const AnsiString& fileName, bool insert);
    // Fixed-width columns: widths in characters; a column of the save range without an entry gets its
    // widest line + 1, added to the list. Texts keep their first line only.
    void SaveToFixed(const AnsiString& fileName, TIntList* widths);
    // positions: 1-based start of every column, then the position just after the last one; at least two,
    // ascending, or ZOriDidiDeriv and nothing changes.
    void LoadFromFixed(const AnsiString& fileName, TIntList* positions);
    // A table for reading: every cell, fixed ones included, padded to its column's widest line and
    // aligned as the grid shows it; further lines of a cell go on continuation lines.
    void SaveToASCII(const AnsiString& fileName) { SaveToASCIIInt(fileName, false); }
    void AppendToASCII(const AnsiString& fileName) { SaveToASCIIInt(fileName, true); }
    void SaveToASCIIInt(const AnsiString& fileName, bool append);
    // The length in characters of the longest line of the column's saved texts, all rows.
    int MaxCharsInCol(int col);
    // XML: one record element per saved row, one field element per non-empty cell, named from the list
    // (by column relative to the save start) or FIELD<n>; texts escaped as XML entities.
    void SaveToXML(const AnsiString& fileName, const AnsiString& listElement, const AnsiString& recordElement,
                   TStrings* fieldNames);
    // One row per child of the document element (or per attribute group with nestedRows), one column per
    // attribute or text-only element. Exception "XML file not found" or "XMLDOM Parsing error <code> on
    // line <line>", and the grid stays as it was.
    void LoadFromXML(const AnsiString& fileName, bool nestedRows);
    // The saved rectangle: the whole grid with SaveFixedCells, else without the fixed rows, columns,
    // right columns and footers.
    bool GetSaveFixedCells() const { return FSaveFixedCells; }
    void SetSaveFixedCells(bool value) { FSaveFixedCells = value; }
    // Character 0: a comma when writing, found from the first two lines when reading.
    char GetCSVDelimiter() const { return FCSVDelimiter; }
    void SetCSVDelimiter(char value) { FCSVDelimiter = value; }
    bool GetAlwaysQuotes() const { return FAlwaysQuotes; }
    void SetAlwaysQuotes(bool value) { FAlwaysQuotes = value; }
    bool GetQuoteEmptyCells() const { return FQuoteEmptyCells; }
    void SetQuoteEmptyCells(bool value) { FQuoteEmptyCells = value; }
    // Empty fields as "^" and line breaks as "~".
    bool GetJavaCSV() const { return FJavaCSV; }
    void SetJavaCSV(bool value) { FJavaCSV = value; }
    TGridProgressEvent OnFileProgress;
    // The end of a load (CellsChanged has told of the changed rectangle).
    virtual void CellsLoaded() { CalcFooter(-1); }

    // --- attribute questions (storage column and row; callers initialise the answers) ---
    virtual void GetCellHint(int col, int row, AnsiString& hint);
    virtual void GetCellColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font);
    virtual void GetCellPrintColor(int col, int row, TGridDrawState state, TBrush* brush, TFont* font);
    virtual void GetCellBorder(int col, int row, TPen* pen, TCellBorders& borders);
    virtual void GetCellPrintBorder(int col, int row, TPen* pen, TCellBorders& borders);
    virtual void GetCellAlign(int col, int row, TAlignment& hAlign, TVAlignment& vAlign);
    virtual void GetColFormat(int col, TSortStyle& style, AnsiString& prefix, AnsiString& suffix);
    virtual void GetCellEditor(int col, int row, TEditorType& editor);
    virtual void GetCellFixed(int col, int row, bool& isFixed);
    // Whether the cell may be edited, despite the name.
    virtual void GetCellReadOnly(int col, int row, bool& canEdit);
    virtual void GetCellPassword(int col, int row, bool& isPassword);
    virtual void GetCellWordWrap(int col, int row, bool& wordWrap);
    virtual bool HasCombo(int col, int row);
    virtual AnsiString GetCheckTrue(int col, int row);
    virtual AnsiString GetCheckFalse(int col, int row);
    virtual bool GetFilter(int col);

    // --- sorting (grid/exchange/GridSort.cpp) ---
    // Cell (ACol, ARow1) against cell (ACol, ARow2) under the column's sort style: 1 when the first is
    // greater. The direction only decides where blanks go.
    int Compare(int ACol, int ARow1, int ARow2, TSortDirection direction);
    // Two rows from ACol on; with SortSettings.Full ties go to the columns right of ACol.
    int CompareLine(int ACol, int ARow1, int ARow2);
    // Two rows by the sort index list from entry index on, each entry's direction applied.
    int CompareLineIndexed(int index, int ARow1, int ARow2);
    // Swaps the two rows when they are out of order by ACol (ties by the next columns); true when it did.
    bool SortLine(int ACol, int ARow1, int ARow2);
    // Adjacent-swap sort of the normal rows by one column.
    void SortByColumn(int ACol);
    // Sorts of rows left..right, stable (rows that compare equal keep their order); the rows are put in
    // place at once, with what SortSwapRows moves. QuickSortRowsRef puts rows back by FUnSortXRef.
    void QuickSortRows(int ACol, int left, int right);
    void QuickSortRowsIndexed(int index, int left, int right);
    void QuickSortRowsRef(int ACol, int left, int right);
    // A sort of a row range, hidden columns moving with their rows.
    void QuickSort(int ACol, int left, int right);
    void QuickSortIndexed(int left, int right);
    // Sorts the normal rows by SortSettings.Column; fixed and footer rows stay.
    virtual void QSort();
    // Sorts the normal rows by the sort index list; ZOriDidiDeriv when the list is empty.
    virtual void QSortIndexed();
    // Puts every row back in the order recorded before the first sort.
    virtual void QUnSort();
    virtual void SortSwapRows(int ARow1, int ARow2);
    // Before these rows move: a merged block over several rows ends when one of its rows moves; with
    // onlyCol 0 or above only that column's cells move, and any block holding one of them ends.
    void EndBlocksOfMovingRows(const std::vector<int>& rows, int onlyCol);
    void InitSortXRef();
    // The columns of an indexed sort: column, with TSortIndexList::DescendingBit for descending.
    TSortIndexList* GetSortIndexes() const { return FSortIndexList; }

    // --- filtering (grid/exchange/GridFilter.cpp) ---
    // Whether the row (a display index) passes every condition of Filter.
    virtual bool MatchFilter(int ARow);

    // --- finding and marking (grid/exchange/GridFind.cpp) ---
    // The first cell after start (in search order) that matches, or (-1, -1); start (-1, -1) begins at the
    // first cell of the range (the last with fnBackward).
    TPoint Find(TPoint start, const AnsiString& text, TFindParameters params);
    TPoint FindWide(TPoint start, const WideString& text, TFindParameters params);
    TPoint FindFirst(const AnsiString& text, TFindParameters params);
    TPoint FindNext();
    TPoint GetLastFindCell() const { return FLastFindCell; }
    void SetLastFindCell(TPoint value) { FLastFindCell = value; }
    int GetFindPresetCol() const { return FFindPresetCol; }
    void SetFindPresetCol(int value) { FFindPresetCol = value; }
    int GetFindPresetRow() const { return FFindPresetRow; }
    void SetFindPresetRow(int value) { FFindPresetRow = value; }
    // The search itself: stores the options and the (upper-cased unless fnMatchCase) texts, then scans.
    void FindInternal(TPoint start, const AnsiString& text, TPoint& result, TFindParameters params, bool wide,
                      const WideString& wideText);
    // Whether one cell matches the stored search.
    bool MatchCell(int col, int row, bool wide);
    // The first normal row whose lookup-column text, cut to the text's length and upper-cased, equals the
    // text; -1 when none. Callers pass the text upper-cased.
    int Search(const AnsiString& text);
    // Occurrences of text wrapped in the tag pair, in every cell of the range; and the tags removed again.
    void MarkCells(const AnsiString& text, const AnsiString& tag, bool caseSensitive, int fromCol, int fromRow,
                   int toCol, int toRow);
    void UnMarkCells(const AnsiString& tag, int fromCol, int fromRow, int toCol, int toRow);
    void HilightInCell(bool caseSensitive, int col, int row, const AnsiString& text);
    void HilightInCol(bool includeFixed, bool caseSensitive, int col, const AnsiString& text);
    void HilightInRow(bool includeFixed, bool caseSensitive, int row, const AnsiString& text);
    void HilightInGrid(bool includeFixed, bool caseSensitive, const AnsiString& text);
    void UnHilightInCell(int col, int row);
    void UnHilightInCol(bool includeFixed, int col);
    void UnHilightInRow(bool includeFixed, int row);
    void UnHilightInGrid(bool includeFixed);
    void MarkInCell(bool caseSensitive, int col, int row, const AnsiString& text);
    void MarkInCol(bool includeFixed, bool caseSensitive, int col, const AnsiString& text);
    void MarkInRow(bool includeFixed, bool caseSensitive, int row, const AnsiString& text);
    void MarkInGrid(bool includeFixed, bool caseSensitive, const AnsiString& text);
    void UnMarkInCell(int col, int row);
    void UnMarkInCol(bool includeFixed, int col);
    void UnMarkInRow(bool includeFixed, int row);
    void UnMarkInGrid(bool includeFixed);
    AnsiString HilightText(bool caseSensitive, const AnsiString& text, const AnsiString& substring);
    AnsiString MarkText(bool caseSensitive, const AnsiString& text, const AnsiString& substring);
    AnsiString UnHilightText(const AnsiString& text);
    AnsiString UnMarkText(const AnsiString& text);
    // The cell checker over cells; true when there is no checker or nothing was corrected or marked.
    bool CheckCell(int col, int row);
    bool CheckCells(int fromCol, int fromRow, int toCol, int toRow);
    bool CheckCol(bool includeFixed, int col);
    bool CheckRow(bool includeFixed, int row);
    bool CheckGrid(bool includeFixed);
    // Called by searches, exports, copies and printing (around every export's rows: start and done with
    // row -1, each new row with its index); empty here, for descendants.
    virtual void ExportNotification(TGridExportState /*state*/, int /*row*/) {}

    TCustomCompareEvent OnCustomCompare;
    TRawCompareEvent OnRawCompare;
    TGridHintEvent OnGridHint;
    TGridColorEvent OnGetCellColor;
    TGridColorEvent OnGetCellPrintColor;
    TGridBorderEvent OnGetCellBorder;
    TGridBorderEvent OnGetCellPrintBorder;
    TGridAlignEvent OnGetAlignment;
    TGridFormatEvent OnGetFormat;
    THasComboEvent OnHasComboBox;
    TGetEditorTypeEvent OnGetEditorType;
    TIsFixedCellEvent OnIsFixedCell;
    TCanEditCellEvent OnCanEditCell;
    TIsPasswordCellEvent OnIsPasswordCell;
    TGetWordWrapEvent OnGetWordWrap;
    TGetCheckEvent OnGetCheckTrue;
    TGetCheckEvent OnGetCheckFalse;
    TCellValueEvent OnLoadCell;
    TCellValueEvent OnSaveCell;
    TSelectionChangedEvent OnSelectionChanged;
    TCanAddRowEvent OnCanAddRow;
    TCanInsertRowEvent OnCanInsertRow;
    TNotifyEvent OnRichEditSelectionChange;
    TClickCellEvent OnDblClickCell;
    TFloatFormatEvent OnGetFloatFormat;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Resize() override;
    // Keeps the column order in step with every column move.
    void ColumnMoved(int FromIndex, int ToIndex) override;
    virtual void UpdateColHeaders() {}
    virtual void EditProgress(const AnsiString& /*text*/, TPoint /*caret*/, int /*caretIndex*/) {}
    virtual void UpdateOnSelection(TGridRect& /*selection*/) {}
    virtual void UpdateSelectionRect(TGridRect& /*selection*/) {}
    virtual void CellSelect(int /*col*/, int /*row*/) {}
    virtual void SetCellSelectMode(bool /*value*/) {}

    // The change handlers of the owned lists and fonts.
    void ColHeaderChanged(TObject* sender);
    void RowHeaderChanged(TObject* sender);
    void FixedFontChanged(TObject* sender);
    void RichSelChange(TObject* sender);
    void MultiImageChanged(TObject* sender, int col, int row);

    // For each row, the index it had before sorting (empty while unsorted).
    TIntList* SortXRef() const { return FSortXRef; }

    bool FSaveFormatted = true;
    bool FSaveWithHTML = true;
    bool FSaveFixedCells = true;
    char FCSVDelimiter = '\0';
    bool FAlwaysQuotes = false;
    bool FQuoteEmptyCells = true;
    bool FJavaCSV = false;
    bool FSkipInvalidate = false;
    // Set while a removal of rows puts the current row back where it was: that is no move of the user's,
    // so SelectCell lets it through without asking or validating.
    bool FRepositioningRow = false;
    char FPasswordMaskChar = '*';

private:
    // Frees what the grid made, in the order the grid keeps; once.
    void FreeParts();
    bool FPartsFreed = false;
    // The owner form's size: the grid listens while it lives.
    void GridResize(TObject* sender);
    void RepaintDisplayCell(int col, int row);
    TCellGraphic* GraphicOf(int col, int row);
    TCellType BaseCellType(int col, int row);
    TPoint GraphicSize(int col, int row, bool print, int width, int height, double factor);
    int UnSortedRow(int index) const;
    // Sorting, finding and marking helpers (grid/exchange).
    AnsiString StrippedCell(int col, int row);
    void SetRowAttribute(int row, TColor value, void (*apply)(TCellProperties*, TColor));

    // Sub-objects in the order the grid makes them.
    TFooterPanel* FFooterPanel = nullptr;
    TSearchPanel* FSearchPanel = nullptr;
    TSearchFooter* FSearchFooter = nullptr;
    TFloatingFooter* FFloatingFooter = nullptr;
    TPrintSettings* FPrintSettings = nullptr;
    THTMLSettings* FHTMLSettings = nullptr;
    TSortSettings* FSortSettings = nullptr;
    TDragDropSettings* FDragDropSettings = nullptr;
    TDragScrollOptions* FDragScrollOptions = nullptr;
    TControlLook* FControlLook = nullptr;
    TNavigation* FNavigation = nullptr;
    TColumnSize* FColumnSize = nullptr;
    TCellNode* FCellNode = nullptr;
    TBands* FBands = nullptr;
    TSizeWhileTyping* FSizeWhileTyping = nullptr;
    TMouseActions* FMouseActions = nullptr;
    TGrouping* FGrouping = nullptr;
    TStringList* FColumnHeaders = nullptr;
    THTMLPictureCache* FImageCache = nullptr;
    TFont* FFixedFont = nullptr;
    TFont* FActiveCellFont = nullptr;
    TStringList* FRowHeaders = nullptr;
    TStringList* FLookupItems = nullptr;
    TList* FRowSelectList = nullptr;
    TList* FColSelectList = nullptr;
    TSortIndexList* FSortIndexList = nullptr;
    TIntList* FSortXRef = nullptr;
    TIntList* FUnSortXRef = nullptr;
    TIntList* FMergedColumns = nullptr;
    TIntList* FSelectedCellList = nullptr;
    TIntList* FModifiedRows = nullptr;
    TBitmap* FRowIndicator = nullptr;
    TBackGround* FBackGround = nullptr;
    THTMLHintWindow* FCellHintWindow = nullptr;
    TControlList* FCellControlList = nullptr;
    TCollection* FHiddenRows = nullptr;
    TFilter* FFilter = nullptr;
    TBalloonSettings* FBalloon = nullptr;
    TShowModified* FShowModified = nullptr;
    TGxRichEdit* FRTFEngine = nullptr;
    TGxRichEdit* FRichEditor = nullptr;
    TList* FNotifiers = nullptr;
    TIntList* FColumnOrder = nullptr;
    TCellGraphic* FSpareCellGraphic = nullptr;
    // The last graphic made for a cell the store cannot hold (a negative column or row): the caller fills
    // it as any other, and the next such one or the grid frees it.
    std::unique_ptr<TCellGraphic> FUnheldCellGraphic;
    std::array<TArrowWindow*, 4> FArrows{};
    TGridCombo* FGridCombo = nullptr;
    TGridSpin* FGridSpin = nullptr;
    TGridTransEdit* FGridTransEdit = nullptr;
    TGridUniEdit* FGridUniEdit = nullptr;
    TGridUniMemo* FGridUniMemo = nullptr;
    TGridUniEditBtn* FGridUniEditBtn = nullptr;
    TGridUniCombo* FGridUniCombo = nullptr;
    TGridDatePicker* FGridDatePicker = nullptr;
    TGridCheckBox* FGridCheckBox = nullptr;
    TGridEditBtn* FGridEditBtn = nullptr;
    TGridUnitEditBtn* FGridUnitEditBtn = nullptr;
    TGridButton* FGridButton = nullptr;
    TPopupButton* FMoveButton = nullptr;
    TControlEdit* FControlEdit = nullptr;
    TControlCombo* FControlCombo = nullptr;

    // The owner form whose size the grid follows, while the grid listens to it.
    TCustomForm* FOwnerForm = nullptr;
    int FPrevFormWidth = 0;
    int FPrevFormHeight = 0;

    // Environment.
    bool FWinXPLook = false;
    bool FComCtl6 = false;
    int FWheelScrollLines = 0;

    // Published values.
    bool FActiveCellShow = false;
    TColor FActiveCellColor = clGray;
    TColor FActiveCellColorTo = clNone;
    TGridLook FLook = glXP;
    TColor FLookGradFrom = 0xFFFFFF;
    TColor FLookGradTo = 0;
    TColor FSelectionColor = 0xEACAB6;
    TColor FSelectionColorTo = clNone;
    TColor FSelectionTextColor = clBlack;
    TColor FHintColor = clInfoBk;
    TColor FURLColor = clBlue;
    TVAlignment FVAlignment = vtaTop;
    TScrollType FScrollType = ssNormal;
    TColor FScrollColor = clNone;
    int FScrollWidth = 17;
    bool FFlatInitialized = false;   // the grid draws flat bars (ScrollType other than ssNormal)
    TScrollBarAlways FScrollBarAlways = saNone;
    TIntelliPan FIntelliPan = ipVertical;
    bool FIntelliZoom = true;
    bool FEnableWheel = true;
    bool FEnableHTML = true;
    bool FEnhRowColMove = true;
    TEditorType FDefaultEditor = edNormal;
    bool FAutoSize = false;
    bool FAutoNumAlign = false;
    bool FAutoThemeAdapt = false;
    bool FAnchorHint = false;
    bool FIntegralHeight = false;
    bool FSizeWithForm = false;
    bool FFixedRowAlways = false;
    bool FFixedColAlways = false;
    int FFixedRowHeight = 21;
    AnsiString FFloatFormat = "%.2f";
    bool FFlat = false;
    bool FFixedAsButtons = false;
    bool FHovering = false;
    bool FEnableBlink = false;
    bool FURLShow = false;
    bool FURLFull = false;
    bool FURLEdit = false;
    bool FSelectionRectangle = false;
    bool FSelectionResizer = false;
    bool FSelectionRTFKeep = false;
    bool FShowSelection = true;
    bool FHideFocusRect = false;
    bool FHintShowCells = false;
    bool FHintShowLargeText = false;
    bool FHintShowSizing = false;
    bool FHTMLHint = false;
    bool FEditWithTags = false;
    bool FEnhTextSize = false;
    bool FMultilinecells = false;
    bool FOemConvert = false;
    int FMaxEditLength = 0;
    bool FExcelStyleDecimalSeparator = false;
    bool FLookup = false;
    bool FLookupCaseSensitive = false;
    bool FLookupHistory = false;
    bool FScrollSynch = false;
    bool FScrollProportional = false;
    TScrollHintType FScrollHints = shNone;
    bool FFilterActive = false;
    int FFixedFooters = 0;
    int FFixedRightCols = 0;
    TCustomImageList* FGridImages = nullptr;
    TPictureContainer* FPictureContainer = nullptr;
    TVedIvuzedOvuvCheck* FCellChecker = nullptr;

    // Unpublished state.
    TPoint FXYOffset{2, 2};
    int FGroupColumn = -1;
    int FLastUpdatedRow = -1;
    int FComboSelection = -1;
    TPoint FHintCell{-1, -1};
    TPoint FClipOrigin{-1, -1};
    int FPrintFromPage = 1;
    int FPrintToPage = 1;
    AnsiString FCheckTrueText = "Y";
    AnsiString FCheckFalseText = "N";
    int FCellControlCount = 0;
    int FSavedFixedRows = 0;
    int FSavedFixedCols = 0;
    bool FEditingSuspended = false;
    // Whether the grid edits: goEditing, or goEditing taken away only while a read-only cell is current.
    bool GridEdits() const { return GetOptions().Contains(goEditing) || FEditingSuspended; }
    int FMinRowHeight = 0;
    int FMinColWidth = 0;
    bool FGridLoaded = false;
    TCursor FNormalCursor = crDefault;
    TGridCoord FOldTopLeft{0, 0};
    // Sorting and finding state.
    int FSortOrderSign = 0;
    int FSortCurrentRow = -1;
    TFindParameters FFindParams;
    AnsiString FFindText;
    WideString FFindWideText;
    TPoint FLastFindCell{-1, -1};
    int FFindPresetCol = 0;
    int FFindPresetRow = 0;
    // At least 512 and 513 entries, more when a print rectangle reaches further right.
    std::vector<int> FPrintColWidth = std::vector<int>(512);
    std::vector<int> FPrintColOffset = std::vector<int>(513);

    // ==== Painting: the inside of a cell (GridCellPaint.cpp), the look of the whole grid, themes, the
    // ==== background and content measurement (GridLook.cpp), and the cell graphics (GridGraphicPaint.cpp).
public:
    // col is a display column; the cell store is read through its real column when remap is set.
    void GetVisualProperties(int col, int row, TGridDrawState& state, bool print, bool useSelection, bool remap,
                             TBrush* brush, TColor& colorTo, TFont* font, TAlignment& hAlign, TVAlignment& vAlign,
                             bool& wordWrap) override;
    // Low byte the horizontal, high byte the vertical alignment of a real cell.
    Word GetCellAlignment(int col, int row);
    TCellGraphic* GetGraphicDetails(int col, int row, int& width, int& height, bool& drawText, TCellHAlign& hAlign,
                                    TCellVAlign& vAlign);
    void DrawSortIndicator(TCanvas* canvas, int col, int x, int y);
    void DrawWallPaperFixed(const TRect& rect);
    void DrawWallPaperTile(const TRect& rect);
    void SetTheme(TXPColorScheme scheme);
    void ThemeAdapt();
    void PaintBackground();
    void DrawSizingLine(int x);
    void DrawSizingLineR(int y);
    // The pixel size a cell's content needs (rotated text measured by its bounding box).
    TPoint GetCellTextSize(int col, int row, bool wordWrap);
    // Draws the rich text of a real cell into rect, inside the text margin; selected cells show it in the
    // selection text colour on screen unless SelectionRTFKeep.
    void RTFPaint(int col, int row, const TRect& rect, TCanvas* canvas);
    // The characters of a rich text, paragraphs joined by CR LF; a text that is no rich text as it is.
    AnsiString RichPlainText(const AnsiString& text) const;
    // What the balloon shows for the cell at display column col: its text as plain characters (markup
    // stripped, rich text as its characters, tabs as spaces, leading line breaks skipped, at most 1,024
    // characters), title " " and the information icon (1), as OnCellBalloon leaves them; the title is cut
    // to 100 characters. The cell is remembered as the balloon's. False, and nothing set, while balloons
    // are off.
    bool CellBalloonText(int col, int row, AnsiString& title, AnsiString& text, int& icon);
    TPoint GetBalloonCell() const { return FBalloonCell; }
    TCellBalloonEvent OnCellBalloon;
    bool GetThemed() const { return FWinXPLook; }
    // After the rest of a cell (real column), on screen and on pages.
    TCustomCellDrawEvent OnCustomCellDraw;
    // The pens of a cell's four borders, each a copy of the border pen, changed as the cell needs.
    TGridBorderPropEvent OnGetCellBorderProp;
    // The vertical DrawText part the last painted or set alignment used.
    UINT GetVAlignFormat() const { return FVAlignFormat; }
    int GetZoomDelta() const { return FZoomDelta; }
    bool GetBlinkOn() const { return FBlinkOn; }

protected:
    void DrawGridCell(TCanvas* canvas, int col, int row, TRect rect, TGridDrawState state) override;
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void Paint() override;
    // The window's frame, and outside an update the framed looks' own lines over it.
    void WMNCPaint(TMessage& message) override;

private:
    // The row whose selection flag paints a display row: its real row when selected rows are kept by
    // real row (DisjunctRowSelect with RowSelectPersistent).
    int PaintSelectionRow(int row) const;
    // Whether a display column is one of the right fixed columns, the last FixedRightCols shown ones.
    bool IsRightFixedCol(int displayCol) const;
    TPoint FBalloonCell{-1, -1};

    // The two lines of the soft, gradient, XP and list-view looks round the window, the outer one in the
    // parent's colour; dc has its origin at the window's top-left corner.
    void NCPaintProc(HDC dc);
    bool IsFixedForPaint(int displayCol, int row);
    void DrawCellContent(TCanvas* canvas, int col, int realCol, int row, TRect& rect, TGridDrawState state,
                         TColor savedBrush, TColor savedFont, TAlignment hAlign, TVAlignment vAlign, bool wordWrap,
                         TCellGraphic* graphic, int graphicW, int graphicH, bool drawText, TCellHAlign graphicH2,
                         TCellVAlign graphicV2, int& textWidth, TRect& textSpan);
    void DrawCellBorders(TCanvas* canvas, int col, int row, TRect rect);
    void DrawCellWallPaperFixed(TCanvas* canvas, const TRect& rect);
    void DrawCellWallPaperTile(TCanvas* canvas, int col, int row, const TRect& rect);
    void DrawCellGradient(TCanvas* canvas, const TRect& rect);
    // The top of a graphic of the given height placed in rect by its vertical placement.
    static int GraphicTop(const TRect& rect, TCellVAlign cellVAlign, int height);
    // Where a check box of the given kind and size stands in the cell rectangle rect, beside text tw wide,
    // with the cell text's alignment: the one place both drawing and the mouse's hit test use.
    TRect CheckBoxPlace(const TRect& rect, TCellType type, TCellVAlign cellVAlign, int width, int height,
                        TAlignment hAlign, TVAlignment vAlign, int tw) const;
    // textSpan is where the cell text was drawn (empty when no text was measured): a graphic placed before
    // or after the text stands beside that span, so that it never covers the text.
    void DrawCellGraphic(TCanvas* canvas, int col, int row, TRect rect, TCellGraphic* graphic, int width, int height,
                         TGridDrawState state, TAlignment hAlign, TVAlignment vAlign, int textWidth,
                         const TRect& textSpan);
    // The graphic drawn into box, its place in the cell rectangle rect already chosen; the page drawing
    // draws graphics this way at screen size into a bitmap that it scales onto the page.
    void DrawGraphicInBox(TCanvas* canvas, int col, int row, const TRect& rect, const TRect& box,
                          TCellGraphic* graphic, int width, int height, TGridDrawState state, TAlignment hAlign,
                          TVAlignment vAlign);
    void DrawCheck(TCanvas* canvas, TRect box, bool checked, bool enabled, Rudiviz::TControlStyle style);
    void DrawRadio(TCanvas* canvas, TRect rect, int count, int index, TStrings* strings, bool disabled,
                   bool horizontal, const AnsiString& cellText, TGridDrawState state);
    void DrawRotatedText(TCanvas* canvas, TRect rect, int angle, const AnsiString& text, TAlignment hAlign,
                         TVAlignment vAlign);
    // The glyph of a node row in the node's look, with the stroke joining it to its rows; rect is the
    // cell's.
    void DrawNodeGlyph(TCanvas* canvas, int row, const TRect& rect, const TCellGraphic* node, bool fixed);
    // The tree lines of a row of column 0 on a grid with nodes.
    void DrawTreeLines(TCanvas* canvas, int row, const TRect& rect);

    UINT FVAlignFormat = 0;   // DT_TOP
    int FZoomDelta = 0;
    bool FBlinkOn = false;
    bool FDragSelecting = false;
    // ======== In-place editing (GridEdit.cpp, GridValidate.cpp, GridEditPlace.cpp, GridEditLink.cpp) ========
    // One cell is edited at a time: by the text editor (TGxInplaceEdit), one of the grid's edit controls or
    // a user's edit link. An edit left pending is validated when the current cell is about to move.
public:
    // The edit-start decision; opens an edit control itself (and answers false) for a control type.
    bool CanEditShow() override;
    // Scrolls the current cell into view and opens its editor; nothing on a check box, radio or button cell.
    void ShowInplaceEdit();
    // Stores the editor's value, closes it and validates through SelectCell of the current cell; the
    // keyboard stays with the grid.
    void HideInplaceEdit();
    void ShowCellEdit();
    void HideCellEdit();
    // An edit control gives up with a key: closed, then arrows and Tab move, Enter advances.
    void DoneInplaceEdit(Word key, TShiftState shift);
    void DoneEditing();
    virtual void RestoreCache();
    // The raw text of the current cell's base cell, and writes to it.
    virtual AnsiString GetCurrentCell();
    virtual void SetCurrentCell(const AnsiString& value);
    virtual void SetEditCell(const AnsiString& value);
    bool IsEditable(int col, int row);
    bool IsFixed(int col, int row) override;
    bool IsPassword(int col, int row);
    virtual void EllipsClick(const AnsiString& value, AnsiString& result);
    void UpdateActiveCells(int oldCol, int oldRow, int newCol, int newRow);
    AnsiString GetStrippedCell(int col, int row);
    void HideEditor() override;

    // Validation: the cell's text when its edit began, and the check of a new value.
    virtual void InitValidate(int col, int row);
    virtual bool ValidateCell(const AnsiString& value);
    virtual bool ValidateCellWide(const WideString& value);
    // A cell's value changed: the floating footer recalculates that column.
    virtual void UpdateCell(int col, int row);
    // Moves to the next editable cell in Navigation.AdvanceDirection; one full pass at most.
    void AdvanceEdit(int col, int row, bool force, bool showEditor, bool forward, bool recursive);
    void AdvanceHTMLEdit(int col, int row, const AnsiString& controlId);

    // Edit controls: opened over a cell and written back.
    void ShowEditControl(int col, int row);
    void HideEditControl(int col, int row);
    // The value the open edit control writes back to its cell, in the cell's form (a wide text encoded).
    AnsiString EditControlValue();
    // Whether the open edit control's value is no longer what it showed when it opened: an unchanged one
    // is neither written back nor checked, and the cell keeps its own text.
    bool EditControlChanged() { return !FOpenedValueKept || EditControlValue() != FOpenedValue; }
    // The value the text editor's text stands for: the current cell's own text when the editor shows it
    // unchanged without its markup tags, else the text.
    AnsiString EditedValue(const AnsiString& text);
    // Whether text is the cell's markup with its tags stripped, as the editor shows it.
    bool IsMarkupShownBare(const AnsiString& cell, const AnsiString& text) const;
    // The Unicode control of the current Unicode editor type.
    TWinControl* UniEditControl() const;
    // An open edit control follows its cell when columns or rows change size: it moves with the cell and
    // takes the cell's new width.
    void PlaceEditControl();
    virtual void UpdateEditingCell(int realCol, int row, const AnsiString& value);
    // Whether a control inside the grid (an editor) holds the keyboard; after hiding an editor that did,
    // the grid takes it.
    bool EditorHoldsFocus();
    void KeepFocusAfterEdit(bool editorHeldFocus);
    TGridDatePicker* GetDateTimePicker() const { return FGridDatePicker; }
    void ClearComboString();
    void AddComboString(const AnsiString& s);
    void AddComboStringObject(const AnsiString& s, TObject* obj);
    bool RemoveComboString(const AnsiString& s);
    int GetComboCount() const;
    void SetComboSelection(int index) { FComboSelection = index; }
    bool SetComboSelectionString(const AnsiString& s);
    TGridCombo* GetComboEditor() const { return FGridCombo; }
    TGridSpin* GetSpinEditor() const { return FGridSpin; }
    void CellToRich(int col, int row, TCustomRichEdit* richEdit);
    AnsiString RichToString(TCustomRichEdit* richEdit);
    void RichToCell(int col, int row, TCustomRichEdit* richEdit);
    void SetXYOffset(TPoint value);
    // The edit link of edCustom cells (not owned; the column grid sets it per cell).
    TEditLink* GetGridEditLink() const { return FGridEditLink; }
    void SetGridEditLink(TEditLink* value) { FGridEditLink = value; }
    // The markup controls of a cell.
    void ControlEnter(const AnsiString& html, const AnsiString& ctrlType, const AnsiString& ctrlId,
                      const AnsiString& ctrlVal, TRect r, int col, int realCol, int row);
    void ControlExit(TObject* sender);

    // The application's hints show in markup hint windows (THTMLHintWindow) or in plain ones.
    bool GetUseHTMLHints() const { return FUseHTMLHints; }
    void SetUseHTMLHints(bool value);

    // The state of the edit in progress.
    TEditorType GetCurrentEditor() const { return FCurrentEditor; }
    bool GetEditorShowing() const { return FEditorShowing; }
    bool GetEditPending() const { return FEditPending; }
    bool GetInValidation() const { return FInValidation; }
    TWinControl* GetActiveEditControl() const { return FActiveEditControl; }
    AnsiString GetEditCache() const { return FEditCache; }

    TCellValidateEvent OnCellValidate;
    TCellValidateWideEvent OnCellValidateWide;
    TNotifyEvent OnEditingDone;
    TEllipsClickEvent OnEllipsClick;
    TComboChangeEvent OnComboChange;
    TComboObjectChangeEvent OnComboObjectChange;
    TSpinClickEvent OnSpinClick;
    TFloatSpinClickEvent OnFloatSpinClick;
    TDateSpinClickEvent OnDateSpinClick;
    TDateSpinClickEvent OnTimeSpinClick;
    TEditChangeEvent OnEditChange;
    // The user changed the date or time in the date picker editor (display column, row, the new value).
    TDateTimeChangeEvent OnDateTimeChange;
    TChangingEvent OnRowChanging;
    TChangingEvent OnColChanging;
    TCellChangingEvent OnCellChanging;
    TAutoAdvanceEvent OnAutoAdvance;
    TRowEvent OnAutoAddRow;
    TRowEvent OnAutoInsertCol;
    TEditorPropEvent OnGetEditorProp;
    TControlComboListEvent OnControlComboList;
    TControlClickEvent OnControlClick;
    TControlEditDoneEvent OnControlEditDone;
    TAllowEvent OnClipboardPaste;
    // Asked before a row is sized with the mouse at the border of its fixed cell (as OnColumnSize for
    // columns); Allow false keeps the border still.
    std::function<void(TObject* sender, int Index, bool& Allow)> OnRowSize;

protected:
    friend class TGxInplaceEdit;
    friend class TGridCheckBox;
    friend class TGridSpin;
    friend class TGridUniEdit;
    friend class TGridUniMemo;
    friend class TGridUniEditBtn;
    friend class TGridCombo;
    friend class TGridUniCombo;
    friend class TGridDatePicker;
    friend class TGridEditBtn;
    friend class TGridUnitEditBtn;
    friend class TGridButton;
    friend class TGxRichEdit;
    friend class TGridTransEdit;
    friend class TControlEdit;
    friend class TControlCombo;
    friend class TEditLink;

    bool SelectCell(int ACol, int ARow) override;
    TInplaceEdit* CreateEditor() override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    int GetEditLimit() override { return FMaxEditLength; }
    void KeyPress(WideChar& key) override;
    void Click() override;
    // A border the events refuse to size (OnColumnSize in the fixed rows, OnRowSize in the fixed columns)
    // starts nothing.
    void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) override;

private:
    static bool IsTextEditor(TEditorType editor);
    // The base cell of a display cell in store coordinates (real column, row).
    TPoint StoreBase(int col, int row) const;
    TEditorType EditorOf(int col, int row);
    bool AdvanceStep(int& col, int& row, bool forward, TPoint span, bool& stop);
    void SizeDropDownWidth(TWinControl* combo, const std::vector<AnsiString>& items, int dropDownCount);

    TEditorType FCurrentEditor = edNormal;
    bool FEditorShowing = false;
    bool FEditPending = false;
    bool FControlEditOpen = false;
    bool FInValidation = false;
    bool FHidingEditControl = false;
    bool FInEditDone = false;
    WideChar FFirstEditKey = 0;
    AnsiString FEditCache;
    bool FTextEditorInUse = false;
    bool FEditControlShown = false;
    bool FAdvancing = false;
    int FAdvanceFromCol = 0;
    int FAdvanceFromRow = 0;
    int FValidateCol = 0;
    int FValidateRow = 0;
    AnsiString FValidateText;
    WideString FValidateWideText;
    AnsiString FValidatedText;
    bool FPlaceCaretAtClick = false;
    bool FEditLinkExited = false;
    TWinControl* FActiveEditControl = nullptr;
    TRect FEditControlCell;   // the cell rectangle the open edit control was last placed on
    TEditLink* FGridEditLink = nullptr;
    TPoint FControlCell{-1, -1};
    AnsiString FControlID;
    AnsiString FControlType;
    // Validations that refused a value, so a move that set one off knows to stay.
    int FRefusals = 0;
    // What the open edit control showed when it opened (see EditControlValue), when an unchanged close
    // is to leave the cell alone.
    AnsiString FOpenedValue;
    bool FOpenedValueKept = false;
    bool FUseHTMLHints = false;

    // ======== Hidden rows and columns, index remapping (GridHidden.cpp) ========
    // Real indexes count every row and column, hidden ones included; display indexes count the shown ones.
    // The cell store is addressed by real column and display row: a hidden column stays in the store, a
    // hidden row moves out of it into a TGridItem of FHiddenRows (kept in ascending real order).
public:
    int RealColIndex(int col) const override;
    int DisplColIndex(int col) const override;
    int RealRowIndex(int row) const;
    int DisplRowIndex(int row) const;
    int RemapCol(int col) const { return RealColIndex(col); }
    int RemapColInv(int col) { return DisplColIndex(col); }
    int RemapRow(int row) const { return DisplRowIndex(row); }
    int RemapRowInv(int row) const { return RealRowIndex(row); }
    int GetRealCol() const { return RealColIndex(GetCol()); }
    int GetRealRow() const { return RealRowIndex(GetRow()); }
    bool IsHiddenColumn(int col) const { return FHiddenCols.IsHidden(col); }
    bool IsHiddenRow(int row) const;
    int NumHiddenColumns() const { return FHiddenCols.Count(); }
    int NumHiddenRows() const { return FHiddenRows->Count(); }
    int TotalColCount() const { return GetColCount() + NumHiddenColumns(); }
    int TotalRowCount() const { return GetRowCount() + NumHiddenRows(); }
    bool GetVisibleCol(int col) const { return !FHiddenCols.IsHidden(col); }
    // Writes the flag only (the caller keeps the counts in step); the grid's columns have flags, a column
    // beyond them none (it would take memory for every column up to it).
    void SetVisibleCol(int col, bool value)
    {
        if (col < TotalColCount())
            FHiddenCols.SetFlag(col, !value);
    }
    // The saved texts and objects of a hidden row, or null when the row is shown.
    TStrings* HiddenRow(int row) const;
    // Cells, objects and widths by real coordinates, wherever the row is kept.
    AnsiString GetCellsEx(int col, int row);
    void SetCellsEx(int col, int row, const AnsiString& value);
    WideString GetWideCellsEx(int col, int row);
    void SetWideCellsEx(int col, int row, const WideString& value);
    // The cell's own object (the one SetObjectEx gives it), wherever the row is kept.
    TObject* GetObjectsEx(int col, int row) const;
    void SetObjectsEx(int col, int row, TObject* value);
    int GetAllColWidths(int col) const;
    void SetAllColWidths(int col, int value);
    int GetAllColCount() const { return TotalColCount(); }
    int GetAllRowCount() const { return TotalRowCount(); }

    void HideColumn(int col) { HideColumns(col, col); }
    void HideColumns(int fromCol, int toCol);
    void UnHideColumn(int col) { UnHideColumns(col, col); }
    void UnHideColumns(int fromCol, int toCol);
    void UnHideColumnsAll() { UnHideColumns(0, GetColCount() + NumHiddenColumns()); }
    void HideRow(int row) { HideRows(row, row); }
    void HideRows(int fromRow, int toRow);
    // Display rows in ascending order, hidden in one pass.
    void HideRowList(TIntList* list);
    void HideRowsEx(int fromRow, int toRow);
    void UnHideRow(int row);
    void UnHideRows(int fromRow, int toRow);
    void UnHideRowsAll();
    // Every hidden row back in one pass.
    void UnHideRowList();
    // Hiding the selection remembers it and shows no cell selected, nor the current cell's focus frame,
    // until the selection is set again (or brought back by UnHideSelection).
    void HideSelection();
    void UnHideSelection();
    // Places the controls of the cells (real coordinates) on their cells where those show, and hides those
    // of hidden rows and columns and of cells out of view.
    void CellControlsUpdate();
    bool GetSelectionHidden() const { return FSelectionHidden; }
    int GetRowEx() const { return GetRow(); }
    // Moves the current row and tells OnRowUpdate of a new row outside an update.
    void SetRowEx(int value);
    void ScrollInView(int col, int row);
    // The display range that saving and export cover.
    int GetSaveStartCol() const;
    int GetSaveStartRow() const;
    int GetSaveEndCol() const;
    int GetSaveEndRow() const;
    int GetSaveColCount() const { return GetSaveEndCol() - GetSaveStartCol() + 1; }
    int GetSaveRowCount() const { return GetSaveEndRow() - GetSaveStartRow() + 1; }
    // OnRowUpdate stays quiet inside BeginUpdate/EndUpdate.
    int GetUpdateCount() const { return FUpdateLockCount; }

    TRowChangedEvent OnRowUpdate;

private:
    TGridItem* HiddenItem(int index) const;
    // Position in FHiddenRows of the first hidden row whose real index is row or more.
    int HiddenLowerBound(int row) const;
    // A new hidden-row record for display row displRow, at collection position pos.
    TGridItem* SaveRowToItem(int displRow, int realRow, int pos);
    // Moves the rows between the listed display rows (ascending) up over them, with their heights, and lets
    // the tail go as one block; the listed rows' contents must have been taken or freed before.
    void CloseEditorForColumns();
    void SqueezeOutRows(const std::vector<int>& rows);
    void RestoreItemToRow(TGridItem* item, int displRow);
    // Lowers the real index of hidden rows after display rows row .. row + count - 1 that go away.
    void RenumberHiddenAfterRemoval(int row, int count);
    // Frees the records kept in hidden rows (the grid's destructor).
    void FreeHiddenRowObjects();
    // A storage column moved: its hidden flag, saved width and the hidden rows' cells move with it.
    void MoveHiddenColumnData(int fromIndex, int toIndex);

    THiddenColumns FHiddenCols;
    bool FSelectionHidden = false;
    // The selection was hidden because a removal left no normal row: rows added again show it.
    bool FSelectionHiddenForNoRow = false;
    TGridRect FSavedSelection{};
    // The selection shows no cell while it is still the one it was when it was hidden (FSelectionOffAt)
    // and FSelectionOff is set; setting any selection, or a press on a cell, shows it again.
    bool FSelectionOff = false;
    TGridRect FSelectionOffAt{};
    bool SelectionOff() const { return FSelectionOff && GetSelection() == FSelectionOffAt; }
    // The selection as it shows: while hidden, the single cell one past the last, which no cell lies in.
    TGridRect ShownSelection() const
    {
        return SelectionOff() ? TGridRect{GetColCount(), GetRowCount(), GetColCount(), GetRowCount()} : GetSelection();
    }
    int FUpdateLockCount = 0;
    // Set while hidden rows come back: the rows inserted for them move no cell controls.
    bool FRestoringRows = false;

    // ======== Mouse, keys, scrolling, pointer tracking and window messages (GridMouse.cpp, GridKeyboard.cpp,
    // ======== GridScroll.cpp, GridTrack.cpp, GridFocus.cpp) ========
    // What a press, a move, a release, a double click, a key, a wheel turn or a scroll bar does on the grid
    // above what the platform grid does, the update lock that stops painting, and the grid's own timer.
public:
    using TCanClickCellEvent = std::function<void(TObject* sender, int ARow, int ACol, bool& Allow)>;
    using TColRowEvent = std::function<void(TObject* sender, int ACol, int ARow)>;
    using TCheckBoxClickEvent = std::function<void(TObject* sender, int ACol, int ARow, bool State)>;
    using TRadioClickEvent = std::function<void(TObject* sender, int ACol, int ARow, int AIdx)>;
    using TNodeAllowEvent = std::function<void(TObject* sender, int ARow, int ARowReal, bool& Allow)>;
    using TNodeEvent = std::function<void(TObject* sender, int ARow, int ARowReal)>;
    using TAnchorClickEvent =
        std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& Anchor, bool& AutoHandle)>;
    using TAnchorEvent = std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& Anchor)>;
    using TIndexAllowEvent = std::function<void(TObject* sender, int Index, bool& Allow)>;
    using TIndexEvent = std::function<void(TObject* sender, int Index)>;
    using TUpdateColumnSizeEvent = std::function<void(TObject* sender, int ACol, int& AWidth)>;
    using TScrollHintEvent = std::function<void(TObject* sender, int Index, AnsiString& Hint)>;
    using TOleDragEvent =
        std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& data, bool& Allow)>;
    using TDragScrollEvent =
        std::function<void(TObject* sender, int TopRow, int LeftCol, int& Direction, bool& CanScroll)>;
    using TSelectionResizeEvent =
        std::function<void(TObject* sender, const TGridRect& OrigSelection, const TGridRect& NewSelection)>;

    // Client point on a cell's right (left) border, within 3 pixels, in the band where columns (rows) size.
    bool InSizeZone(int x, int y);
    // The cell under a screen point; -1 outside the cells.
    void ScreenToCell(const TPoint& pt, int& col, int& row);
    // Selects the radio item of a real cell under an offset inside the cell.
    void HandleRadioClick(int col, int row, int xOffset, int yOffset);
    // Opens the fixed-cell editor on a display cell that is not marked editable (fixed cells are edited
    // here, not by the normal editor); nothing when an open one refuses to close.
    void StartFixedEdit(int col, int row);
    TGridTransEdit* GetFixedCellEditor() const { return FGridTransEdit; }
    // The selection resize handle: the 6 by 6 pixels inside the bottom-right corner of the selection.
    bool InSelectionHandle(int x, int y);

    // Tab and Shift+Tab: the next (previous) cell that can be tabbed to; at most one pass over the grid.
    void TabEdit(bool backward);
    // The fixed columns, or the node column of a grid with nodes.
    int FixedColsVis();
    int NumFixedRightVis() const;

    // The update lock nests; painting waits while it is held and the outermost EndUpdate repaints.
    // StartUpdate/ResetUpdate are a silent pair of the same lock (no repaint).
    void BeginUpdate();
    void EndUpdate();
    void StartUpdate();
    void ResetUpdate();
    bool GetLockFlag() const { return FUpdateLockCount != 0; }
    void SetLockFlag(bool value);
    // Grows every column and row (fixed ones too) by delta pixels; the sum of steps stays in -10 .. 10.
    void Zoom(int delta);
    int GetZoomFactor() const { return FZoomFactor; }
    // The bars the user asked for; the grid hides one whose content fits where ScrollBarAlways says so.
    TScrollStyle GetScrollBars() const { return FScrollBarsEx; }
    void SetScrollBars(TScrollStyle value);
    // Shows, hides, enables and disables the bars by ScrollBarAlways: with saNone only when forced, then a
    // bar whose content fits is hidden.
    void UpdateScrollBars(bool force);
    // The platform's bars: those the user chose in ScrollBars that are to show now.
    void ShowChosenBars();
    void ShowStretchedBar();
    // Proportional bars: thumbs sized by the pixel extent of the columns and rows (128 positions).
    void UpdateHScroller();
    void UpdateVScroller();
    void StretchColumn(int col);
    void StretchRightColumn() { StretchColumn(GetColCount() - 1); }
    bool GetVScrollBarShown() const { return FVScrollShown; }
    bool GetHScrollBarShown() const { return FHScrollShown; }
    bool GetVScrollBarEnabled() const { return FVScrollEnabled; }
    bool GetHScrollBarEnabled() const { return FHScrollEnabled; }
    // The text of the scroll or sizing hint shown now (empty when none).
    AnsiString GetScrollHintText() const { return FScrollHintText; }
    AnsiString GetIncrementalText() const { return FIncrementalText; }
    void SetIncrementalText(const AnsiString& value) { FIncrementalText = value; }
    bool GetPanActive() const { return FPanActive; }
    // The floating caption and the insert-position arrows of a row or column move (0 up .. 3 right).
    TPopupButton* GetMoveButton() const { return FMoveButton; }
    TArrowWindow* GetMoveArrow(int direction) const { return FArrows[direction & 3]; }
    // The colour of the four arrows that mark where a moved row or column goes (the up arrow's is read).
    TColor GetArrowColor() const;
    void SetArrowColor(TColor value);
    int GetDragScrollDirection() const { return FDragScrollDir; }
    // The hook of the key that appends a row (inserting and deleting: the rows block).
    virtual void DoAppendRow();
    virtual void UpdateColSize(int col, int& width);
    virtual void UpdateAutoColSize(int col, int& width);
    // Scrolls by the drag-scroll options while something is dragged near an edge.
    void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;

    TCanClickCellEvent OnCanClickCell;
    TClickCellEvent OnClickCell;
    TClickCellEvent OnRightClickCell;
    TColRowEvent OnButtonClick;
    TCheckBoxClickEvent OnCheckBoxClick;
    TCheckBoxClickEvent OnCheckBoxMouseUp;
    TRadioClickEvent OnRadioClick;
    TRadioClickEvent OnRadioMouseUp;
    TNodeAllowEvent OnBeforeExpandNode;
    TNodeAllowEvent OnBeforeContractNode;
    TNodeEvent OnExpandNode;
    TNodeEvent OnContractNode;
    TAnchorClickEvent OnAnchorClick;
    TAnchorEvent OnAnchorEnter;
    TAnchorEvent OnAnchorExit;
    TIndexAllowEvent OnColumnSize;
    TIndexEvent OnEndColumnSize;
    TIndexEvent OnEndRowSize;
    TUpdateColumnSizeEvent OnUpdateColumnSize;
    TIndexAllowEvent OnCanSort;
    TIndexEvent OnClickSort;
    TIndexAllowEvent OnColumnMove;
    TIndexAllowEvent OnRowMove;
    TIndexAllowEvent OnCanDeleteRow;
    TAllowEvent OnClipboardCut;
    TAllowEvent OnClipboardCopy;
    TScrollHintEvent OnScrollHint;
    TOleDragEvent OnOleDrag;
    TClickCellEvent OnOleDragStart;
    TDragScrollEvent OnDragScroll;
    TSelectionResizeEvent OnSelectionResize;
    TSelectionResizeEvent OnSelectionResized;
    // The combo editor closed its list (row, real column).
    TClickCellEvent OnComboCloseUp;
    // The text editor's text changed while it edits the current cell (display column, row).
    TEditChangeEvent OnSetEditText;

    // The grid's own window timer and the pan timer.
    static constexpr UINT GridTimerId = 111;
    static constexpr UINT GridTimerMs = 500;
    static constexpr UINT PanTimerId = 999;
    static constexpr UINT PanTimerMs = 10;
    static constexpr UINT DragScrollTimerId = 112;
    // Drag-scroll directions.
    static constexpr int dsdUp = 1, dsdDown = 2, dsdLeft = 4, dsdRight = 8;

protected:
    void WMLButtonDown(TWMMouse& message) override;
    void WMLButtonUp(TWMMouse& message) override;
    void WMLButtonDblClk(TWMMouse& message) override;
    void WMRButtonDown(TWMMouse& message) override;
    void WMRButtonUp(TWMMouse& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void CMMouseLeave(TMessage& message) override;
    void CMCursorChanged(TMessage& message) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void WMKeyDown(TWMKey& message) override;
    void WMChar(TWMKey& message) override;
    // Enter leaving the text editor moves on as AdvanceOnEnter says, once the editor has stored the value.
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void CMDialogChar(TWMKey& message) override;
    void WMHScroll(TWMScroll& message) override;
    void WMVScroll(TWMScroll& message) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void WMSize(TWMSize& message) override;
    void WMPaint(TWMPaint& message) override;
    void WMEraseBkgnd(TWMEraseBkgnd& message) override;
    void WMTimer(TWMTimer& message) override;
    void WMSetFocus(TWMSetFocus& message) override;
    void WMKillFocus(TWMKillFocus& message) override;
    void WndProc(TMessage& message) override;
    void DoEnter() override;
    void DoExit() override;
    void CMHintShow(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void TopLeftChanged() override;
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    // The cell a press may be sizing by its right or lower border.
    void CalcSizeCell(int x, int y, int row, int col);
    // Whether the real cell may be edited by the user (goEditing or range-select editing, then the cell).
    bool InputCanEdit(int realCol, int row);
    // Anchor or mini-HTML control of a cell under a client point; false when none. controlRect gets where a
    // control found lies.
    bool CellAnchorAt(int col, int realCol, int row, int x, int y, AnsiString& anchor, AnsiString& ctrlId,
                      AnsiString& ctrlType, AnsiString& ctrlValue, TRect* controlRect = nullptr);
    void FollowAnchor(const AnsiString& anchor);
    void ToggleNodeAt(int row);
    void HeaderClickSort(int col, int row, int x, bool moveEnded);
    // After a column moved from real column realFrom to realTo: the sort column (and the sort index entries)
    // follow it; the release does not sort.
    void ColumnMovedFollow(int realFrom, int realTo);
    void AutoSizeOnBorder(int col);
    // True when a left press at (x, y) falls on a node glyph the press toggles.
    bool PressTogglesNode(int x, int y);
    void UpdateHoverZone(int col, int row, int x, int y, bool overHandle);
    void HeaderDragSelect(int col, int row, int x, int y);
    // The floating caption at the pointer and the arrows at the target while a row or column moves.
    void ShowMoveFeedback(int col, int row, int x, int y, bool columns);
    void HideMoveFeedback();
    // Drags the selected cells' text out of the grid (modal until the drop or the cancel).
    void StartOleDrag(int col, int row);
    void ShowScrollHint(bool horizontal, int position);
    // The first column or row shown for a thumb position: a bar on the grid's own scale of 128 positions
    // (proportional bars) spans the scrollable range; the platform's bar counts columns and rows.
    int ThumbIndex(bool horizontal, int position);
    // Shows text in the grid's hint window with its top-left at a screen point; ReleaseGridHint hides it.
    void ShowGridHint(const AnsiString& text, TPoint screenTopLeft, int maxWidth);
    void ReleaseGridHint();
    // The key short-cuts of the clipboard; true when the key was one of them.
    bool ClipboardShortCut(Word key, TShiftState shift);
    void KeepCurrentRowAboveFooter();
    // Child editors tell the grid of their notifications as WM_COMMAND (code in the high word of wParam,
    // the child's handle in lParam).
    void ForwardChildCommands(TWinControl* child);
    bool HandleChildCommand(TMessage& message);
    void StopDragScroll();
    void FlatUpdate();
    void FlatInit();
    void FlatDone();
    void UpdateType();
    void UpdateColor();
    void UpdateWidth();
    // Stretches ColumnSize.StretchColumn when stretching is on and the column exists.
    void StretchSetColumn();
    void DragTimerProc();
    // True when the grid took the wheel message whole (zoom, or a grid that ignores the wheel).
    bool HandleWheel(TMessage& message);
    void PanStart(int x, int y);
    void PanStop();
    void PanStep();
public:
    // The 32 by 32 pan-origin mark at the middle-button press, with arrows for the directions panning
    // takes; drawn over the cells until the next repaint, and erased by repainting its square.
    void DrawIntelliFocusPoint();
    void EraseIntelliFocusPoint();
private:
    void GridTimerTick();
    bool RestoreLeftCol(int leftCol);
    bool SelectionDiffers(const TGridRect& before);
    // Row step for keys and wheel within the normal rows.
    int LastNormalRow();
    bool IsTabbable(int col, int row);
    // A display cell fixed by the bands, its properties or OnIsFixedCell.
    bool CellIsFixed(int col, int row);

    // The platform grid's left press, whose moving of the current cell does not click.
    void PressInherited(TWMMouse& message);
    bool FLeftButtonDown = false;
    // The platform grid's press is running: its click waits for the release, so one click is one OnClick.
    bool FPressClickHeld = false;
    bool FKeepLeftColArmed = false;
    int FDownLeftCol = 0;
    TPoint FMouseDownPos{0, 0};
    int FSizeCol = -1;
    int FSizeRow = -1;
    int FSizeStartWidth = 0;
    int FSizeStartHeight = 0;
    TPoint FSizeGrabOffset{0, 0};
    int FPressedMoveIndex = -1;
    TPoint FMoveGrabOffset{0, 0};
    int FHoverZone = 0;
    int FHeaderSelectAnchor = -1;
    bool FCursorSetByGrid = false;
    bool FFixedSizeZoneCol = false;
    int FFixedSizeCol = 0;
    bool FSizingFixedCol = false;
    int FSizingLineX = 0;
    bool FFixedSizeZoneRow = false;
    int FFixedSizeRow = 0;
    bool FSizingFixedRow = false;
    int FSizingLineY = 0;
    TGridCoord FHotHeaderCell{-1, -1};
    AnsiString FHoverAnchor;
    TGridCoord FPressedButtonCell{-1, -1};
    bool FFixedButtonDown = false;
    TRect FFixedButtonRect;
    bool FSelectionResizing = false;
    bool FCommandsForwarded = false;
    bool FControlButtonDown = false;
    // The cell whose in-cell control button is held down (real column, row).
    TGridCoord FControlDownCell{-1, -1};
    bool FUnselectOnRelease = false;
    bool FOleDragPending = false;
    TGridRect FSourceSelection{};
    bool FColSizedByDblClick = false;
    bool FMovePerformed = false;
    bool FUndoingRowMove = false;   // a row move onto the footer row is being taken back
    bool FColWidthChanged = false;
    bool FUserColSizing = false;
    bool FUserRowSizing = false;
    AnsiString FIncrementalText;
    AnsiString FScrollHintText;
    bool FHintWindowShown = false;
    TGridRect FLastSelection{};
    // Scroll bars as ScrollBarAlways and the proportional mode leave them.
    TScrollStyle FScrollBarsEx = ssBoth;
    bool FVScrollShown = true;
    bool FHScrollShown = true;
    bool FVScrollEnabled = true;
    bool FHScrollEnabled = true;
    bool FStretchReady = true;
    bool FInSizeUpdate = false;
    int FPrevClientWidth = 0;
    // Drag scrolling on the grid's timer id.
    int FDragScrollDir = 0;
    bool FDragScrollRunning = false;
    bool FDragScrollRepeating = false;
    int FDragTimerProcs = 0;
    // Timers, wheel and panning.
    int FIncrementalTicks = 0;
    bool FZooming = false;
    bool FPanActive = false;
    TPoint FPanOrigin{0, 0};
    TCursor FPanSavedCursor = crDefault;

    // ======== Row and column operations (GridRows.cpp) ========
    // Display rows and storage columns. Whatever belongs to a cell (text, record, graphic, node) moves
    // with its row; a record is referenced by exactly one cell after every operation.
public:
    virtual void RemoveRowsInternal(int row, int count);
    virtual void RemoveRowsEx(int row, int count);
    virtual void RemoveRows(int row, int count);
    virtual void InsertRows(int row, int count);
    virtual void RemoveCols(int col, int count);
    virtual void InsertCols(int col, int count);
    virtual void ClearRect(int col1, int row1, int col2, int row2);
    // Removal shared by the removals and the hiding; renumber lowers the real index of hidden rows.
    void IRemoveRows(int row, int count, bool renumber);
    void AddRow();
    void AddColumn() { InsertCols(GetColCount(), 1); }
    // A row inserted (removed) at display row row on request of the keyboard, inside or outside the nodes
    // as the row lies; then OnAutoInsertRow (OnAutoDeleteRow). The only normal row is emptied, not removed
    // (unless FixedRowAlways).
    virtual void DoInsertRow(int row);
    virtual void DoDeleteRow(int row);
    void SwapRows(int row1, int row2);
    void SwapColumns(int col1, int col2);
    void RemoveDuplicates(int col, bool flag);
    void RemoveSelectedRows();
    void RemoveUnSelectedRows();
    void HideSelectedRows();
    void HideUnSelectedRows();
    void ClearRows(int row, int count);
    void ClearCols(int col, int count);
    void ClearNormalRows(int row, int count);
    void ClearNormalCols(int col, int count);
    void ClearNormalCells();
    void Clear();
    void ClearSelection();
    void MergeCols(int col1, int col2, const AnsiString& separator);
    void MergeColumnCells(int col, bool flag);
    void MergeRowCells(int row, bool flag);
    void SplitColumnCells(int col);
    void SplitRowCells(int row);
    // Columns whose runs of equal cells are kept merged: a change of the list splits every column and
    // merges the listed ones again, the first with its runs alone, the others also within the row spans
    // of the columns merged before.
    TIntList* GetMergedColumns() const { return FMergedColumns; }
    void UndoColumnMerge();
    void ApplyColumnMerge();
    void MergedColumnsChanged(TObject* sender);
    void SplitAllCells();
    bool IsWideCell(int col, int row) const;
    bool IsCell(const AnsiString& text, int& col, int& row) const;
    // Tells OnCellsChanged and the registered notifiers of a changed range.
    virtual void CellsChanged(const TRect& range);
    bool GetMovingCells() const { return FMovingCells; }
    void SetMovingCells(bool value) { FMovingCells = value; }
    // The column ClearRect takes for a shown column: the shown one itself with SaveHiddenCells, else its
    // real one.
    int ClearRectCol(int displayCol) const;
    bool GetSaveHiddenCells() const { return FSaveHiddenCells; }
    void SetSaveHiddenCells(bool value) { FSaveHiddenCells = value; }

    TCellsChangedEvent OnCellsChanged;
    TRowEvent OnAutoInsertRow;
    TRowEvent OnAutoDeleteRow;

private:
    // The removal of IRemoveRows and RemoveRows; dropSelectFlags removes the rows' selection flags.
    void RemoveDisplayRows(int row, int count, bool renumber, bool dropSelectFlags);
    // The insertion under InsertRows, without renumbering the hidden rows: showing hidden rows again and
    // the node operations keep the real indexes themselves.
    void InsertDisplayRows(int row, int count);
    // The texts and objects of every storage column of a row (or column) exchanged with another's.
    void ExchangeRows(int row1, int row2);
    int StorageColCount() const override;
    // The merged blocks that start above row and go on at it (storage columns); each is split, so that rows
    // inserted or removed there leave no cell pointing at a base the move took elsewhere.
    std::vector<TGridRect> SplitBlocksAcross(int row, std::vector<TGridRect> blocks = {});
    // The blocks split around removed rows merged again over the rows they keep.
    void MergeBlocksLeft(const std::vector<TGridRect>& blocks, int row, int count);
    // Whether the selected-rows question counts row (display) as selected.
    bool DisplayRowSelected(int row);
    std::vector<int> RowsSelectedAs(bool selected, int last);
    void RemoveRowsSelectedAs(bool selected);
    void HideRowsSelectedAs(bool selected);
    bool FMovingCells = false;
    bool FSaveHiddenCells = false;

    // ======== Filtering and group sorts (GridFilter.cpp, GridSort.cpp) ========
public:
    // Sorts the rows of every expanded node that holds two rows or more, each within its node; node rows
    // and contracted nodes stay where they are. The indexed variant sorts by the sort index list.
    virtual void QSortGroup();
    virtual void QSortGroupIndexed();
    void QSortGroupInt(bool indexed);
    // Hides the row (a display index) when it fails the filter.
    void FilterRow(int ARow);
    // Tests every normal row not hidden yet and hides those that fail, all in one step.
    void ApplyFilter();
    TGridProgressEvent OnFilterProgress;

private:
    // The current row after a sort: its data's new place with MoveRowOnSort, else the same index.
    void RestoreSortRow(int r0, bool editorAside);
    // FixedRows when filtering was switched on, given back when it is switched off.
    int FFilterFixedRows = 0;

    // ======== Selection model (GridSelection.cpp) ========
    // Beside the rectangle: flags of selected rows (by real row with RowSelectPersistent, else by display
    // row) and columns, a list of selected cells, and the rows' modified marks.
public:
    // With DisjunctRowSelect the row's flag, else whether the row lies in the selection; ZOriDidiDeriv
    // "Invalid row accessed" outside the rows (hidden ones counted).
    bool GetRowSelect(int row) const;
    void SetRowSelect(int row, bool value);
    // ZOriDidiDeriv "Invalid column accessed" outside the shown columns.
    bool GetColSelect(int col) const;
    void SetColSelect(int col, bool value);
    int GetRowSelectCount() const;
    int GetColSelectCount() const;
    void SelectRows(int row, int count);
    void SelectCols(int col, int count);
    void SelectRange(int fromCol, int toCol, int fromRow, int toRow);
    void ClearRowSelect();
    void ClearColSelect();
    void SelectToRowSelect(bool flag);
    void SelectToColSelect(bool flag);
    bool GetSelectedCells(int col, int row) const;
    void SetSelectedCells(int col, int row, bool value);
    // Without DisjunctCellSelect the list is rebuilt from the rectangle; a lone current cell counts 0.
    int GetSelectedCellsCount();
    TGridCoord GetSelectedCell(int index) const;
    void ClearSelectedCells();
    bool GetRowModified(int row) const;
    void SetRowModified(int row, bool value);
    void ClearModifiedRows();
    void RepaintRect(const TRect& r);
    void RepaintCol(int col);
    void InvalidateGridRect(const TGridRect& r);
    // Whether a normal cell counts as selected in the selection mode in force.
    bool IsSelected(int col, int row) const;
    // The selected cells as text: cells joined by tabs, rows by CR LF (none after the last).
    AnsiString SelectedText();
    bool GetCopyMultiLineAsCSV() const { return FCopyMultiLineAsCSV; }
    void SetCopyMultiLineAsCSV(bool value) { FCopyMultiLineAsCSV = value; }

private:
    // The flag index of display row row: its real row with RowSelectPersistent.
    int RowSelectIndex(int row) const;
    // Selected cells as column and row pairs, in order of addition (no limit of 65,535).
    std::vector<TGridCoord> FSelectedCells;
    bool FCopyMultiLineAsCSV = false;

    // ======== Cell exchange: binary cells, HTML and the clipboard (GridBinary.cpp, GridHtml.cpp, GridClipboard.cpp) ========
    // The binary cell format keeps a rectangle with everything of its cells (texts, records, graphics);
    // the clipboard carries it beside tab-separated text, one cell's rich text and HTML. Loads and pastes
    // of the binary format read and check the whole input before they change the grid.
public:
    // The rectangle (left, top, right, bottom) in the binary cell format.
    void SaveRectToBinStream(const TRect& rect, TStream* stream);
    // The save rectangle (fixed right columns and footers always included).
    void SaveToBinStream(TStream* stream);
    void SaveToBinFile(const AnsiString& fileName);
    // Cells placed so that the first stored cell lands on point (column, row); a whole-grid stream sets
    // the grid's size, widths and heights. A damaged stream raises EReadError (EConvertError for a bad
    // width list) and leaves the grid and the stream position as they were; a load reads to the end.
    void LoadAtPointFromBinStream(TPoint point, TStream* stream);
    void LoadFromBinStream(TStream* stream);
    // ZOriDidiDeriv "Cannot open file " + name when the file cannot be read (the saver: "Cannot Create
    // file " + name).
    void LoadFromBinFile(const AnsiString& fileName);
    // Puts the rectangle on the clipboard in the grid's cell format: inside an open clipboard beside
    // what was put there, alone as the clipboard's whole content.
    void CopyBinFunc(const TGridRect& rect);
    // The registered number of the grid's cell format ("TVedIvuzedOvuv Cells"), also CF_GRIDCELLS.
    static UINT CellsClipboardFormat();

    // The cells as an HTML table with one style class per distinct look.
    AnsiString SaveToHTMLString();
    void SaveToHTML(const AnsiString& fileName) { OutputToHTML(fileName, false); }
    void AppendToHTML(const AnsiString& fileName) { OutputToHTML(fileName, true); }
    // HeaderFile's lines, the table, FooterFile's lines; ZOriDidiDeriv "Cannot Create file " + name.
    void OutputToHTML(const AnsiString& fileName, bool append);

    // Copies rect as text (tabs between cells, CR LF after every row when more than one row), then the
    // top-left cell's rich text and the cell format as the settings allow; selectedOnly keeps only the
    // rows or columns of a disjunct selection.
    void CopyFunc(TGridRect rect, bool selectedOnly);
    void CopyToClipBoard();
    void CopySelectionToClipboard();
    // The copy, then editable cells (or all with AllowClipboardAlways) emptied.
    void CutToClipboard();
    void CutSelectionToClipboard();
    void CopyRTFFunc(int col, int row);
    // SaveToHTMLString as the clipboard's HTML format and as text.
    void CopyToClipBoardAsHTML();
    // Pastes the best format at (col, row): the cell format when allowed, rich text when allowed, text.
    // The cell count pasted (fields for text, 0 for rich text).
    int PasteFunc(int col, int row);
    void PasteFromClipboard();
    // Pastes at the selection; with AllowSmartClipboard one value fills the selection and two values
    // continue as a series.
    void PasteSelectionFromClipboard();
    // Tab-separated lines from (col, row); the grid grows by the AllowClipboardRowGrow/ColGrow rules.
    // Returns the number of fields processed.
    int PasteText(int col, int row, const char* text);
    // x: the most fields in a line; y: the lines less the empty ones, less one.
    void PasteSize(const char* text, TPoint& size);
    // Widens the selection to whole merged blocks.
    void CorrectSelection();
    TPoint GetClipOrigin() const { return FClipOrigin; }
    TClipOperation GetClipOperation() const { return FClipOperation; }

    TBeforeCellPasteEvent OnClipboardBeforePasteCell;
    TBeforeCellPasteWideEvent OnClipboardBeforePasteWideCell;

    // Writes one pasted value: a check box takes it as its state, any other cell as its text.
    virtual void PasteInCell(int col, int row, const AnsiString& value);
    // After a paste: origin of the copy ((-1, -1) from elsewhere), the pasted rectangle; empty here.
    virtual void PasteNotify(TPoint /*origin*/, const TGridRect& /*rect*/, TClipOperation /*operation*/) {}
    // Called by pastes: start and done with row -1, each pasted line with its row; empty here.
    virtual void ImportNotification(TGridImportState /*state*/, int /*row*/) {}

private:
    // Whether the pasted or cut cell (display column) may change; always means AllowClipboardAlways counts.
    bool ClipboardEditable(int displayCol, int row, bool always);
    // Pastes the cell format's bytes at (col, row) and tells PasteNotify; the header's cell count.
    int PasteBinCells(int col, int row, const AnsiString& bytes);
    // The smart fill of PasteSelectionFromClipboard after `pasted` fields were pasted.
    void SmartFill(int pasted);
    // The cell's text for a copy, as the clipboard text carries it.
    AnsiString ClipboardCellText(int col, int row);
    // The exported text of a body cell for HTML.
    AnsiString HtmlCellText(int col, int row);
    TClipOperation FClipOperation = coCopy;
    bool FPasteWholeGrid = false;

    // ======== Row nodes (GridNodes.cpp) ========
    // A node lives in column 0 of its row: a ctNode graphic (CellBoolean contracted, CellIndex the span,
    // 0 reaching to the next node row) and NodeLevel raised on every row of its span. A contracted node's
    // other rows are hidden rows. AddNode .. RemoveChildRow take real rows, the queries display rows.
public:
    void AddNode(int row, int span);
    // Marks the row as a summary row; none for a row that does not show in the grid.
    TCellGraphic* AddSummary(int row);
    void RemoveNode(int row);
    void RemoveAllNodes();
    bool GetNodeState(int row);
    void SetNodeState(int row, bool value);
    // The node row's level; -1 for any other row.
    int GetNodeLevel(int row);
    int GetNodeSpan(int row);
    void SetNodeSpan(int row, int span);
    void UpdateNodeSpan(int row, int delta);
    void ExpandNode(int row);
    void ContractNode(int row);
    void ExpandAll();
    void ContractAll();
    // The display row of the node that owns row (a top-level node owns itself), or -1.
    int GetParentRow(int row);
    bool InNodeRect(int row, int x);
    int GetNodeSpanType(int row);
    void InsertNormalRow(int row);
    void RemoveNormalRow(int row);
    void InsertChildRow(int row, int offset);
    void RemoveChildRow(int row);
    int GetNodeCount() const { return FNodeCount; }

protected:
    bool HasNodes() override { return FNodeCount > 0; }
    // The indent of a row's text under its nodes: its level (column 0's record) times CellNode.NodeIndent.
    int NodeIndent(int row) override;

private:
    // The node graphic of display row row, or null.
    TCellGraphic* NodeGraphic(int row);
    // The display row after a node's rows: by its span, or the next node row for span 0.
    int NodeEnd(int row, const TCellGraphic* node);
    int NextNodeRow(int row);
    void AddNodeLevel(int row, int delta);
    // Expands the contracted nodes that hide real row row, innermost last, until it shows.
    void ShowNodeRow(int row);
    int FNodeCount = 0;

    // ======== Printing and print preview (GridPrint.cpp, GridPrintPage.cpp) ========
    // Pages are laid out in tenths of a millimetre with y upwards (the canvas in MM_LOMETRIC), cut into
    // strips of columns that fill a page width and pages of rows, with the header and footer of the
    // print settings. A print job goes to the process's printer (a queue or a PDF file); the preview
    // draws one chosen page on any canvas.
public:
    void Print();
    void PrintSelection();
    void PrintRect(const TGridRect& rect);
    void PrintSelectedRows();
    void PrintSelectedCols();
    // Page 1 of the whole grid (or of rect) on canvas, the page being the canvas's clip.
    void PrintDraw(TCanvas* canvas, const TRect& displayRect);
    void PrintDrawRect(TCanvas* canvas, const TRect& displayRect, const TGridRect& rect);
    // The preview draws pages page ... page of the next layout.
    void SetPreviewPage(int page);
    void PrintPreview(TCanvas* canvas, const TRect& displayRect);
    void PrintPreviewRect(TCanvas* canvas, const TRect& displayRect, const TGridRect& rect);
    void PrintPreviewSelection(TCanvas* canvas, const TRect& displayRect);
    void PrintPreviewSelectedRows(TCanvas* canvas, const TRect& displayRect);
    void PrintPreviewSelectedCols(TCanvas* canvas, const TRect& displayRect);
    // Lays out (and for prPreview and prPrint draws) the pages of the print rectangle; the page count.
    int BuildPages(TCanvas* canvas, TPrintMethod method, int pageTotal, bool selectedOnly);
    // Pages of the last print or preview.
    int GetPrintPageCount() const { return FPrintPageCount; }
    int GetPrintFromPage() const { return FPrintFromPage; }
    int GetPrintToPage() const { return FPrintToPage; }
    TGridRect GetPrintRectangle() const { return FPrintRect; }

    int MaxLinesInGrid();
    int MaxLinesInRow(int row);
    // Point size to a font height in 0.1 mm (scaled by the fit factor while a row is laid out), and back.
    int MapFontHeight(int pointSize) const;
    static int MapFontSize(int height);
    // Where a text turned by angle degrees starts (R.Left, R.Top become the point) so that its bounding box
    // stands in R, shrunk by 2, by the two alignments; measured in the grid's screen font.
    void CalcTextPos(TRect& R, int angle, const AnsiString& text, TAlignment hAlign, TVAlignment vAlign);
    // The start point of a turned text whose box is (wc + hs) wide and (ws + hc) high, placed in r by the
    // alignments. On a page, where y grows upwards, ws and hc are given negative.
    static TPoint PlaceRotatedText(const TRect& r, TAlignment hAlign, TVAlignment vAlign, int angle, int wc, int hs,
                                   int ws, int hc);

    TGridPrintStartEvent OnPrintStart;
    TGridPrintPageEvent OnPrintPage;
    TGridPrintNewPageEvent OnPrintNewPage;
    TGridPrintPageDoneEvent OnPrintPageDone;
    TGridPrintCancelEvent OnPrintCancel;
    TDoFitToPageEvent OnFitToPage;
    TGridPrintColumnWidthEvent OnPrintSetColumnWidth;
    TGridPrintRowHeightEvent OnPrintSetRowHeight;
    // The size a cell needs on a page (0.1 mm), asked after the page layout measured it.
    TCustomCellSizeEvent OnCustomCellSize;

private:
    friend class TGridPageBuilder;
    void PrivatePrintRect(const TGridRect& rect, bool selectedOnly);
    void PrivatePrintPreviewRect(TCanvas* canvas, const TRect& displayRect, const TGridRect& rect, bool selectedOnly);
    TGridRect WholePrintRect() const;
    TGridRect FPrintRect{};
    TPoint FPrintOrigin{0, 0};
    TPoint FPrintPageSize{0, 0};
    double FPrintFitScale = 0;
    int FPrintPageCount = 0;
    // The printer of the running job (null when drawing on a caller's canvas): it starts the sheets.
    TPrinter* FPrintJobPrinter = nullptr;
    // Set when OnPrintCancel stopped the last layout run.

    // ======== Grouping (GridGrouping.cpp) ========
    // The normal rows arranged by the values of one column: a header node above each run of equal
    // values (the value in the text column, column 1, or 2 when grouping by column 1), optionally a
    // summary row after each group; the grouping column leaves the grid until UnGroup.
public:
    virtual void Group(int col);
    virtual void UnGroup();
    // Sub-groups by col inside the groups of Group: a sub-header node (its graphic's value col) over each
    // run of equal values of col, the value in column col + 1; the group column and what Group saved stay.
    virtual void SubGroup(int col);
    virtual void SubUnGroup(int col);
    int GetGroupColumn() const { return FGroupColumn; }
    // -1 ungroups, 0 and other negative values change nothing, above 0 groups.
    void SetGroupColumn(int col);
    void GroupSum(int col) { GroupCalc(col, 1); }
    void GroupAvg(int col) { GroupCalc(col, 2); }
    void GroupMin(int col) { GroupCalc(col, 3); }
    void GroupMax(int col) { GroupCalc(col, 4); }
    void GroupCount(int col) { GroupCalc(col, 5); }
    // 1 sum, 2 average, 3 minimum, 4 maximum, 5 data rows, written to each group's summary (or header).
    void GroupCalc(int col, int calcType);

private:
    void SetupGroupRow(int row, int textCol, bool header, bool asRGB);
    // Removes the listed display rows (ascending) in one pass, freeing their records.
    void RemoveRowSet(const std::vector<int>& rows);
    int FGroupColumnWidth = 0;
    AnsiString FGroupHeaderText;
    AnsiString FGroupFooterText;

    // ======== Footers, search bar, hints and settings files (GridFooter.cpp, GridSearchFooter.cpp,
    // ======== GridHints.cpp, GridSettingsIO.cpp) ========
public:
    TFooterPanel* GetFooterPanel() const { return FFooterPanel; }
    // The canvas the floating footer paints on.
    TCanvas* GetFooterCanvas() const;
    TSearchPanel* GetSearchPanel() const { return FSearchPanel; }
    // The floating footer's aggregates of one real column, or of every column for -1.
    virtual void CalcFooter(int ACol);
    virtual void DoCalcFooter(int ACol);
    void UpdateFooter();
    // True while the footer strip draws cells through DrawGridCell.
    bool GetFooterPainting() const { return FFooterPainting; }
    // The search bar's handlers (the edit, find next and previous, close, highlight) and the settings.
    void SearchEditChange(TObject* sender);
    void SearchForward(TObject* sender);
    void SearchBackward(TObject* sender);
    void SearchExit(TObject* sender);
    void SearchHighLight(TObject* sender);
    void SearchChanged(TObject* sender);
    // The hint of the cell under hintInfo.CursorPos: its text, position (screen) and colour.
    void ShowHintProc(AnsiString& hintStr, bool& canShow, THintInfo& hintInfo);
    // The balloon tooltip: made and registered when balloons are switched on, destroyed when switched off.
    void BalloonInit();
    void BalloonDone();
    void BalloonChange(TObject* sender);
    // ShowModified changed: column 0, where the modified-row marks are drawn, is repainted.
    void ModifiedChanged(TObject* sender);
    void CreateToolTip();
    void DestroyToolTip();
    void AddToolTip(int iconType, const AnsiString& text, const AnsiString& title);
    // The balloon's window, 0 when there is none.
    HWND GetToolTipHandle() const { return FToolTipHandle; }
    TGridBalloonWindow* GetBalloonWindow() const { return FBalloonWindow; }
    THTMLHintWindow* GetCellHintWindow() const { return FCellHintWindow; }
    // The window procedure put on a custom editor's control: with tab navigation it asks for arrows and tabs.
    void SubclassProc(TMessage& message);
    TWndMethod FSavedWndProc;
    // Column widths ("Col"n) and order ("Pos"n) in the store ColumnSize names; nothing without its key
    // and section.
    void SaveColSizes();
    void LoadColSizes();
    void SaveColPositions();
    void LoadColPositions();
    // The visual properties as key=value lines. A file that cannot be read whole, or holds a value that
    // cannot be read, is refused with EConvertError naming the key, and nothing changes.
    void SaveVisualProps(const AnsiString& fileName);
    void LoadVisualProps(const AnsiString& fileName);
    // The print settings in a section of an INI file. A missing key reads as its default; a value that
    // cannot be read refuses the section with EConvertError naming the key, and nothing changes.
    void SavePrintSettings(const AnsiString& fileName, const AnsiString& section);
    void LoadPrintSettings(const AnsiString& fileName, const AnsiString& section);

    TFooterPaintEvent OnFooterPaint;
    TAnchorHintEvent OnAnchorHint;

protected:
    void FloatFooterUpdate() override;

private:
    friend class TFooterPanel;
    // After a search: two rows more scroll in when the current row reached the bottom of the view.
    void SearchBottomMargin();
    // The store ColumnSize names, or null when it names none.
    std::unique_ptr<TCustomIniFile> OpenColumnStore();
    bool FFooterPainting = false;
    HWND FToolTipHandle = 0;
    TGridBalloonWindow* FBalloonWindow = nullptr;

    // ======== Fills, aggregates and numbering (GridFills.cpp) ========
public:
    // The range is every cell, or the normal cells without includeFixed; each ends with CellsLoaded.
    void TextFill(bool includeFixed, const AnsiString& text);
    void RandomFill(bool includeFixed, int max);
    void LinearFill(bool includeFixed);
    TDateTime GetDates(int col, int row);
    // A date of 0 or below empties the cell unless ShowZeroDate.
    void SetDates(int col, int row, TDateTime value);
    TDateTime GetTimes(int col, int row);
    void SetTimes(int col, int row, TDateTime value);
    bool GetShowZeroDate() const { return FShowZeroDate; }
    void SetShowZeroDate(bool value) { FShowZeroDate = value; }
    // Display rows; with toRow past the shown rows, real rows (hidden ones counted). Cells of merged
    // blocks other than the base, and on a grouped grid header and summary rows, are left out; text
    // that is no number counts nothing.
    double ColumnSum(int col, int fromRow, int toRow);
    // The sum divided by every row of the range, left-out rows included.
    double ColumnAvg(int col, int fromRow, int toRow);
    // The smallest (largest) number of the counted cells; 0 when none holds a number.
    double ColumnMin(int col, int fromRow, int toRow);
    double ColumnMax(int col, int fromRow, int toRow);
    double RowSum(int row, int fromCol, int toCol);
    double RowAvg(int row, int fromCol, int toCol);
    double RowMin(int row, int fromCol, int toCol);
    double RowMax(int row, int fromCol, int toCol);
    void AutoNumberCol(int col);
    void AutoNumberRow(int row);
    int GetAutoNumberOffset() const { return FAutoNumberOffset; }
    void SetAutoNumberOffset(int value) { FAutoNumberOffset = value; }
    int GetAutoNumberStart() const { return FAutoNumberStart; }
    void SetAutoNumberStart(int value) { FAutoNumberStart = value; }
    bool GetAutoNumberReverse() const { return FAutoNumberReverse; }
    void SetAutoNumberReverse(bool value) { FAutoNumberReverse = value; }
    // Column widths and row heights fitted to the cells (display indexes), within the limits.
    void AutoSizeCol(int col) { SizeToWidth(col, FAutoSizeGrowOnly); }
    void AutoSizeRow(int row) { SizeToHeight(row, FAutoSizeGrowOnly); }
    void SizeToWidth(int col, bool onlyGrow);
    void SizeToHeight(int row, bool onlyGrow);
    void SizeToLines(int row, int lines, int extra);
    void AutoSizeColumns(bool includeFixed, int extra);
    void AutoSizeRows(bool includeFixed, int extra);
    void AutoSizeCells(bool includeFixed, int extraWidth, int extraHeight);
    bool GetAutoSizeGrowOnly() const { return FAutoSizeGrowOnly; }
    void SetAutoSizeGrowOnly(bool value) { FAutoSizeGrowOnly = value; }
    int GetMinColWidth() const { return FMinColWidth; }
    void SetMinColWidth(int value) { FMinColWidth = value; }
    int GetMaxColWidth() const { return FMaxColWidth; }
    void SetMaxColWidth(int value) { FMaxColWidth = value; }
    int GetMinRowHeight() const { return FMinRowHeight; }
    void SetMinRowHeight(int value) { FMinRowHeight = value; }
    int GetMaxRowHeight() const { return FMaxRowHeight; }
    void SetMaxRowHeight(int value) { FMaxRowHeight = value; }
    bool GetFullHeightGraphics() const { return FFullHeightGraphics; }
    void SetFullHeightGraphics(bool value) { FFullHeightGraphics = value; }
    // The grid's own writers of its dimensions. With FixedRowAlways (FixedColAlways) a grid shrunk to
    // its fixed rows keeps reading one fixed row and takes back the fixed count set before once it grows.
    void SetRowCountEx(int value);
    void SetColCountEx(int value);
    // RowCount and ColCount read: the shown rows and columns; WordWrap read: the grid's own flag.
    int GetRowCountEx() const { return GetRowCount(); }
    int GetColCountEx() const { return GetColCount(); }
    bool GetWordWrapEx() const { return GetWordWrap(); }
    int GetFixedRowsEx() const;
    void SetFixedRowsEx(int value);
    int GetFixedColsEx() const;
    void SetFixedColsEx(int value);
    // Every fixed column gets the width, unless it equals DefaultColWidth (or the grid is loading).
    void SetFixedColWidth(int value);
    // Every fixed row gets the height; the default height resets every row.
    void SetFixedRowHeight(int value);
    // Also the floating footer's height.
    void SetDefRowHeightEx(int value);
    // Also the open text editor's wrapping; repaints outside BeginUpdate/EndUpdate.
    void SetWordWrap(bool value) override;

private:
    // The cells of a column range, or of a row range, that the aggregates count, as numbers.
    // realRows: the range counts real rows whatever its end (the footer's aggregates over hidden rows).
    std::vector<double> ColumnNumbers(int col, int fromRow, int toRow, bool realRows = false);
    std::vector<double> RowNumbers(int row, int fromCol, int toCol);
    // The size of a cell's text in the font it shows with (fixed or normal, the cell's own attributes,
    // the zoom): the widest line and the lines' height; with wrap, lines wrap at the column's width.
    TPoint CellTextExtent(int displCol, int row, bool wrap);
    bool FAutoSizeGrowOnly = false;
    int FMaxColWidth = 0;
    int FMaxRowHeight = 0;
    int FZoomFactor = 0;
    bool FFullHeightGraphics = false;
    bool FShowZeroDate = true;
    int FAutoNumberOffset = 0;
    int FAutoNumberStart = 0;
    bool FAutoNumberReverse = false;

    // ======== Office documents, database tables, drag and drop (GridOffice.cpp, GridDbTables.cpp, GridDragDrop.cpp) ========
public:
    // Workbooks are read from .xlsx and legacy .xls files (told apart by their content) and written as
    // .xlsx; every failure raises ZOriDidiDeriv with a message and leaves the grid and the file as they were.
    // The names of the workbook's worksheets, in a list the caller frees.
    TStringList* GetXLSSheets(const AnsiString& fileName);
    // The used range of the active (or named) worksheet from the first normal cell on, or from cell (0, 0)
    // with SaveFixedCells; the grid takes the range's size. ZOriDidiDeriv "Excel worksheet <name> not found".
    void LoadFromXLS(const AnsiString& fileName) { LoadXLS(fileName, ""); }
    void LoadFromXLSSheet(const AnsiString& fileName, const AnsiString& sheetName) { LoadXLS(fileName, sheetName); }
    void LoadXLS(const AnsiString& fileName, const AnsiString& sheetName);
    // The saved cells as texts from A1 on: into the named worksheet of an existing .xlsx workbook (added when
    // missing; every other sheet, cell and format stays), else as a new workbook with one worksheet named
    // sheetName, or "Sheet1".
    void SaveToXLS(const AnsiString& fileName, bool newWorkbook) { SaveXLS(fileName, "", newWorkbook); }
    void SaveToXLSSheet(const AnsiString& fileName, const AnsiString& sheetName) { SaveXLS(fileName, sheetName, true); }
    void SaveXLS(const AnsiString& fileName, const AnsiString& sheetName, bool newWorkbook);
    // Every cell, fixed ones included, as a table of a .docx document (RTF for a .rtf or .doc name), each
    // cell aligned as the grid shows it; the grid's own text follows the table.
    void SaveToDOC(const AnsiString& fileName, bool newDocument) { SaveToDOCInt(fileName, "", false, newDocument); }
    // The table added to an existing document after the paragraph of the bookmark, or at its end.
    void AppendToDoc(const AnsiString& fileName, const AnsiString& bookmark) { SaveToDOCInt(fileName, bookmark, true, false); }
    void SaveToDOCInt(const AnsiString& fileName, const AnsiString& bookmark, bool append, bool newDocument);

    // Database tables through the framework's data layer: a SQLite file, or a legacy Jet file (.mdb, read
    // only), told apart by its content. The fields go to the columns after the fixed ones (their names into
    // the last fixed row), the records to the rows after the fixed ones; the grid is not cleared first.
    // The data layer's errors pass on and leave the grid as it was.
    void LoadFromMDBTable(const AnsiString& databaseFile, const AnsiString& tableName);
    void LoadFromMDBSQL(const AnsiString& databaseFile, const AnsiString& sql);

    // Drag and drop (the settings: DragDropSettings). Events of drops on the grid: a text, rich text or
    // file drop may be refused (Allow), a column drop is told with the dragged column (moving it is the
    // handler's business), a finished text drop with the rectangle it filled.
    using TOleDragDropEvent = std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& data, bool& Allow)>;
    using TOleDroppedEvent = std::function<void(TObject* sender, const TGridRect& ARect)>;
    using TOleDragOverEvent = std::function<void(TObject* sender, int ARow, int ACol, bool& Allow)>;
    using TOleDropColEvent = std::function<void(TObject* sender, int ARow, int ACol, int DropCol)>;
    using TOleDropFileEvent = std::function<void(TObject* sender, int ARow, int ACol, const AnsiString& FileName, bool& Allow)>;
    TOleDragDropEvent OnOleDrop;
    TOleDroppedEvent OnOleDropped;
    TOleDragOverEvent OnOleDragOver;
    TOleDropColEvent OnOleDropCol;
    TOleDropFileEvent OnOleDropFile;
    // A drag of the grid's cells or of a column has ended: the effect it ended with (DROPEFFECT_NONE when
    // it was cancelled), after a move has cleared or removed the source.
    using TOleDragStopEvent = std::function<void(TObject* sender, int OLEEffect)>;
    TOleDragStopEvent OnOleDragStop;
    // Drags the selected cells' text (the pressed cell's text as its rich-text form) with copy and move
    // allowed, until the button is released; after a move the source cells are cleared, or with
    // OleRemoveRows in row-select mode the source rows removed, unless OleCopyAlways. Returns
    // DRAGDROP_S_DROP or DRAGDROP_S_CANCEL.
    int OleDragText(int pressedCol, int pressedRow);
    // Drags the column (its index) with copy and move allowed.
    int OleDragColumn(int col);

private:
    friend class TGridDropTarget;
    friend class TGridDropSource;
    // The saved cells of the range as rows of texts, line breaks without CR.
    std::vector<std::vector<AnsiString>> XLSRows(int colOffset, int rowOffset);
    void LoadDbRecords(const AnsiString& databaseFile, const AnsiString& tableName, const AnsiString& sql);
    // After a text drag that ended in a move: the source rows removed or the source cells cleared.
    void RemoveMovedSource();
    void ShowDropArrow(int direction, int left, int top);
    void HideDropArrows();
    // The tick counter of scrolling while something is dragged over the grid.
    int FOleScrollTicks = 0;
    // While the grid drags text: whether it was dropped on the grid itself, and where.
    bool FOleDragging = false;
    bool FOleDroppedHere = false;
    TGridRect FOleDropRect{};
    // What the last PasteText did with the text's fields: written into cells, and left out (no cell for
    // them, a cell that may not be edited, or refused by OnClipboardBeforePasteCell).
    int FPasteWritten = 0;
    int FPasteLeftOut = 0;
    // The values the last PasteFunc put down: its fields without the empty line after a final line break.
    int FPasteValues = 0;
};
