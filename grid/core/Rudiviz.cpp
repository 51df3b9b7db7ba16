// The string grid as an object: what it makes and frees and in which order, loading, copying another
// grid, following its owner form's size, its version, and the small hooks that only fire events.
#include "grid/core/Rudiviz.h"

#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/ImgList.h"
#include "grid/support/Gxobj.h"
#include "grid/support/Gxutil.h"
#include "grid/support/Gxxpvs.h"
#include "grid/support/Picturecontainer.h"
#include "grid/support/Sgcheck.h"
#include "grid/support/Sghtmle.h"

namespace {

// The platform's scroll bar thickness.
constexpr int SystemScrollBarSize = 17;
// Lines a wheel notch scrolls on this platform.
constexpr int SystemWheelScrollLines = 3;

template <typename T>
void FreeAndNil(T*& object)
{
    delete object;
    object = nullptr;
}

}  // namespace

TVedIvuzedOvuv::TVedIvuzedOvuv(TComponent* owner) : TBaseGrid(owner)
{
    // A sort by the locale's order is a click away: its collation loads meanwhile, not at the first click.
    PrepareCollation();
    SetControlStyle(GetControlStyle() + csAcceptsControls);
    // A cell's graphic goes with its record, whichever operation frees the record.
    FRecords.SetOnRelease([this](TCellProperties* record) {
        auto* graphic = dynamic_cast<TCellGraphic*>(record->FGraphicObj);
        if (graphic && graphic != FSpareCellGraphic)
            delete graphic;
        record->FGraphicObj = nullptr;
    });

    FFooterPanel = new TFooterPanel(this);
    FFooterPanel->SetAlign(alBottom);
    FFooterPanel->SetHeight(0);
    FFooterPanel->SetBorderWidth(0);
    FSearchPanel = new TSearchPanel(this);
    FSearchPanel->SetAlign(alBottom);
    FSearchPanel->SetHeight(0);
    FSearchPanel->SetBorderWidth(0);
    FSearchPanel->OnEditChange = [this](TObject* sender) { SearchEditChange(sender); };
    FSearchPanel->OnForwardClick = [this](TObject* sender) { SearchForward(sender); };
    FSearchPanel->OnBackwardClick = [this](TObject* sender) { SearchBackward(sender); };
    FSearchPanel->OnExitClick = [this](TObject* sender) { SearchExit(sender); };
    FSearchPanel->OnHighlightClick = [this](TObject* sender) { SearchHighLight(sender); };
    FSearchFooter = new TSearchFooter(this);
    FSearchFooter->OnChange = [this](TObject* sender) { SearchChanged(sender); };
    FFloatingFooter = new TFloatingFooter(this);
    FPrintSettings = new TPrintSettings(this);
    FHTMLSettings = new THTMLSettings();
    FSortSettings = new TSortSettings(this);
    FDragDropSettings = new TDragDropSettings(this);
    FDragScrollOptions = new TDragScrollOptions();
    FControlLook = new TControlLook(this);
    FNavigation = new TNavigation();
    FColumnSize = new TColumnSize(this);
    FCellNode = new TCellNode(this);
    FBands = new TBands(this);
    FSizeWhileTyping = new TSizeWhileTyping();
    FMouseActions = new TMouseActions(this);
    FGrouping = new TGrouping();
    FColumnHeaders = new TStringList();
    FColumnHeaders->OnChange = [this](TObject* sender) { ColHeaderChanged(sender); };
    FImageCache = new THTMLPictureCache();
    FFixedFont = new TFont();
    FFixedFont->SetName("Tahoma");
    FFixedFont->SetStyle(TFontStyles{fsBold});
    FFixedFont->OnChange = [this](TObject* sender) { FixedFontChanged(sender); };
    FEnhRowColMove = true;
    FActiveCellFont = new TFont();
    FActiveCellFont->SetStyle(TFontStyles{fsBold});
    FActiveCellFont->OnChange = [this](TObject* sender) { FixedFontChanged(sender); };
    FDefaultEditor = edNormal;
    FActiveCellColor = clGray;
    FActiveCellColorTo = clNone;
    FRowHeaders = new TStringList();
    FRowHeaders->OnChange = [this](TObject* sender) { RowHeaderChanged(sender); };
    FLookupItems = new TStringList();
    FRowSelectList = new TList();
    FColSelectList = new TList();
    FSortIndexList = new TSortIndexList();
    FSortXRef = new TIntList(0, 0);
    FUnSortXRef = new TIntList(0, 0);
    FMergedColumns = new TIntList(0, 0);
    FMergedColumns->OnChange = [this](TObject* sender, int, int) { MergedColumnsChanged(sender); };
    FSelectedCellList = new TIntList(0, 0);
    FModifiedRows = new TIntList(0, 0);
    FRowIndicator = new TBitmap();
    FBackGround = new TBackGround(this);
    FCellHintWindow = new THTMLHintWindow(this);
    SetScrollBars(ssBoth);
    FEnableWheel = true;
    FIntelliZoom = true;
    FCellControlList = new TControlList();

    SetRowCount(10);
    SetWidth(400);
    SetHeight(250);
    FHiddenRows = new TCollection(CollectionItemClass<TGridItem>());
    FFilter = new TFilter(this);
    FAutoSize = false;
    FHintColor = clInfoBk;
    FSelectionColor = 0xEACAB6;
    FSelectionColorTo = clNone;
    FSelectionTextColor = clBlack;
    FURLColor = clBlue;
    FEnableHTML = true;
    FVAlignment = vtaTop;
    FBalloon = new TBalloonSettings();
    FBalloon->OnEnableChange = [this](TObject* sender) { BalloonChange(sender); };
    FShowModified = new TShowModified();
    FShowModified->OnChange = [this](TObject* sender) { ModifiedChanged(sender); };

    // The owner form's size: the grid listens to the form instead of taking its OnResize over, so the
    // form's own handler stays where it is and several grids on one form leave in any order.
    if ((FOwnerForm = dynamic_cast<TCustomForm*>(owner))) {
        FOwnerForm->AddResizeListener(this, [this](TObject* sender) { GridResize(sender); });
        FOwnerForm->FreeNotification(this);
        FPrevFormWidth = FOwnerForm->GetWidth();
        FPrevFormHeight = FOwnerForm->GetHeight();
    }

    FFloatFormat = "%.2f";
    FPasswordMaskChar = '*';
    FCheckTrueText = "Y";
    FCheckFalseText = "N";
    SetDefaultRowHeight(21);
    FFixedRowHeight = GetDefaultRowHeight();
    FFloatingFooter->SetHeight(GetDefaultRowHeight());
    FLook = glXP;
    FLookGradFrom = 0xFFFFFF;
    FLookGradTo = ColorToRGB(clBtnFace);
    FScrollType = ssNormal;
    FScrollColor = clNone;
    FScrollWidth = SystemScrollBarSize;

    // No visual-styles library here, so the themed look is off; there is no common-controls library
    // whose version could be read either.
    FWinXPLook = ThemesActive();
    FComCtl6 = false;
    FWheelScrollLines = SystemWheelScrollLines;

    FRTFEngine = new TGxRichEdit(this);
    FRichEditor = new TGxRichEdit(this);
    // Hidden until a rich-text cell is edited: the grid taking the focus closes a rich editor on show, and
    // a visible one that edits nothing would close whichever other editor is open.
    FRichEditor->SetVisible(false);
    FRichEditor->OnSelectionChange = [this](TObject* sender) { RichSelChange(sender); };
    FNotifiers = new TList();
    FColumnOrder = new TIntList(0, 0);
    FSpareCellGraphic = new TCellGraphic();
    FOldTopLeft = {GetLeftCol(), GetTopRow()};

    // A grid on a form being designed edits nothing and moves no column: it makes no editor controls,
    // arrow windows or move button, and every use of them allows for their absence.
    if (ComponentState().Contains(csDesigning))
        return;
    for (int direction = 0; direction < 4; ++direction)
        FArrows[direction] = new TArrowWindow(this, static_cast<TArrowDirection>(direction));
    auto editor = [this]<typename T>(T*& control, bool disabled) {
        control = new T(this);
        control->SetParent(this);
        control->SetVisible(false);
        if (disabled)
            control->SetEnabled(false);
    };
    editor(FGridCombo, true);
    editor(FGridSpin, true);
    editor(FGridTransEdit, false);
    editor(FGridUniEdit, true);
    editor(FGridUniMemo, true);
    editor(FGridUniEditBtn, true);
    editor(FGridUniCombo, true);
    editor(FGridDatePicker, true);
    editor(FGridCheckBox, true);
    editor(FGridEditBtn, true);
    editor(FGridUnitEditBtn, true);
    editor(FGridButton, true);
    editor(FMoveButton, true);
    editor(FControlEdit, false);
    editor(FControlCombo, false);
}

TVedIvuzedOvuv::~TVedIvuzedOvuv() { FreeParts(); }

void TVedIvuzedOvuv::BeforeDestruction()
{
    // The parts go in their order before the window layer frees the grid's child controls on its own.
    FreeParts();
    TBaseGrid::BeforeDestruction();
}

void TVedIvuzedOvuv::FreeParts()
{
    if (FPartsFreed)
        return;
    FPartsFreed = true;
    if (FOwnerForm) {
        FOwnerForm->RemoveResizeListener(this);
        FOwnerForm->RemoveFreeNotification(this);
        FOwnerForm = nullptr;
    }
    BalloonDone();
    if (FColumnSize->Save)
        SaveColSizes();
    // Every record and graphic freed (hidden rows and columns included); the texts go with the store.
    FreeHiddenRowObjects();
    FRecords.FreeAll();
    FRecords.SetOnRelease(nullptr);

    FreeAndNil(FFloatingFooter);
    FreeAndNil(FSpareCellGraphic);
    FreeAndNil(FCellControlList);
    FreeAndNil(FSortXRef);
    FreeAndNil(FUnSortXRef);
    FreeAndNil(FMergedColumns);
    FreeAndNil(FSelectedCellList);
    FreeAndNil(FModifiedRows);
    FreeAndNil(FNotifiers);
    FreeAndNil(FPrintSettings);
    FreeAndNil(FHTMLSettings);
    FreeAndNil(FSortSettings);
    FreeAndNil(FDragDropSettings);
    FreeAndNil(FDragScrollOptions);
    FreeAndNil(FControlLook);
    FreeAndNil(FNavigation);
    FreeAndNil(FColumnSize);
    FreeAndNil(FColumnOrder);
    FreeAndNil(FCellNode);
    FreeAndNil(FBands);
    FreeAndNil(FSizeWhileTyping);
    FreeAndNil(FImageCache);
    FreeAndNil(FMouseActions);
    FColumnHeaders->OnChange = nullptr;
    FreeAndNil(FColumnHeaders);
    FreeAndNil(FGrouping);
    FreeAndNil(FFixedFont);
    FreeAndNil(FActiveCellFont);
    FRowHeaders->OnChange = nullptr;
    FreeAndNil(FRowHeaders);
    FreeAndNil(FLookupItems);
    FreeAndNil(FRowSelectList);
    FreeAndNil(FColSelectList);
    FreeAndNil(FSortIndexList);
    FreeAndNil(FRowIndicator);
    FreeAndNil(FBackGround);
    FreeAndNil(FCellHintWindow);
    FreeAndNil(FFooterPanel);
    FreeAndNil(FSearchPanel);
    FreeAndNil(FSearchFooter);
    FreeAndNil(FBalloon);
    FreeAndNil(FShowModified);
    for (TArrowWindow*& arrow : FArrows)
        FreeAndNil(arrow);
    FreeAndNil(FHiddenRows);
    FreeAndNil(FFilter);
    if (FGridLoaded)
        SetCursor(FNormalCursor);
    FreeAndNil(FRTFEngine);
    FreeAndNil(FRichEditor);
    FreeAndNil(FGridCombo);
    FreeAndNil(FGridSpin);
    FreeAndNil(FGridTransEdit);
    FreeAndNil(FGridUniEdit);
    FreeAndNil(FGridUniMemo);
    FreeAndNil(FGridUniEditBtn);
    FreeAndNil(FGridUniCombo);
    FreeAndNil(FGridDatePicker);
    FreeAndNil(FGridCheckBox);
    FreeAndNil(FGridEditBtn);
    FreeAndNil(FGridUnitEditBtn);
    FreeAndNil(FGridButton);
    FreeAndNil(FMoveButton);
    FreeAndNil(FControlEdit);
    FreeAndNil(FControlCombo);
}

void TVedIvuzedOvuv::Loaded()
{
    TBaseGrid::Loaded();
    FNormalCursor = GetCursor();
    ShowColumnHeaders();
    ShowRowHeaders();
    if (FLook == glGradient) {
        FLookGradFrom = 0xC0C0C0;
        FLookGradTo = 0xFFFFFF;
        if (FMoveButton) {
            FMoveButton->SetGradFrom(FLookGradFrom);
            FMoveButton->SetGradTo(FLookGradTo);
        }
    }
    if (FColumnSize->Save)
        LoadColSizes();
    FSavedFixedRows = GetFixedRows();
    FSavedFixedCols = GetFixedCols();
    FMinRowHeight = GetDefaultRowHeight();
    FMinColWidth = 10;
    FGridLoaded = true;
    if (GetOptions().Contains(goAlwaysShowEditor)) {
        FNavigation->AlwaysEdit = true;
        SetOptions(GetOptions() - goAlwaysShowEditor);
    }
    if (!FWinXPLook && FControlLook->GetControlStyle() == csTheme)
        FControlLook->SetControlStyle(csClassic);
    if (FBalloon->GetEnable())
        BalloonInit();
    FSearchFooter->SetAutoThemeAdapt(FAutoThemeAdapt);
    SearchChanged(FSearchFooter);
    UpdateScrollBars(false);
    if (FAutoThemeAdapt)
        ThemeAdapt();
}

void TVedIvuzedOvuv::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TVedIvuzedOvuv*>(source);
    if (!other)
        return;
    GetFont()->Assign(other->GetFont());
    FActiveCellColor = other->FActiveCellColor;
    FActiveCellColorTo = other->FActiveCellColorTo;
    FActiveCellFont->Assign(other->FActiveCellFont);
    FActiveCellShow = other->FActiveCellShow;
    SetActiveRowShow(other->GetActiveRowShow());
    SetAlign(other->GetAlign());
    FAnchorHint = other->FAnchorHint;
    FAutoNumAlign = other->FAutoNumAlign;
    FAutoSize = other->FAutoSize;
    FAutoThemeAdapt = other->FAutoThemeAdapt;
    FMouseActions->Assign(other->FMouseActions);
    FNavigation->Assign(other->FNavigation);
    FGrouping->Assign(other->FGrouping);
    FSearchFooter->Assign(other->FSearchFooter);
    FPrintSettings->Assign(other->FPrintSettings);
    FFilter->Assign(other->FFilter);
    FHTMLSettings->Assign(other->FHTMLSettings);
    FBands->Assign(other->FBands);
    FCellNode->Assign(other->FCellNode);
    FSortSettings->Assign(other->FSortSettings);
    FDragScrollOptions->Assign(other->FDragScrollOptions);
    SetColCountEx(other->GetColCount());
    SetRowCountEx(other->GetRowCount());
    SetFixedRowsEx(other->GetFixedRows());
    SetFixedColsEx(other->GetFixedCols());
    SetDefaultColWidth(other->GetDefaultColWidth());
    SetDefRowHeightEx(other->GetDefaultRowHeight());
    SetOptions(other->GetOptions());
    // The cells as the other grid saves them and this one loads them (the save and load events fire);
    // records and graphics stay each grid's own.
    TMemoryStream cells;
    other->SaveToStream(&cells);
    cells.SetPosition(0);
    LoadFromStream(&cells);
}

void TVedIvuzedOvuv::Invalidate()
{
    if (FSkipInvalidate) {
        FSkipInvalidate = false;
        return;
    }
    TBaseGrid::Invalidate();
}

void TVedIvuzedOvuv::Resize()
{
    TBaseGrid::Resize();
    if ((FBackGround->GetDisplay() == bdGradientHorz || FBackGround->GetDisplay() == bdGradientVert) &&
        FBackGround->GetColorTo() != clNone)
        Invalidate();
    UpdateScrollBars(false);
}

void TVedIvuzedOvuv::SetBounds(int left, int top, int width, int height)
{
    // Inside BeginUpdate/EndUpdate the caller sizes the grid as it asks; whole rows are its own business then.
    if (FIntegralHeight && FUpdateLockCount == 0 && GetDefaultRowHeight() > 0) {
        const bool allColumnsShow = GetVisibleColCount() + GetFixedCols() >= GetColCount();
        const int bar = allColumnsShow ? 0 : GetBarThickness();   // the horizontal bar as drawn
        const int border = GetBorderStyle() == bsSingle ? 2 : 0;
        const int h = height - bar - border;
        height = h - h % GetDefaultRowHeight() + bar + 2 * border;
    }
    TBaseGrid::SetBounds(left, top, width, height);
}

void TVedIvuzedOvuv::GridResize(TObject* sender)
{
    if (GetComponentState().Contains(csDestroying))
        return;
    auto* form = dynamic_cast<TCustomForm*>(sender);
    if (form && FSizeWithForm) {
        const int newWidth = form->GetWidth() + GetWidth() - FPrevFormWidth;
        const int newHeight = form->GetHeight() + GetHeight() - FPrevFormHeight;
        if (newWidth > 0 && newHeight > 0) {
            // The form's size is taken as followed before the grid changes: a resize of the form heard
            // again while the grid changes (the window system's events handled meanwhile) moves nothing twice.
            FPrevFormWidth = form->GetWidth();
            FPrevFormHeight = form->GetHeight();
            SetWidth(newWidth);
            SetHeight(newHeight);
        }
    }
    StretchSetColumn();
}

void TVedIvuzedOvuv::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove) {
        if (component == FOwnerForm)
            FOwnerForm = nullptr;
        if (component == FGridImages) {
            FGridImages = nullptr;
            if (FMoveButton)
                FMoveButton->SetCaptionImages(nullptr);
        }
        if (component == FPictureContainer)
            FPictureContainer = nullptr;
        if (component == FCellChecker)
            FCellChecker = nullptr;
        if (FNotifiers)
            FNotifiers->Remove(component);
    }
    TBaseGrid::Notification(component, operation);
}

// ---- version ----

int TVedIvuzedOvuv::GetVersionNr() { return 0x03030209; }

AnsiString TVedIvuzedOvuv::GetVersionString() { return GetVersion() + " May, 2006"; }

AnsiString TVedIvuzedOvuv::GetVersion()
{
    const unsigned nr = static_cast<unsigned>(GetVersionNr());
    return IntToStr((nr >> 24) & 0xFF) + "." + IntToStr((nr >> 16) & 0xFF) + "." + IntToStr((nr >> 8) & 0xFF) + "." +
           IntToStr(nr & 0xFF);
}

// ---- references and notifiers ----

void TVedIvuzedOvuv::SetGridImages(TCustomImageList* value)
{
    FGridImages = value;
    if (value)
        value->FreeNotification(this);
    Invalidate();
}

void TVedIvuzedOvuv::SetPictureContainer(TPictureContainer* value)
{
    FPictureContainer = value;
    if (value)
        value->FreeNotification(this);
    Invalidate();
}

void TVedIvuzedOvuv::SetCellChecker(TVedIvuzedOvuvCheck* value)
{
    FCellChecker = value;
    if (value)
        value->FreeNotification(this);
}

void TVedIvuzedOvuv::RegisterNotifier(TGridChangeNotifier* notifier)
{
    if (FNotifiers->IndexOf(notifier) < 0) {
        FNotifiers->Add(notifier);
        notifier->FreeNotification(this);
    }
}

void TVedIvuzedOvuv::UnRegisterNotifier(TGridChangeNotifier* notifier) { FNotifiers->Remove(notifier); }

// ---- hooks ----

AnsiString TVedIvuzedOvuv::CalcCell(int col, int row) { return GetCellEx(col, row); }

void TVedIvuzedOvuv::LoadCell(int col, int row, const AnsiString& value)
{
    if (OnLoadCell) {
        AnsiString text = value;
        OnLoadCell(this, col, row, text);
        SetGridCell(col, row, text);
    } else if (FUpdateLockCount > 0) {
        StoreCellText(col, row, value);  // the update lock repaints the grid once the load is done
    } else {
        SetGridCell(col, row, value);
    }
}

AnsiString TVedIvuzedOvuv::GetFormattedCell(int col, int row)
{
    AnsiString text = GetCellEx(col, row);
    if (!OnGetFloatFormat || IsType(text) >= atString)
        return text;
    bool isFloat = true;
    AnsiString format = FFloatFormat;
    OnGetFloatFormat(this, col, row, isFloat, format);
    if (!isFloat)
        return text;
    // A text the conversion or the format refuses stays as it is.
    try {
        if (format.find('d') != AnsiString::npos)
            return Format(format, {GetInts(col, row)});
        return Format(format, {GetFloats(col, row)});
    } catch (const Exception&) {
        return text;
    }
}

AnsiString TVedIvuzedOvuv::SaveCell(int col, int row)
{
    AnsiString text = FSaveFormatted ? GetFormattedCell(col, row) : GetGridCell(col, row);
    bool state = false;
    if (text.empty() && GetCellType(col, row) == ctCheckBox && GetCheckBoxState(col, row, state))
        text = state ? GetCheckTrue(col, row) : GetCheckFalse(col, row);
    if (!FSaveWithHTML && text.find('<') != AnsiString::npos)  // markup always opens with "<"
        text = HTMLStrip(text);
    if (OnSaveCell)
        OnSaveCell(this, col, row, text);
    return text;
}

void TVedIvuzedOvuv::SelectionChanged(int left, int top, int right, int bottom)
{
    if (OnSelectionChanged)
        OnSelectionChanged(this, left, top, right, bottom);
}

void TVedIvuzedOvuv::QueryAddRow(bool& canAdd)
{
    if (OnCanAddRow)
        OnCanAddRow(this, canAdd);
}

void TVedIvuzedOvuv::QueryInsertRow(int row, bool& canInsert)
{
    if (OnCanInsertRow)
        OnCanInsertRow(this, row, canInsert);
}

void TVedIvuzedOvuv::RichSelChange(TObject*)
{
    if (OnRichEditSelectionChange)
        OnRichEditSelectionChange(this);
}
