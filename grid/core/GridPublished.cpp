// The grid's published properties: what a form stream holds for a grid. Each row's default is the
// published default, so a new grid writes exactly the values its constructor sets away from it
// (RowCount, the bounds, DefaultRowHeight, ScrollBars, FloatFormat and the owned fonts' always-written
// values).
#include "grid/core/Rudiviz.h"

#include "framework/controls/ControlsPublished.h"

namespace {

constexpr const char* ScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr const char* GridLookNames[] = {"glStandard", "glSoft", "glClassic", "glGradient", "glXP", "glListView"};
constexpr const char* VAlignmentNames[] = {"vtaTop", "vtaCenter", "vtaBottom"};
constexpr const char* EditorTypeNames[] = {
    "edNormal",         "edSpinEdit",      "edComboEdit",    "edComboList",     "edEditBtn",      "edCheckBox",
    "edDateEdit",       "edDateEditUpDown", "edTimeEdit",    "edButton",        "edDataCheckBox", "edNumeric",
    "edPositiveNumeric", "edFloat",        "edCapital",      "edMixedCase",     "edPassword",     "edUnitEditBtn",
    "edLowerCase",      "edUpperCase",     "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn",
    "edFloatEditBtn",   "edCustom",        "edRichEdit",     "edNone",          "edUniEditBtn",   "edUniComboEdit",
    "edUniComboList",   "edUniEdit",       "edUniMemo"};
constexpr const char* ScrollTypeNames[] = {"ssNormal", "ssFlat", "ssEncarta"};
constexpr const char* ScrollHintNames[] = {"shNone", "shVertical", "shHorizontal", "shBoth"};
constexpr const char* ScrollBarAlwaysNames[] = {"saNone", "saVert", "saHorz", "saBoth"};
constexpr const char* IntelliPanNames[] = {"ipVertical", "ipHorizontal", "ipBoth", "ipNone"};

constexpr TColor GrayColor = 8421504;
constexpr TColor SelectionBlue = 15387318;
constexpr TColor UrlBlue = 16711680;

// A list of every column width (row height) when one differs from the default extent. A stream's list
// longer than the grid's count has its extra entries read and dropped.
template <class Count, class Default, class Get, class Set>
void DefineExtents(TFiler* filer, const AnsiString& name, Count count, Default defaultExtent, Get get, Set set,
                   TVedIvuzedOvuv* grid)
{
    bool differs = false;
    if (dynamic_cast<TWriter*>(filer))
        for (int i = 0; i < (grid->*count)() && !differs; ++i)
            differs = (grid->*get)(i) != (grid->*defaultExtent)();
    filer->DefineProperty(
        name,
        [=](TReader* reader) {
            reader->ReadListBegin();
            for (int i = 0; !reader->EndOfList(); ++i) {
                const int extent = reader->ReadInteger();
                if (i < (grid->*count)())
                    (grid->*set)(i, extent);
            }
            reader->ReadListEnd();
        },
        [=](TWriter* writer) {
            writer->WriteListBegin();
            for (int i = 0; i < (grid->*count)(); ++i)
                writer->WriteInteger((grid->*get)(i));
            writer->WriteListEnd();
        },
        differs);
}

}  // namespace

void TVedIvuzedOvuv::DefineProperties(TFiler* filer)
{
    using T = TVedIvuzedOvuv;
    TBaseGrid::DefineProperties(filer);
    PublishControl(filer, this);
    TGraphicsPublished<T> p(filer, this);
    // Size and layout: the counts first, so that the fixed counts read after them fit.
    p.Int("ColCount", &T::GetColCount, &T::SetColCount, 5);
    p.Int("RowCount", &T::GetRowCount, &T::SetRowCount, 5);
    p.Int("FixedCols", &T::GetFixedCols, &T::SetFixedCols, 1);
    p.Int("FixedRows", &T::GetFixedRows, &T::SetFixedRows, 1);
    p.Int("DefaultRowHeight", &T::GetDefaultRowHeight, &T::SetDefaultRowHeight, TPropStored::Always());
    p.Int("FixedColWidth", &T::GetFixedColWidth, &T::SetFixedColWidth, 64);
    p.Int("FixedRowHeight", &T::GetFixedRowHeight, &T::SetFixedRowHeight, 21);
    p.Int("FixedFooters", &T::GetFixedFooters, &T::SetFixedFooters, 0);
    p.Int("FixedRightCols", &T::GetFixedRightCols, &T::SetFixedRightCols, 0);
    p.Bool("FixedRowAlways", &T::GetFixedRowAlways, &T::SetFixedRowAlways, false);
    p.Bool("FixedColAlways", &T::GetFixedColAlways, &T::SetFixedColAlways, false);
    p.Bool("AutoSize", &T::GetAutoSize, &T::SetAutoSizeP, false);
    p.Bool("IntegralHeight", &T::GetIntegralHeight, &T::SetIntegralHeight, false);
    p.Bool("SizeWithForm", &T::GetSizeWithForm, &T::SetSizeWithForm, false);
    p.Enum("ScrollBars", &T::GetScrollBars, &T::SetScrollBars, ScrollStyleNames, TPropStored::Always());
    // Look.
    p.Enum("Look", &T::GetLook, &T::SetLook, GridLookNames, glXP);
    p.Bool("Flat", &T::GetFlat, &T::SetFlat, false);
    p.Bool("FixedAsButtons", &T::GetFixedAsButtons, &T::SetFixedAsButtons, false);
    p.Bool("Hovering", &T::GetHovering, &T::SetHovering, false);
    p.Bool("AutoThemeAdapt", &T::GetAutoThemeAdapt, &T::SetAutoThemeAdapt, false);
    p.Enum("VAlignment", &T::GetVAlignment, &T::SetVAlignment, VAlignmentNames, vtaTop);
    p.Bool("WordWrap", &T::GetWordWrap, &T::SetWordWrap, true);
    p.Bool("EnableBlink", &T::GetEnableBlink, &T::SetEnableBlink, false);
    p.Bool("ActiveCellShow", &T::GetActiveCellShow, &T::SetActiveCellShow, false);
    p.Color("ActiveCellColor", &T::GetActiveCellColor, &T::SetActiveCellColor, GrayColor);
    p.Color("ActiveCellColorTo", &T::GetActiveCellColorTo, &T::SetActiveCellColorTo, clNone);
    p.Color("URLColor", &T::GetURLColor, &T::SetURLColor, UrlBlue);
    p.Bool("URLShow", &T::GetURLShow, &T::SetURLShow, false);
    p.Bool("URLFull", &T::GetURLFull, &T::SetURLFull, false);
    p.Bool("URLEdit", &T::GetURLEdit, &T::SetURLEdit, false);
    p.Bitmap("RowIndicator", &T::GetRowIndicator, &T::SetRowIndicator);
    // Selection.
    p.Color("SelectionColor", &T::GetSelectionColor, &T::SetSelectionColor, SelectionBlue);
    p.Color("SelectionColorTo", &T::GetSelectionColorTo, &T::SetSelectionColorTo, clNone);
    p.Color("SelectionTextColor", &T::GetSelectionTextColor, &T::SetSelectionTextColor, 0);
    p.Bool("SelectionRectangle", &T::GetSelectionRectangle, &T::SetSelectionRectangle, false);
    p.Bool("SelectionResizer", &T::GetSelectionResizer, &T::SetSelectionResizer, false);
    p.Bool("SelectionRTFKeep", &T::GetSelectionRTFKeep, &T::SetSelectionRTFKeep, false);
    p.Bool("ShowSelection", &T::GetShowSelection, &T::SetShowSelection, true);
    p.Bool("HideFocusRect", &T::GetHideFocusRect, &T::SetHideFocusRect, false);
    // Hints.
    p.Color("HintColor", &T::GetHintColor, &T::SetHintColor, clInfoBk);
    p.Bool("HintShowCells", &T::GetHintShowCells, &T::SetHintShowCells, false);
    p.Bool("HintShowLargeText", &T::GetHintShowLargeText, &T::SetHintShowLargeText, false);
    p.Bool("HintShowSizing", &T::GetHintShowSizing, &T::SetHintShowSizing, false);
    p.Bool("HTMLHint", &T::GetHTMLHint, &T::SetHTMLHint, false);
    p.Bool("AnchorHint", &T::GetAnchorHint, &T::SetAnchorHint, false);
    // Text and editing.
    p.Bool("EnableHTML", &T::GetEnableHTML, &T::SetEnableHTML, true);
    p.Bool("EnableWheel", &T::GetEnableWheel, &T::SetEnableWheel, true);
    p.Bool("EditWithTags", &T::GetEditWithTags, &T::SetEditWithTags, false);
    p.Bool("AutoNumAlign", &T::GetAutoNumAlign, &T::SetAutoNumAlign, false);
    p.Bool("EnhTextSize", &T::GetEnhTextSize, &T::SetEnhTextSize, false);
    p.Bool("EnhRowColMove", &T::GetEnhRowColMove, &T::SetEnhRowColMove, true);
    p.Bool("Multilinecells", &T::GetMultilinecells, &T::SetMultilinecells, false);
    p.Bool("OemConvert", &T::GetOemConvert, &T::SetOemConvert, false);
    p.Int("MaxEditLength", &T::GetMaxEditLength, &T::SetMaxEditLength, 0);
    p.Enum("DefaultEditor", &T::GetDefaultEditor, &T::SetDefaultEditor, EditorTypeNames, edNormal);
    p.Bool("ExcelStyleDecimalSeparator", &T::GetExcelStyleDecimalSeparator, &T::SetExcelStyleDecimalSeparator, false);
    p.Str("FloatFormat", &T::GetFloatFormat, &T::SetFloatFormat, TPropStored::Always());
    p.Bool("Lookup", &T::GetLookup, &T::SetLookup, false);
    p.Bool("LookupCaseSensitive", &T::GetLookupCaseSensitive, &T::SetLookupCaseSensitive, false);
    p.Bool("LookupHistory", &T::GetLookupHistory, &T::SetLookupHistory, false);
    // Scrolling.
    p.Enum("ScrollType", &T::GetScrollType, &T::SetScrollType, ScrollTypeNames, ssNormal);
    p.Color("ScrollColor", &T::GetScrollColor, &T::SetScrollColor, clNone);
    p.Int("ScrollWidth", &T::GetScrollWidth, &T::SetScrollWidth, 17);
    p.Bool("ScrollSynch", &T::GetScrollSynch, &T::SetScrollSynch, false);
    p.Bool("ScrollProportional", &T::GetScrollProportional, &T::SetScrollProportional, false);
    p.Enum("ScrollHints", &T::GetScrollHints, &T::SetScrollHints, ScrollHintNames, shNone);
    p.Enum("ScrollBarAlways", &T::GetScrollBarAlways, &T::SetScrollBarAlways, ScrollBarAlwaysNames, saNone);
    p.Enum("IntelliPan", &T::GetIntelliPan, &T::SetIntelliPan, IntelliPanNames, ipVertical);
    p.Bool("IntelliZoom", &T::GetIntelliZoom, &T::SetIntelliZoom, true);
    // Filtering.
    p.Bool("FilterActive", &T::GetFilterActive, &T::SetFilterActive, false);
    // Owned objects.
    p.Font("ActiveCellFont", GetActiveCellFont());
    p.Font("FixedFont", GetFixedFont());
    p.Strings("ColumnHeaders", GetColumnHeaders());
    p.Strings("RowHeaders", GetRowHeaders());
    p.Strings("LookupItems", GetLookupItems());
    // The extents that differ from the default ones, after the counts they belong to: the fixed column
    // width setter does nothing while the grid loads, so the widths themselves carry it.
    DefineExtents(filer, "ColWidths", &T::GetColCount, &T::GetDefaultColWidth, &T::GetColWidths, &T::SetColWidths, this);
    DefineExtents(filer, "RowHeights", &T::GetRowCount, &T::GetDefaultRowHeight, &T::GetRowHeights,
                  &T::SetRowHeights, this);
}
