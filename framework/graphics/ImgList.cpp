// Image lists.
#include "framework/graphics/ImgList.h"

#include "framework/graphics/BitmapImpl.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include "framework/core/SysUtils.h"

#include <algorithm>

// Holds equally sized images as 32-bit pixel arrays and draws them on canvases. Slice cuts a
// bitmap into cells and gives masked or key-coloured pixels alpha 0; Add, AddMasked and Replace
// store its result. Draw recolours a copy of the stored pixels for the wanted style and blits
// that, so drawing leaves the list unchanged. The arrays fit only the FWidth and FHeight they were
// cut for, which is why a new size empties the list. Edits to the images and the drawing settings
// end in Change, which calls OnChange.
TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Assign(TPersistent* source)
{
    if (auto* list = dynamic_cast<TCustomImageList*>(source)) {
        FWidth = list->FWidth;
        FHeight = list->FHeight;
        FBkColor = list->FBkColor;
        FBlendColor = list->FBlendColor;
        FDrawingStyle = list->FDrawingStyle;
        FImageType = list->FImageType;
        FMasked = list->FMasked;
        // Size and images are copied together because the arrays are laid out by FWidth and
        // FHeight. Setting the fields directly also gives a single notification.
        FImages = list->FImages;
        Change();
        return;
    }
    TComponent::Assign(source);
}

void TCustomImageList::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomImageList::SetWidth(int value)
{
    if (value < 1)
        throw EInvalidOperation("Invalid image size");
    if (value == FWidth)
        return;
    FWidth = value;
    // The stored arrays have the old width as their row length and would be read askew with the
    // new one. Setting the current width returns above and keeps the images.
    FImages.clear();
    Change();
}

void TCustomImageList::SetHeight(int value)
{
    if (value < 1)
        throw EInvalidOperation("Invalid image size");
    if (value == FHeight)
        return;
    FHeight = value;
    FImages.clear();
    Change();
}

void TCustomImageList::SetBkColor(TColor value)
{
    if (value == FBkColor)
        return;
    FBkColor = value;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle value)
{
    if (value == FDrawingStyle)
        return;
    FDrawingStyle = value;
    Change();
}

void TCustomImageList::SetMasked(bool value)
{
    // The flag is used only while slicing, so images already in the list keep their transparency.
    if (value == FMasked)
        return;
    FMasked = value;
    Change();
}

bool TCustomImageList::Overlay(int imageIndex, int overlay)
{
    if (overlay < 0 || overlay >= static_cast<int>(FOverlays.size()) || imageIndex < 0 || imageIndex >= GetCount())
        return false;
    // Only the index is stored, so deleting or moving images later can change which image the slot
    // refers to.
    FOverlays[overlay] = imageIndex;
    return true;
}

int TCustomImageList::GetOverlayImage(int overlay) const
{
    // The stored index is checked again because the list may have shrunk since Overlay accepted
    // it.
    if (overlay < 0 || overlay >= static_cast<int>(FOverlays.size()) || FOverlays[overlay] >= GetCount())
        return -1;
    return FOverlays[overlay];
}

void TCustomImageList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EInvalidOperation("Invalid image list index " + IntToStr(index));
}

std::vector<TCustomImageList::TImage> TCustomImageList::Slice(TBitmap* image, TBitmap* mask, bool useColor,
                                                              TColor maskColor) const
{
    std::vector<TImage> result;
    if (!image || image->GetEmpty())
        return result;
    const TSurface s = image->Impl().GetSurface();
    const TSurface m = (mask && !mask->GetEmpty()) ? mask->Impl().GetSurface() : TSurface();
    const DWORD key = ColorToPixel(maskColor);
    // Columns that do not fill a cell are dropped: with 16-pixel cells a strip 50 wide gives 3
    // images and loses 2 columns. A strip narrower than one cell still gives one image.
    const int count = std::max(1, s.Width / FWidth);
    for (int i = 0; i < count; ++i) {
        TImage one;
        // Everything starts transparent, so the parts of a cell that the source does not reach
        // stay so.
        one.Argb.assign(static_cast<size_t>(FWidth) * FHeight, 0);
        for (int y = 0; y < FHeight && y < s.Height; ++y)
            for (int x = 0; x < FWidth; ++x) {
                const int sx = i * FWidth + x;
                if (sx >= s.Width)
                    continue;
                const DWORD p = s.Get(sx, y);
                // With a key colour the mask is not consulted. Otherwise a mask pixel of any
                // colour but black makes the image pixel transparent, and where the mask does not
                // reach, the pixel stays opaque.
                bool transparent = false;
                if (useColor)
                    transparent = p == key;
                else if (m.Valid() && sx < m.Width && y < m.Height)
                    transparent = (m.Get(sx, y) & 0xFFFFFF) != 0;
                // In a list that is not masked, the key and the mask have no effect and the pixel
                // is stored opaque.
                if (FMasked && transparent)
                    continue;
                // Alpha is forced to 255, so a stored pixel is either fully opaque or 0, and Draw
                // can test the top byte alone.
                one.Argb[static_cast<size_t>(y) * FWidth + x] = 0xFF000000u | p;
            }
        result.push_back(std::move(one));
    }
    return result;
}

// Returns the index of the first new image, or -1 if there was nothing to add. A strip of 3 added
// to a list of 2 returns 2 and fills indexes 2 to 4.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask)
{
    std::vector<TImage> images = Slice(image, mask, false, clNone);
    if (images.empty())
        return -1;
    const int first = GetCount();
    FImages.insert(FImages.end(), images.begin(), images.end());
    Change();
    return first;
}

// Like Add, but pixels equal to maskColor become transparent instead of those marked by a mask
// bitmap.
int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    std::vector<TImage> images = Slice(image, nullptr, true, maskColor);
    if (images.empty())
        return -1;
    const int first = GetCount();
    FImages.insert(FImages.end(), images.begin(), images.end());
    Change();
    return first;
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask)
{
    CheckIndex(index);
    std::vector<TImage> images = Slice(image, mask, false, clNone);
    if (images.empty())
        return;
    // Only the first cell is used, however wide the bitmap is, so the count and the other indexes
    // do not change.
    FImages[static_cast<size_t>(index)] = images.front();
    Change();
}

void TCustomImageList::Delete(int index)
{
    CheckIndex(index);
    FImages.erase(FImages.begin() + index);
    Change();
}

void TCustomImageList::Clear()
{
    if (FImages.empty())
        return;
    FImages.clear();
    Change();
}

void TCustomImageList::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex)
        return;
    // Copied out first, because the erase destroys the element. newIndex is the place in the
    // finished list: moving 0 to 2 in A B C D leaves B C D, then gives B C A D.
    TImage image = FImages[static_cast<size_t>(curIndex)];
    FImages.erase(FImages.begin() + curIndex);
    FImages.insert(FImages.begin() + newIndex, image);
    Change();
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled)
{
    Draw(canvas, x, y, index, FDrawingStyle, FImageType, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled)
{
    // A bad index draws nothing here, whereas the editing methods raise an exception through
    // CheckIndex.
    if (!canvas || index < 0 || index >= GetCount())
        return;
    TCanvasImpl& target = canvas->Impl();
    if (!target.HasTarget())
        canvas->GetHandle();
    const TImage& image = FImages[static_cast<size_t>(index)];
    std::vector<DWORD> argb = image.Argb;
    // The mask form takes precedence over the disabled look and the style. Opaque pixels turn
    // black and transparent ones solid white, so the whole cell is painted.
    if (type == itMask) {
        for (DWORD& p : argb)
            p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    } else if (!enabled) {
        // Greyed out: the silhouette in the highlight colour one pixel down-right, then in the shadow colour.
        std::vector<DWORD> light(argb.size(), 0), dark(argb.size(), 0);
        const DWORD highlight = 0xFF000000u | ColorToPixel(clBtnHighlight);
        const DWORD shadow = 0xFF000000u | ColorToPixel(clBtnShadow);
        for (size_t i = 0; i < argb.size(); ++i)
            if (argb[i] >> 24) {
                light[i] = highlight;
                dark[i] = shadow;
            }
        // The highlight goes first, so that the shadow drawn next covers it and leaves only an
        // edge at the lower right.
        target.BlitAlpha(target.ToDeviceArea(TRect{x + 1, y + 1, x + 1 + FWidth, y + 1 + FHeight}), light.data(), FWidth, FHeight);
        target.BlitAlpha(target.ToDeviceArea(TRect{x, y, x + FWidth, y + FHeight}), dark.data(), FWidth, FHeight);
        return;
    } else if (style == dsNormal && FBkColor != clNone) {
        const DWORD bk = 0xFF000000u | ColorToPixel(FBkColor);
        // Only dsNormal fills the transparent pixels with the background colour; in the other
        // styles the canvas shows through.
        for (DWORD& p : argb)
            if (!(p >> 24))
                p = bk;
    } else if ((style == dsFocus || style == dsSelected) && FBlendColor != clNone) {
        // Selected images are mixed half and half with the blend colour.
        const DWORD blend = ColorToPixel(FBlendColor == clDefault ? clHighlight : FBlendColor);
        for (DWORD& p : argb)
            if (p >> 24) {
                DWORD out = 0xFF000000u;
                // Each channel is averaged separately, so no carry runs into its neighbour; 0xFF
                // with 0x80 gives 191, which is 0xBF.
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((p >> shift) & 0xFF) + ((blend >> shift) & 0xFF)) / 2) << shift;
                p = out;
            }
    }
    target.BlitAlpha(target.ToDeviceArea(TRect{x, y, x + FWidth, y + FHeight}), argb.data(), FWidth, FHeight);
}

void TCustomImageList::GetBitmap(int index, TBitmap* image)
{
    // A null bitmap returns before the index is checked, so it never raises an exception.
    if (!image)
        return;
    CheckIndex(index);
    image->SetSize(FWidth, FHeight);
    TCanvas* canvas = image->GetCanvas();
    // The background is painted first and the image drawn over it transparently, so it shows
    // wherever the image has alpha 0. SetColor also makes a clear brush solid.
    canvas->GetBrush()->SetColor(FBkColor);
    canvas->FillRect(Rect(0, 0, FWidth, FHeight));
    Draw(canvas, 0, 0, index, dsTransparent, itImage, true);
}
