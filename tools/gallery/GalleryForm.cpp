// The gallery's form and its two demonstration controls.
#include "tools/gallery/GalleryForm.h"

#include "framework/core/SysUtils.h"

#include <cmath>

TGalleryDial::TGalleryDial(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 80, 80);
    SetColor(clBtnFace);
}

void TGalleryDial::SetPosition(int value)
{
    value = std::max(0, std::min(100, value));
    if (value == FPosition)
        return;
    FPosition = value;
    Invalidate();
}

void TGalleryDial::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(client);
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clWhite);
    canvas->Ellipse(2, 2, client.Right - 2, client.Bottom - 2);
    const double cx = client.Width() / 2.0, cy = client.Height() / 2.0;
    const double radius = std::min(cx, cy) - 4;
    // Ticks every 10 %, over 270 degrees starting at the lower left.
    for (int tick = 0; tick <= 10; ++tick) {
        const double angle = (225.0 - tick * 27.0) * M_PI / 180.0;
        canvas->MoveTo(static_cast<int>(cx + std::cos(angle) * radius * 0.8), static_cast<int>(cy - std::sin(angle) * radius * 0.8));
        canvas->LineTo(static_cast<int>(cx + std::cos(angle) * radius), static_cast<int>(cy - std::sin(angle) * radius));
    }
    const double angle = (225.0 - FPosition * 2.7) * M_PI / 180.0;
    canvas->GetPen()->SetColor(clRed);
    canvas->GetPen()->SetWidth(2);
    canvas->MoveTo(static_cast<int>(cx), static_cast<int>(cy));
    canvas->LineTo(static_cast<int>(cx + std::cos(angle) * radius * 0.7), static_cast<int>(cy - std::sin(angle) * radius * 0.7));
    canvas->GetPen()->SetWidth(1);
}

TGallerySwatches::TGallerySwatches(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 90, 80);
    FControlStyle += csOpaque;
}

void TGallerySwatches::Paint()
{
    static const TColor colors[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
    TCanvas* canvas = GetCanvas();
    const int count = static_cast<int>(std::size(colors));
    const int width = GetWidth() / count;
    for (int i = 0; i < count; ++i) {
        canvas->GetBrush()->SetColor(colors[i]);
        canvas->FillRect(Rect(i * width, 0, i == count - 1 ? GetWidth() : (i + 1) * width, GetHeight()));
    }
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(GetClientRect());
}

TGalleryForm::TGalleryForm(TComponent* owner) : TForm(owner)
{
    SetName("GalleryForm");
    SetCaption("Control gallery");
    SetBounds(0, 0, 640, 420);
    SetFormStyle(fsMDIForm);

    Header = new TPanel(this);
    Header->SetName("Header");
    Header->SetParent(this);
    Header->SetHeight(36);
    Header->SetAlign(alTop);
    Header->SetBevelInner(bvLowered);
    Header->SetCaption("Vapordeck control gallery");
    Header->GetFont()->SetStyle(TFontStyles{fsBold});

    Status = new TPanel(this);
    Status->SetName("Status");
    Status->SetParent(this);
    Status->SetHeight(22);
    Status->SetAlign(alBottom);
    Status->SetBevelOuter(bvLowered);
    Status->SetAlignment(taLeftJustify);
    Status->SetCaption("  Ready");

    Tools = new TPanel(this);
    Tools->SetName("Tools");
    Tools->SetParent(this);
    Tools->SetWidth(210);
    Tools->SetAlign(alLeft);
    Tools->SetBevelOuter(bvNone);

    Dial = new TGalleryDial(this);
    Dial->SetName("Dial");
    Dial->SetParent(Tools);
    Dial->SetBounds(10, 10, 80, 80);
    Dial->SetHint("A custom control painted with the canvas");
    Dial->SetShowHint(true);

    Swatches = new TGallerySwatches(this);
    Swatches->SetName("Swatches");
    Swatches->SetParent(Tools);
    Swatches->SetBounds(105, 10, 90, 80);

    Box = new TScrollBox(this);
    Box->SetName("Box");
    Box->SetParent(Tools);
    Box->SetBounds(10, 100, 190, 150);
    for (int i = 0; i < 6; ++i) {
        auto* row = new TPanel(this);
        row->SetParent(Box);
        row->SetBounds(4, 4 + i * 34, 160, 30);
        row->SetCaption(Format("Panel %d in a scroll box", {i + 1}));
        row->SetBevelInner(i % 2 ? bvLowered : bvNone);
    }

    Child = new TForm(this);
    Child->SetName("Child");
    Child->SetCaption("Chamber 1");
    Child->SetBounds(12, 12, 260, 170);
    Child->SetFormStyle(fsMDIChild);
    auto* inside = new TPanel(Child);
    inside->SetParent(Child);
    inside->SetAlign(alClient);
    inside->SetBevelOuter(bvLowered);
    inside->SetCaption("An MDI child in its frame");
}
