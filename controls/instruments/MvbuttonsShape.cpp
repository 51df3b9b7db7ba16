// The shape button (see Mvbuttons.h): its up and down images ring the picture's opaque pixels with a
// one-pixel bevel and a one-pixel black ring, and its hit mask is the picture's shape.

#include "controls/instruments/Mvbuttons.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/Filer.h"
#include "framework/graphics/Cursors.h"

#include <vector>

namespace {

// Ring 1 and ring 2, each a bottom-right and a top-left side: p lies on a side's band when the picture's
// shape is at p - o for one of the side's offsets o.
const std::vector<TPoint> Ring1BottomRight{{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
const std::vector<TPoint> Ring1TopLeft{{-1, 0}, {-1, -1}, {0, -1}};
const std::vector<TPoint> Ring2BottomRight{{2, -2}, {2, -1}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {-1, 2}, {-2, 2}};
const std::vector<TPoint> Ring2TopLeft{{-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}};

// A bitmap's pixels as one array, read once: the band tests many neighbours of every pixel.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Data;

    explicit TPixels(TBitmap* bitmap) : Width(bitmap->GetWidth()), Height(bitmap->GetHeight())
    {
        Data.resize(static_cast<size_t>(Width) * Height);
        TCanvas* canvas = bitmap->GetCanvas();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                Data[static_cast<size_t>(y) * Width + x] = canvas->GetPixels(x, y);
    }
    TColor At(int x, int y) const { return Data[static_cast<size_t>(y) * Width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
};

// Every black pixel of the band mask takes colour in dest.
void PaintBand(TBitmap* dest, TBitmap* bandMask, TColor colour)
{
    const TPixels band(bandMask);
    TCanvas* canvas = dest->GetCanvas();
    for (int y = 0; y < band.Height; ++y)
        for (int x = 0; x < band.Width; ++x)
            if (band.At(x, y) == clBlack)
                canvas->SetPixels(x, y, colour);
}

}  // namespace

TColor BevelColor(bool down, bool topLeft)
{
    return topLeft != down ? clBtnHighlight : clBtnShadow;
}

TBitmap* CopyAsMask(TBitmap* bitmap, TColor colour)
{
    auto* mask = new TBitmap();
    mask->Assign(bitmap);
    mask->Mask(colour);
    return mask;
}

TBitmap* MakeBandMask(TBitmap* source, TBitmap* current, const std::vector<TPoint>& offsets, TColor colour)
{
    const TPixels picture(source);
    const TPixels snapshot(current);
    auto* mask = new TBitmap();
    mask->SetPixelFormat(pf32bit);
    mask->SetSize(snapshot.Width, snapshot.Height);
    TCanvas* canvas = mask->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, snapshot.Width, snapshot.Height));
    for (int y = 0; y < snapshot.Height; ++y)
        for (int x = 0; x < snapshot.Width; ++x) {
            if (snapshot.At(x, y) != colour)
                continue;
            for (const TPoint& o : offsets) {
                const int sx = x - o.X;
                const int sy = y - o.Y;
                if (picture.Inside(sx, sy) && picture.At(sx, sy) != colour) {
                    canvas->SetPixels(x, y, clBlack);
                    break;
                }
            }
        }
    return mask;
}

void Create3DBitmap(TBitmap* picture, bool down, TBitmap* dest)
{
    const TColor t = picture->GetTransparentColor();
    dest->Assign(picture);
    dest->SetPixelFormat(pf32bit);
    for (int ring = 1; ring <= 2; ++ring) {
        // Both sides of a ring look at the picture as it was when the ring began.
        std::unique_ptr<TBitmap> snapshot(new TBitmap());
        snapshot->Assign(dest);
        const auto& bottomRight = ring == 1 ? Ring1BottomRight : Ring2BottomRight;
        const auto& topLeft = ring == 1 ? Ring1TopLeft : Ring2TopLeft;
        // The down image has no black ring on its bottom-right side.
        if (!(down && ring == 2)) {
            std::unique_ptr<TBitmap> band(MakeBandMask(picture, snapshot.get(), bottomRight, t));
            PaintBand(dest, band.get(), ring == 1 ? BevelColor(down, false) : clBlack);
        }
        std::unique_ptr<TBitmap> band(MakeBandMask(picture, snapshot.get(), topLeft, t));
        PaintBand(dest, band.get(), ring == 1 ? BevelColor(down, true) : clBlack);
    }
}

TMvShapeBtn::TMvShapeBtn(TComponent* owner)
    : TMvGraphicImageControl(owner),
      FBitmap(std::make_unique<TBitmap>()),
      FUpImage(std::make_unique<TBitmap>()),
      FDownImage(std::make_unique<TBitmap>()),
      FMaskBitmap(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 50, 50);
    SetControlStyle(GetControlStyle() + csCaptureMouse + csOpaque - csDoubleClicks);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetParentFont(true);
    SetTransparent(false);
    FBitmap->OnChange = [this](TObject* sender) { BitmapChanged(sender); };
}

TMvShapeBtn::~TMvShapeBtn()
{
    FBitmap->OnChange = nullptr;
}

void TMvShapeBtn::Loaded()
{
    TMvGraphicImageControl::Loaded();
    CreateMaskBitmap();
}

void TMvShapeBtn::SetBounds(int left, int top, int width, int height)
{
    // The button always has its picture's size.
    if (!Loading() && FBitmap && !FBitmap->GetEmpty()) {
        width = FBitmap->GetWidth();
        height = FBitmap->GetHeight();
    }
    TMvGraphicImageControl::SetBounds(left, top, width, height);
}

void TMvShapeBtn::CreateMaskBitmap()
{
    if (FBitmap->GetEmpty())
        return;
    std::unique_ptr<TBitmap> mask(CopyAsMask(FBitmap.get(), FBitmap->GetTransparentColor()));
    FMaskBitmap->Assign(mask.get());
}

void TMvShapeBtn::BitmapChanged(TObject*)
{
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    if (!Loading() && !ComponentState().Contains(csReading)) {
        if (FBitmap->GetEmpty()) {
            FUpImage->SetSize(0, 0);
            FDownImage->SetSize(0, 0);
        } else {
            const TCursor saved = Screen->GetCursor();
            Screen->SetCursor(crHourGlass);
            try {
                Create3DBitmap(FBitmap.get(), false, FUpImage.get());
                Create3DBitmap(FBitmap.get(), true, FDownImage.get());
                CreateMaskBitmap();
            } catch (...) {
                Screen->SetCursor(saved);
                throw;
            }
            Screen->SetCursor(saved);
        }
    }
    UpdateControlCanvas();
}

bool TMvShapeBtn::PtInMask(int x, int y) const
{
    // Outside the mask (an old mask kept for an emptied picture, or a point past its edge) never hits.
    if (x < 0 || y < 0 || x >= FMaskBitmap->GetWidth() || y >= FMaskBitmap->GetHeight())
        return false;
    return FMaskBitmap->GetCanvas()->GetPixels(x, y) == clBlack;
}

void TMvShapeBtn::ReadBitmapData(TStream* stream)
{
    // A button without a picture stores two empty images. Both images are read before either is taken,
    // so a damaged second image leaves the button as it was.
    auto read = [stream] {
        auto image = std::make_unique<TBitmap>();
        if (!SkipEmptyBitmapImage(stream))
            image->LoadFromStream(stream);
        return image;
    };
    auto up = read();
    auto down = read();
    FUpImage->Assign(up.get());
    FDownImage->Assign(down.get());
}

void TMvShapeBtn::DefineProperties(TFiler* filer)
{
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<TMvShapeBtn> p(filer, this);
    p.Bitmap("Bitmap", &TMvShapeBtn::GetBitmap, &TMvShapeBtn::SetBitmap);
    p.Bool("Transparent", &TMvShapeBtn::GetTransparent, &TMvShapeBtn::SetTransparent, TMvStored::Always());
    // The built images follow the picture they were built from, so that reading them replaces the build.
    filer->DefineBinaryProperty(
        "BitmapData", [this](TStream* stream) { ReadBitmapData(stream); },
        [this](TStream* stream) { WriteBitmapData(stream); }, true);
}

void TMvShapeBtn::WriteBitmapData(TStream* stream)
{
    FUpImage->SaveToStream(stream);
    FDownImage->SaveToStream(stream);
}

void TMvShapeBtn::Paint()
{
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    TBitmap* image = FDown ? FDownImage.get() : FUpImage.get();
    if (!image->GetEmpty()) {
        TRect dest = Rect(0, 0, GetWidth(), GetHeight());
        if (FDown) {
            dest.Left += 1;
            dest.Top += 1;
            dest.Right += 1;
            dest.Bottom += 1;
        }
        // The colour first: setting a colour turns a clear brush solid again.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
        canvas->BrushCopy(dest, image, Rect(0, 0, image->GetWidth(), image->GetHeight()), GetColor());
    }
    if (!GetCaption().empty()) {
        TRect r = GetClientRect();
        if (FDown) {
            r.Left += 1;
            r.Top += 1;
            r.Right += 1;
            r.Bottom += 1;
        }
        canvas->SetFont(GetFont());
        canvas->GetBrush()->SetStyle(bsClear);
        DrawText(canvas->GetHandle(), GetCaption(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    ShowDesignFrame(canvas);
    TMvGraphicImageControl::Paint();
}

void TMvShapeBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && GetEnabled() && PtInMask(x, y)) {
        FHeld = true;
        FDown = true;
        UpdateControlCanvas();
    }
    TMvGraphicImageControl::MouseDown(button, shift, x, y);
}

void TMvShapeBtn::MouseMove(TShiftState shift, int x, int y)
{
    const bool down = FHeld && PtInMask(x, y);
    if (down != FDown) {
        FDown = down;
        UpdateControlCanvas();
    }
    TMvGraphicImageControl::MouseMove(shift, x, y);
}

void TMvShapeBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    bool inside = false;
    if (FHeld) {
        inside = PtInMask(x, y);
        FHeld = false;
        FDown = false;
        UpdateControlCanvas();
    }
    TMvGraphicImageControl::MouseUp(button, shift, x, y);
    if (inside)
        TMvGraphicImageControl::Click();
}

void TMvShapeBtn::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR) {
        if (GetEnabled() && IsAccel(static_cast<Word>(message.WParam), GetCaption())) {
            TMvGraphicImageControl::Click();
            message.Result = 1;
            return;
        }
    }
    TMvGraphicImageControl::Dispatch(message);
}

void TMvShapeBtn::CMFontChanged(TMessage& message)
{
    TMvGraphicImageControl::CMFontChanged(message);
    UpdateControlCanvas();
}

void TMvShapeBtn::CMTextChanged(TMessage& message)
{
    TMvGraphicImageControl::CMTextChanged(message);
    UpdateControlCanvas();
}

void TMvShapeBtn::CMSysColorChange(TMessage& message)
{
    TMvGraphicImageControl::CMSysColorChange(message);
    BitmapChanged(this);
}
