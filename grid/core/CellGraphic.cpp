// The graphic of a string grid cell: its fields per kind, what it owns, and the size of a picture.
#include "grid/core/CellGraphic.h"

#include "grid/support/Gxobj.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// Describes what one cell shows: CellType names the kind, and a small set of shared fields is
// given a meaning by that kind. CellIndex, for instance, is a packed size for buttons, a margin
// for pictures and an index for image lists, so a field can be read only together with CellType.
// The Set methods store the pointers they are given, and CellType and CellCreated together decide
// in FreeOwned what is deleted. GetPictureSize later reads back the margin and stretch mode that
// SetPictureOf stored.
TCellGraphic::~TCellGraphic() { FreeOwned(); }

void TCellGraphic::FreeOwned()
{
    // An image index list is always owned, because SetMultiImage makes it here; the other kinds
    // are owned only when CellCreated is set. An object of a kind not listed is left to whoever
    // holds it.
    const bool ownsObject = CellType == ctImages ||
                            (CellCreated && (CellType == ctBitmap || CellType == ctRadio || CellType == ctPicture ||
                                             CellType == ctFilePicture || CellType == ctBitButton));
    if (ownsObject)
        delete FObject;
    if (CellCreated && CellType == ctIcon)
        delete FIcon;
    // Both pointers are cleared, owned or not, so a second call, such as the destructor's, has
    // nothing left to delete.
    FObject = nullptr;
    FIcon = nullptr;
}

// Copies the descriptive fields but not FObject or FIcon: two graphics holding the same owned
// pointer would each delete it. A source of another class is passed to the base class.
void TCellGraphic::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TCellGraphic*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    CellType = other->CellType;
    CellVAlign = other->CellVAlign;
    CellHAlign = other->CellHAlign;
    CellIndex = other->CellIndex;
    CellTransparent = other->CellTransparent;
    CellValue = other->CellValue;
    CellAngle = other->CellAngle;
    CellBoolean = other->CellBoolean;
    CellErrFrom = other->CellErrFrom;
    CellErrLen = other->CellErrLen;
    CellText = other->CellText;
    CellCreated = other->CellCreated;
}

void TCellGraphic::SetBitmap(TBitmap* bitmap, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CellType = ctBitmap;
    FObject = bitmap;
    CellTransparent = transparent;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetButton(int width, int height, const AnsiString& caption, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CellType = ctButton;
    // Each side has 16 bits: a size beyond them is the largest they hold, a negative one none.
    const auto side = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 0xFFFF)); };
    // Width takes the low 16 bits and height the high ones: 80 by 25 gives 80 + 25 * 65536 =
    // 1638480. The shift is done unsigned because a height of 32768 or more reaches the top bit;
    // CellIndex is then negative and must be unpacked as unsigned.
    CellIndex = static_cast<int>(side(width) | (side(height) << 16));
    CellText = caption;
    CellBoolean = false;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetBitButton(int width, int height, const AnsiString& caption, TBitmap* glyph, TCellHAlign hAlign,
                                TCellVAlign vAlign)
{
    SetButton(width, height, caption, hAlign, vAlign);
    // Must follow SetButton, which sets the kind to ctButton.
    CellType = ctBitButton;
    FObject = glyph;
}

void TCellGraphic::SetPicture(TPicture* picture, bool transparent, TStretchMode stretchMode, int margin,
                              TCellHAlign hAlign, TCellVAlign vAlign)
{
    SetPictureOf(ctPicture, picture, transparent, stretchMode, margin, hAlign, vAlign);
}

void TCellGraphic::SetFilePicture(TFilePicture* picture, bool transparent, TStretchMode stretchMode, int margin,
                                  TCellHAlign hAlign, TCellVAlign vAlign)
{
    SetPictureOf(ctFilePicture, picture, transparent, stretchMode, margin, hAlign, vAlign);
}

// A picture kept in memory or one read from its file when drawn: the same fields, another kind.
void TCellGraphic::SetPictureOf(TCellType type, TObject* picture, bool transparent, TStretchMode stretchMode, int margin,
                                TCellHAlign hAlign, TCellVAlign vAlign)
{
    CellType = type;
    FObject = picture;
    CellTransparent = transparent;
    // The stretch mode travels in the angle field and the margin in CellIndex; GetPictureSize
    // casts the first back to TStretchMode.
    CellAngle = stretchMode;
    CellIndex = margin;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetCheckBox(bool checked, bool data, bool transparent, TCellHAlign hAlign, TCellVAlign vAlign)
{
    // The data flag changes only the kind; the checked state is kept in CellBoolean either way.
    CellType = data ? ctDataCheckBox : ctCheckBox;
    CellBoolean = checked;
    CellTransparent = transparent;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetIcon(TIcon* icon, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CellType = ctIcon;
    FIcon = icon;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetDataImage(int offset, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CellType = ctDataImage;
    CellIndex = offset;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetImageIdx(int index, TCellHAlign hAlign, TCellVAlign vAlign)
{
    CellType = ctImageList;
    CellIndex = index;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::SetMultiImage(int col, int row, int dir, TCellHAlign hAlign, TCellVAlign vAlign,
                                 std::function<void(TObject*, int, int)> onChange)
{
    // The kind has to be tested before it is overwritten below: it tells that FObject is an
    // earlier list, which this call replaces.
    if (CellType == ctImages)
        delete FObject;
    CellType = ctImages;
    CellBoolean = dir == 0;
    auto* list = new TIntList(col, row);
    list->OnChange = std::move(onChange);
    FObject = list;
    CellCreated = true;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

// Brings the angle into 0 to 360, both ends included: -90 becomes 270, 450 becomes 90, while 360
// stays and 720 ends at 360.
void TCellGraphic::SetAngle(int degrees)
{
    CellType = ctRotated;
    while (degrees < 0)
        degrees += 360;
    while (degrees > 360)
        degrees -= 360;
    CellAngle = degrees;
}

// Returns the size to draw a picture at in an area of width by height. The result passed in comes
// back unchanged when the graphic holds no picture of these two kinds or the stretch mode is none
// of the known ones.
TPoint TCellGraphic::GetPictureSize(int width, int height, bool, TPoint result) const
{
    int w = 0, h = 0;
    if (CellType == ctPicture && GetPicture()) {
        w = GetPicture()->GetWidth();
        h = GetPicture()->GetHeight();
    } else if (CellType == ctFilePicture && GetFilePicture()) {
        w = GetFilePicture()->GetWidth();
        h = GetFilePicture()->GetHeight();
    } else {
        return result;
    }
    // The room inside the margin, and every size made from it, stay inside the int range whatever the
    // margin and the area.
    auto bounded = [](double value) {
        // The clamp must come before the cast, because converting a double outside the int range
        // is undefined.
        return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    };
    // The margin is taken off once per side length, not once per edge: an area of 100 by 60 with
    // margin 10 leaves a = 90 and b = 50.
    const int a = bounded(static_cast<double>(width) - CellIndex), b = bounded(static_cast<double>(height) - CellIndex);
    auto fitted = [&](bool capAtOne) {
        // An empty picture gets the ratio 1, which avoids a division by zero.
        double rx = w < 1 || h < 1 ? 1.0 : static_cast<double>(a) / w;
        double ry = w < 1 || h < 1 ? 1.0 : static_cast<double>(b) / h;
        if (capAtOne) {
            rx = std::min(rx, 1.0);
            ry = std::min(ry, 1.0);
        }
        // The smaller ratio wins, so the picture fits both ways. With room 90 by 50, a 180 by 50
        // picture has ratios 0.5 and 1 and becomes 90 by 25; a 40 by 100 one has 2.25 and 0.5 and
        // becomes 20 by 50.
        if (rx >= ry)
            return TPoint{bounded(std::round(w * ry)), b};
        return TPoint{a, bounded(std::round(h * rx))};
    };
    switch (static_cast<TStretchMode>(CellAngle)) {
    case noStretch:
        return {w, h};
    case Stretch:
        return {a, b};
    case StretchWithAspectRatio:
        return fitted(false);
    case Shrink:
        // A picture that fits keeps its size; once either side is too large, both sides take the
        // room's, without regard to proportions.
        return a >= w && b >= h ? TPoint{w, h} : TPoint{a, b};
    case ShrinkWithAspectRatio:
        return a >= w && b >= h ? TPoint{w, h} : fitted(true);
    }
    return result;
}

// These getters go by the object's real class, not by CellType, and give null for a mismatch or
// when nothing is set, so callers must check.
TBitmap* TCellGraphic::GetBitmap() const { return dynamic_cast<TBitmap*>(FObject); }
TPicture* TCellGraphic::GetPicture() const { return dynamic_cast<TPicture*>(FObject); }
TFilePicture* TCellGraphic::GetFilePicture() const { return dynamic_cast<TFilePicture*>(FObject); }
TStrings* TCellGraphic::GetStrings() const { return dynamic_cast<TStrings*>(FObject); }
TIntList* TCellGraphic::GetImages() const { return dynamic_cast<TIntList*>(FObject); }
