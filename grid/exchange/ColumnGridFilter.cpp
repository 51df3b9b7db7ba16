// The column grid's header filter drop-down, its column popup menus, and the saving and loading of the
// column order (an INI section) and of the column definitions (a record in a stream).
#include "grid/exchange/ColumnGrid.h"

#include "framework/controls/GridLimits.h"
#include "framework/controls/Menus.h"
#include "framework/core/IniFiles.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/FontLimits.h"
#include "framework/graphics/Resources.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The filter button's place in a header cell, counted from the cell's right and top edges.
constexpr int FilterButtonLeft = 16;
// Both limits are exclusive in MouseDown. For a cell whose right edge is 100, x from 85 to 96 hits
// the button, and so does y less than 19 below the cell's top.
constexpr int FilterButtonRight = 3;
constexpr int FilterButtonHeight = 19;

// A filter line "friendly name=condition", or a bare condition that serves as both.
AnsiString FriendlyName(const AnsiString& line)
{
    // The first '=' splits the line, so "Open=Status=1" is shown as "Open". A condition that
    // itself contains '=' therefore needs a friendly name in front of it.
    const auto equals = line.find('=');
    return equals == AnsiString::npos ? line : line.substr(0, equals);
}

AnsiString Condition(const AnsiString& line)
{
    // Must split at the same '=' as FriendlyName. "Open=Status=1" gives "Status=1", while "Open"
    // without '=' serves as both name and condition.
    const auto equals = line.find('=');
    return equals == AnsiString::npos ? line : line.substr(equals + 1);
}

}  // namespace

// ---- TFilterDropDown and TDropList -------------------------------------------------------------------

TFilterDropDown::TFilterDropDown() : FFont(std::make_unique<TFont>()) {}

TFilterDropDown::~TFilterDropDown() = default;

// Copies the settings from another drop-down. The font is copied by content, so each object keeps
// the TFont it owns.
void TFilterDropDown::Assign(TPersistent* source)
{
    const auto* other = dynamic_cast<const TFilterDropDown*>(source);
    // A null source or one of another type fails the cast and is left to the base class.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FColumnWidth = other->FColumnWidth;
    FFont->Assign(other->FFont.get());
    FHeight = other->FHeight;
    FWidth = other->FWidth;
}

// Copies the font's content; the caller keeps its own object.
void TFilterDropDown::SetFont(TFont* value) { FFont->Assign(value); }

// The common end of a choice by key or by mouse. The list is hidden before the event, so a handler
// that repaints or refilters the grid finds it already closed.
void TDropList::Select()
{
    SetVisible(false);
    if (OnSelect)
        OnSelect(this, GetItemIndex());
}

// Character 13 is Enter. The base class handles the key first, so the index that Select reports is
// the one left after that.
void TDropList::KeyPress(WideChar& key)
{
    TListBox::KeyPress(key);
    if (key == 13)
        Select();
}

// Releasing a button over the list counts as the choice, after the base class has dealt with the
// release. The index may still be -1 when nothing is selected, which FilterSelect checks for.
void TDropList::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TListBox::MouseUp(button, shift, x, y);
    Select();
}

// ---- the header filter and the column popups ---------------------------------------------------------

void TVedIvaradIrur::RegisterFilterGlyph()
{
    // A funnel, 16 x 16, its top-left pixel the transparent colour; the header draws it at its right edge.
    static const bool registered = [] {
        // Held in a function-local static, so the bitmap is registered once per process however
        // many grids call this.
        RegisterBitmapResource("DAVUZOD", TPixelMap{{{'.', clFuchsia}, {'k', 0x404040}, {'w', clWhite}},
                                                    {"................", "................", "................",
                                                     "...kkkkkkkkkk...", "...kwwwwwwwwk...", "....kwwwwwwk....",
                                                     ".....kwwwwk.....", "......kwwk......", "......kwwk......",
                                                     "......kwwk......", "......kwwk......", ".......kk.......",
                                                     "................", "................", "................",
                                                     "................"}});
        return true;
    }();
    (void)registered;
}

// Also forgets the filter column when the list is already hidden. -1 stands for "no column's list
// is open", and MouseDown compares against it.
void TVedIvaradIrur::HideDropList()
{
    if (FDropList && FDropList->GetVisible())
        FDropList->SetVisible(false);
    FFilterColumn = -1;
}

// Opens, moves or closes the filter list on a press in the top row, then offers the press to the
// column popup. FFilterColumn carries the chosen column from here to FilterSelect, which runs
// later, when an entry is picked.
void TVedIvaradIrur::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TVedIvuzedOvuv::MouseDown(button, shift, x, y);
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    // The filter belongs to the real column, which can differ from the displayed one, so the real
    // index is kept for the items. A press outside the columns gives -1.
    const int realCol = col >= 0 ? RealColIndex(col) : -1;
    if (row != 0 || realCol == FFilterColumn) {
        // A second press on the header whose list is open closes it.
        HideDropList();
    } else {
        const TRect r = CellRect(col, row);
        const TGridColumnItem* item = ItemOf(realCol);
        // Besides hitting the button, the press needs a column item with at least one filter line.
        // That is also what makes selecting entry 0 below valid.
        if (x > r.Right - FilterButtonLeft && x < r.Right - FilterButtonRight && y < r.Top + FilterButtonHeight &&
            item && item->GetFilter()->Count() > 0) {
            FFilterColumn = realCol;
            FDropList->SetColor(FFilterDropDown->GetColor());
            FDropList->GetFont()->Assign(FFilterDropDown->GetFont());
            // The list is a child of the grid, so whatever of it reaches past the grid's client area is
            // cut off, its lower entries and its scroll bar out of sight and reach: it takes at most the
            // room below the header, and moves left when it would reach past the right edge.
            const int top = r.Top + 16;
            // With a client height of 200 and a header at the top, top is 16 and room is 184, so a
            // drop-down height of 300 is cut to 184. A header scrolled past the bottom gives 0
            // rather than a negative height.
            const int room = std::max(GetClientHeight() - top, 0);
            const int width = std::min(
                FFilterDropDown->GetColumnWidth() ? r.Right - r.Left : FFilterDropDown->GetWidth(), GetClientWidth());
            // With a client width of 300 and a list 120 wide, a column starting at 250 gets its
            // list at 180. The outer max keeps the left edge inside the grid.
            const int left = std::max(std::min(r.Left, GetClientWidth() - width), 0);
            FDropList->SetBounds(left, top, width, std::min(FFilterDropDown->GetHeight(), room));
            FDropList->SetBorderStyle(bsNone);
            // Filled between BeginUpdate and EndUpdate so the list is not refreshed for each
            // entry. Entries go in the order of the filter lines, because FilterSelect uses the
            // list index to find the line again.
            FDropList->GetItems()->BeginUpdate();
            FDropList->GetItems()->Clear();
            for (int i = 0; i < item->GetFilter()->Count(); ++i)
                FDropList->GetItems()->Add(FriendlyName(item->GetFilter()->Strings(i)));
            FDropList->GetItems()->EndUpdate();
            // The first entry is preselected, so Enter has something to choose at once.
            FDropList->SetItemIndex(0);
            FDropList->SetVisible(true);
            // The focus is what brings key presses, and so Enter, to the list.
            if (FDropList->CanFocus())
                FDropList->SetFocus();
        } else {
            // A press elsewhere in the header row, or on a column without filter lines, closes
            // whatever list is open.
            HideDropList();
        }
    }
    // Reached from both branches above, so header presses can open a column menu too. Presses
    // outside the cells are left out.
    if (col != -1 && row != -1)
        ColumnPopup(button, col, row);
}

// Shows the column's menu below the pressed cell if the item's popup type matches both the mouse
// button and the kind of cell. The button is tested first, the row only after the event.
void TVedIvaradIrur::ColumnPopup(TMouseButton button, int col, int row)
{
    const TGridColumnItem* item = ItemOf(col);
    if (!item || !item->GetColumnPopup())
        return;
    const TColumnPopupType type = item->GetColumnPopupType();
    // The two flags say which kinds of row this button opens the menu on. A right press with
    // cpAllCellsRClick sets both; a left press with cpNormalCellsLClick sets normalClick alone; a
    // middle press sets neither and ends here without an event.
    bool fixedClick = false;
    bool normalClick = false;
    if (button == mbLeft) {
        fixedClick = type == cpFixedCellsLClick || type == cpAllCellsLClick;
        normalClick = type == cpNormalCellsLClick || type == cpAllCellsLClick;
    } else if (button == mbRight) {
        fixedClick = type == cpFixedCellsRClick || type == cpAllCellsRClick;
        normalClick = type == cpNormalCellsRClick || type == cpAllCellsRClick;
    }
    if (!fixedClick && !normalClick)
        return;
    TPopupMenu* menu = item->GetColumnPopup();
    // The handler runs before the menu is shown, so it can adjust the menu or give the item
    // another one. The item is looked up again afterwards for that reason.
    if (OnColumnPopup)
        OnColumnPopup(this, col, row, menu);
    // The menu that pops up is the item's at that moment, whatever the event did.
    menu = ItemOf(col) ? ItemOf(col)->GetColumnPopup() : nullptr;
    // With one fixed row, row 0 needs fixedClick and the rows below it need normalClick.
    const bool fixedRow = row < GetFixedRows();
    if (!menu || (fixedRow ? !fixedClick : !normalClick))
        return;
    // The cell's bottom left corner, turned into screen coordinates as the popup expects.
    const TRect r = CellRect(col, row);
    const TPoint at = ClientToScreen(TPoint{r.Left, r.Bottom});
    menu->Popup(at.X, at.Y);
}

// Turns the picked entry into the column's filter condition. The order matters: filter off, event,
// condition stored, filter on, row moved, done event. Without FAutoFilterUpdate the condition is
// stored but the filter is not switched here.
void TVedIvaradIrur::FilterSelect(TObject* sender, int ItemIndex)
{
    const TGridColumnItem* item = ItemOf(FFilterColumn);
    if (item && ItemIndex >= 0 && ItemIndex < item->GetFilter()->Count()) {
        // Taken as a copy, so the name and condition stay valid if the header change or a handler
        // alters the item's filter list.
        const AnsiString line = item->GetFilter()->Strings(ItemIndex);
        const AnsiString friendly = FriendlyName(line);
        if (FAutoFilterDisplay)
            FColumns->Items(FFilterColumn)->SetHeader(friendly);
        // The filter is switched off before its condition changes and on again afterwards, so the
        // rows are filtered afresh with the new condition.
        if (FAutoFilterUpdate)
            SetFilterActive(false);
        AnsiString condition = Condition(line);
        if (OnFilterSelect)
            OnFilterSelect(sender, FFilterColumn, ItemIndex, friendly, condition);
        TFilterData* filter = TVedIvuzedOvuv::GetFilter()->GetColFilter(FFilterColumn);
        filter->Condition = condition;
        filter->CaseSensitive = item->GetFilterCaseSensitive();
        if (FAutoFilterUpdate) {
            SetFilterActive(true);
            // Selects the first row below the fixed ones, but only if the filter left any. With
            // one fixed row and five rows in all this is row 1; with a row count equal to the
            // fixed rows there is nothing to select.
            if (GetRowCount() != GetFixedRows() && !(GetRowCount() == 1 && GetFixedRowAlways()))
                SetRow(GetFixedRows());
            if (OnFilterDone)
                OnFilterDone(this);
        }
    }
    // Reset last, because the header, the event and the condition above all use it. From here a
    // press on the same header button opens the list again instead of closing it.
    FFilterColumn = -1;
}

// ---- column order --------------------------------------------------------------------------------------

void TGridColumnCollection::ResetOrganization()
{
    // Every item ends at the index its saved position names. Positions that are not a permutation of the
    // items have no such arrangement and move nothing.
    std::vector<bool> seen(Count(), false);
    // Positions 2, 0, 1 pass. Positions 0, 0, 1 stop at the second item, before any column has
    // moved.
    for (int i = 0; i < Count(); ++i) {
        const int position = Items(i)->GetSavedPosition();
        if (position < 0 || position >= Count() || seen[position])
            return;
        seen[position] = true;
    }
    // Placed from the left: the item wanted at p stands right of p, the items placed before stay.
    for (int p = 0; p < Count(); ++p)
        for (int i = p + 1; i < Count(); ++i)
            if (Items(i)->GetSavedPosition() == p) {
                // For items A, B, C with saved positions 2, 0, 1, B moves to 0 giving B, A, C,
                // then C moves to 1 giving B, C, A. The inner loop must stop after a move, as the
                // indices right of p have shifted.
                FOwner->MoveColumn(i, p);
                break;
            }
}

// Callers need each saved position to name one column exactly once. A valid set is left alone, so
// the original order survives earlier moves; a gap, repeat or out-of-range value leads to
// SetOrganization.
void TVedIvaradIrur::EnsureOrganization()
{
    std::vector<bool> seen(FColumns->Count(), false);
    for (int i = 0; i < FColumns->Count(); ++i) {
        const int original = FColumns->Items(i)->GetSavedPosition();
        if (original < 0 || original >= FColumns->Count() || seen[original]) {
            FColumns->SetOrganization();
            return;
        }
        seen[original] = true;
    }
}

// Key CPn holds the saved position of the column now standing at n. If columns A, B, C now stand
// as B, C, A, the section gets CP0=1, CP1=2, CP2=0.
void TVedIvaradIrur::SaveColumnPositions(const AnsiString& fileName, const AnsiString& section)
{
    EnsureOrganization();
    TIniFile ini(fileName);
    for (int i = 0; i < FColumns->Count(); ++i)
        ini.WriteInteger(section, "CP" + IntToStr(i), FColumns->Items(i)->GetSavedPosition());
    ini.UpdateFile();
}

// The reverse of SaveColumnPositions. The whole order is read and checked first, so a refused
// section leaves the columns as they stand.
void TVedIvaradIrur::LoadColumnPositions(const AnsiString& fileName, const AnsiString& section)
{
    const int count = FColumns->Count();
    std::vector<int> order(count);
    {
        TIniFile ini(fileName);
        // The default -1 makes a missing key fail the range check below. Keys beyond the present
        // column count are not read.
        for (int i = 0; i < count; ++i)
            order[i] = ini.ReadInteger(section, "CP" + IntToStr(i), -1);
    }
    // Position p holds the original index of the column that stood there. Anything but a permutation of
    // the columns (a missing key, a repeat, an index outside the grid) is refused whole.
    std::vector<bool> seen(count, false);
    for (int original : order) {
        if (original < 0 || original >= count || seen[original])
            return;
        seen[original] = true;
    }
    // The columns are found by their original index, their own saved position.
    EnsureOrganization();
    // Moved into place from the left: the column wanted at p comes from the right of p, and the columns
    // already placed stay where they are.
    for (int p = 0; p < count; ++p) {
        // With CP0=1, CP1=2, CP2=0 and columns A, B, C, p=0 finds B at 1 and moves it to 0, then
        // p=1 finds C at 2 and moves it to 1, giving B, C, A. A column already at p gives from ==
        // p and no move.
        int from = -1;
        for (int i = p; i < count; ++i)
            if (FColumns->Items(i)->GetSavedPosition() == order[p])
                from = i;
        if (from > p)
            MoveColumn(from, p);
    }
}

// ---- column definitions ------------------------------------------------------------------------------

namespace {

// The record: a header line "TVedIvaradIrurIO <length>" and then length bytes of entries, each
// "<name>=<value length>:<value>" and a line feed; an entry "Item=0:" opens the next item's properties.
const AnsiString RecordTag = "TVedIvaradIrurIO";

// Ties an entry name in the record to the functions that turn the property into text and back.
// They are plain function pointers, so the lambdas assigned to them cannot capture anything.
struct TColumnProperty {
    const char* Name;
    AnsiString (*Get)(const TGridColumnItem& item);
    void (*Set)(TGridColumnItem& item, const AnsiString& value);
};

// Raises for text that is not a whole integer. LoadColumnsFromStream catches this while it is
// still filling its temporary items, so the grid's columns are not affected.
int ToInt(const AnsiString& value)
{
    int result = 0;
    if (!TryStrToInt(value, result))
        throw ZOriDidiDeriv("Invalid column definition value " + value);
    return result;
}

// last is the highest accepted enumerator, itself included. An enumerator added after it must also
// replace it in ColumnProperties, or records that use the new value are refused on loading.
template <class E>
E ToEnum(const AnsiString& value, int last)
{
    const int number = ToInt(value);
    if (number < 0 || number > last)
        throw ZOriDidiDeriv("Invalid column definition value " + value);
    return static_cast<E>(number);
}

AnsiString FromBool(bool value) { return value ? "1" : "0"; }
// Any non-zero integer counts as true; text that is no integer raises.
bool ToBool(const AnsiString& value) { return ToInt(value) != 0; }

// One bit for each of the four borders, so 0 means none, 15 means all and 16 is refused.
TCellBorders ToBorders(const AnsiString& value)
{
    const int bits = ToInt(value);
    if (bits < 0 || bits > 15)
        throw ZOriDidiDeriv("Invalid column definition value " + value);
    return TCellBorders::FromBits(static_cast<std::uint64_t>(bits));
}

// A number within [low, high]; ZOriDidiDeriv for any other.
int ToIntWithin(const AnsiString& value, int low, int high)
{
    const int number = ToInt(value);
    if (number < low || number > high)
        throw ZOriDidiDeriv("Invalid column definition value " + value);
    return number;
}

// Negative sizes are legal for a font, so the range is symmetric around zero.
int ToFontSize(const AnsiString& value) { return ToIntWithin(value, -MaxFontSize, MaxFontSize); }

// Four style flags give 0 to 15, as with the borders.
TFontStyles ToFontStyles(const AnsiString& value)
{
    const int bits = ToInt(value);
    if (bits < 0 || bits > 15)
        throw ZOriDidiDeriv("Invalid column definition value " + value);
    return TFontStyles::FromBits(static_cast<std::uint64_t>(bits));
}

// The name serves both as the entry's text and as the ending of the Get and Set methods, so
// renaming a property in the class also changes the stored format.
#define VD_INT_PROPERTY(name)                                                                                     \
    {#name, [](const TGridColumnItem& i) { return IntToStr(i.Get##name()); },                                   \
     [](TGridColumnItem& i, const AnsiString& v) { i.Set##name(ToInt(v)); }}
#define VD_TEXT_PROPERTY(name)                                                                                    \
    {#name, [](const TGridColumnItem& i) { return i.Get##name(); },                                               \
     [](TGridColumnItem& i, const AnsiString& v) { i.Set##name(v); }}
#define VD_BOOL_PROPERTY(name)                                                                                    \
    {#name, [](const TGridColumnItem& i) { return FromBool(i.Get##name()); },                                     \
     [](TGridColumnItem& i, const AnsiString& v) { i.Set##name(ToBool(v)); }}
// Stored as the enumerator's number, so reordering an enumeration changes the meaning of existing
// records.
#define VD_ENUM_PROPERTY(name, type, last)                                                                        \
    {#name, [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.Get##name())); },                   \
     [](TGridColumnItem& i, const AnsiString& v) { i.Set##name(ToEnum<type>(v, last)); }}
// The whole list travels as one text and is set back into the item's own list. Its line breaks do
// no harm, since entries are read by length.
#define VD_LIST_PROPERTY(name)                                                                                    \
    {#name, [](const TGridColumnItem& i) { return i.Get##name()->GetText(); },                                    \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetText(v); }}
// One font becomes four entries, such as "Font.Name" and "Font.Size", each looked up by name on
// its own when loading.
#define VD_FONT_PROPERTY(name)                                                                                    \
    {#name ".Name", [](const TGridColumnItem& i) { return i.Get##name()->GetName(); },                            \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetName(v); }},                                 \
    {#name ".Size", [](const TGridColumnItem& i) { return IntToStr(i.Get##name()->GetSize()); },                  \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetSize(ToFontSize(v)); }},                     \
    {#name ".Color", [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.Get##name()->GetColor())); }, \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetColor(static_cast<TColor>(ToInt(v))); }},    \
    {#name ".Style",                                                                                              \
     [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.Get##name()->GetStyle().Bits())); },       \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetStyle(ToFontStyles(v)); }}
#define VD_PEN_PROPERTY(name)                                                                                     \
    {#name ".Color", [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.Get##name()->GetColor())); }, \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetColor(static_cast<TColor>(ToInt(v))); }},    \
    {#name ".Width", [](const TGridColumnItem& i) { return IntToStr(i.Get##name()->GetWidth()); },                \
     [](TGridColumnItem& i, const AnsiString& v) { i.Get##name()->SetWidth(ToInt(v)); }}
#define VD_BORDERS_PROPERTY(name)                                                                                 \
    {#name, [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.Get##name().Bits())); },           \
     [](TGridColumnItem& i, const AnsiString& v) { i.Set##name(ToBorders(v)); }}

// Entries are written in this order and found by name when loading. Names must be unique, as a
// later duplicate would replace the earlier one in the lookup. The item's references to a popup
// menu and an edit link are not part of the record.
const TColumnProperty ColumnProperties[] = {
    VD_INT_PROPERTY(AutoMinSize),
    VD_INT_PROPERTY(AutoMaxSize),
    VD_ENUM_PROPERTY(Alignment, TAlignment, taCenter),
    VD_BORDERS_PROPERTY(Borders),
    VD_PEN_PROPERTY(BorderPen),
    VD_TEXT_PROPERTY(CheckFalse),
    VD_TEXT_PROPERTY(CheckTrue),
    {"Color", [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.GetColor())); },
     [](TGridColumnItem& i, const AnsiString& v) { i.SetColor(static_cast<TColor>(ToInt(v))); }},
    VD_ENUM_PROPERTY(ColumnPopupType, TColumnPopupType, cpAllCellsLClick),
    VD_LIST_PROPERTY(ComboItems),
    VD_INT_PROPERTY(DropDownCount),
    VD_INT_PROPERTY(EditLength),
    VD_TEXT_PROPERTY(EditMask),
    VD_ENUM_PROPERTY(Editor, TEditorType, edUniMemo),
    VD_LIST_PROPERTY(Filter),
    VD_BOOL_PROPERTY(FilterCaseSensitive),
    VD_BOOL_PROPERTY(Fixed),
    VD_TEXT_PROPERTY(FloatFormat),
    VD_FONT_PROPERTY(Font),
    VD_TEXT_PROPERTY(Header),
    VD_ENUM_PROPERTY(HeaderAlignment, TAlignment, taCenter),
    VD_FONT_PROPERTY(HeaderFont),
    VD_INT_PROPERTY(MinSize),
    VD_INT_PROPERTY(MaxSize),
    VD_TEXT_PROPERTY(Name),
    VD_BOOL_PROPERTY(Password),
    VD_BOOL_PROPERTY(PrintBorderCustom),
    VD_BORDERS_PROPERTY(PrintBorders),
    VD_PEN_PROPERTY(PrintBorderPen),
    {"PrintColor", [](const TGridColumnItem& i) { return IntToStr(static_cast<int>(i.GetPrintColor())); },
     [](TGridColumnItem& i, const AnsiString& v) { i.SetPrintColor(static_cast<TColor>(ToInt(v))); }},
    VD_BOOL_PROPERTY(PrintFontCustom),
    VD_FONT_PROPERTY(PrintFont),
    VD_BOOL_PROPERTY(ReadOnly),
    VD_BOOL_PROPERTY(ShowBands),
    VD_ENUM_PROPERTY(SortStyle, TSortStyle, ssAlphaNumericNoCase),
    VD_TEXT_PROPERTY(SortPrefix),
    VD_TEXT_PROPERTY(SortSuffix),
    VD_INT_PROPERTY(SpinMax),
    VD_INT_PROPERTY(SpinMin),
    VD_INT_PROPERTY(SpinStep),
    VD_INT_PROPERTY(Tag),
    VD_INT_PROPERTY(Width),
};

#undef VD_INT_PROPERTY
#undef VD_TEXT_PROPERTY
#undef VD_BOOL_PROPERTY
#undef VD_ENUM_PROPERTY
#undef VD_LIST_PROPERTY
#undef VD_FONT_PROPERTY
#undef VD_PEN_PROPERTY
#undef VD_BORDERS_PROPERTY

// The name "Header" with the value "City" becomes "Header=4:City" and a line feed. The length
// counts bytes and leaves out the line feed.
void AppendEntry(AnsiString& out, const AnsiString& name, const AnsiString& value)
{
    out += name + "=" + IntToStr(static_cast<int>(value.size())) + ":" + value + "\n";
}

// The entries of one record, in order; ZOriDidiDeriv for anything that does not parse.
std::vector<std::pair<AnsiString, AnsiString>> ParseEntries(const AnsiString& payload)
{
    std::vector<std::pair<AnsiString, AnsiString>> entries;
    size_t at = 0;
    while (at < payload.size()) {
        // The colon is sought from the '=' onward, and a missing '=' is passed on as a missing
        // colon, so one test covers both. Names must not contain '='.
        const size_t equals = payload.find('=', at);
        const size_t colon = equals == AnsiString::npos ? AnsiString::npos : payload.find(':', equals);
        if (colon == AnsiString::npos)
            throw ZOriDidiDeriv("Invalid column definition stream");
        const int length = ToInt(payload.substr(equals + 1, colon - equals - 1));
        // For "Item=0:" and its line feed the colon is at 6, so 6+1+0+1 = 8 bytes must be there
        // and the line feed is at 7. The size test comes first, as it guards the index in the
        // second one.
        if (length < 0 || colon + 1 + static_cast<size_t>(length) + 1 > payload.size() ||
            payload[colon + 1 + length] != '\n')
            throw ZOriDidiDeriv("Invalid column definition stream");
        entries.emplace_back(payload.substr(at, equals - at), payload.substr(colon + 1, length));
        // The next entry starts right after the line feed. The value was skipped by its length, so
        // it may hold '=', ':' or line feeds itself.
        at = colon + 1 + length + 1;
    }
    return entries;
}

}  // namespace

// Holds a second set of column items made for the same grid but apart from the grid's own, so they
// can be filled without touching the columns in use.
TVedIvaradIrurIO::TVedIvaradIrurIO(TVedIvaradIrur* owner)
    : TComponent(owner), FItems(std::make_unique<TGridColumnCollection>(owner))
{
}

TVedIvaradIrurIO::~TVedIvaradIrurIO() = default;

// Copies the items; ownership of the passed collection stays with the caller.
void TVedIvaradIrurIO::SetItems(TGridColumnCollection* value) { FItems->Assign(value); }

void TVedIvaradIrur::SaveColumnsToStream(TStream* stream)
{
    // Written from the items themselves: a copy through Assign would lose the header font, the popup
    // type and the print switches.
    AnsiString payload;
    for (int i = 0; i < FColumns->Count(); ++i) {
        const TGridColumnItem& item = *FColumns->Items(i);
        // Opens the item on loading, so it must come before the item's properties; entries ahead
        // of the first "Item" are passed over.
        AppendEntry(payload, "Item", "");
        for (const TColumnProperty& property : ColumnProperties)
            AppendEntry(payload, property.Name, property.Get(item));
    }
    // The length covers the entries without the header line. A grid without columns writes a
    // header with length 0 and nothing after it.
    const AnsiString record = RecordTag + " " + IntToStr(static_cast<int>(payload.size())) + "\n" + payload;
    stream->WriteBuffer(record.data(), static_cast<int>(record.size()));
}

// Works in two phases: the record is parsed into a temporary collection, then that is assigned to
// the grid's columns. Entries that are malformed or out of range are thus refused while the grid
// still has its old columns.
void TVedIvaradIrur::LoadColumnsFromStream(TStream* stream)
{
    // The record is read and checked whole before anything changes; a damaged one leaves the stream where
    // it was.
    const Int64 start = stream->GetPosition();
    AnsiString header;
    char c = 0;
    // Reads at most 29 characters, so data without a line feed is not swallowed whole. The tag
    // takes 16 and the space one, and the 11 left before the line feed are enough for any int.
    while (header.size() <= RecordTag.size() + 12 && stream->Read(&c, 1) == 1 && c != '\n')
        header += c;
    int length = -1;
    // The order of the tests matters: a matching tag proves the header long enough for substr, and
    // the length is compared with what the stream still holds before memory of that size is
    // requested.
    if (c != '\n' || header.compare(0, RecordTag.size() + 1, RecordTag + " ") != 0 ||
        !TryStrToInt(header.substr(RecordTag.size() + 1), length) || length < 0 ||
        stream->GetSize() - stream->GetPosition() < length) {
        stream->SetPosition(start);
        throw ZOriDidiDeriv("Invalid column definition stream");
    }
    AnsiString payload(static_cast<size_t>(length), '\0');
    stream->ReadBuffer(payload.data(), length);

    std::map<AnsiString, const TColumnProperty*> byName;
    for (const TColumnProperty& property : ColumnProperties)
        byName[property.Name] = &property;
    TVedIvaradIrurIO carrier(this);
    // Keeps the temporary items from triggering grid updates while they are being filled.
    carrier.GetItems()->SetSuppressUpdate(true);
    // One entry per item read, in the same order; -1 marks an item whose record has no width.
    std::vector<int> widths;
    try {
        TGridColumnItem* item = nullptr;
        for (const auto& [name, value] : ParseEntries(payload)) {
            if (name == "Item") {
                item = static_cast<TGridColumnItem*>(carrier.GetItems()->TCollection::Add());
                widths.push_back(-1);
                continue;
            }
            auto property = byName.find(name);
            // Properties this version does not know are passed over.
            if (!item || property == byName.end())
                continue;
            // Checked here but set aside, as widths are applied to the grid by column index once
            // the new columns are in place.
            if (name == "Width")
                widths.back() = ToIntWithin(value, 0, GridMaxExtent);
            else
                property->second->Set(*item, value);
        }
    } catch (...) {
        // Puts the stream back before the header line and passes the error on; the grid's columns
        // have not been changed yet.
        stream->SetPosition(start);
        throw;
    }

    FColumns->SetSuppressUpdate(true);
    try {
        FColumns->Assign(carrier.GetItems());
        // What a column item's Assign leaves out travelled in the record too and comes back with it.
        for (int i = 0; i < FColumns->Count(); ++i) {
            const TGridColumnItem* read = carrier.GetItems()->Items(i);
            TGridColumnItem* item = FColumns->Items(i);
            item->GetHeaderFont()->Assign(read->GetHeaderFont());
            item->SetColumnPopupType(read->GetColumnPopupType());
            item->SetPrintBorderCustom(read->GetPrintBorderCustom());
            item->SetPrintFontCustom(read->GetPrintFontCustom());
        }
        // Widths 64, -1, 100 set columns 0 and 2 and leave column 1 as it is. The second bound
        // keeps the index within the grid's columns.
        for (int i = 0; i < static_cast<int>(widths.size()) && i < TotalColCount(); ++i)
            if (widths[i] >= 0)
                SetAllColWidths(i, widths[i]);
    } catch (...) {
        // Updates must be switched on again on this path as well, or the grid would stay
        // suppressed after an error.
        FColumns->SetSuppressUpdate(false);
        throw;
    }
    FColumns->SetSuppressUpdate(false);
    // Repaints once, after suppression has ended, in place of a refresh for each change.
    Invalidate();
}
