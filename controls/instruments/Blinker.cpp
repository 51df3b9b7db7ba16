// The blinking lamp (see Blinker.h).

#include "controls/instruments/Blinker.h"

#include "controls/instruments/MvStreaming.h"

#include <algorithm>

// Draws a bevelled lamp and blinks it on a window timer. FLit is the steady state that On and Off
// set, FShown the state on screen; while FBlink is set each tick flips FShown, and when blinking
// ends FShown returns to FLit. Paint takes its colour from FaceColor and its rectangle from
// LampRect. The timer belongs to the window, so CreateWnd starts it again and WM_DESTROY drops it.
TBlinker::TBlinker(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(GetLeft(), GetTop(), 50, 40);
}

TBlinker::~TBlinker()
{
    // The window goes with the base class, after this class's WM_DESTROY handling can run: stop the
    // timer here so no tick reaches a half-destroyed lamp.
    StopTimer();
}

void TBlinker::On()
{
    // FShown is tested too, because a blinking lamp can be lit but in its dark phase; On then
    // shows it at once.
    if (FLit && FShown)
        return;
    FLit = true;
    FShown = true;
    Invalidate();
}

void TBlinker::Off()
{
    if (!FLit)
        return;
    FLit = false;
    FShown = false;
    Invalidate();
}

void TBlinker::Frekvency(int n)
{
    if (n <= 0)
        return;
    // The cap keeps the integer division from giving 0: n = 3 gives 333 ms, n = 5000 counts as
    // 1000 and gives 1 ms.
    SetPeriod(1000 / std::min(n, 1000));
}

void TBlinker::SetBlink(bool value)
{
    if (value == FBlink)
        return;
    FBlink = value;
    if (value) {
        // A lamp read from a stream before it has a parent gets its window, and with it the timer, later.
        if (HandleAllocated() || GetParent() || !ComponentState().Contains(csLoading))
            StartTimer();
    } else {
        StopTimer();
        FShown = FLit;
    }
    Invalidate();
}

void TBlinker::SetPeriod(Integer value)
{
    value = std::max(value, 1);
    if (value == FPeriod)
        return;
    FPeriod = value;
    // A running timer keeps its old interval until it is set again, so a blinking lamp restarts it
    // here.
    if (FBlink) {
        StopTimer();
        StartTimer();
    }
}

void TBlinker::SetShape(TShapeType value)
{
    if (value == FShape)
        return;
    FShape = value;
    Invalidate();
}

void TBlinker::SetOnColor(TColor value)
{
    if (value == FOnColor)
        return;
    FOnColor = value;
    Invalidate();
}

void TBlinker::SetOffColor(TColor value)
{
    if (value == FOffColor)
        return;
    FOffColor = value;
    Invalidate();
}

// Setting a timer with the same window and id replaces the earlier one, so a second call still
// leaves one timer, now with the current FPeriod. The id is 0 after WM_DESTROY and is restored
// here.
void TBlinker::StartTimer()
{
    if (FTimerId == 0)
        FTimerId = 1;
    SetTimer(GetHandle(), static_cast<UINT>(FTimerId), static_cast<UINT>(FPeriod));
}

void TBlinker::StopTimer()
{
    if (HandleAllocated() && FTimerId != 0)
        KillTimer(GetHandle(), static_cast<UINT>(FTimerId));
}

void TBlinker::WMTimer(TWMTimer&)
{
    // Works as an exclusive or: with FBlink true the state flips, with FBlink false it stays, so a
    // tick still queued when blinking stops cannot disturb the steady state.
    FShown = FShown != FBlink;
    Invalidate();
}

void TBlinker::CreateWnd()
{
    TCustomControl::CreateWnd();
    if (FBlink)
        StartTimer();
}

void TBlinker::WndProc(TMessage& message)
{
    // Done before the base class sees the message, while the handle still names the window that
    // has the timer.
    if (message.Msg == WM_DESTROY) {
        StopTimer();
        FTimerId = 0;
    }
    TCustomControl::WndProc(message);
}

TColor TBlinker::FaceColor() const
{
    // A system colour is resolved first: clearing the top bit of each channel of 0x80xxxxxx would give
    // a near-black lamp instead of a darker one.
    const Integer rgb = ColorToRGB(FOnColor);
    // Clearing bit 7 takes 128 off each channel that has it: yellow 0x00FFFF becomes 0x007F7F,
    // while a channel below 128 keeps its value.
    return static_cast<TColor>(FShown ? rgb : (rgb & 0x7F7F7F));
}

TRect TBlinker::LampRect() const
{
    const int w = GetWidth();
    const int h = GetHeight();
    TRect r = Rect(0, 0, w, h);
    if (FShape == stSquare || FShape == stCircle || FShape == stRoundSquare) {
        // In the default 50 x 40 control the square runs from 25 - 20 = 5 to 25 + 20 = 45.
        if (h < w) {
            r.Left = w / 2 - h / 2;
            r.Right = w / 2 + h / 2;
        } else {
            r.Top = h / 2 - w / 2;
            r.Bottom = h / 2 + w / 2;
        }
    }
    return r;
}

void TBlinker::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());

    const TRect lamp = LampRect();
    int x1 = lamp.Left, y1 = lamp.Top, x2 = lamp.Right, y2 = lamp.Bottom;
    TPen* pen = canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    auto line = [canvas](std::initializer_list<TPoint> points) {
        auto it = points.begin();
        canvas->MoveTo(it->X, it->Y);
        for (++it; it != points.end(); ++it)
            canvas->LineTo(it->X, it->Y);
    };
    const bool round = FShape == stEllipse || FShape == stCircle;
    const bool rounded = FShape == stRoundRect || FShape == stRoundSquare;
    const int corner = std::max(2, std::min(x2 - x1, y2 - y1) / 4);

    if (round) {
        // GDI draws arcs counterclockwise by default, so these two cover the upper left half in
        // shadow; the swapped end points below give the light lower right half, and the lamp looks
        // sunken.
        pen->SetColor(clBtnShadow);
        canvas->Arc(x1 + 1, y1 + 1, x2 - 2, y2 - 2, x2, 0, 0, y2);
        canvas->Arc(x1 + 2, y1 + 2, x2 - 1, y2 - 1, x2 + 1, 0, 1, y2);
        pen->SetColor(clWhite);
        canvas->Arc(x1 + 1, y1 + 1, x2 - 2, y2 - 2, 0, y2, x2, 0);
        pen->SetColor(cl3DLight);
        canvas->Arc(x1 + 2, y1 + 2, x2 - 1, y2 - 1, 1, y2, x2 + 1, 0);
    } else if (rounded) {
        // A rounded lamp gets a rounded bevel: a shadow ring and a light ring inside it.
        canvas->GetBrush()->SetStyle(bsClear);
        // With the clear brush RoundRect draws just its outline; the solid style must be back
        // before the face is filled.
        pen->SetColor(clBtnShadow);
        canvas->RoundRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, corner, corner);
        pen->SetColor(cl3DLight);
        canvas->RoundRect(x1 + 2, y1 + 2, x2, y2, corner, corner);
        canvas->GetBrush()->SetStyle(bsSolid);
    } else {
        pen->SetColor(clBtnShadow);
        line({Point(x1 + 1, y2 - 2), Point(x1 + 1, y1 + 1), Point(x2 - 2, y1 + 1)});
        line({Point(x1 + 2, y2 - 1), Point(x1 + 2, y1 + 2), Point(x2 - 1, y1 + 2)});
        pen->SetColor(clWhite);
        line({Point(x1 + 1, y2 - 2), Point(x2 - 2, y2 - 2), Point(x2 - 2, y1 + 1)});
        pen->SetColor(cl3DLight);
        line({Point(x1 + 2, y2 - 1), Point(x2 - 1, y2 - 1), Point(x2 - 1, y1 + 2)});
    }

    const TColor face = FaceColor();
    pen->SetColor(face);
    canvas->GetBrush()->SetColor(face);
    // The bevel lines start 1 and 2 pixels in, so the face starts at 3: in a 50 x 40 rectangle it
    // spans 3, 3 to 47, 37.
    x1 += 3;
    y1 += 3;
    x2 -= 3;
    y2 -= 3;
    if (round)
        canvas->Ellipse(x1, y1, x2, y2);
    else if (rounded)
        canvas->RoundRect(x1, y1, x2, y2, corner, corner);
    else
        canvas->Rectangle(x1, y1, x2, y2);

    pen->SetColor(clWhite);
    if (round) {
        const int w = x2 - x1;
        const int h = y2 - y1;
        pen->SetWidth(h / 10 + 1);
        canvas->Arc(x1 + w / 8, y1 + h / 8, x2 - w / 8, y2 - h / 8, x1 + w / 4, 0, 0, y1 + h / 4);
    } else {
        // The highlight grows with the face: 34 pixels high gives e = 1, a pen 2 wide and a dash
        // from x1 + 3 to x1 + 6. A rounded lamp moves it inward, clear of the corner.
        const int e = (y2 - y1) / 20;
        pen->SetWidth(e + 1);
        const int inset = rounded ? corner / 2 : 0;
        line({Point(x1 + e + 2 + inset, y1 + e + 2 + inset / 2), Point(x1 + 2 * e + 4 + inset, y1 + e + 2 + inset / 2)});
    }
    pen->SetWidth(1);
}

// --- in the component stream ---

namespace {
constexpr const char* ShapeTypeNames[] = {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse",
                                          "stCircle"};
}  // namespace

void TBlinker::DefineProperties(TFiler* filer)
{
    using T = TBlinker;
    // The defaults below must agree with the member initializers in Blinker.h, since a value left
    // out of the stream keeps its initial one. The lit state is not stored here.
    TCustomControl::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bool("Blink", &T::GetBlink, &T::SetBlink, false);
    // The defaults are the values a lamp starts with (a yellow rectangle), so that a lamp stored as an
    // ellipse or in red comes back so.
    p.Enum("Shape", &T::GetShape, &T::SetShape, ShapeTypeNames, stRectangle);
    p.Color("OnColor", &T::GetOnColor, &T::SetOnColor, static_cast<TColor>(0x0000FFFF));
    p.Color("OffColor", &T::GetOffColor, &T::SetOffColor, clBtnFace);
    p.Int("Period", &T::GetPeriod, &T::SetPeriod, 500);
}
