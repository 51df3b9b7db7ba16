// The grid's published properties: what a form stream holds for a grid. Each row's default is the
// published default, so a new grid writes exactly the values its constructor sets away from it
// (RowCount, the bounds, DefaultRowHeight, ScrollBars, FloatFormat and the owned fonts' always-written
// values).
#include "grid/core/Rudiviz.h"

#include "framework/controls/ControlsPublished.h"
#include "grid/core/GridSettings.h"

namespace {

// These name tables hold bare strings with no enumerator value beside them, so position is the
// only tie between a name and its value: here ssNone is 0 and ssVertical is 2. A new enumerator
// needs its name at the same place in the table; a name inserted or moved on one side only would
// make the names after it stand for other values. The strings are also what a saved form holds, so
// renaming one cuts off forms saved with the old name.
constexpr const char* ScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr const char* GridLookNames[] = {"glStandard", "glSoft", "glClassic", "glGradient", "glXP", "glListView"};
constexpr const char* VAlignmentNames[] = {"vtaTop", "vtaCenter", "vtaBottom"};
// Thirty-three names, six to a row except the last, which helps when checking a position: edNone
// is the fourth name of the fifth row, so its value is 4 * 6 + 3 = 27. edNormal, the published
// default of DefaultEditor, is 0.
constexpr const char* EditorTypeNames[] = {
    "edNormal",         "edSpinEdit",      "edComboEdit",    "edComboList",     "edEditBtn",      "edCheckBox",
    "edDateEdit",       "edDateEditUpDown", "edTimeEdit",    "edButton",        "edDataCheckBox", "edNumeric",
    "edPositiveNumeric", "edFloat",        "edCapital",      "edMixedCase",     "edPassword",     "edUnitEditBtn",
    "edLowerCase",      "edUpperCase",     "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn",
    "edFloatEditBtn",   "edCustom",        "edRichEdit",     "edNone",          "edUniEditBtn",   "edUniComboEdit",
    "edUniComboList",   "edUniEdit",       "edUniMemo"};
constexpr const char* ScrollTypeNames[] = {"ssNormal", "ssFlat", "ssEncarta"};
// Vertical comes before horizontal here (1, then 2), the reverse of ScrollStyleNames, so the two
// tables cannot stand in for each other although both run from none to both.
constexpr const char* ScrollHintNames[] = {"shNone", "shVertical", "shHorizontal", "shBoth"};
constexpr const char* ScrollBarAlwaysNames[] = {"saNone", "saVert", "saHorz", "saBoth"};
// Unlike the scroll tables above, the "none" name comes last, at 3. Position 0 is ipVertical,
// which is also the published default, so a grid with panning set to ipNone has that value written
// out.
constexpr const char* IntelliPanNames[] = {"ipVertical", "ipHorizontal", "ipBoth", "ipNone"};

constexpr const char* NodeTypeNames[] = {"cnFlat", "cn3D", "cnGlyph", "cnLeaf", "cnXP"};
constexpr const char* FixedCellEditNames[] = {"fceNone", "fceDblClick", "fceLeftClick", "fceRightClick"};
constexpr const char* WheelActionNames[] = {"waMoveSelection", "waScroll"};
constexpr const char* ColumnSizeLocationNames[] = {"clRegistry", "clIniFile"};
constexpr const char* AdvanceDirectionNames[] = {"adLeftRight", "adTopBottom"};
constexpr const char* InsertPositionNames[] = {"pInsertBefore", "pInsertAfter"};
constexpr const char* HomeEndActionNames[] = {"heFirstLastColumn", "heFirstLastRow"};
constexpr const char* SortBlankPositionNames[] = {"blFirst", "blLast"};
constexpr const char* SortDirectionNames[] = {"sdAscending", "sdDescending"};
constexpr const char* ControlStyleNames[] = {"csClassic", "csFlat", "csWinXP", "csBevelled", "csBitmap", "csGlyph", "csTheme"};
constexpr const char* FilterCellsNames[] = {"fcVirtual", "fcNormal"};
// foSHORT holds position 0 and is the default of a filter's Operation; foNONE is 1 and therefore a
// value of its own that gets written.
constexpr const char* FilterOperationNames[] = {"foSHORT", "foNONE", "foAND", "foXOR", "foOR"};
constexpr const char* BackGroundDisplayNames[] = {"bdTile", "bdFixed", "bdGradientHorz", "bdGradientVert"};
constexpr const char* BackGroundCellsNames[] = {"bcNormal", "bcFixed", "bcAll"};

// A getter and a setter of a settings object's public field.
template <class T, class V>
auto Get(V T::*field)
{
    // The member pointer is captured by value because the parameter is gone once Get returns. The
    // lambda's deduced return type drops any reference, so the caller receives a copy of the field
    // and cannot change the object through it.
    return [field](T* o) { return o->*field; };
}
// The setter made here is a bare assignment: no method of the object runs, so nothing is checked,
// clamped or notified. A property whose change must do more than store a value needs a row with
// its own setter, as HotmailRowSelect has among the mouse actions.
template <class T, class V>
auto Put(V T::*field)
{
    return [field](T* o, V v) { o->*field = v; };
}
// Expands to two arguments, the getter and then the setter, so VD_FIELD(Height) fills both
// accessor places of a row. It relies on a type alias T at the point of use, which is why the
// functions below declare one first; with the wrong T it fails to compile or binds another class's
// member of the same name.
#define VD_FIELD(member) Get(&T::member), Put(&T::member)

// The last argument of a row is the value that is left out of the stream: a NodeIndent of 12 is
// not written, one of 20 is. On loading, an omitted property keeps what the constructor gave it,
// so the constructor and the row have to agree on the number; if the constructor started at 16, a
// saved 12 would come back as 16. The bitmap rows take no default.
void PublishCellNode(TFiler* filer, TCellNode* o)
{
    using T = TCellNode;
    TGraphicsPublished<T> p(filer, o);
    p.Color("Color", &T::GetColor, &T::SetColor, clSilver);
    p.Bool("ExpandOne", &T::GetExpandOne, &T::SetExpandOne, false);
    p.Enum("NodeType", &T::GetNodeType, &T::SetNodeType, NodeTypeNames, cnXP);
    p.Color("NodeColor", &T::GetNodeColor, &T::SetNodeColor, clBlack);
    p.Int("NodeIndent", &T::GetNodeIndent, &T::SetNodeIndent, 12);
    p.Bitmap("ExpandGlyph", &T::GetExpandGlyph, &T::SetExpandGlyph);
    p.Bitmap("ContractGlyph", &T::GetContractGlyph, &T::SetContractGlyph);
    p.Bool("ShowTree", &T::GetShowTree, &T::SetShowTree, true);
    p.Bool("ShowTreeFull", &T::GetShowTreeFull, &T::SetShowTreeFull, true);
    p.Color("TreeColor", &T::GetTreeColor, &T::SetTreeColor, clGray);
}

// Both flags are plain fields, so loading them only stores the values and resizes nothing at that
// moment.
void PublishSizeWhileTyping(TFiler* filer, TSizeWhileTyping* o)
{
    using T = TSizeWhileTyping;
    TPublished<T> p(filer, o);
    p.Bool("Height", VD_FIELD(Height), false);
    p.Bool("Width", VD_FIELD(Width), false);
}

// Nearly all rows go straight to fields. The exceptions are HotmailRowSelect, which has its own
// accessors, and the three disjunct flags, which share one getter and setter pair told apart by a
// kind.
void PublishMouseActions(TFiler* filer, TMouseActions* o)
{
    using T = TMouseActions;
    TPublished<T> p(filer, o);
    // Turns one kind into an ordinary Bool row. The outer lambda can hold p by reference because
    // it is used only inside this function, while the inner ones copy kind, a parameter that ends
    // with each call. DisjunctRowSelect thus reads GetDisjunct(djRow) and writes
    // SetDisjunct(djRow, v).
    const auto disjunct = [&p](const AnsiString& name, T::TDisjunct kind) {
        p.Bool(name, [kind](T* m) { return m->GetDisjunct(kind); }, [kind](T* m, bool v) { m->SetDisjunct(kind, v); },
               false);
    };
    p.Bool("AllColumnSize", VD_FIELD(AllColumnSize), false);
    p.Bool("AllRowSize", VD_FIELD(AllRowSize), false);
    p.Bool("AllSelect", VD_FIELD(AllSelect), false);
    // The one flag in this object that is on by default, so the stream mentions it only when it
    // has been switched off.
    p.Bool("AutoSizeColOnDblClick", VD_FIELD(AutoSizeColOnDblClick), true);
    p.Bool("CaretPositioning", VD_FIELD(CaretPositioning), false);
    p.Bool("CheckAllCheck", VD_FIELD(CheckAllCheck), false);
    p.Bool("ColSelect", VD_FIELD(ColSelect), false);
    p.Bool("DirectComboDrop", VD_FIELD(DirectComboDrop), false);
    p.Bool("DirectDateDrop", VD_FIELD(DirectDateDrop), false);
    p.Bool("DirectEdit", VD_FIELD(DirectEdit), false);
    disjunct("DisjunctRowSelect", T::djRow);
    disjunct("DisjunctColSelect", T::djCol);
    disjunct("DisjunctCellSelect", T::djCell);
    p.Enum("FixedRowsEdit", VD_FIELD(FixedRowsEdit), FixedCellEditNames, fceNone);
    p.Enum("FixedColsEdit", VD_FIELD(FixedColsEdit), FixedCellEditNames, fceNone);
    p.Bool("HotmailRowSelect", &T::GetHotmailRowSelect, &T::SetHotmailRowSelect, false);
    p.Bool("MoveRowOnNodeClick", VD_FIELD(MoveRowOnNodeClick), false);
    p.Bool("NoAutoRangeScroll", VD_FIELD(NoAutoRangeScroll), false);
    p.Bool("NodeAllExpandContract", VD_FIELD(NodeAllExpandContract), false);
    p.Bool("NoScrollOnPartialRow", VD_FIELD(NoScrollOnPartialRow), false);
    p.Bool("PreciseCheckBoxCheck", VD_FIELD(PreciseCheckBoxCheck), false);
    p.Bool("RangeSelectAndEdit", VD_FIELD(RangeSelectAndEdit), false);
    p.Bool("RowSelect", VD_FIELD(RowSelect), false);
    p.Bool("RowSelectPersistent", VD_FIELD(RowSelectPersistent), false);
    p.Bool("SelectOnRightClick", VD_FIELD(SelectOnRightClick), false);
    p.Bool("SizeFixedCol", VD_FIELD(SizeFixedCol), false);
    p.Bool("SizeFixedRow", VD_FIELD(SizeFixedRow), false);
    p.Int("WheelIncrement", VD_FIELD(WheelIncrement), 0);
    p.Enum("WheelAction", VD_FIELD(WheelAction), WheelActionNames, waMoveSelection);
}

// Stretch is set through a method, while StretchColumn is a field stored without any check against
// the grid's column count.
void PublishColumnSize(TFiler* filer, TColumnSize* o)
{
    using T = TColumnSize;
    TPublished<T> p(filer, o);
    p.Bool("Save", VD_FIELD(Save), false);
    p.Str("Key", VD_FIELD(Key));
    p.Str("Section", VD_FIELD(Section));
    p.Bool("Stretch", &T::GetStretch, &T::SetStretch, false);
    // The default is -1 and not 0 because 0 is a real column index: a grid that stretches its
    // first column has to have that 0 written.
    p.Int("StretchColumn", VD_FIELD(StretchColumn), -1);
    p.Bool("SynchWithGrid", VD_FIELD(SynchWithGrid), false);
    p.Enum("Location", VD_FIELD(Location), ColumnSizeLocationNames, clRegistry);
}

// The flags that are on by default (AllowCtrlEnter, the two clipboard grow flags, EditSelectAll,
// CopyHTMLTagsToClipboard and SkipFixedCells) appear in a stream only when turned off. Giving one
// of them false here would drop the off state on saving, and the form would load with the flag on
// again.
void PublishNavigation(TFiler* filer, TNavigation* o)
{
    using T = TNavigation;
    TPublished<T> p(filer, o);
    p.Bool("AllowInsertRow", VD_FIELD(AllowInsertRow), false);
    p.Bool("AllowDeleteRow", VD_FIELD(AllowDeleteRow), false);
    p.Bool("AlwaysEdit", VD_FIELD(AlwaysEdit), false);
    p.Bool("AdvanceOnEnter", VD_FIELD(AdvanceOnEnter), false);
    p.Bool("AdvanceInsert", VD_FIELD(AdvanceInsert), false);
    p.Bool("AutoGotoWhenSorted", VD_FIELD(AutoGotoWhenSorted), false);
    p.Bool("AutoGotoIncremental", VD_FIELD(AutoGotoIncremental), false);
    p.Bool("AutoComboDropSize", VD_FIELD(AutoComboDropSize), false);
    p.Bool("AllowClipboardShortCuts", VD_FIELD(AllowClipboardShortCuts), false);
    p.Bool("AllowCtrlEnter", VD_FIELD(AllowCtrlEnter), true);
    p.Bool("AllowSmartClipboard", VD_FIELD(AllowSmartClipboard), false);
    p.Bool("AllowRTFClipboard", VD_FIELD(AllowRTFClipboard), false);
    p.Bool("AllowFmtClipboard", VD_FIELD(AllowFmtClipboard), false);
    p.Bool("AllowClipboardAlways", VD_FIELD(AllowClipboardAlways), false);
    p.Bool("AllowClipboardRowGrow", VD_FIELD(AllowClipboardRowGrow), true);
    p.Bool("AllowClipboardColGrow", VD_FIELD(AllowClipboardColGrow), true);
    p.Bool("AdvanceAuto", VD_FIELD(AdvanceAuto), false);
    p.Bool("AppendOnArrowDown", VD_FIELD(AppendOnArrowDown), false);
    p.Bool("EditSelectAll", VD_FIELD(EditSelectAll), true);
    p.Bool("CursorWalkEditor", VD_FIELD(CursorWalkEditor), false);
    p.Bool("MoveRowOnSort", VD_FIELD(MoveRowOnSort), false);
    p.Bool("ImproveMaskSel", VD_FIELD(ImproveMaskSel), false);
    p.Bool("CopyHTMLTagsToClipboard", VD_FIELD(CopyHTMLTagsToClipboard), true);
    p.Bool("KeepHorizScroll", VD_FIELD(KeepHorizScroll), false);
    p.Bool("LineFeedOnEnter", VD_FIELD(LineFeedOnEnter), false);
    p.Bool("SkipFixedCells", VD_FIELD(SkipFixedCells), true);
    p.Bool("TabToNextAtEnd", VD_FIELD(TabToNextAtEnd), false);
    p.Enum("AdvanceDirection", VD_FIELD(AdvanceDirection), AdvanceDirectionNames, adLeftRight);
    // Shares its name table with AdvanceDirection, but the two are stored apart, so Tab and Enter
    // can move in different directions.
    p.Enum("TabAdvanceDirection", VD_FIELD(TabAdvanceDirection), AdvanceDirectionNames, adLeftRight);
    p.Enum("InsertPosition", VD_FIELD(InsertPosition), InsertPositionNames, pInsertBefore);
    p.Enum("HomeEndKey", VD_FIELD(HomeEndKey), HomeEndActionNames, heFirstLastColumn);
}

// The numeric defaults differ: BorderSize 1 and Width 100 are left out, as are CellSpacing and
// CellPadding at 0. A border of 0 is therefore a stored choice, while a cell spacing of 0 is not.
void PublishHTMLSettings(TFiler* filer, THTMLSettings* o)
{
    using T = THTMLSettings;
    TPublished<T> p(filer, o);
    p.Int("BorderSize", VD_FIELD(BorderSize), 1);
    p.Int("CellSpacing", VD_FIELD(CellSpacing), 0);
    p.Int("CellPadding", VD_FIELD(CellPadding), 0);
    p.Bool("SaveColor", VD_FIELD(SaveColor), true);
    p.Bool("SaveFonts", VD_FIELD(SaveFonts), true);
    p.Str("FooterFile", VD_FIELD(FooterFile));
    p.Str("HeaderFile", VD_FIELD(HeaderFile));
    p.Str("TableStyle", VD_FIELD(TableStyle));
    p.Str("PrefixTag", VD_FIELD(PrefixTag));
    p.Str("SuffixTag", VD_FIELD(SuffixTag));
    p.Int("Width", VD_FIELD(Width), 100);
    p.Bool("XHTML", VD_FIELD(XHTML), false);
    p.Bool("ConvertSpecialChars", VD_FIELD(ConvertSpecialChars), false);
    p.Bool("AutoPreview", VD_FIELD(AutoPreview), false);
    p.Bool("NonBreakingText", VD_FIELD(NonBreakingText), false);
}

// Fields and methods are mixed on purpose of each row's accessors: Show, Row and the four glyphs
// go through methods, the rest are plain assignments. Replacing a method pair by VD_FIELD would
// bypass whatever its setter does.
void PublishSortSettings(TFiler* filer, TSortSettings* o)
{
    using T = TSortSettings;
    TGraphicsPublished<T> p(filer, o);
    p.Bool("AutoSortForGrouping", VD_FIELD(AutoSortForGrouping), true);
    p.Bool("AutoColumnMerge", VD_FIELD(AutoColumnMerge), false);
    p.Int("Column", VD_FIELD(Column), 0);
    p.Bool("Show", &T::GetShow, &T::SetShow, false);
    p.Bool("IndexShow", VD_FIELD(IndexShow), false);
    p.Color("IndexColor", VD_FIELD(IndexColor), clYellow);
    p.Bool("Full", VD_FIELD(Full), true);
    p.Bool("SingleColumn", VD_FIELD(SingleColumn), false);
    p.Bool("IgnoreBlanks", VD_FIELD(IgnoreBlanks), false);
    p.Enum("BlankPos", VD_FIELD(BlankPos), SortBlankPositionNames, blFirst);
    p.Bool("AutoFormat", VD_FIELD(AutoFormat), true);
    p.Enum("Direction", VD_FIELD(Direction), SortDirectionNames, sdAscending);
    p.Bitmap("UpGlyph", &T::GetUpGlyph, &T::SetUpGlyph);
    p.Bitmap("DownGlyph", &T::GetDownGlyph, &T::SetDownGlyph);
    p.Bitmap("IndexUpGlyph", &T::GetIndexUpGlyph, &T::SetIndexUpGlyph);
    p.Bitmap("IndexDownGlyph", &T::GetIndexDownGlyph, &T::SetIndexDownGlyph);
    // Uses the same names as Direction but is a separate property, so the starting direction
    // survives whatever direction the last sort left in Direction.
    p.Enum("InitSortDirection", VD_FIELD(InitSortDirection), SortDirectionNames, sdAscending);
    p.Bool("FixedCols", VD_FIELD(FixedCols), false);
    p.Bool("NormalCellsOnly", VD_FIELD(NormalCellsOnly), false);
    p.Int("Row", &T::GetRow, &T::SetRow, 0);
    p.Bool("UndoSort", VD_FIELD(UndoSort), false);
}

// Every row uses the object's accessors, so loading a value takes the same path as setting it in
// code. The check box and radio button sizes have unlike defaults, 15 and 10; a RadioSize of 15 is
// written even though it equals the default CheckSize.
void PublishControlLook(TFiler* filer, TControlLook* o)
{
    using T = TControlLook;
    TGraphicsPublished<T> p(filer, o);
    p.Color("Color", &T::GetColor, &T::SetColor, clBlack);
    p.Color("CommentColor", &T::GetCommentColor, &T::SetCommentColor, clRed);
    p.Bitmap("CheckedGlyph", &T::GetCheckedGlyph, &T::SetCheckedGlyph);
    p.Bitmap("UnCheckedGlyph", &T::GetUnCheckedGlyph, &T::SetUnCheckedGlyph);
    p.Bitmap("RadioOnGlyph", &T::GetRadioOnGlyph, &T::SetRadioOnGlyph);
    p.Bitmap("RadioOffGlyph", &T::GetRadioOffGlyph, &T::SetRadioOffGlyph);
    p.Color("FixedGradientFrom", &T::GetFixedGradientFrom, &T::SetFixedGradientFrom, clNone);
    p.Color("FixedGradientTo", &T::GetFixedGradientTo, &T::SetFixedGradientTo, clNone);
    p.Int("CheckSize", &T::GetCheckSize, &T::SetCheckSize, 15);
    p.Bool("CheckAlwaysActive", &T::GetCheckAlwaysActive, &T::SetCheckAlwaysActive, false);
    p.Int("RadioSize", &T::GetRadioSize, &T::SetRadioSize, 10);
    p.Bool("RadioAlwaysActive", &T::GetRadioAlwaysActive, &T::SetRadioAlwaysActive, false);
    p.Enum("ControlStyle", &T::GetControlStyle, &T::SetControlStyle, ControlStyleNames, csWinXP);
    p.Bool("DropDownAlwaysVisible", &T::GetDropDownAlwaysVisible, &T::SetDropDownAlwaysVisible, false);
    p.Bool("FlatButton", &T::GetFlatButton, &T::SetFlatButton, false);
    p.Bool("NoDisabledCheckRadioLook", &T::GetNoDisabledCheckRadioLook, &T::SetNoDisabledCheckRadioLook, false);
    p.Bool("NoDisabledButtonLook", &T::GetNoDisabledButtonLook, &T::SetNoDisabledButtonLook, false);
    p.Color("ProgressBorderColor", &T::GetProgressBorderColor, &T::SetProgressBorderColor, clGray);
    p.Int("ProgressMarginX", &T::GetProgressMarginX, &T::SetProgressMarginX, 2);
    p.Int("ProgressMarginY", &T::GetProgressMarginY, &T::SetProgressMarginY, 2);
    p.Bool("ProgressXP", &T::GetProgressXP, &T::SetProgressXP, false);
}

// Describes one item of the grid's Filter collection and is handed to Collection as a function, so
// it must depend on nothing but the item and the filer it is given. CaseSensitive is on by default
// and is stored only when off.
void PublishFilterData(TFiler* filer, TFilterData* o)
{
    using T = TFilterData;
    TPublished<T> p(filer, o);
    p.Int("Column", VD_FIELD(Column), 0);
    p.Str("Condition", VD_FIELD(Condition));
    p.Bool("CaseSensitive", VD_FIELD(CaseSensitive), true);
    p.Enum("Data", VD_FIELD(Data), FilterCellsNames, fcVirtual);
    p.Str("Prefix", VD_FIELD(Prefix));
    p.Str("Suffix", VD_FIELD(Suffix));
    p.Enum("Operation", VD_FIELD(Operation), FilterOperationNames, foSHORT);
}

// The colour defaults are system colour constants, not fixed RGB values. A background set to plain
// white is a different TColor from clWindow even on a desktop whose windows are white, so it is
// written and stays white when the desktop's colours change.
void PublishBackGround(TFiler* filer, TBackGround* o)
{
    using T = TBackGround;
    TGraphicsPublished<T> p(filer, o);
    p.Int("Top", &T::GetTop, &T::SetTop, 0);
    p.Int("Left", &T::GetLeft, &T::SetLeft, 0);
    p.Enum("Display", &T::GetDisplay, &T::SetDisplay, BackGroundDisplayNames, bdTile);
    p.Bitmap("Bitmap", &T::GetBitmap, &T::SetBitmap);
    p.Enum("Cells", &T::GetCells, &T::SetCells, BackGroundCellsNames, bcNormal);
    p.Color("Color", &T::GetColor, &T::SetColor, clWindow);
    p.Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clBtnFace);
}

// Both lengths default to 1. With PrimaryLength 2 and SecondaryLength 1 only the first goes into
// the stream, and the second is again taken from the constructor.
void PublishBands(TFiler* filer, TBands* o)
{
    using T = TBands;
    TGraphicsPublished<T> p(filer, o);
    p.Bool("Active", &T::GetActive, &T::SetActive, false);
    p.Color("PrimaryColor", &T::GetPrimaryColor, &T::SetPrimaryColor, clInfoBk);
    p.Int("PrimaryLength", &T::GetPrimaryLength, &T::SetPrimaryLength, 1);
    p.Color("SecondaryColor", &T::GetSecondaryColor, &T::SetSecondaryColor, clWindow);
    p.Int("SecondaryLength", &T::GetSecondaryLength, &T::SetSecondaryLength, 1);
    p.Bool("Print", &T::GetPrint, &T::SetPrint, false);
}

// All rows are direct field assignments, so loading them triggers no regrouping or repaint by
// itself. clNone is a value distinct from black: a header colour of clBlack is stored, an unset
// one is not.
void PublishGrouping(TFiler* filer, TGrouping* o)
{
    using T = TGrouping;
    TGraphicsPublished<T> p(filer, o);
    p.Color("HeaderColor", VD_FIELD(HeaderColor), clNone);
    p.Color("HeaderColorTo", VD_FIELD(HeaderColorTo), clNone);
    p.Color("HeaderTextColor", VD_FIELD(HeaderTextColor), clNone);
    p.Bool("HeaderUnderline", VD_FIELD(HeaderUnderline), false);
    p.Color("HeaderLineColor", VD_FIELD(HeaderLineColor), clBlue);
    p.Int("HeaderLineWidth", VD_FIELD(HeaderLineWidth), 2);
    p.Bool("MergeHeader", VD_FIELD(MergeHeader), false);
    p.Bool("MergeSummary", VD_FIELD(MergeSummary), false);
    p.Bool("Summary", VD_FIELD(Summary), false);
    p.Color("SummaryColor", VD_FIELD(SummaryColor), clNone);
    p.Color("SummaryColorTo", VD_FIELD(SummaryColorTo), clNone);
    p.Color("SummaryTextColor", VD_FIELD(SummaryTextColor), clNone);
    p.Bool("SummaryLine", VD_FIELD(SummaryLine), false);
    p.Color("SummaryLineColor", VD_FIELD(SummaryLineColor), clBlue);
    p.Int("SummaryLineWidth", VD_FIELD(SummaryLineWidth), 2);
}

// Color is stored independently of Enabled, so a chosen colour is kept while the marking is
// switched off.
void PublishShowModified(TFiler* filer, TShowModified* o)
{
    using T = TShowModified;
    TGraphicsPublished<T> p(filer, o);
    p.Bool("Enabled", &T::GetEnabled, &T::SetEnabled, false);
    p.Color("Color", &T::GetColor, &T::SetColor, clYellow);
}

// The three delays default to -1, which leaves 0 free as a value of its own that is written;
// Transparency defaults to 0 and is written for anything else.
void PublishBalloon(TFiler* filer, TBalloonSettings* o)
{
    using T = TBalloonSettings;
    TGraphicsPublished<T> p(filer, o);
    p.Color("BackgroundColor", &T::GetBackgroundColor, &T::SetBackgroundColor, clNone);
    p.Color("TextColor", &T::GetTextColor, &T::SetTextColor, clNone);
    p.Int("ReshowDelay", &T::GetReshowDelay, &T::SetReshowDelay, -1);
    p.Int("InitialDelay", &T::GetInitialDelay, &T::SetInitialDelay, -1);
    p.Int("AutoHideDelay", &T::GetAutoHideDelay, &T::SetAutoHideDelay, -1);
    p.Int("Transparency", &T::GetTransparency, &T::SetTransparency, 0);
    p.Bool("Enable", &T::GetEnable, &T::SetEnable, false);
}

// The two accept flags are on by default while OleDropTarget is off, so a grid that merely becomes
// a drop target stores OleDropTarget alone and still accepts text and files.
void PublishDragDropSettings(TFiler* filer, TDragDropSettings* o)
{
    using T = TDragDropSettings;
    TPublished<T> p(filer, o);
    p.Bool("OleDropTarget", &T::GetOleDropTarget, &T::SetOleDropTarget, false);
    p.Bool("OleDropSource", &T::GetOleDropSource, &T::SetOleDropSource, false);
    p.Bool("OleAcceptText", &T::GetOleAcceptText, &T::SetOleAcceptText, true);
    p.Bool("OleAcceptFiles", &T::GetOleAcceptFiles, &T::SetOleAcceptFiles, true);
    p.Bool("OleDropRTF", &T::GetOleDropRTF, &T::SetOleDropRTF, false);
    p.Bool("OleEntireRows", &T::GetOleEntireRows, &T::SetOleEntireRows, false);
    p.Bool("OleInsertRows", &T::GetOleInsertRows, &T::SetOleInsertRows, false);
    p.Bool("OleRemoveRows", &T::GetOleRemoveRows, &T::SetOleRemoveRows, false);
    p.Bool("OleCopyAlways", &T::GetOleCopyAlways, &T::SetOleCopyAlways, false);
    p.Bool("OleColumnDragDrop", &T::GetOleColumnDragDrop, &T::SetOleColumnDragDrop, false);
}

// Publishes three objects: the options themselves and the delays and margins they own, each of
// these under a further prefix. T is declared twice, once per nested object, so the options' own
// row spells out Get and Put instead of using VD_FIELD.
void PublishDragScrollOptions(TFiler* filer, TDragScrollOptions* o)
{
    TPublished<TDragScrollOptions> p(filer, o);
    p.Bool("Active", Get(&TDragScrollOptions::Active), Put(&TDragScrollOptions::Active), false);
    {
        using T = TDragScrollDelays;
        // Prefixes add up. The filer passed in already puts "DragScrollOptions." before each name,
        // so the first row below is stored as DragScrollOptions.Delays.InitialDelay. The block
        // around this part lets the names T and nested be used again for the margins.
        TPrefixFiler nested(filer, "Delays.");
        TPublished<T> d(&nested, o->GetDelays());
        d.Int("InitialDelay", VD_FIELD(InitialDelay), 1000);
        d.Int("RepeatDelay", VD_FIELD(RepeatDelay), 250);
    }
    using T = TDragScrollMargins;
    // Declared before the rows object that receives its address, so it is destroyed after it;
    // swapping the two would leave that object with a pointer to a dead filer.
    TPrefixFiler nested(filer, "Margins.");
    TPublished<T> m(&nested, o->GetMargins());
    m.Int("TopMargin", VD_FIELD(TopMargin), 50);
    m.Int("BottomMargin", VD_FIELD(BottomMargin), 50);
    m.Int("LeftMargin", VD_FIELD(LeftMargin), 50);
    m.Int("RightMargin", VD_FIELD(RightMargin), 50);
}

constexpr const char* PrintPositionNames[] = {"ppNone",       "ppTopLeft",     "ppTopRight",    "ppTopCenter",
                                              "ppBottomLeft", "ppBottomRight", "ppBottomCenter"};
// pbSingle, the default of Borders, is at position 1. Printing without borders, position 0, is
// therefore a stored choice.
constexpr const char* PrintBordersNames[] = {"pbNoborder", "pbSingle",         "pbDouble",
                                             "pbVertical", "pbHorizontal",     "pbAround",
                                             "pbAroundVertical", "pbAroundHorizontal", "pbCustom"};
constexpr const char* PrinterOrientationNames[] = {"poPortrait", "poLandscape"};
constexpr const char* FitToPageNames[] = {"fpNever", "fpGrow", "fpShrink", "fpAlways", "fpCustom"};

// Fonts and title lines are passed as objects and are filled in place, so the print settings keep
// the instances they own. The remaining rows are plain fields, and loading them has no effect
// beyond the stored values.
void PublishPrintSettings(TFiler* filer, TPrintSettings* o)
{
    using T = TPrintSettings;
    TGraphicsPublished<T> p(filer, o);
    p.Font("Font", o->GetFont());
    p.Font("HeaderFont", o->GetHeaderFont());
    p.Font("FooterFont", o->GetFooterFont());
    p.Font("FixedFont", o->GetFixedFont());
    p.Strings("TitleLines", o->GetTitleLines());
    p.Enum("Time", VD_FIELD(Time), PrintPositionNames, ppNone);
    p.Enum("Date", VD_FIELD(Date), PrintPositionNames, ppNone);
    p.Enum("PageNr", VD_FIELD(PageNr), PrintPositionNames, ppNone);
    // This row and DateFormat are written whatever they hold, so the loaded text does not depend
    // on what the constructor put there.
    p.Str("PageNumSep", VD_FIELD(PageNumSep), TPropStored::Always());
    p.Str("DateFormat", VD_FIELD(DateFormat), TPropStored::Always());
    p.Enum("Title", VD_FIELD(Title), PrintPositionNames, ppNone);
    p.Enum("Borders", VD_FIELD(Borders), PrintBordersNames, pbSingle);
    p.Enum("BorderStyle", VD_FIELD(BorderStyle), PenStyleNames, psSolid);
    p.Str("TitleText", VD_FIELD(TitleText));
    p.Bool("Centered", VD_FIELD(Centered), true);
    p.Bool("RepeatFixedRows", VD_FIELD(RepeatFixedRows), false);
    p.Bool("RepeatFixedCols", VD_FIELD(RepeatFixedCols), false);
    p.Int("FooterSize", VD_FIELD(FooterSize), 0);
    p.Int("HeaderSize", VD_FIELD(HeaderSize), 0);
    p.Int("LeftSize", VD_FIELD(LeftSize), 0);
    p.Int("RightSize", VD_FIELD(RightSize), 0);
    p.Int("ColumnSpacing", VD_FIELD(ColumnSpacing), 0);
    p.Int("RowSpacing", VD_FIELD(RowSpacing), 0);
    p.Int("TitleSpacing", VD_FIELD(TitleSpacing), 0);
    p.Enum("Orientation", VD_FIELD(Orientation), PrinterOrientationNames, poPortrait);
    p.Str("PagePrefix", VD_FIELD(PagePrefix));
    p.Str("PageSuffix", VD_FIELD(PageSuffix));
    // The fixed sizes and the flags that apply to them are stored separately: a FixedHeight of 300
    // with UseFixedHeight off is written and read back as 300, ready for when the flag is turned
    // on.
    p.Int("FixedHeight", VD_FIELD(FixedHeight), 0);
    p.Bool("UseFixedHeight", VD_FIELD(UseFixedHeight), false);
    p.Int("FixedWidth", VD_FIELD(FixedWidth), 0);
    p.Bool("UseFixedWidth", VD_FIELD(UseFixedWidth), false);
    p.Enum("FitToPage", VD_FIELD(FitToPage), FitToPageNames, fpNever);
    p.Bool("NoAutoSize", VD_FIELD(NoAutoSize), false);
    p.Bool("PrintGraphics", VD_FIELD(PrintGraphics), false);
    p.Str("JobName", VD_FIELD(JobName));
    p.Bool("NoAutoSizeRow", VD_FIELD(NoAutoSizeRow), false);
    p.Int("PageNumberOffset", VD_FIELD(PageNumberOffset), 0);
    p.Int("MaxPagesOffset", VD_FIELD(MaxPagesOffset), 0);
    p.Bool("UseDisplayFont", VD_FIELD(UseDisplayFont), true);
    p.Bool("UseDefaultOrientation", VD_FIELD(UseDefaultOrientation), false);
}

#undef VD_FIELD

// An owned settings object's rows under "name.".
template <class O>
void PublishSettings(TFiler* filer, const AnsiString& name, O* object, void (*rows)(TFiler*, O*))
{
    // The prefix filer lives only for this call, so the rows function has to finish its work with
    // it before returning and must not keep its address. For "CellNode" the row NodeIndent becomes
    // CellNode.NodeIndent, which keeps equal row names such as Color or Column in different
    // objects apart.
    TPrefixFiler nested(filer, name + ".");
    // O is deduced from the object and from the function alike, and both must give the same type;
    // a rows function written for another class, even a base class, does not compile here.
    rows(&nested, object);
}

// TColor holds red in the lowest byte, then green, then blue. 8421504 is 0x808080, so all three
// channels are 128.
constexpr TColor GrayColor = 8421504;
// 15387318 is 0xEACAB6: red 182, green 202, blue 234.
constexpr TColor SelectionBlue = 15387318;
// 16711680 is 0xFF0000, which in this byte order is full blue; read as red-green-blue it would
// look like red.
constexpr TColor UrlBlue = 16711680;

// A list of every column width (row height) when one differs from the default extent. A stream's list
// longer than the grid's count has its extra entries read and dropped.
template <class Count, class Default, class Get, class Set>
void DefineExtents(TFiler* filer, const AnsiString& name, Count count, Default defaultExtent, Get get, Set set,
                   TVedIvuzedOvuv* grid)
{
    // Decides whether the list is written at all. With a default of 64 and widths 64, 100, 64 the
    // scan stops at the second column and the list is stored; with 64 throughout, or with a count
    // of 0, differs stays false.
    bool differs = false;
    // The scan runs only for a writer; for any other filer no extent is looked at. The cast needs
    // the real writer, so a wrapping filer that is not itself a TWriter would leave differs false.
    // DefineProperties therefore passes its own filer, not a prefixed one.
    if (dynamic_cast<TWriter*>(filer))
        for (int i = 0; i < (grid->*count)() && !differs; ++i)
            differs = (grid->*get)(i) != (grid->*defaultExtent)();
    // Both callbacks capture by value, since the member pointers and the grid pointer are
    // parameters that end with this function. The grid itself is not copied, only its address.
    filer->DefineProperty(
        name,
        [=](TReader* reader) {
            reader->ReadListBegin();
            for (int i = 0; !reader->EndOfList(); ++i) {
                // Read before the index is checked, because an entry that is skipped must still be
                // taken from the stream; otherwise EndOfList would never be reached. With four
                // entries and three columns, the fourth is read at i = 3 and not applied. A list
                // shorter than the count leaves the remaining extents as they are.
                const int extent = reader->ReadInteger();
                if (i < (grid->*count)())
                    (grid->*set)(i, extent);
            }
            reader->ReadListEnd();
        },
        [=](TWriter* writer) {
            // All extents are written, including those equal to the default, because the entries
            // carry no index and are matched by position on reading. Leaving out the first 64 of
            // 64, 100, 64 would give the first column 100.
            writer->WriteListBegin();
            for (int i = 0; i < (grid->*count)(); ++i)
                writer->WriteInteger((grid->*get)(i));
            writer->WriteListEnd();
        },
        differs);
}

}  // namespace

// Serves both saving and loading: the filer decides the direction, and each row names a property
// together with its accessors and default. The order of the calls matters where one property
// limits another, with the counts at the start and the extent lists at the end. A new property
// needs a row here, with the value the constructor leaves in it as default, or
// TPropStored::Always() where no default can be relied on.
void TVedIvuzedOvuv::DefineProperties(TFiler* filer)
{
    using T = TVedIvuzedOvuv;
    // The inherited definitions go first and must stay, or what the base classes store for the
    // grid would be lost.
    TBaseGrid::DefineProperties(filer);
    PublishControl(filer, this);
    TGraphicsPublished<T> p(filer, this);
    // Size and layout: the counts first, so that the fixed counts read after them fit.
    p.Int("ColCount", &T::GetColCount, &T::SetColCount, 5);
    p.Int("RowCount", &T::GetRowCount, &T::SetRowCount, 5);
    // Example for the order: with ColCount 12 and FixedCols 7 in a stream, the grid has 12 columns
    // by the time 7 arrives. The other way round, 7 fixed columns would meet the initial 5.
    p.Int("FixedCols", &T::GetFixedCols, &T::SetFixedCols, 1);
    p.Int("FixedRows", &T::GetFixedRows, &T::SetFixedRows, 1);
    // Written even when unchanged, because the RowHeights list at the end is left out when all
    // rows have this height. The stream then has no other record of how tall the rows are.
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
    // Stored without regard to a default, so a form states its scroll bars outright and does not
    // lean on the constructor's choice.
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
    // The default 0 is black as a TColor, not an unset colour; clNone would be a different value
    // and would be written.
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
    // Always in the stream, so a form keeps its number format even if the constructor's initial
    // format changes.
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
    // The owned objects have no setter here. Loading changes the contents of the instance the grid
    // already has, so pointers to it stay valid and ownership does not move.
    p.Font("FixedFont", GetFixedFont());
    p.Strings("ColumnHeaders", GetColumnHeaders());
    p.Strings("RowHeaders", GetRowHeaders());
    p.Strings("LookupItems", GetLookupItems());
    // From here the settings objects follow, each under its own name. That name is part of every
    // stored property name below it, so renaming one orphans all the saved values of that object.
    // The getters must return existing objects, as the rows functions use them without a null
    // check.
    PublishSettings(filer, "CellNode", GetCellNode(), &PublishCellNode);
    PublishSettings(filer, "SizeWhileTyping", GetSizeWhileTyping(), &PublishSizeWhileTyping);
    PublishSettings(filer, "MouseActions", GetMouseActions(), &PublishMouseActions);
    PublishSettings(filer, "ColumnSize", GetColumnSize(), &PublishColumnSize);
    PublishSettings(filer, "Navigation", GetNavigation(), &PublishNavigation);
    PublishSettings(filer, "HTMLSettings", GetHTMLSettings(), &PublishHTMLSettings);
    PublishSettings(filer, "SortSettings", GetSortSettings(), &PublishSortSettings);
    PublishSettings(filer, "ControlLook", GetControlLook(), &PublishControlLook);
    // Filter is a collection, so it goes through Collection, with PublishFilterData describing a
    // single item, and not through PublishSettings, which handles exactly one object.
    p.Collection("Filter", GetFilter(), &PublishFilterData);
    PublishSettings(filer, "BackGround", GetBackGround(), &PublishBackGround);
    PublishSettings(filer, "Bands", GetBands(), &PublishBands);
    PublishSettings(filer, "Grouping", GetGrouping(), &PublishGrouping);
    PublishSettings(filer, "ShowModified", GetShowModified(), &PublishShowModified);
    PublishSettings(filer, "Balloon", GetBalloon(), &PublishBalloon);
    PublishSettings(filer, "DragDropSettings", GetDragDropSettings(), &PublishDragDropSettings);
    PublishSettings(filer, "DragScrollOptions", GetDragScrollOptions(), &PublishDragScrollOptions);
    PublishSettings(filer, "PrintSettings", GetPrintSettings(), &PublishPrintSettings);
    // The extents that differ from the default ones, after the counts they belong to: the fixed column
    // width setter does nothing while the grid loads, so the widths themselves carry it.
    DefineExtents(filer, "ColWidths", &T::GetColCount, &T::GetDefaultColWidth, &T::GetColWidths, &T::SetColWidths, this);
    // Depends on two earlier rows: RowCount, because heights at or beyond the count are dropped,
    // and DefaultRowHeight, against which the heights are compared when saving. Moved ahead of
    // RowCount, a list of 50 heights would be cut to the rows the grid has at that moment.
    DefineExtents(filer, "RowHeights", &T::GetRowCount, &T::GetDefaultRowHeight, &T::GetRowHeights,
                  &T::SetRowHeights, this);
}
