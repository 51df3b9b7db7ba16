// The seams the window and printer layers use: a canvas over a 32-bit back buffer and one that paints
// through a painter.
#include "framework/graphics/qt/CanvasBackend.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(CanvasBackend, DrawsIntoAnAttachedBackBuffer)
{
    QImage buffer(20, 10, QImage::Format_RGB32);
    buffer.fill(Qt::white);
    TCanvas canvas;
    AttachCanvasToImage(canvas, &buffer);
    canvas.GetPen()->SetColor(clRed);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    EXPECT_EQ(buffer.pixel(4, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(buffer.pixel(5, 0) & 0xFFFFFF, 0xFFFFFFu);
    DetachCanvas(canvas);
    EXPECT_FALSE(canvas.HandleAllocated());
}

TEST(CanvasBackend, PaintsThroughAPainterOnAPaintDevice)
{
    QImage page(40, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    TCanvas canvas;
    AttachCanvasToPainter(canvas, &painter);
    canvas.GetBrush()->SetColor(clBlue);
    canvas.FillRect(Rect(2, 2, 10, 10));
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    bitmap.GetCanvas()->GetBrush()->SetColor(clLime);
    bitmap.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    canvas.StretchDraw(Rect(20, 20, 28, 28), &bitmap);
    canvas.GetBrush()->SetColor(clYellow);
    canvas.Rectangle(12, 2, 18, 8);
    painter.end();
    EXPECT_EQ(page.pixel(12, 2) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(page.pixel(17, 7) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(page.pixel(15, 5) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(page.pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(page.pixel(24, 24) & 0xFFFFFF, 0x00FF00u);
}

TEST(CanvasBackend, OwnsAPainterOnABareDevice)
{
    QImage page(10, 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        TCanvas canvas;
        AttachCanvasToDevice(canvas, &page);
        canvas.GetBrush()->SetColor(clRed);
        canvas.FillRect(Rect(0, 0, 4, 4));
    }   // the canvas ends its painter
    EXPECT_EQ(page.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(page.pixel(4, 4) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(CanvasBackend, RotatedTextTurnsCounterClockwise)
{
    TBitmap bitmap;
    bitmap.SetSize(80, 80);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 80, 80));
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->SetSize(10);
    canvas->GetFont()->SetOrientation(900);
    canvas->TextOut(30, 70, AnsiString("WWW"));
    // The cell turns about its top-left corner (30, 70): the text runs upwards and the glyphs stand to
    // the right of x = 30.
    canvas->GetFont()->SetOrientation(0);
    const TSize size = canvas->TextExtent(AnsiString("WWW"));
    int inside = 0, outside = 0, topmost = 80;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (canvas->GetPixels(x, y) != clWhite) {
                const bool inCell = x >= 30 && x <= 30 + size.cy && y <= 70 && y >= 70 - size.cx - 1;
                (inCell ? inside : outside)++;
                topmost = std::min(topmost, y);
            }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(topmost, 70 - size.cx * 3 / 4);
}

TEST(CanvasBackend, TextMeasuredFromItsCharactersIsAsWideAsTheToolkitShapesIt)
{
    // Texts of plain characters are measured from the advances of their characters without shaping:
    // each must come out as wide as the toolkit's own measure of the whole text, on screen and at a
    // printer's resolution, or centred and right-aligned texts would move.
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.GetCanvas();
    struct Font {
        const char* name;
        int height;   // pixels at 96 dpi
        TFontStyles style;
        int pixelsPerInch;
    } const fonts[] = {
        {"Arial", -11, {}, 96}, {"Arial", -11, {}, 600}, {"Tahoma", -11, {fsBold}, 96},
        {"Arial", -16, {fsBold, fsUnderline}, 600}, {"Arial", -13, {fsItalic}, 300},
    };
    const char16_t* const texts[] = {
        u"05/01/26 06:01:10", u"40.5", u" 70 ", u"Temperatura vazduha (\u00B0C)", u"WAVE To Yo. AV",
        u"\u010Ca\u010Dak, \u0160abac \u0111ur\u0111evak", u"fluff office", u"Ligne ~!@#$%^&*()_+{}|",
    };
    for (const Font& f : fonts) {
        canvas->GetFont()->SetName(f.name);
        canvas->GetFont()->SetPixelsPerInch(f.pixelsPerInch);
        canvas->GetFont()->SetHeight(f.height * f.pixelsPerInch / 96);
        canvas->GetFont()->SetStyle(f.style);
        for (const char16_t* text : texts) {
            const QString q = QString::fromUtf16(text);
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.height) + "@" + std::to_string(f.pixelsPerInch)
                         + ": " + q.toStdString());
            const int measured = canvas->TextWidth(WideString(text));
            const QFontMetrics toolkit(canvas->Impl().CurrentQFont());
            EXPECT_EQ(measured, toolkit.horizontalAdvance(q));
        }
    }
}
