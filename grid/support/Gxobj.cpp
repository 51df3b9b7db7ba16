// Integer lists of cells, sort-column lists and cell control lists.
#include "grid/support/Gxobj.h"

#include "framework/controls/Controls.h"
#include "framework/core/SysUtils.h"

#include <cstdint>

namespace {

// Integers are kept directly in the pointer slots of a TList, and the integer list adds a change
// event and a comma-separated text form. The sort list builds on it by packing a column number and
// a direction flag into one integer, so its edits pass through the same Add and SetInteger and
// raise the same event. The control list instead stores pointers to heap items that it owns and
// frees. The file picture stands apart: it remembers a file name and size and loads the image when
// it is needed.
void* ToSlot(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }
// Narrowing drops only the upper bits that ToSlot added by sign extension, so a negative value
// such as -1 comes back unchanged.
int FromSlot(void* slot) { return static_cast<int>(reinterpret_cast<std::intptr_t>(slot)); }

}  // namespace

// ---- TIntList -------------------------------------------------------------------------------------

TIntList::TIntList(int col, int row) : FCol(col), FRow(row) {}

int TIntList::GetInteger(int index) const { return FromSlot(TList::Get(index)); }

void TIntList::SetInteger(int index, int value)
{
    TList::Put(index, ToSlot(value));
    Changed();
}

int TIntList::Add(int value)
{
    const int index = TList::Add(ToSlot(value));
    Changed();
    return index;
}

void TIntList::Delete(int index)
{
    TList::Delete(index);
    Changed();
}

void TIntList::Insert(int index, int value) { TList::Insert(index, ToSlot(value)); }

// Searches from the front, so with duplicates the lowest position is returned, and -1 means the
// value is absent.
int TIntList::IndexOf(int value) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetInteger(i) == value)
            return i;
    return -1;
}

// The comma goes before every value but the first, so 3, 1, 2 becomes "3,1,2" and an empty list
// gives an empty string. SetStrValue reads the same form back.
AnsiString TIntList::GetStrValue() const
{
    AnsiString result;
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            result += ',';
        result += IntToStr(GetInteger(i));
    }
    return result;
}

void TIntList::SetStrValue(const AnsiString& value)
{
    TStringList parts;
    parts.SetCommaText(value);
    Clear();
    // Add raises the change event for each number, so a handler sees the list while it is still
    // filling. For "3,1,2" it runs after the 3, after the 1 and after the 2.
    for (int i = 0; i < parts.GetCount(); ++i)
        Add(StrToInt(parts.Get(i)));
}

// The handler receives the column and row given to the constructor, which tells it which cell's
// list has changed.
void TIntList::Changed()
{
    if (OnChange)
        OnChange(this, FCol, FRow);
}

// ---- TSortIndexList -------------------------------------------------------------------------------

namespace {

constexpr unsigned ColumnMask = ~TSortIndexList::DescendingBit;

unsigned Bits(int entry) { return static_cast<unsigned>(entry); }
int Entry(unsigned bits) { return static_cast<int>(bits); }

}  // namespace

// A direction flag already present in the column argument is masked off, so only the ascending
// parameter decides it. A column already listed is added a second time, and FindIndex then reports
// the earlier entry.
void TSortIndexList::AddIndex(int column, bool ascending)
{
    Add(Entry((Bits(column) & ColumnMask) | (ascending ? 0u : DescendingBit)));
}

// The direction flag is masked on both sides, so a column is found whichever way it is sorted.
int TSortIndexList::FindIndex(int column) const
{
    for (int i = 0; i < GetCount(); ++i)
        if ((Bits(GetInteger(i)) & ColumnMask) == (Bits(column) & ColumnMask))
            return i;
    return -1;
}

void TSortIndexList::ToggleIndex(int column)
{
    const int position = FindIndex(column);
    // The exclusive or flips the direction flag and leaves the column bits alone. Going through
    // SetInteger raises the change event, while a column that is not listed changes nothing and
    // raises none.
    if (position >= 0)
        SetInteger(position, Entry(Bits(GetInteger(position)) ^ DescendingBit));
}

int TSortIndexList::GetSortColumns(int position) const { return Entry(Bits(GetInteger(position)) & ColumnMask); }

void TSortIndexList::SetSortColumns(int position, int column)
{
    // The new column takes over the direction of the entry it replaces.
    SetInteger(position, Entry((Bits(GetInteger(position)) & DescendingBit) | (Bits(column) & ColumnMask)));
}

bool TSortIndexList::GetSortDirections(int position) const
{
    return (Bits(GetInteger(position)) & DescendingBit) == 0;
}

void TSortIndexList::SetSortDirections(int position, bool ascending)
{
    const unsigned column = Bits(GetInteger(position)) & ColumnMask;
    SetInteger(position, Entry(column | (ascending ? 0u : DescendingBit)));
}

// ---- TControlList ---------------------------------------------------------------------------------

TControlList::~TControlList()
{
    // The base list sees only untyped pointers and could not destroy the items, so each one goes
    // through RemoveControl.
    while (GetCount() > 0)
        RemoveControl(0);
}

int TControlList::AddControl(int col, int row, TControl* control)
{
    return TList::Add(new TControlItem(col, row, control));
}

int TControlList::ControlIndex(int col, int row) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const TControlItem* item = GetControl(i);
        if (item->GetCol() == col && item->GetRow() == row)
            return i;
    }
    return -1;
}

TControlItem* TControlList::GetControl(int index) const { return static_cast<TControlItem*>(TList::Get(index)); }

bool TControlList::HasHandle(HWND handle) const
{
    // A control without a window cannot own the handle, and making a window for the question
    // would fail for a control that has no parent yet.
    for (int i = 0; i < GetCount(); ++i)
        if (auto* windowed = dynamic_cast<TWinControl*>(GetControl(i)->GetControl()))
            if (windowed->HandleAllocated() && windowed->GetHandle() == handle)
                return true;
    return false;
}

void TControlList::RemoveControl(int index)
{
    // The item is fetched before its slot is deleted, because afterwards the same index refers to
    // the next item or to none.
    TControlItem* item = GetControl(index);
    TList::Delete(index);
    delete item;
}

// ---- TFilePicture ---------------------------------------------------------------------------------

void TFilePicture::Assign(TPersistent* source)
{
    // Copying from another file picture takes over the name and the known size without reading the
    // file again.
    if (auto* other = dynamic_cast<TFilePicture*>(source)) {
        FFilename = other->FFilename;
        FWidth = other->FWidth;
        FHeight = other->FHeight;
        return;
    }
    TPersistent::Assign(source);
}

void TFilePicture::SetFileName(const AnsiString& name)
{
    FFilename = name;
    // The image is loaded only to learn its size and is dropped when the method returns.
    TPicture picture;
    picture.LoadFromFile(name);
    FWidth = picture.GetWidth();
    FHeight = picture.GetHeight();
}

void TFilePicture::DrawPicture(TCanvas* canvas, const TRect& rect)
{
    if (FFilename.empty())
        return;
    // The file is read again on every draw, so a changed file shows its new content, while the
    // stored width and height stay as SetFileName found them. The image is stretched to fill the
    // rectangle whatever its proportions.
    TPicture picture;
    picture.LoadFromFile(FFilename);
    canvas->StretchDraw(rect, picture.GetGraphic());
}
