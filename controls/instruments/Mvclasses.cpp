// Value objects and containers of the Mv controls (see Mvclasses.h).

#include "controls/instruments/Mvclasses.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/core/Filer.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <climits>

// --- TMvPersistent ---

void TMvPersistent::Changed()
{
    // Inside an update nothing is reported; the closing EndUpdate makes up for it with one call.
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TMvPersistent::EndUpdate()
{
    // The count never falls below 0, so a surplus EndUpdate does no lasting harm to it. With two
    // nested updates the inner end goes from 2 to 1 and stays silent; the outer one reaches 0 and
    // reports, whether or not a value really changed.
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed();
}

namespace {

// Runs copy inside one update, so an assignment reports once, also when a setter fails.
template <typename F>
void InUpdate(TMvPersistent* target, F copy)
{
    target->BeginUpdate();
    try {
        copy();
    } catch (...) {
        // If the count stayed above 0 after a failure, the object would never report a change
        // again.
        target->EndUpdate();
        throw;
    }
    target->EndUpdate();
}

}  // namespace

// --- TMvBevel ---

void TMvBevel::Assign(TPersistent* source)
{
    // The cast gives null for a null source as well as for an object of another class, and both
    // are left to the inherited Assign. The other value classes below follow the same pattern.
    auto* s = dynamic_cast<TMvBevel*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetBorderWidth(s->FBorderWidth);
        SetBorderColor(s->FBorderColor);
        SetInnerShadow(s->FInnerShadow);
        SetInnerHighlight(s->FInnerHighlight);
        SetInnerWidth(s->FInnerWidth);
        SetInnerStyle(s->FInnerStyle);
        SetInnerOutline(s->FInnerOutline);
        SetInnerSpace(s->FInnerSpace);
        SetInnerColor(s->FInnerColor);
        SetOuterShadow(s->FOuterShadow);
        SetOuterHighlight(s->FOuterHighlight);
        SetOuterWidth(s->FOuterWidth);
        SetOuterStyle(s->FOuterStyle);
        SetOuterOutline(s->FOuterOutline);
        SetOuterSpace(s->FOuterSpace);
        SetOuterColor(s->FOuterColor);
        SetVisible(s->FVisible);
    });
}

// Shrinks rect by the room the bevel takes, without drawing. It has to count the same parts as
// Paint, or contents would overlap the bevel or leave a gap. Example: border 2, a raised outer
// ring of 1, one outline and nothing else give 2 + 1 + 1 = 4 pixels on each side. A hidden bevel
// leaves rect as it is.
void TMvBevel::GetVisibleArea(TRect& rect) const
{
    if (!FVisible)
        return;
    // A width below 0 draws no ring (Paint), so it takes no room here either.
    auto room = [](Integer width) { return static_cast<Int64>(std::max(width, 0)); };
    // Summed in 64 bits, because several widths near INT_MAX would overflow an int.
    Int64 inset = room(FBorderWidth) + room(FOuterSpace) + room(FInnerSpace);
    inset += (FInnerOutline != osNone) + (FOuterOutline != osNone);
    // A ring without a style is not drawn, so its width does not count even when it is set.
    if (FOuterStyle != Mvclasses::bsNone)
        inset += room(FOuterWidth);
    if (FInnerStyle != Mvclasses::bsNone)
        inset += room(FInnerWidth);
    // The cap makes the sum fit an int again, and its negative too.
    const int d = static_cast<int>(std::min<Int64>(inset, 1 << 30));
    InflateRect(&rect, -d, -d);
}

// Draws from the outside in: border, outer ring, outer space, inner ring, inner space. Each frame
// shrinks rect, so the next one lands inside it, and the caller gets back the area left for its
// contents. Changing the order changes the picture.
void TMvBevel::Paint(TCanvas* canvas, TRect& rect)
{
    if (!FVisible)
        return;
    // Raised and lowered differ only in which colour goes to the top left. Any other style draws
    // nothing and leaves rect alone.
    auto ring = [&](TMvBevelStyle style, TColor highlight, TColor shadow, int width) {
        if (style == Mvclasses::bsRaised)
            DrawFrame3D(canvas, rect, highlight, shadow, width);
        else if (style == Mvclasses::bsLowered)
            DrawFrame3D(canvas, rect, shadow, highlight, width);
    };
    if (FBorderWidth > 0)
        DrawFrame3D(canvas, rect, FBorderColor, FBorderColor, FBorderWidth);
    // An osOuter outline is drawn before its ring and so lies around it; osInner comes after the
    // ring and lies within. Each is one pixel wide, as GetVisibleArea counts it.
    if (FOuterOutline == osOuter)
        DrawFrame3D(canvas, rect, clBlack, clBlack, 1);
    ring(FOuterStyle, FOuterHighlight, FOuterShadow, FOuterWidth);
    if (FOuterOutline == osInner)
        DrawFrame3D(canvas, rect, clBlack, clBlack, 1);
    DrawFrame3D(canvas, rect, FOuterColor, FOuterColor, FOuterSpace);
    if (FInnerOutline == osOuter)
        DrawFrame3D(canvas, rect, clBlack, clBlack, 1);
    ring(FInnerStyle, FInnerHighlight, FInnerShadow, FInnerWidth);
    if (FInnerOutline == osInner)
        DrawFrame3D(canvas, rect, clBlack, clBlack, 1);
    DrawFrame3D(canvas, rect, FInnerColor, FInnerColor, FInnerSpace);
}

// --- palettes ---

void TMvPalette::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvPalette*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetLow(s->FLow);
        SetHigh(s->FHigh);
    });
}

// No index is refused: 0 and below give the low colour, everything above gives the high one.
TColor TMvPalette::GetColors(int index) const { return index <= 0 ? FLow : FHigh; }

void TMvPalette::ToBMP(TBitmap* bitmap, TColor oldLow, TColor oldHigh)
{
    // Both masks come from one unchanged copy: a pixel the first pass turned into oldHigh's value is not
    // changed again by the second.
    TBitmap copy;
    copy.Assign(bitmap);
    copy.SetPixelFormat(pfDevice);
    // Example: oldLow is black, while oldHigh and FLow are both white. The first pass turns black
    // pixels white; the second still finds them black in the copy, so they do not end up as FHigh.
    RecolorByMask(bitmap, &copy, oldLow, FLow);
    RecolorByMask(bitmap, &copy, oldHigh, FHigh);
}

void TMvPaletteEx::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvPaletteEx*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetLow1(s->FLow1);
        SetHigh1(s->FHigh1);
        SetLow2(s->FLow2);
        SetHigh2(s->FHigh2);
    });
}

// --- TMvMinMax ---

void TMvMinMax::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvMinMax*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    // Copying the minimum first would be refused when it is not below the current maximum (and the
    // maximum first when it is not above the current minimum); widen the side that is in the way first,
    // so the copy always equals the source.
    InUpdate(this, [&] {
        // Going from 0..10 to 20..30, the minimum 20 is not below 10, so the maximum moves to 30
        // first. Going from 50..60 to 0..10, the minimum moves to 0 first, which then lets the
        // maximum come down to 10.
        if (s->FMinValue >= FMaxValue) {
            SetMaxValue(s->FMaxValue);
            SetMinValue(s->FMinValue);
        } else {
            SetMinValue(s->FMinValue);
            SetMaxValue(s->FMaxValue);
        }
        // Must come last, since SetPosition clamps to the range in force: 25 set while the range
        // is still 0..10 would become 10.
        SetPosition(s->FPosition);
    });
}

// Keeps the minimum strictly below the maximum; a value that would break this is ignored without
// an error. The field is written before SetPosition is called, because the clamp there uses the
// new limit.
void TMvMinMax::SetMinValue(Integer v)
{
    if (v == FMinValue || v >= FMaxValue)
        return;
    FMinValue = v;
    if (FPosition < v)
        SetPosition(v);
    else
        Changed();
}

void TMvMinMax::SetMaxValue(Integer v)
{
    if (v == FMaxValue || v <= FMinValue)
        return;
    FMaxValue = v;
    // A position beyond the new maximum follows it: with 0..100 and position 80, a maximum of 50
    // moves the position to 50. SetPosition is then left to report the change, otherwise Changed
    // does it here.
    if (FPosition > v)
        SetPosition(v);
    else
        Changed();
}

void TMvMinMax::SetPosition(Integer v)
{
    // std::clamp needs its lower limit not above the upper one, which both limit setters
    // guarantee.
    SetField(FPosition, std::clamp(v, FMinValue, FMaxValue));
}

// --- TMvTextOutline, TMvRect, TMvFont3D ---

void TMvTextOutline::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvTextOutline*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetColor(s->FColor);
        SetVisible(s->FVisible);
        SetWidth(s->FWidth);
    });
}

void TMvRect::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvRect*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetLeft(s->FLeft);
        SetTop(s->FTop);
        SetWidth(s->FWidth);
        SetHeight(s->FHeight);
    });
}

void TMvRect::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    // The fields are written directly, so moving and sizing together is reported once and no
    // handler sees a half-changed rectangle.
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Changed();
}

TRect TMvRect::GetBoundsRect() const
{
    // Added in 64 bits and then held in the int range: Left 2147483640 with width 100 gives the
    // right edge 2147483647 instead of wrapping to a negative one.
    return Rect(FLeft, FTop, ClampToInt(Int64(FLeft) + FWidth), ClampToInt(Int64(FTop) + FHeight));
}

void TMvRect::SetBoundsRect(const TRect& r)
{
    // The difference can be too large for an int as well: from -2000000000 to 2000000000 the width
    // is held at 2147483647, so such a rectangle does not come back unchanged from GetBoundsRect.
    SetBounds(r.Left, r.Top, ClampToInt(Int64(r.Right) - r.Left), ClampToInt(Int64(r.Bottom) - r.Top));
}

void TMvFont3D::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvFont3D*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetStyle(s->FStyle);
        SetHighlightColor(s->FHighlightColor);
        SetShadowColor(s->FShadowColor);
        SetHighlightDepth(s->FHighlightDepth);
        SetShadowDepth(s->FShadowDepth);
    });
}

// Draws the text up to three times, shifted copies first and the real text last, on top of them. A
// positive depth shifts right and down, a negated one left and up: raised text with both depths 1
// and Left 10 has its shadow at 11 and its highlight at 9. Sunken text swaps the two sides.
void TMvFont3D::Paint(TCanvas* canvas, const TRect& rect, const AnsiString& text, UINT flags)
{
    TFont* font = canvas->GetFont();
    // Saved because each copy changes the canvas font's colour. The last draw uses it again, which
    // also leaves the font as the caller had it.
    const TColor own = font->GetColor();
    // Without a clear background each later copy would paint over the one beneath it.
    canvas->GetBrush()->SetStyle(bsClear);
    // A copy's rectangle is moved by the depth exactly, each edge held at the end of the int range it would
    // pass: an edge still inside the range keeps its place, however wide the rectangle.
    auto draw = [&](TColor color, Int64 d) {
        font->SetColor(color);
        auto moved = [d](int v) { return ClampToInt(v + d); };
        TRect r = rect;
        if (d != 0)
            r = Rect(moved(rect.Left), moved(rect.Top), moved(rect.Right), moved(rect.Bottom));
        DrawText(canvas->GetHandle(), text, -1, &r, flags);
    };
    switch (FStyle) {
    case f3dRaised:
        draw(FShadowColor, FShadowDepth);
        // Widened before the sign changes, since the negative of INT_MIN does not fit an int.
        draw(FHighlightColor, -Int64(FHighlightDepth));
        break;
    case f3dSunken:
        draw(FHighlightColor, FHighlightDepth);
        draw(FShadowColor, -Int64(FShadowDepth));
        break;
    case f3dShadow: draw(FShadowColor, FShadowDepth); break;
    case f3dNone: break;
    }
    draw(own, 0);
}

// --- TMvGlyphs ---

TMvGlyphs::TMvGlyphs() : FBitmap(std::make_unique<TBitmap>()) {}

TMvGlyphs::~TMvGlyphs() = default;

void TMvGlyphs::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TMvGlyphs*>(source);
    if (!s) {
        TMvPersistent::Assign(source);
        return;
    }
    InUpdate(this, [&] {
        SetBitmap(s->FBitmap.get());
        SetNumGlyphs(s->FNumGlyphs);
    });
}

void TMvGlyphs::SetBitmap(TBitmap* value)
{
    // The owned bitmap is never replaced (callers may hold it): none empties it in place.
    FBitmap->Assign(value);
    Changed();
}

// --- TMvBitmaps ---

TMvBitmaps::~TMvBitmaps()
{
    // Clear ends an update and would report; detached first, the list does not call an owner that
    // may be going away itself.
    OnChange = nullptr;
    Clear();
}

void TMvBitmaps::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TMvBitmaps::Assign(TPersistent* source)
{
    // A null source means an empty list here and is not passed to the inherited Assign.
    if (!source) {
        Clear();
        return;
    }
    auto* s = dynamic_cast<TMvBitmaps*>(source);
    if (!s || s == this)
        return;   // any other source is ignored, as the list has always done; itself changes nothing
    InUpdate(this, [&] {
        std::vector<TBitmap*> sources;
        for (const auto& b : s->FItems)
            sources.push_back(b.get());
        Clear();
        // Add makes its own copy, so the two lists never share an image.
        for (TBitmap* b : sources)
            Add(b);
    });
}

TBitmap* TMvBitmaps::GetBitmap(int index) const
{
    CheckIndex(index);
    return FItems[index].get();
}

void TMvBitmaps::SetBitmap(int index, TBitmap* value)
{
    CheckIndex(index);
    // Copies into the bitmap already in the list, so a pointer obtained from GetBitmap stays
    // valid.
    FItems[index]->Assign(value);
    Changed();
}

int TMvBitmaps::Add(TBitmap* bitmap)
{
    auto copy = std::make_unique<TBitmap>();
    // Copied before the list is touched: if this fails, the list is unchanged. The caller keeps
    // its own bitmap.
    copy->Assign(bitmap);
    FItems.push_back(std::move(copy));
    Changed();
    return GetCount() - 1;
}

void TMvBitmaps::Insert(int index, TBitmap* bitmap)
{
    // Unlike CheckIndex this accepts an index equal to the count, which appends.
    if (index < 0 || index > GetCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    FItems.insert(FItems.begin() + index, std::move(copy));
    Changed();
}

void TMvBitmaps::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TMvBitmaps::Exchange(int i, int j)
{
    CheckIndex(i);
    CheckIndex(j);
    std::swap(FItems[i], FItems[j]);
    Changed();
}

// The target index counts in the list after the item has been taken out. With A, B, C, D, Move(0,
// 2) first leaves B, C, D and then gives B, C, A, D. The last index is valid as a target and puts
// the item at the end.
void TMvBitmaps::Move(int from, int to)
{
    CheckIndex(from);
    CheckIndex(to);
    auto item = std::move(FItems[from]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    Changed();
}

// Compares pointers, not pictures. A bitmap that was passed to Add is not found, because the list
// holds a copy; one returned by GetBitmap is.
int TMvBitmaps::IndexOf(TBitmap* bitmap) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[i].get() == bitmap)
            return i;
    return -1;
}

void TMvBitmaps::Clear()
{
    BeginUpdate();
    FItems.clear();
    EndUpdate();
}

void TMvBitmaps::ReadData(TStream* stream)
{
    InUpdate(this, [&] {
        // LoadFromStream appends, so the old images have to go first.
        Clear();
        LoadFromStream(stream);
    });
}

void TMvBitmaps::WriteData(TStream* stream)
{
    InUpdate(this, [&] { SaveToStream(stream); });
}

void TMvBitmaps::DefineProperties(TFiler* filer)
{
    TMvPersistent::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Bitmaps", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); },
        HasStoredData());
}

// Reads a 4-byte signature, a 4-byte count and then the images one after another. A wrong
// signature is refused before the list changes; an error in a later image leaves the earlier ones
// added. A negative count reads no images.
void TMvBitmaps::LoadFromStream(TStream* stream)
{
    DWORD signature = 0;
    stream->ReadBuffer(&signature, 4);
    if (signature != Signature)
        throw Exception("Invalid file format");
    Integer count = 0;
    stream->ReadBuffer(&count, 4);
    // The count comes from the file: each image is read and checked on its own (the bitmap reader
    // refuses headers that promise more than the stream holds), so a huge count only costs a read error.
    for (Integer i = 0; i < count; ++i) {
        TBitmap image;
        if (!SkipEmptyBitmapImage(stream))
            image.LoadFromStream(stream);
        // An empty entry is added as an empty bitmap too, so the images behind it keep their
        // index.
        Add(&image);
    }
}

// Returns true with the stream just past an empty image, or false with the stream back where it
// started, ready for the normal reader. A header with a zero size but an impossible length raises
// a read error.
bool SkipEmptyBitmapImage(TStream* stream)
{
    // Recognised by its header and stepped over, so an empty entry does not cost the entries after it.
    const Int64 start = stream->GetPosition();
    // 26 bytes are the 14-byte file header plus the start of the info header, just enough to reach
    // width and height in both header forms.
    Byte header[26] = {};
    const int got = stream->Read(header, sizeof header);
    stream->SetPosition(start);
    if (got < static_cast<int>(sizeof header) || header[0] != 'B' || header[1] != 'M')
        return false;
    // Puts together a little-endian value: the bytes 46 01 00 00 (hex) give 326. Each byte is
    // widened first, because shifting a promoted int left by 24 could run into its sign bit.
    auto dword = [&](int at) {
        return static_cast<DWORD>(header[at]) | (static_cast<DWORD>(header[at + 1]) << 8) |
               (static_cast<DWORD>(header[at + 2]) << 16) | (static_cast<DWORD>(header[at + 3]) << 24);
    };
    const DWORD fileSize = dword(2);
    const DWORD infoSize = dword(14);
    Int64 width = 0, height = 0;
    // The 12-byte info header has 16-bit sizes without a sign; the longer ones have signed 32-bit
    // sizes. A negative height, used for top-down images, is not zero and so does not count as
    // empty.
    if (infoSize == 12) {
        width = header[18] | (header[19] << 8);
        height = header[20] | (header[21] << 8);
    } else {
        width = static_cast<Integer>(dword(18));
        height = static_cast<Integer>(dword(22));
    }
    if (width != 0 && height != 0)
        return false;
    // The length is about to be used as a jump. Below 26 it would end inside the header just
    // examined, and 0 would not advance at all; beyond the end of the stream there is nothing to
    // land on.
    if (fileSize < sizeof header || static_cast<Int64>(fileSize) > stream->GetSize() - start)
        throw EReadError("Stream read error");
    stream->SetPosition(start + fileSize);
    return true;
}

// Writes the same sequence that LoadFromStream expects; the two have to change together.
void TMvBitmaps::SaveToStream(TStream* stream)
{
    const DWORD signature = Signature;
    stream->WriteBuffer(&signature, 4);
    const Integer count = GetCount();
    stream->WriteBuffer(&count, 4);
    for (const auto& b : FItems)
        b->SaveToStream(stream);
}

void TMvBitmaps::LoadFromFile(const AnsiString& fileName)
{
    // Other programs may read the file meanwhile but not write to it.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    InUpdate(this, [&] { LoadFromStream(&stream); });
}

void TMvBitmaps::SaveToFile(const AnsiString& fileName)
{
    SaveToFileWhole(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

// --- TMvIntList ---

namespace {
// Limits count and capacity alike. It is low enough that adding a quarter to a capacity in Grow
// cannot overflow an Integer.
constexpr Integer MaxListSize = 134217727;
}

TMvIntList::~TMvIntList() { Clear(); }

Integer TMvIntList::GetItem(Integer index) const
{
    if (index < 0 || index >= FCount)
        throw Exception("TMvIntList index out of bounds");
    return FItems[index];
}

void TMvIntList::Grow()
{
    // A full list at the largest capacity cannot grow: that is a capacity overrun, never a write past
    // the array.
    if (FCapacity >= MaxListSize)
        throw Exception("TMvIntList Capacity overrun");
    // Small lists grow by fixed steps and large ones by a quarter, so that adding many items does
    // not copy the array each time. From empty the capacities run 0, 4, 8, 12, 28, 44, 60, 76, 95.
    const Integer delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(std::min(MaxListSize, FCapacity + delta));
}

Integer TMvIntList::Add(Integer value)
{
    // Also true for an empty list, where both are 0 and there is no array yet.
    if (FCount == FCapacity)
        Grow();
    FItems[FCount] = value;
    return FCount++;
}

void TMvIntList::Delete(Integer index)
{
    if (index < 0 || index >= FCount)
        throw Exception("TMvIntList index out of bounds");
    // Closes the gap by moving the later items down one place; copying forwards is right here
    // because the target lies before the source. The capacity stays, so deleting never allocates.
    std::copy(FItems.get() + index + 1, FItems.get() + FCount, FItems.get() + index);
    --FCount;
}

void TMvIntList::SetCapacity(Integer value)
{
    // A capacity below the count would cut off items, so it is refused; lower the count first.
    if (value < FCount || value > MaxListSize)
        throw Exception("TMvIntList Capacity overrun");
    if (value == FCapacity)
        return;
    // The new array is allocated and filled before the old one is let go, so a failed allocation
    // leaves the list intact. Places beyond the count hold no defined value.
    std::unique_ptr<Integer[]> items(value > 0 ? new Integer[value] : nullptr);
    if (FCount > 0)
        std::copy(FItems.get(), FItems.get() + FCount, items.get());
    FItems = std::move(items);
    FCapacity = value;
}

void TMvIntList::SetCount(Integer value)
{
    if (value < 0 || value > MaxListSize)
        throw Exception("TMvIntList Count overrun");
    if (value > FCapacity)
        SetCapacity(value);
    // Those places may be unset or still hold deleted items, so they are zeroed before they become
    // visible. Lowering the count touches neither the items nor the capacity.
    if (value > FCount)
        std::fill(FItems.get() + FCount, FItems.get() + value, 0);
    FCount = value;
}

void TMvIntList::Clear()
{
    // The count has to drop first, because SetCapacity refuses to go below it.
    SetCount(0);
    SetCapacity(0);
}

// --- TMvCollection ---

TMvCollectionItem::TMvCollectionItem(TMvCollection* collection) { SetCollection(collection); }

// A deleted item takes itself out of its collection, which TMvCollection::Clear relies on.
TMvCollectionItem::~TMvCollectionItem() { SetCollection(nullptr); }

void TMvCollectionItem::SetCollection(TMvCollection* value)
{
    if (value == FCollection)
        return;
    // Leaves the old collection before entering the new one, so an item is never listed in two.
    // Null just takes it out.
    if (FCollection)
        FCollection->RemoveItem(this);
    if (value)
        value->InsertItem(this);
}

void TMvCollectionItem::Changed(bool allItems)
{
    // Passes the item itself when only that one changed, or null for the whole collection; silent
    // while the collection is in an update.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

TMvCollection::TMvCollection() : FItems(std::make_unique<TList>()) {}

TMvCollection::~TMvCollection()
{
    // Holds the count above 0, so the update inside Clear goes from 1 to 2 and back to 1, and
    // Update is not called during destruction.
    FUpdateCount = 1;
    Clear();
}

TMvCollectionItem* TMvCollection::GetItem(int index) const
{
    return static_cast<TMvCollectionItem*>(FItems->Get(index));
}

// Does nothing by itself; a null argument stands for all items.
void TMvCollection::Update(TMvCollectionItem*) {}

void TMvCollection::BeginUpdate() { ++FUpdateCount; }

void TMvCollection::EndUpdate()
{
    // Each call needs its BeginUpdate: the count is not held at 0 here as it is in TMvPersistent.
    --FUpdateCount;
    Changed();
}

void TMvCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TMvCollection::Clear()
{
    if (FItems->GetCount() == 0)
        return;
    BeginUpdate();
    try {
        // Deleting an item shortens the list through its destructor and RemoveItem, which is what
        // ends this loop. An item that did not remove itself would be deleted again.
        while (FItems->GetCount() > 0)
            delete static_cast<TMvCollectionItem*>(FItems->Last());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TMvCollection::InsertItem(TMvCollectionItem* item)
{
    item->FIndex = FItems->Add(item);
    item->FCollection = this;
}

void TMvCollection::RemoveItem(TMvCollectionItem* item)
{
    FItems->Remove(item);
    // The item is only detached, not deleted; it then belongs to whoever removed it.
    item->FCollection = nullptr;
}

// --- the value classes in the component stream ---

void TMvBevel::DefineProperties(TFiler* filer)
{
    using T = TMvBevel;
    // Entries marked with this have no default to compare with; the others name theirs.
    const TMvStored always = TMvStored::Always();
    TMvPublished<T> p(filer, this);
    p.Int("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth, 0);
    p.Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clBtnFace);
    p.Color("InnerShadow", &T::GetInnerShadow, &T::SetInnerShadow, always);
    p.Color("InnerHighlight", &T::GetInnerHighlight, &T::SetInnerHighlight, always);
    p.Int("InnerWidth", &T::GetInnerWidth, &T::SetInnerWidth, always);
    p.Enum("InnerStyle", &T::GetInnerStyle, &T::SetInnerStyle, MvBevelStyleNames, always);
    p.Enum("InnerOutline", &T::GetInnerOutline, &T::SetInnerOutline, MvBevelOutlineStyleNames, osNone);
    p.Int("InnerSpace", &T::GetInnerSpace, &T::SetInnerSpace, always);
    p.Color("InnerColor", &T::GetInnerColor, &T::SetInnerColor, always);
    p.Color("OuterShadow", &T::GetOuterShadow, &T::SetOuterShadow, always);
    p.Color("OuterHighlight", &T::GetOuterHighlight, &T::SetOuterHighlight, always);
    p.Int("OuterWidth", &T::GetOuterWidth, &T::SetOuterWidth, 1);
    p.Enum("OuterStyle", &T::GetOuterStyle, &T::SetOuterStyle, MvBevelStyleNames, always);
    p.Enum("OuterOutline", &T::GetOuterOutline, &T::SetOuterOutline, MvBevelOutlineStyleNames, always);
    p.Int("OuterSpace", &T::GetOuterSpace, &T::SetOuterSpace, 0);
    p.Color("OuterColor", &T::GetOuterColor, &T::SetOuterColor, clBtnFace);
    p.Bool("Visible", &T::GetVisible, &T::SetVisible, true);
}

void TMvPalette::DefineProperties(TFiler* filer)
{
    using T = TMvPalette;
    TMvPublished<T> p(filer, this);
    p.Color("Low", &T::GetLow, &T::SetLow, TMvStored::Always());
    p.Color("High", &T::GetHigh, &T::SetHigh, TMvStored::Always());
}

void TMvPaletteEx::DefineProperties(TFiler* filer)
{
    using T = TMvPaletteEx;
    TMvPublished<T> p(filer, this);
    p.Color("Low1", &T::GetLow1, &T::SetLow1, TMvStored::Always());
    p.Color("High1", &T::GetHigh1, &T::SetHigh1, TMvStored::Always());
    p.Color("Low2", &T::GetLow2, &T::SetLow2, TMvStored::Always());
    p.Color("High2", &T::GetHigh2, &T::SetHigh2, TMvStored::Always());
}

void TMvMinMax::DefineProperties(TFiler* filer)
{
    using T = TMvMinMax;
    TMvPublished<T> p(filer, this);
    // The minimum arrives before the maximum: one at or above the maximum still held would be refused,
    // so the maximum makes room for it first (the stored maximum follows and is set as stored).
    p.Int("MinValue", &T::GetMinValue,
          [](T* range, Integer v) {
              // Example: 0..100 is held and 200..300 is stored. The minimum 200 first lifts the
              // maximum to 201, is then accepted, and the stored maximum sets 300. At INT_MAX
              // there is no room above, and v + 1 would overflow.
              if (v >= range->GetMaxValue() && v < INT_MAX)
                  range->SetMaxValue(v + 1);
              range->SetMinValue(v);
          },
          TMvStored::Always());
    p.Int("MaxValue", &T::GetMaxValue, &T::SetMaxValue, TMvStored::Always());
    // After both limits, as in Assign, so that it is clamped to the stored range.
    p.Int("Position", &T::GetPosition, &T::SetPosition, TMvStored::Always());
}

void TMvTextOutline::DefineProperties(TFiler* filer)
{
    using T = TMvTextOutline;
    TMvPublished<T> p(filer, this);
    p.Color("Color", &T::GetColor, &T::SetColor, clNavy);
    p.Bool("Visible", &T::GetVisible, &T::SetVisible, true);
    p.Int("Width", &T::GetWidth, &T::SetWidth, 1);
}

void TMvRect::DefineProperties(TFiler* filer)
{
    using T = TMvRect;
    TMvPublished<T> p(filer, this);
    p.Int("Left", &T::GetLeft, &T::SetLeft, 0);
    p.Int("Top", &T::GetTop, &T::SetTop, 0);
    p.Int("Width", &T::GetWidth, &T::SetWidth, 0);
    p.Int("Height", &T::GetHeight, &T::SetHeight, 0);
}

void TMvFont3D::DefineProperties(TFiler* filer)
{
    using T = TMvFont3D;
    TMvPublished<T> p(filer, this);
    // With the default f3dNone, Paint draws the plain text once, and the depths below have no
    // effect.
    p.Enum("Style", &T::GetStyle, &T::SetStyle, MvFont3DStyleNames, f3dNone);
    p.Color("HighlightColor", &T::GetHighlightColor, &T::SetHighlightColor, clBtnHighlight);
    p.Color("ShadowColor", &T::GetShadowColor, &T::SetShadowColor, clBtnShadow);
    p.Int("HighlightDepth", &T::GetHighlightDepth, &T::SetHighlightDepth, 1);
    p.Int("ShadowDepth", &T::GetShadowDepth, &T::SetShadowDepth, 1);
}

void TMvGlyphs::DefineProperties(TFiler* filer)
{
    using T = TMvGlyphs;
    TMvPublished<T> p(filer, this);
    // The setter copies into the owned bitmap, so loading keeps pointers to it valid.
    p.Bitmap("Bitmap", &T::GetBitmap, &T::SetBitmap);
    p.Int("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs, TMvStored::Always());
}

