// The effect label (see Mvlabel.h).

#include "controls/instruments/Mvlabel.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvsysutils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Draws a caption at an angle on an off-screen canvas, in one of four styles, and can fill the
// letters with a stretched bitmap. Setters for colours and placement ask for a repaint, while a
// new angle, font or caption updates the bounds, since it alters the room the text needs. The size
// query and the paint both measure the text first, because sizing and layout work from the stored
// width and height. Stream reading goes through the same setters, and the bounds are updated once
// more after loading.
TMvLabel::TMvLabel(TComponent* owner) : TMvGraphicImageControl(owner), FBitmap(std::make_unique<TBitmap>())
{
    SetControlStyle(GetControlStyle() + csSetCaption + csOpaque);
    SetBounds(0, 0, 100, 25);
    SetColor(clBtnFace);
    GetFont()->SetName("Arial");
    GetFont()->SetSize(14);
    // GetBitmap hands out the object itself, so the label listens to it in order to follow changes
    // made in place.
    FBitmap->OnChange = [this](TObject* sender) { BitmapChanged(sender); };
}

TMvLabel::~TMvLabel()
{
    // FBitmap is destroyed only after this body, so its handler is cleared to keep a late change
    // from reaching a label being torn down.
    FBitmap->OnChange = nullptr;
}

void TMvLabel::SetAlignment(TAlignment value) { SetAndRepaint(FAlignment, value); }
void TMvLabel::SetColorHighlight(TColor value) { SetAndRepaint(FColorHighlight, value); }
void TMvLabel::SetColorShadow(TColor value) { SetAndRepaint(FColorShadow, value); }
void TMvLabel::SetStyle(TMvLabelStyle value) { SetAndRepaint(FStyle, value); }
void TMvLabel::SetLayout(TTextLayout value) { SetAndRepaint(FLayout, value); }
void TMvLabel::SetShadowDepth(Integer value) { SetAndRepaint(FShadowDepth, value); }

void TMvLabel::SetAngle(TMvTextAngle value)
{
    // A refused angle leaves the old one in place: 360 is ignored, not wrapped to 0.
    // GetLayoutCoords relies on this range for its quadrant tests.
    if (value == FAngle || value < 0 || value > 359)
        return;
    FAngle = value;
    // Kept in step with FAngle: size and layout calculate with the radians, the quadrant tests and
    // the canvas use the degrees.
    FRadians = value * std::numbers::pi / 180;
    UpdateControlBounds();
}

void TMvLabel::BitmapChanged(TObject*)
{
    UpdateControlCanvas();
}

void TMvLabel::FontChanged()
{
    UpdateControlBounds();
    TMvGraphicImageControl::FontChanged();
}

void TMvLabel::TextChanged()
{
    UpdateControlBounds();
    TMvGraphicImageControl::TextChanged();
}

// Also selects the label's font into the canvas, which Paint counts on. Paint turns the text only
// afterwards, since the stored size is that of level text.
void TMvLabel::MeasureText(TCanvas* canvas)
{
    canvas->SetFont(GetFont());
    const TPoint size = GetTextSize(canvas, GetCaption());
    FTextWidth = size.X;
    FTextHeight = size.Y;
}

bool TMvLabel::CanAutoSize(int& newWidth, int& newHeight)
{
    MeasureText(GetBitmapCanvas());
    // The box around turned text is |cos|*w + |sin|*h wide and |cos|*h + |sin|*w high, plus 2
    // pixels on each side. A 100 by 20 text at 30 degrees asks for 96 + 4 = 100 by 67 + 4 = 71.
    const double c = std::fabs(std::cos(FRadians));
    const double s = std::fabs(std::sin(FRadians));
    // A long caption asks for more than can be painted.
    const TSize size = DrawableSize(static_cast<Int64>(std::trunc(c * FTextWidth + s * FTextHeight)) + 4,
                                    static_cast<Int64>(std::trunc(c * FTextHeight + s * FTextWidth)) + 4);
    const TAlign align = GetAlign();
    if (align == alNone || align == alLeft || align == alRight)
        newWidth = size.cx;
    if (align == alNone || align == alTop || align == alBottom)
        newHeight = size.cy;
    return true;
}

// Finds the start point that puts the box of the turned text where alignment and layout want it.
// That point is the top left corner of the level text, and turning moves it to another part of the
// box, so each quadrant needs its own offsets.
void TMvLabel::GetLayoutCoords(int& x, int& y)
{
    const double c = std::cos(FRadians);
    const double s = std::sin(FRadians);
    const double ac = std::fabs(c);
    const double as = std::fabs(s);
    const int tw = FTextWidth;
    const int th = FTextHeight;
    const int cw = GetClientWidth();
    const int ch = GetClientHeight();
    const bool leftHalf = FAngle > 90 && FAngle < 270;
    const bool lowerHalf = FAngle > 180;
    const bool upperHalf = FAngle < 180;

    // The smallest start that keeps the box 2 pixels inside the left edge. Between 90 and 270
    // degrees the text runs leftwards, and past 180 its height leans left too. At 180 degrees a
    // 100 by 20 text starts at x = 102.
    int minX = 2;
    if (leftHalf)
        minX += static_cast<int>(std::trunc(ac * tw));
    if (lowerHalf)
        minX += static_cast<int>(std::trunc(as * th));
    switch (FAlignment) {
    case taLeftJustify:
        x = minX;
        break;
    case taRightJustify:
        x = cw - (static_cast<int>(std::trunc(ac * tw + as * th)) + 2);
        if (leftHalf)
            x += static_cast<int>(std::trunc(ac * tw));
        if (lowerHalf)
            x += static_cast<int>(std::trunc(as * th));
        break;
    case taCenter:
        // The signed cosine and sine already carry the direction, so centring needs no quadrant
        // tests.
        x = static_cast<int>(std::trunc(cw / 2.0 - c * tw / 2 - s * th / 2));
        break;
    }
    // Text too wide for the control keeps its left edge in view and loses the right.
    x = std::max(minX, x);

    switch (FLayout) {
    case tlTop:
        y = 2;
        if (upperHalf)
            y += static_cast<int>(std::trunc(as * tw));
        if (leftHalf)
            y += static_cast<int>(std::trunc(ac * th));
        break;
    case tlCenter:
        y = static_cast<int>(std::trunc(ch / 2.0 - c * th / 2 + s * tw / 2));
        break;
    case tlBottom:
        y = ch - (static_cast<int>(std::trunc(ac * th + as * tw)) + 2);
        if (upperHalf)
            y += static_cast<int>(std::trunc(as * tw));
        if (leftHalf)
            y += static_cast<int>(std::trunc(ac * th));
        break;
    }
}

void TMvLabel::Paint()
{
    ClearBitmapCanvas();
    TCanvas* canvas = GetBitmapCanvas();
    MeasureText(canvas);
    SetCanvasTextAngle(canvas, FAngle);
    int x = 0, y = 0;
    GetLayoutCoords(x, y);
    const AnsiString caption = GetCaption();
    switch (FStyle) {
    case lsNone:
        // The colour first: setting a colour turns a clear brush solid again.
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
        canvas->TextOut(x, y, caption);
        break;
    case lsRaised:
        // Raised and lowered differ only in the order of the two colours.
        Draw3DText(canvas, x, y, caption, FColorHighlight, FColorShadow);
        break;
    case lsLowered:
        Draw3DText(canvas, x, y, caption, FColorShadow, FColorHighlight);
        break;
    case lsShadow:
        DrawShadowTextExt(canvas, x, y, caption, FColorShadow, FShadowDepth, FShadowDepth);
        break;
    }
    // Comes after the style's drawing and repeats its origin and angle, so that the picture lands
    // on the same letters.
    if (!FBitmap->GetEmpty())
        StretchPaintOnText(canvas, GetClientRect(), x, y, caption, FBitmap.get(), FAngle);
    TMvGraphicImageControl::Paint();
}

// --- in the component stream ---

namespace {
constexpr const char* LabelAlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// In the order of TMvLabelStyle, as Enum is given no other link between name and value.
constexpr const char* LabelStyleNames[] = {"lsNone", "lsRaised", "lsLowered", "lsShadow"};
constexpr const char* TextLayoutNames[] = {"tlTop", "tlCenter", "tlBottom"};
}  // namespace

void TMvLabel::Loaded()
{
    TMvGraphicImageControl::Loaded();
    UpdateControlBounds();
}

void TMvLabel::DefineProperties(TFiler* filer)
{
    using T = TMvLabel;
    TMvGraphicImageControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The defaults of the label's own fields repeat their initialisers in the class. Change both
    // together: a property missing from a stream keeps its initial value.
    p.Enum("Alignment", &T::GetAlignment, &T::SetAlignment, LabelAlignmentNames, taCenter);
    p.Color("ColorHighlight", &T::GetColorHighlight, &T::SetColorHighlight, clWhite);
    p.Color("ColorShadow", &T::GetColorShadow, &T::SetColorShadow, clGray);
    p.Enum("Style", &T::GetStyle, &T::SetStyle, LabelStyleNames, lsRaised);
    p.Enum("Layout", &T::GetLayout, &T::SetLayout, TextLayoutNames, tlCenter);
    p.Int("ShadowDepth", &T::GetShadowDepth, &T::SetShadowDepth, 2);
    p.Bitmap("Bitmap", &T::GetBitmap, &T::SetBitmap);
    p.Int("Angle", &T::GetAngle, &T::SetAngle, 0);
    p.Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false);
}
