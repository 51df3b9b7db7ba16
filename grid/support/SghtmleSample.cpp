/*
 * Paints one fixed markup string through HTMLDrawEx to show what the markup renderer can draw. The
 * constructor builds the single picture the markup refers to, PaintTo clears the area, sets the
 * font and draws, and Paint runs PaintTo over the client rectangle. Everything the renderer
 * reports back is dropped, so the anchor and the check box are drawn but do nothing.
 */
#include "grid/support/SghtmleSample.h"

#include "grid/support/Sghtmle.h"

AnsiString MarkupSampleText()
{
    return "<B>Komora 3</B> <FONT COLOR=\"clred\">118 C</FONT> <SHAD>para</SHAD><BR>"
           "<E>Temperatrua</E> <FONT BGCOLOR=\"#FFFF00\">odstupa</FONT><HR>"
           "<UL><LI>ventil <IMG SRC=\"IDX:0\"><LI><A HREF=\"log\">dnevnik</A> "
           "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\"></UL>";
}

TMarkupSample::TMarkupSample(TComponent* owner) : TGraphicControl(owner), FImages(std::make_unique<TCustomImageList>(nullptr))
{
    FImages->SetWidth(16);
    FImages->SetHeight(16);
    TBitmap picture;
    picture.SetSize(16, 16);
    TCanvas* c = picture.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 16, 16));
    c->GetBrush()->SetColor(clGreen);
    c->GetPen()->SetColor(clGreen);
    c->Rectangle(2, 2, 14, 14);
    // The markup asks for IDX:0, so this has to be the first picture added.
    FImages->Add(&picture, nullptr);
    SetBounds(0, 0, 360, 140);
}

void TMarkupSample::PaintTo(TCanvas* canvas, const TRect& rect)
{
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(rect);
    canvas->GetFont()->SetName("Arial");
    canvas->GetFont()->SetSize(10);
    canvas->GetFont()->SetColor(clBlack);
    // HTMLDrawEx needs these to report into; nothing reads them afterwards.
    AnsiString anchor, plain, focused, title, controlID, controlValue, controlType;
    int extentX = 0, extentY = 0, anchors = 0, hitNumber = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(canvas, MarkupSampleText(), Rect(rect.Left + 4, rect.Top + 4, rect.Right - 4, rect.Bottom - 4),
               FImages.get(), -1, -1, -1, 0, 1, false, false, false, false, true, false, true, false, 1.0, clBlue,
               clNone, clNone, clGray, anchor, plain, focused, title, extentX, extentY, anchors, hitNumber,
               anchorRect, controlRect, controlID, controlValue, controlType, nullptr, nullptr, 0);
}

void TMarkupSample::Paint()
{
    PaintTo(GetCanvas(), GetClientRect());
}

TMarkupSample* AddMarkupSampleToGallery(TWinControl* parent)
{
    // The parent is also the owner and frees the sample, so callers must not delete the returned
    // pointer.
    auto* sample = new TMarkupSample(parent);
    sample->SetParent(parent);
    sample->SetAlign(alClient);
    return sample;
}
