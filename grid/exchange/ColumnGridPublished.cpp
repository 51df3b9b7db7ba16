// The column grid's published properties: its column items, each of which writes every property it
// publishes (only the two print switches have a default), and its filter switches.
#include "grid/exchange/ColumnGrid.h"

#include "framework/controls/Menus.h"
#include "framework/graphics/GraphicsPublished.h"
#include "grid/core/GridEditLink.h"

namespace {

// The position in the array stands for the enumerator's value, so the order must follow the
// enumeration. taCenter, at 2, is also the upper limit used for alignments in the column record.
constexpr const char* AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// Four names for the four flags of a border set, matching the 0 to 15 that ToBorders accepts.
constexpr const char* CellBorderNames[] = {"cbTop", "cbLeft", "cbRight", "cbBottom"};
// Same rule of order. The last name, at 5, is the limit that the column record checks popup types
// against.
constexpr const char* ColumnPopupTypeNames[] = {"cpFixedCellsRClick",  "cpFixedCellsLClick", "cpNormalCellsRClick",
                                                "cpNormalCellsLClick", "cpAllCellsRClick",   "cpAllCellsLClick"};
// There are 33 names, edUniMemo being the last at 32. A new editor type belongs at the matching
// place here and, if it becomes the last, in the limit given in ColumnProperties.
constexpr const char* EditorNames[] = {
    "edNormal",         "edSpinEdit",       "edComboEdit",     "edComboList",    "edEditBtn",      "edCheckBox",
    "edDateEdit",       "edDateEditUpDown", "edTimeEdit",      "edButton",       "edDataCheckBox", "edNumeric",
    "edPositiveNumeric", "edFloat",         "edCapital",       "edMixedCase",    "edPassword",     "edUnitEditBtn",
    "edLowerCase",      "edUpperCase",      "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn",
    "edFloatEditBtn",   "edCustom",         "edRichEdit",      "edNone",         "edUniEditBtn",   "edUniComboEdit",
    "edUniComboList",   "edUniEdit",        "edUniMemo"};
// 19 names, ssAlphaNumericNoCase at 18 being the limit in ColumnProperties.
constexpr const char* SortStyleNames[] = {
    "ssAutomatic",  "ssAlphabetic", "ssNumeric",       "ssDate",            "ssAlphaNoCase", "ssAlphaCase",
    "ssShortDateEU", "ssShortDateUS", "ssCustom",      "ssFinancial",       "ssAnsiAlphaCase", "ssAnsiAlphaNoCase",
    "ssRaw",        "ssHTML",       "ssImages",        "ssCheckBox",        "ssUnicode",     "ssAlphaNumeric",
    "ssAlphaNumericNoCase"};

}  // namespace

// One list of properties serves reading and writing, depending on the filer passed in. It is
// separate from ColumnProperties, so a property added to the item has to be entered in both if it
// is to travel in both formats.
void TGridColumnItem::DefineProperties(TFiler* filer)
{
    using T = TGridColumnItem;
    // The base class comes first, so what it defines precedes the column's own properties.
    TCollectionItem::DefineProperties(filer);
    TGraphicsPublished<T> p(filer, this);
    const TPropStored always = TPropStored::Always();
    p.Int("AutoMinSize", &T::GetAutoMinSize, &T::SetAutoMinSize, always);
    p.Int("AutoMaxSize", &T::GetAutoMaxSize, &T::SetAutoMaxSize, always);
    p.Enum("Alignment", &T::GetAlignment, &T::SetAlignment, AlignmentNames, always);
    p.Set("Borders", &T::GetBorders, &T::SetBorders, CellBorderNames, always);
    // The pen is passed as the item's own object and filled in place, so it needs no setter. The
    // colour given is the pen's default.
    p.Pen("BorderPen", GetBorderPen(), clSilver);
    p.Str("CheckFalse", &T::GetCheckFalse, &T::SetCheckFalse, always);
    p.Str("CheckTrue", &T::GetCheckTrue, &T::SetCheckTrue, always);
    p.Color("Color", &T::GetColor, &T::SetColor, always);
    // A reference to another component, not a value owned by the column. It is streamed here,
    // unlike in the column record, which has no entry for it.
    p.Ref("ColumnPopup", &T::GetColumnPopup, &T::SetColumnPopup);
    p.Enum("ColumnPopupType", &T::GetColumnPopupType, &T::SetColumnPopupType, ColumnPopupTypeNames, always);
    // As with the pens and fonts, the item's own string list is handed over and changed in place.
    p.Strings("ComboItems", GetComboItems(), always);
    p.Int("DropDownCount", &T::GetDropDownCount, &T::SetDropDownCount, always);
    p.Int("EditLength", &T::GetEditLength, &T::SetEditLength, always);
    // Also a reference, and likewise without an entry in the column record.
    p.Ref("EditLink", &T::GetEditLink, &T::SetEditLink);
    p.Str("EditMask", &T::GetEditMask, &T::SetEditMask, always);
    p.Enum("Editor", &T::GetEditor, &T::SetEditor, EditorNames, always);
    p.Strings("Filter", GetFilter(), always);
    p.Bool("FilterCaseSensitive", &T::GetFilterCaseSensitive, &T::SetFilterCaseSensitive, always);
    p.Bool("Fixed", &T::GetFixed, &T::SetFixed, always);
    p.Str("FloatFormat", &T::GetFloatFormat, &T::SetFloatFormat, always);
    p.Font("Font", GetFont());
    p.Str("Header", &T::GetHeader, &T::SetHeader, always);
    p.Enum("HeaderAlignment", &T::GetHeaderAlignment, &T::SetHeaderAlignment, AlignmentNames, always);
    p.Font("HeaderFont", GetHeaderFont());
    p.Int("MinSize", &T::GetMinSize, &T::SetMinSize, always);
    p.Int("MaxSize", &T::GetMaxSize, &T::SetMaxSize, always);
    p.Str("Name", &T::GetName, &T::SetName, always);
    p.Bool("Password", &T::GetPassword, &T::SetPassword, always);
    // The default true means the switch is written when it is false. A new item must therefore
    // start with true, or a true value left out of the stream would come back wrong.
    p.Bool("PrintBorderCustom", &T::GetPrintBorderCustom, &T::SetPrintBorderCustom, true);
    p.Set("PrintBorders", &T::GetPrintBorders, &T::SetPrintBorders, CellBorderNames, always);
    p.Pen("PrintBorderPen", GetPrintBorderPen(), clBlack);
    p.Color("PrintColor", &T::GetPrintColor, &T::SetPrintColor, always);
    // The same default and the same demand on a new item as for PrintBorderCustom.
    p.Bool("PrintFontCustom", &T::GetPrintFontCustom, &T::SetPrintFontCustom, true);
    p.Font("PrintFont", GetPrintFont());
    p.Bool("ReadOnly", &T::GetReadOnly, &T::SetReadOnly, always);
    p.Bool("ShowBands", &T::GetShowBands, &T::SetShowBands, always);
    p.Enum("SortStyle", &T::GetSortStyle, &T::SetSortStyle, SortStyleNames, always);
    p.Str("SortPrefix", &T::GetSortPrefix, &T::SetSortPrefix, always);
    p.Str("SortSuffix", &T::GetSortSuffix, &T::SetSortSuffix, always);
    p.Int("SpinMax", &T::GetSpinMax, &T::SetSpinMax, always);
    p.Int("SpinMin", &T::GetSpinMin, &T::SetSpinMin, always);
    p.Int("SpinStep", &T::GetSpinStep, &T::SetSpinStep, always);
    p.Int("Tag", &T::GetTag, &T::SetTag, always);
    p.Int("Width", &T::GetWidth, &T::SetWidth, always);
}

void TVedIvaradIrur::DefineProperties(TFiler* filer)
{
    using T = TVedIvaradIrur;
    // The base grid's properties are defined before the columns, so on reading they come first in
    // a stream written by this method.
    TVedIvuzedOvuv::DefineProperties(filer);
    TPublished<T> p(filer, this);
    // Stored even when the columns match what a new grid would have, so a loaded grid does not
    // depend on the defaults of its constructor.
    p.Collection("Columns", GetColumns(), TPropStored::Always());
    // Both switches have the default false and are written when true, so a new grid must start
    // with both off.
    p.Bool("AutoFilterDisplay", &T::GetAutoFilterDisplay, &T::SetAutoFilterDisplay, false);
    p.Bool("AutoFilterUpdate", &T::GetAutoFilterUpdate, &T::SetAutoFilterUpdate, false);
}
