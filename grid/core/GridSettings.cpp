// The string grid's settings objects: defaults, the setters that repaint, and what each Assign copies.
#include "grid/core/GridSettings.h"

#include "grid/core/Rudiviz.h"
#include "grid/core/GridSizeLimits.h"
#include "framework/controls/GridLimits.h"
#include "grid/support/Gxobj.h"

#include <algorithm>

// ---- TCellNode ----

TCellNode::TCellNode(TVedIvuzedOvuv* grid)
    : FGrid(grid), FExpandGlyph(std::make_unique<TBitmap>()), FContractGlyph(std::make_unique<TBitmap>())
{
}

// Both glyph bitmaps are held by unique_ptr members, so the defaulted destructor is enough to
// release them.
TCellNode::~TCellNode() = default;

// Copies the look of another node object field by field. The grid pointer is left alone, so the
// copy goes on repainting the grid it was created for.
void TCellNode::Assign(TPersistent* source)
{
    // The cast gives null both for a null source and for an object of another class; either way
    // the node stays exactly as it was.
    auto* other = dynamic_cast<TCellNode*>(source);
    if (!other)
        return;
    FColor = other->FColor;
    FExpandOne = other->FExpandOne;
    FNodeType = other->FNodeType;
    FNodeColor = other->FNodeColor;
    FNodeIndent = other->FNodeIndent;
    // The bitmaps are copied by content and the unique_ptr members are not touched, so the two
    // nodes never share a glyph and each can be destroyed on its own.
    FExpandGlyph->Assign(other->FExpandGlyph.get());
    FContractGlyph->Assign(other->FContractGlyph.get());
    FShowTree = other->FShowTree;
    FShowTreeFull = other->FShowTreeFull;
    FTreeColor = other->FTreeColor;
}

// Shared last step of the setters below. A node built without a grid may still be configured: the
// values are stored and the repaint is skipped.
void TCellNode::Repaint()
{
    if (FGrid)
        FGrid->Repaint();
}

void TCellNode::SetNodeType(TNodeType value)
{
    // Setting the value already held ends here, which spares the grid a full repaint; the other
    // setters of this class test in the same way.
    if (value == FNodeType)
        return;
    FNodeType = value;
    Repaint();
}

// An indent is a size drawn in a cell: no negative one, and none that many levels deep would take past
// the int range.
void TCellNode::SetNodeIndent(int value)
{
    // The clamp comes before the comparison, so the test sees the value that would really be
    // stored. With an indent of 0, a request for -5 becomes 0, equals the current indent and
    // causes no repaint.
    value = std::clamp(value, 0, MaxCellControlSize);
    if (value == FNodeIndent)
        return;
    FNodeIndent = value;
    Repaint();
}

void TCellNode::SetShowTree(bool value)
{
    if (value == FShowTree)
        return;
    FShowTree = value;
    Repaint();
}

void TCellNode::SetShowTreeFull(bool value)
{
    if (value == FShowTreeFull)
        return;
    FShowTreeFull = value;
    Repaint();
}

void TCellNode::SetTreeColor(TColor value)
{
    if (value == FTreeColor)
        return;
    FTreeColor = value;
    Repaint();
}

// ---- TMouseActions ----

void TMouseActions::SetHotmailRowSelect(bool value)
{
    // There is no test for an unchanged value here, so every call with a grid invalidates it.
    FHotmailRowSelect = value;
    if (FGrid)
        FGrid->Invalidate();
}

// One setter serves the row, column and cell switches; kind picks which one is changed. At run
// time the three are independent, while in the designer turning one on turns the other two off.
void TMouseActions::SetDisjunct(TDisjunct kind, bool value)
{
    // This must stay a reference: the assignment below has to reach the switch itself and not a
    // copy of it.
    TDisjunctSwitch& target = Switch(kind);
    // An unchanged value returns before the designer rule too, so setting a switch that is already
    // on does not clear the others.
    if (target.FValue == value)
        return;
    target.FValue = value;
    // With djRow on in the designer, turning djCell on leaves only djCell set. The others are
    // cleared through FValue and not by calling SetDisjunct again, so the loop cannot recurse.
    // Turning a switch off never affects the other two.
    if (value && FGrid && FGrid->ComponentState().Contains(csDesigning))
        for (TDisjunct other : {djRow, djCol, djCell})
            if (other != kind)
                Switch(other).FValue = false;
}

void TMouseActions::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TMouseActions*>(source);
    if (!other)
        return;
    // The settings are copied one at a time, so a member added to the class reaches a copy only if
    // it gets its own line here.
    AllColumnSize = other->AllColumnSize;
    AllRowSize = other->AllRowSize;
    AllSelect = other->AllSelect;
    AutoSizeColOnDblClick = other->AutoSizeColOnDblClick;
    CaretPositioning = other->CaretPositioning;
    CheckAllCheck = other->CheckAllCheck;
    ColSelect = other->ColSelect;
    DirectComboDrop = other->DirectComboDrop;
    DirectDateDrop = other->DirectDateDrop;
    DirectEdit = other->DirectEdit;
    // A copy takes the three as they are, whatever the designer would make of them one by one.
    DisjunctRowSelect.FValue = other->DisjunctRowSelect.FValue;
    DisjunctColSelect.FValue = other->DisjunctColSelect.FValue;
    DisjunctCellSelect.FValue = other->DisjunctCellSelect.FValue;
    FixedRowsEdit = other->FixedRowsEdit;
    FixedColsEdit = other->FixedColsEdit;
    MoveRowOnNodeClick = other->MoveRowOnNodeClick;
    NoAutoRangeScroll = other->NoAutoRangeScroll;
    NodeAllExpandContract = other->NodeAllExpandContract;
    NoScrollOnPartialRow = other->NoScrollOnPartialRow;
    PreciseCheckBoxCheck = other->PreciseCheckBoxCheck;
    RangeSelectAndEdit = other->RangeSelectAndEdit;
    RowSelect = other->RowSelect;
    RowSelectPersistent = other->RowSelectPersistent;
    SelectOnRightClick = other->SelectOnRightClick;
    SizeFixedCol = other->SizeFixedCol;
    WheelIncrement = other->WheelIncrement;
    WheelAction = other->WheelAction;
}

// ---- TColumnSize ----

void TColumnSize::SetStretch(bool value)
{
    // Only a real change goes on, so repeating the same value neither stretches a column again nor
    // refreshes the bar.
    if (FStretch == value)
        return;
    FStretch = value;
    // Stretching is done only when the switch goes on and the grid already has a parent. In the
    // other cases, switching off or switching on before the grid is placed in a parent, the grid
    // just gets the ShowStretchedBar call. Without a grid the value is merely stored.
    if (FStretch && FGrid && FGrid->GetParent())
        FGrid->StretchColumn(StretchColumn);
    else if (FGrid)
        FGrid->ShowStretchedBar();
}

// ---- TNavigation ----

void TNavigation::Assign(TPersistent* source)
{
    // A null source or one of another class ends the copy before any field is written, so a failed
    // match never leaves a half-copied object.
    auto* other = dynamic_cast<TNavigation*>(source);
    if (!other)
        return;
    AllowInsertRow = other->AllowInsertRow;
    AllowDeleteRow = other->AllowDeleteRow;
    AlwaysEdit = other->AlwaysEdit;
    AdvanceOnEnter = other->AdvanceOnEnter;
    AdvanceInsert = other->AdvanceInsert;
    AutoGotoWhenSorted = other->AutoGotoWhenSorted;
    AutoGotoIncremental = other->AutoGotoIncremental;
    AutoComboDropSize = other->AutoComboDropSize;
    AllowClipboardShortCuts = other->AllowClipboardShortCuts;
    AllowCtrlEnter = other->AllowCtrlEnter;
    AllowSmartClipboard = other->AllowSmartClipboard;
    AllowRTFClipboard = other->AllowRTFClipboard;
    AllowFmtClipboard = other->AllowFmtClipboard;
    AllowClipboardAlways = other->AllowClipboardAlways;
    AllowClipboardRowGrow = other->AllowClipboardRowGrow;
    AllowClipboardColGrow = other->AllowClipboardColGrow;
    AdvanceAuto = other->AdvanceAuto;
    AppendOnArrowDown = other->AppendOnArrowDown;
    EditSelectAll = other->EditSelectAll;
    CursorWalkEditor = other->CursorWalkEditor;
    MoveRowOnSort = other->MoveRowOnSort;
    ImproveMaskSel = other->ImproveMaskSel;
    CopyHTMLTagsToClipboard = other->CopyHTMLTagsToClipboard;
    KeepHorizScroll = other->KeepHorizScroll;
    LineFeedOnEnter = other->LineFeedOnEnter;
    SkipFixedCells = other->SkipFixedCells;
    TabToNextAtEnd = other->TabToNextAtEnd;
    AdvanceDirection = other->AdvanceDirection;
    TabAdvanceDirection = other->TabAdvanceDirection;
    InsertPosition = other->InsertPosition;
    HomeEndKey = other->HomeEndKey;
}

// ---- THTMLSettings ----

THTMLSettings::THTMLSettings() : FColWidths(std::make_unique<TIntList>(0, 0)) {}

// Releases the column width list created in the constructor, through its unique_ptr.
THTMLSettings::~THTMLSettings() = default;

void THTMLSettings::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<THTMLSettings*>(source);
    if (!other)
        return;
    BorderSize = other->BorderSize;
    CellSpacing = other->CellSpacing;
    CellPadding = other->CellPadding;
    SaveColor = other->SaveColor;
    SaveFonts = other->SaveFonts;
    FooterFile = other->FooterFile;
    HeaderFile = other->HeaderFile;
    TableStyle = other->TableStyle;
    PrefixTag = other->PrefixTag;
    SuffixTag = other->SuffixTag;
    Width = other->Width;
    XHTML = other->XHTML;
    ConvertSpecialChars = other->ConvertSpecialChars;
    AutoPreview = other->AutoPreview;
    NonBreakingText = other->NonBreakingText;
}

// ---- TSortSettings ----

TSortSettings::TSortSettings(TVedIvuzedOvuv* grid)
    : FGrid(grid),
      FUpGlyph(std::make_unique<TBitmap>()),
      FDownGlyph(std::make_unique<TBitmap>()),
      FIndexUpGlyph(std::make_unique<TBitmap>()),
      FIndexDownGlyph(std::make_unique<TBitmap>())
{
}

// The four glyph bitmaps go with their unique_ptr members.
TSortSettings::~TSortSettings() = default;

void TSortSettings::SetShow(bool value)
{
    // Only a change of visibility invalidates the grid.
    if (value == FShow)
        return;
    FShow = value;
    if (FGrid)
        FGrid->Invalidate();
}

void TSortSettings::SetRow(int value)
{
    // The sort row has to lie among the fixed rows: with two fixed rows, 0 and 1 pass and 2
    // throws, and with none even 0 throws. The test runs before the store, so a refused value
    // leaves the old row in place. Settings without a grid have no count to compare with and skip
    // it.
    if (FGrid && value >= FGrid->GetFixedRows())
        throw Exception("Sort row should be smaller than number of fixed rows");
    FRow = value;
}

void TSortSettings::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TSortSettings*>(source);
    if (!other)
        return;
    AutoSortForGrouping = other->AutoSortForGrouping;
    AutoColumnMerge = other->AutoColumnMerge;
    Column = other->Column;
    // Written straight to the field, so unlike SetShow the copy does not invalidate the grid for
    // this value.
    FShow = other->FShow;
    IndexShow = other->IndexShow;
    IndexColor = other->IndexColor;
    Full = other->Full;
    SingleColumn = other->SingleColumn;
    IgnoreBlanks = other->IgnoreBlanks;
    BlankPos = other->BlankPos;
    AutoFormat = other->AutoFormat;
    Direction = other->Direction;
    // All four glyphs are copied into the bitmaps this object already owns; pointers obtained from
    // either object are not exchanged.
    FUpGlyph->Assign(other->FUpGlyph.get());
    FDownGlyph->Assign(other->FDownGlyph.get());
    FIndexUpGlyph->Assign(other->FIndexUpGlyph.get());
    FIndexDownGlyph->Assign(other->FIndexDownGlyph.get());
    InitSortDirection = other->InitSortDirection;
    FixedCols = other->FixedCols;
    NormalCellsOnly = other->NormalCellsOnly;
    FRow = other->FRow;
    UndoSort = other->UndoSort;
}

// ---- TControlLook ----

TControlLook::TControlLook(TVedIvuzedOvuv* grid)
    : FGrid(grid),
      FCheckedGlyph(std::make_unique<TBitmap>()),
      FUnCheckedGlyph(std::make_unique<TBitmap>()),
      FRadioOnGlyph(std::make_unique<TBitmap>()),
      FRadioOffGlyph(std::make_unique<TBitmap>())
{
}

TControlLook::~TControlLook() = default;

// Called at the end of most setters of this class. It invalidates the grid, whereas the helper of
// the same name in TCellNode calls the grid's own Repaint.
void TControlLook::Repaint()
{
    if (FGrid)
        FGrid->Invalidate();
}

void TControlLook::SetColor(TColor value)
{
    FColor = value;
    Repaint();
}

void TControlLook::SetCommentColor(TColor value)
{
    FCommentColor = value;
    Repaint();
}

void TControlLook::SetCheckedGlyph(TBitmap* value)
{
    // The picture is copied into the owned bitmap and the caller's pointer is not stored, so the
    // caller keeps its bitmap. The other three glyph setters work the same way.
    FCheckedGlyph->Assign(value);
    Repaint();
}

void TControlLook::SetUnCheckedGlyph(TBitmap* value)
{
    FUnCheckedGlyph->Assign(value);
    Repaint();
}

void TControlLook::SetRadioOnGlyph(TBitmap* value)
{
    FRadioOnGlyph->Assign(value);
    Repaint();
}

void TControlLook::SetRadioOffGlyph(TBitmap* value)
{
    FRadioOffGlyph->Assign(value);
    Repaint();
}

void TControlLook::SetFixedGradientFrom(TColor value)
{
    FFixedGradientFrom = value;
    // clNone is remembered here but not handed on, so the grid keeps the gradient start it had. A
    // real colour goes through the grid's own setter, and this method asks for no repaint itself.
    if (value != clNone && FGrid)
        FGrid->SetLookGradFrom(value);
}

void TControlLook::SetFixedGradientTo(TColor value)
{
    FFixedGradientTo = value;
    // Same rule as for the start colour: clNone changes only this object and leaves the grid's
    // gradient end as it is.
    if (value != clNone && FGrid)
        FGrid->SetLookGradTo(value);
}

void TControlLook::SetCheckSize(int value)
{
    // A size outside the range is pulled to the nearest bound and not refused: -3 is stored as 0,
    // and anything above MaxCellControlSize is stored as that limit.
    FCheckSize = std::clamp(value, 0, MaxCellControlSize);
    Repaint();
}

void TControlLook::SetRadioSize(int value)
{
    FRadioSize = std::clamp(value, 0, MaxCellControlSize);
    Repaint();
}

void TControlLook::SetControlStyle(Rudiviz::TControlStyle value)
{
    FControlStyle = value;
    Repaint();
}

void TControlLook::SetDropDownAlwaysVisible(bool value)
{
    FDropDownAlwaysVisible = value;
    Repaint();
}

void TControlLook::SetFlatButton(bool value)
{
    FFlatButton = value;
    Repaint();
}

void TControlLook::SetNoDisabledCheckRadioLook(bool value)
{
    FNoDisabledCheckRadioLook = value;
    Repaint();
}

void TControlLook::SetNoDisabledButtonLook(bool value)
{
    FNoDisabledButtonLook = value;
    Repaint();
}

void TControlLook::SetProgressMarginX(int value)
{
    // The margins share the bounds of the check and radio sizes, so neither can be negative or
    // exceed MaxCellControlSize.
    FProgressMarginX = std::clamp(value, 0, MaxCellControlSize);
    Repaint();
}

void TControlLook::SetProgressMarginY(int value)
{
    FProgressMarginY = std::clamp(value, 0, MaxCellControlSize);
    Repaint();
}

void TControlLook::SetProgressXP(bool value)
{
    FProgressXP = value;
    Repaint();
}

void TControlLook::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TControlLook*>(source);
    if (!other)
        return;
    FCheckSize = other->FCheckSize;
    FRadioSize = other->FRadioSize;
    FControlStyle = other->FControlStyle;
    // Copied by content, so both objects keep separate bitmaps.
    FCheckedGlyph->Assign(other->FCheckedGlyph.get());
    FUnCheckedGlyph->Assign(other->FUnCheckedGlyph.get());
    FRadioOnGlyph->Assign(other->FRadioOnGlyph.get());
    FRadioOffGlyph->Assign(other->FRadioOffGlyph.get());
    FProgressMarginX = other->FProgressMarginX;
    FProgressMarginY = other->FProgressMarginY;
    FCommentColor = other->FCommentColor;
    FColor = other->FColor;
    FProgressBorderColor = other->FProgressBorderColor;
    FCheckAlwaysActive = other->FCheckAlwaysActive;
    FRadioAlwaysActive = other->FRadioAlwaysActive;
}

// ---- TFilter ----

void TFilterData::Assign(TPersistent* source)
{
    // TFilter::SetItems relies on this copy to overwrite an existing entry; a source of another
    // class leaves the entry unchanged.
    auto* other = dynamic_cast<TFilterData*>(source);
    if (!other)
        return;
    Column = other->Column;
    Condition = other->Condition;
    CaseSensitive = other->CaseSensitive;
    Data = other->Data;
    Prefix = other->Prefix;
    Suffix = other->Suffix;
    Operation = other->Operation;
}

// The item class passed to the base makes the collection create TFilterData objects. The static
// casts in Add and GetItems depend on that and do no check of their own.
TFilter::TFilter(TVedIvuzedOvuv* grid) : TCollection(CollectionItemClass<TFilterData>()), FGrid(grid) {}

// Names the grid as the owner of the collection; the result is null when the filter was built
// without one.
TPersistent* TFilter::GetOwner() const { return FGrid; }

TFilterData* TFilter::Add() { return static_cast<TFilterData*>(TCollection::Add()); }

TFilterData* TFilter::Insert(int) { return Add(); }

TFilterData* TFilter::GetItems(int index) const { return static_cast<TFilterData*>(Items(index)); }

// The values are copied into the entry already at that index. The entry itself stays in the
// collection, so the caller keeps the object it passed in.
void TFilter::SetItems(int index, TFilterData* value) { GetItems(index)->Assign(value); }

// Finds the filter of a column or creates it, so the result is never a "not found" null and a
// lookup can change the collection. With entries for columns 1 and 3, asking for column 2 appends
// a third entry, and asking again returns that same one.
TFilterData* TFilter::GetColFilter(int col)
{
    // The search runs from the front, so if several entries name the same column, the first one is
    // returned.
    for (int i = 0; i < Count(); ++i)
        if (GetItems(i)->Column == col)
            return GetItems(i);
    TFilterData* item = Add();
    item->Column = static_cast<short>(col);
    return item;
}

// ---- TBackGround ----

TBackGround::TBackGround(TVedIvuzedOvuv* grid) : FGrid(grid), FBitmap(std::make_unique<TBitmap>()) {}

TBackGround::~TBackGround() = default;

void TBackGround::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TBackGround*>(source);
    // Unlike the other Assign methods here, a source that does not match is passed to the base
    // class, which decides what happens to it. Nothing is copied or repainted by this method in
    // that case.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are set directly and the grid is invalidated once at the end; going through the
    // seven setters would invalidate it seven times.
    FTop = other->FTop;
    FLeft = other->FLeft;
    FDisplay = other->FDisplay;
    FBitmap->Assign(other->FBitmap.get());
    FCells = other->FCells;
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    Repaint();
}

void TBackGround::Repaint()
{
    if (FGrid)
        FGrid->Invalidate();
}

// A picture placed beyond what a window can be wide shows nowhere; the bound keeps its far edge inside
// the int range.
void TBackGround::SetTop(int value)
{
    FTop = std::clamp(value, -GridMaxExtent, GridMaxExtent);
    Repaint();
}

void TBackGround::SetLeft(int value)
{
    // The range is the same on both sides of zero, so a picture may start left of the origin; only
    // values beyond GridMaxExtent in either direction are cut to it.
    FLeft = std::clamp(value, -GridMaxExtent, GridMaxExtent);
    Repaint();
}

void TBackGround::SetDisplay(TBackGroundDisplay value)
{
    FDisplay = value;
    Repaint();
}

void TBackGround::SetBitmap(TBitmap* value)
{
    // Copies the picture into the owned bitmap, so later changes to the caller's bitmap object
    // have to be assigned again to show up here.
    FBitmap->Assign(value);
    Repaint();
}

void TBackGround::SetCells(TBackGroundCells value)
{
    FCells = value;
    Repaint();
}

void TBackGround::SetColor(TColor value)
{
    FColor = value;
    Repaint();
}

void TBackGround::SetColorTo(TColor value)
{
    FColorTo = value;
    Repaint();
}

// ---- TBands ----

void TBands::RepaintWhenActive()
{
    // While the bands are off, a new colour or length changes nothing on screen, so it is only
    // stored. It shows once SetActive turns the bands on and invalidates the grid.
    if (FActive && FGrid)
        FGrid->Invalidate();
}

void TBands::SetActive(bool value)
{
    FActive = value;
    // RepaintWhenActive would not do here: after switching off, FActive is already false and it
    // would skip the very repaint that removes the bands.
    if (FGrid)
        FGrid->Invalidate();
}

void TBands::SetPrimaryColor(TColor value)
{
    FPrimaryColor = value;
    RepaintWhenActive();
}

void TBands::SetPrimaryLength(int value)
{
    FPrimaryLength = value;
    RepaintWhenActive();
}

void TBands::SetSecondaryColor(TColor value)
{
    FSecondaryColor = value;
    RepaintWhenActive();
}

void TBands::SetSecondaryLength(int value)
{
    FSecondaryLength = value;
    RepaintWhenActive();
}

void TBands::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TBands*>(source);
    if (!other)
        return;
    // Writing the fields directly keeps the copy from invalidating the grid, which the setters
    // would do for each value while the bands are active.
    FActive = other->FActive;
    FPrimaryColor = other->FPrimaryColor;
    FPrimaryLength = other->FPrimaryLength;
    FSecondaryColor = other->FSecondaryColor;
    FSecondaryLength = other->FSecondaryLength;
    FPrint = other->FPrint;
}

// ---- TGrouping ----

void TGrouping::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TGrouping*>(source);
    if (!other)
        return;
    // Only values are copied; this method neither notifies nor repaints anything.
    HeaderColor = other->HeaderColor;
    HeaderColorTo = other->HeaderColorTo;
    HeaderTextColor = other->HeaderTextColor;
    HeaderUnderline = other->HeaderUnderline;
    MergeHeader = other->MergeHeader;
    MergeSummary = other->MergeSummary;
    SummaryColor = other->SummaryColor;
    SummaryColorTo = other->SummaryColorTo;
    SummaryTextColor = other->SummaryTextColor;
    SummaryLine = other->SummaryLine;
}

// ---- TShowModified ----

void TShowModified::SetColor(TColor value)
{
    FColor = value;
    // The colour is stored first, so a handler that reads it sees the new one. The handler is
    // optional, receives this object as sender and is called even when the colour did not change.
    if (OnChange)
        OnChange(this);
}

void TShowModified::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TShowModified*>(source);
    if (!other)
        return;
    // OnChange is neither called nor copied: the target keeps its own handler, and that handler is
    // not told about the new values.
    FColor = other->FColor;
    FEnabled = other->FEnabled;
}

// ---- TGridItem, TGridChangeNotifier ----

TGridItem::TGridItem(TCollection* collection) : TCollectionItem(collection), FItems(std::make_unique<TStringList>()) {}

TGridItem::~TGridItem() = default;

// The item keeps ownership of the list; the pointer is good only as long as the item lives and
// must not be deleted by the caller.
TStrings* TGridItem::GetItems() const { return FItems.get(); }

// The lines are copied into the existing list and the list is not replaced, so pointers handed out
// earlier by GetItems stay valid.
void TGridItem::SetItems(TStrings* value) { FItems->Assign(value); }

// The body is empty on purpose of use as a plain notifier: the changed rectangle is accepted and
// nothing is done with it.
void TGridChangeNotifier::CellsChanged(const TRect&) {}
