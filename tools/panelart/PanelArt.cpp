// Drawing of the controller fronts. The readouts, lamps and buttons of the device panels are separate
// controls laid over the picture, so the picture only provides what sits around and behind them: the
// housing, a dark window behind every readout, a socket ring around every lamp, a key cap under every
// button (the buttons are flat and transparent, so the cap is what the operator sees), the legends and
// the model name.
#include "tools/panelart/PanelArt.h"

#include "framework/core/SysUtils.h"

#include <algorithm>
#include <vector>

namespace {

const TColor HousingColor = RGB(62, 68, 76);
const TColor HousingLight = RGB(124, 132, 142);
const TColor HousingDark = RGB(30, 33, 38);
const TColor PlateColor = RGB(74, 81, 90);
const TColor GlassColor = RGB(28, 30, 34);
const TColor WindowColor = RGB(8, 8, 10);
const TColor WindowRim = RGB(70, 74, 80);
const TColor SocketColor = RGB(18, 18, 20);
const TColor SocketRim = RGB(168, 174, 182);
const TColor KeyColor = RGB(206, 210, 216);
const TColor KeySymbolColor = RGB(40, 44, 50);
const TColor LegendColor = RGB(220, 224, 230);
const TColor AccentColor = RGB(232, 142, 38);

enum TKeySymbol { ksStartStop, ksProgram, ksChamber };

struct TReadoutSpot {
    int Left, Top, Width, Height;
    const char* Legend;
};

struct TLampSpot {
    int Left, Top;
    const char* Legend;
};

struct TKeySpot {
    int Left, Top;
    TKeySymbol Symbol;
    const char* Legend;
};

struct TFrontLayout {
    const char* Model;
    bool TrafficLegendBelow;   // no chamber readout under the traffic lamp: its legend goes there
    std::vector<TReadoutSpot> Readouts;
    const char* LampHeading;
    std::vector<TLampSpot> StateLamps;   // chamber or phase lamps in the top right corner
    std::vector<TLampSpot> OutLamps;
    std::vector<TKeySpot> Keys;
};

// Positions are those the panels give their controls; lamps are 10 x 10, keys 32 x 32.
TFrontLayout LayoutOf(TControllerFront front)
{
    switch (front) {
    case cfKV14:
        return {"KV14", false,
                {{46, 66, 17, 30, "CH"}, {68, 68, 27, 35, "PRG"}, {98, 68, 80, 36, "TEMP \xC2\xB0" "C"},
                 {69, 125, 110, 36, "STATUS / TIME"}},
                "CHAMBER",
                {{252, 51, "1"}, {252, 66, "2"}, {310, 51, "3"}, {310, 66, "4"}},
                {{310, 91, "OUT 1"}, {310, 124, "OUT 2"}, {310, 157, "OUT 3"}, {310, 190, "OUT 4"}},
                {{258, 151, ksStartStop, "START"}, {258, 186, ksProgram, "PROG"}, {163, 186, ksChamber, "CHAMBER"}}};
    case cfKV12:
        return {"KV12", false,
                {{46, 66, 17, 30, "CH"}, {68, 68, 27, 35, "PRG"}, {98, 68, 80, 36, "TEMP \xC2\xB0" "C"},
                 {69, 125, 110, 36, "STATUS / TIME"}},
                "CHAMBER",
                {{310, 51, "1"}, {310, 66, "2"}},
                {{310, 124, "OUT 1"}, {310, 157, "OUT 2"}},
                {{258, 151, ksStartStop, "START"}, {258, 186, ksProgram, "PROG"}, {163, 186, ksChamber, "CHAMBER"}}};
    case cfKV11:
        break;
    }
    return {"KV11", true,
            {{68, 65, 27, 35, "PRG"}, {98, 65, 80, 36, "AIR \xC2\xB0" "C"}, {69, 122, 110, 36, "TIME"}},
            "PHASE",
            {{252, 48, "PREHEAT"}, {252, 63, "HEAT"}, {310, 48, "STEAM"}, {310, 63, "HOLD"}},
            {{310, 88, "OUT 4"}, {310, 121, "OUT 3"}, {310, 154, "OUT 1"}, {310, 187, "OUT 2"}},
            {{258, 148, ksStartStop, "START"}, {163, 183, ksProgram, "PROG"}}};
}

// Draws in the panel's coordinates onto the picture that starts PanelPictureInset pixels into the panel.
class TFrontPainter {
public:
    explicit TFrontPainter(TCanvas* canvas) : FCanvas(canvas) {}

    static TRect Pic(int left, int top, int right, int bottom)
    {
        return TRect(left - PanelPictureInset, top - PanelPictureInset, right - PanelPictureInset,
                     bottom - PanelPictureInset);
    }

    void Fill(const TRect& panelRect, TColor color)
    {
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(color);
        FCanvas->FillRect(Pic(panelRect.Left, panelRect.Top, panelRect.Right, panelRect.Bottom));
    }

    // A recess: dark on the top and left edges, light on the bottom and right.
    void Sunken(const TRect& panelRect, TColor fill)
    {
        TRect rect = Pic(panelRect.Left, panelRect.Top, panelRect.Right, panelRect.Bottom);
        Frame3D(FCanvas, rect, HousingDark, HousingLight, 1);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(fill);
        FCanvas->FillRect(rect);
    }

    void Circle(int left, int top, int right, int bottom, TColor pen, TColor fill)
    {
        FCanvas->GetPen()->SetStyle(psSolid);
        FCanvas->GetPen()->SetWidth(1);
        FCanvas->GetPen()->SetColor(pen);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(fill);
        FCanvas->Ellipse(Pic(left, top, right, bottom));
    }

    void Polygon(std::vector<TPoint> panelPoints, TColor color)
    {
        for (TPoint& p : panelPoints) {
            p.X -= PanelPictureInset;
            p.Y -= PanelPictureInset;
        }
        FCanvas->GetPen()->SetStyle(psSolid);
        FCanvas->GetPen()->SetColor(color);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(color);
        FCanvas->Polygon(panelPoints);
    }

    void SetFont(int pixelHeight, bool bold, TColor color)
    {
        TFont* font = FCanvas->GetFont();
        font->SetName("Tahoma");
        font->SetHeight(-pixelHeight);
        font->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
        font->SetColor(color);
    }

    int TextWidth(const AnsiString& text) { return FCanvas->TextWidth(text); }
    int TextHeight(const AnsiString& text) { return FCanvas->TextHeight(text); }

    // Text with its left edge at x (panel coordinates) and its cell centred on centreY.
    void TextAt(int x, int centreY, const AnsiString& text)
    {
        FCanvas->GetBrush()->SetStyle(bsClear);
        FCanvas->TextOut(x - PanelPictureInset, centreY - TextHeight(text) / 2 - PanelPictureInset, text);
    }

    void TextCentred(int centreX, int top, const AnsiString& text)
    {
        FCanvas->GetBrush()->SetStyle(bsClear);
        FCanvas->TextOut(centreX - TextWidth(text) / 2 - PanelPictureInset, top - PanelPictureInset, text);
    }

    void TextRightAligned(int right, int centreY, const AnsiString& text)
    {
        TextAt(right - TextWidth(text), centreY, text);
    }

private:
    TCanvas* FCanvas;
};

void DrawHousing(TFrontPainter& painter, TCanvas* canvas)
{
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(HousingColor);
    TRect whole(0, 0, PanelPictureWidth, PanelPictureHeight);
    canvas->FillRect(whole);
    Frame3D(canvas, whole, HousingLight, HousingDark, 2);
    // The lamp and key section is a plate of its own, set into the housing.
    painter.Sunken(TRect(240, 28, 404, 222), PlateColor);
}

void DrawModelName(TFrontPainter& painter, const TFrontLayout& layout)
{
    painter.Fill(TRect(140, 12, 144, 46), AccentColor);
    painter.SetFont(24, true, clWhite);
    painter.TextAt(150, 24, layout.Model);
    painter.SetFont(9, false, LegendColor);
    painter.TextAt(152, 41, "kiln controller");
}

// The display glass holds every readout; each readout gets a darker window two pixels larger than the
// control, so a readout that is moved by a pixel or two still sits on black.
void DrawDisplays(TFrontPainter& painter, const TFrontLayout& layout)
{
    int left = 1000, right = 0, bottom = 0;
    for (const TReadoutSpot& r : layout.Readouts) {
        left = std::min(left, r.Left);
        right = std::max(right, r.Left + r.Width);
        bottom = std::max(bottom, r.Top + r.Height);
    }
    // Room above for the traffic lamp of the frame (at 56, 56) and below for the last legend.
    painter.Sunken(TRect(std::min(left, 46) - 8, 50, right + 8, bottom + 18), GlassColor);
    painter.SetFont(9, true, LegendColor);
    if (layout.TrafficLegendBelow)
        painter.TextRightAligned(64, 72, "COM");
    else
        painter.TextAt(70, 60, "COM");
    // Readouts stand as close as three pixels apart: all rims first, so no rim cuts into a window.
    for (const TReadoutSpot& r : layout.Readouts)
        painter.Fill(TRect(r.Left - 3, r.Top - 3, r.Left + r.Width + 3, r.Top + r.Height + 3), WindowRim);
    for (const TReadoutSpot& r : layout.Readouts)
        painter.Fill(TRect(r.Left - 2, r.Top - 2, r.Left + r.Width + 2, r.Top + r.Height + 2), WindowColor);
    for (const TReadoutSpot& r : layout.Readouts)
        painter.TextCentred(r.Left + r.Width / 2, r.Top + r.Height + 4, r.Legend);
}

// A socket ring three pixels wider than the 10 x 10 lamp on every side, the legend to its right in the
// largest of the small faces that fits before the next socket or the plate's edge.
void DrawLamp(TFrontPainter& painter, const TLampSpot& lamp, int legendRight)
{
    painter.Circle(lamp.Left - 3, lamp.Top - 3, lamp.Left + 13, lamp.Top + 13, SocketRim, SocketColor);
    const int left = lamp.Left + 17;
    const struct {
        int Height;
        bool Bold;
    } faces[] = {{10, true}, {9, true}, {9, false}, {8, false}, {7, false}};
    for (const auto& face : faces) {
        painter.SetFont(face.Height, face.Bold, LegendColor);
        if (left + painter.TextWidth(lamp.Legend) <= legendRight)
            break;
    }
    painter.TextAt(left, lamp.Top + 5, lamp.Legend);
}

// Room for a lamp's legend: up to the next socket on its row, else up to the plate's edge.
int LegendRight(const TLampSpot& lamp, const std::vector<TLampSpot>& row)
{
    int right = 400;
    for (const TLampSpot& other : row)
        if (other.Top == lamp.Top && other.Left > lamp.Left)
            right = std::min(right, other.Left - 6);
    return right;
}

void DrawKey(TFrontPainter& painter, const TKeySpot& key)
{
    const int l = key.Left, t = key.Top, r = key.Left + 32, b = key.Top + 32;
    painter.Fill(TRect(l - 2, t - 2, r + 2, b + 2), HousingDark);
    TRect cap(l, t, r, b);
    painter.Fill(cap, KeyColor);
    painter.Fill(TRect(l, t, r, t + 2), clWhite);
    painter.Fill(TRect(l, t, l + 2, b), clWhite);
    painter.Fill(TRect(l + 2, b - 2, r, b), RGB(140, 146, 154));
    painter.Fill(TRect(r - 2, t + 2, r, b), RGB(140, 146, 154));
    const int cx = l + 16, cy = t + 16;
    switch (key.Symbol) {
    case ksStartStop:
        // Start and stop share the key: a play triangle and a stop square.
        painter.Polygon({{l + 6, cy - 6}, {l + 15, cy}, {l + 6, cy + 6}}, RGB(30, 130, 50));
        painter.Fill(TRect(l + 18, cy - 5, l + 28, cy + 5), RGB(190, 40, 34));
        break;
    case ksProgram:
        painter.SetFont(18, true, KeySymbolColor);
        painter.TextCentred(cx + 1, cy - painter.TextHeight("P") / 2, "P");
        break;
    case ksChamber:
        painter.SetFont(14, true, KeySymbolColor);
        painter.TextCentred(cx + 1, cy - painter.TextHeight("CH") / 2, "CH");
        break;
    }
    painter.SetFont(10, true, LegendColor);
    painter.TextRightAligned(l - 6, cy, key.Legend);
}

void DrawLamps(TFrontPainter& painter, const TFrontLayout& layout)
{
    painter.SetFont(10, true, LegendColor);
    int headingLeft = 1000;
    for (const TLampSpot& lamp : layout.StateLamps)
        headingLeft = std::min(headingLeft, lamp.Left - 3);
    painter.TextAt(headingLeft, 38, layout.LampHeading);
    for (const TLampSpot& lamp : layout.StateLamps)
        DrawLamp(painter, lamp, LegendRight(lamp, layout.StateLamps));
    for (const TLampSpot& lamp : layout.OutLamps)
        DrawLamp(painter, lamp, LegendRight(lamp, layout.OutLamps));
}

} // namespace

AnsiString ControllerFrontFileName(TControllerFront front)
{
    switch (front) {
    case cfKV14:
        return "KV14.bmp";
    case cfKV12:
        return "KV12.bmp";
    case cfKV11:
        break;
    }
    return "Kv11.bmp";
}

std::unique_ptr<TBitmap> DrawControllerFront(TControllerFront front)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(PanelPictureWidth, PanelPictureHeight);
    TCanvas* canvas = bitmap->GetCanvas();
    TFrontPainter painter(canvas);
    const TFrontLayout layout = LayoutOf(front);
    DrawHousing(painter, canvas);
    DrawModelName(painter, layout);
    DrawDisplays(painter, layout);
    DrawLamps(painter, layout);
    for (const TKeySpot& key : layout.Keys)
        DrawKey(painter, key);
    return bitmap;
}

void WriteControllerFronts(const AnsiString& folder)
{
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        throw EInOutError("Cannot create the folder \"" + folder + "\"");
    const AnsiString prefix = IncludeTrailingPathDelimiter(folder);
    for (TControllerFront front : {cfKV14, cfKV12, cfKV11})
        DrawControllerFront(front)->SaveToFile(prefix + ControllerFrontFileName(front));
}
