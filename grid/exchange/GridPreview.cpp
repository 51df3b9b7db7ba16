// The grid's print preview window: the chosen page drawn by the grid's preview on a bitmap of the
// printer's page, shown scaled by the zoom.
#include "grid/exchange/GridPreview.h"

#include "framework/controls/Printers.h"
#include "grid/core/Rudiviz.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ScreenDpi = 96;
constexpr int MinZoom = 25;
constexpr int MaxZoom = 400;
// Room around the page inside the scroll box.
constexpr int PageMargin = 8;

// The page made smaller for the screen: each shown pixel takes the darkest of the page's pixels that fall
// on it, channel by channel. A ruled line or a text stroke one pixel wide stays on the screen; taking one
// pixel of every few would drop most of the grid's lines at random.
void ShrinkKeepingLines(TBitmap* page, TBitmap* shown, int zoom)
{
    const int width = page->GetWidth() * zoom / 100;
    const int height = page->GetHeight() * zoom / 100;
    shown->SetPixelFormat(pf32bit);
    shown->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        std::fill_n(static_cast<Byte*>(shown->ScanLine(y)), size_t(width) * 4, Byte(0xFF));
    for (int y = 0; y < page->GetHeight(); ++y) {
        const int to = y * zoom / 100;
        if (to >= height)
            break;
        const Byte* from = static_cast<const Byte*>(page->ScanLine(y));
        Byte* row = static_cast<Byte*>(shown->ScanLine(to));
        for (int x = 0; x < page->GetWidth(); ++x) {
            const int at = x * zoom / 100;
            if (at >= width)
                break;
            for (int c = 0; c < 3; ++c)
                row[at * 4 + c] = std::min(row[at * 4 + c], from[x * 4 + c]);
        }
    }
}

} // namespace

TGridPreviewForm::TGridPreviewForm(TComponent* owner, TVedIvuzedOvuv* grid)
    : TForm(owner), FGrid(grid), FPageBitmap(std::make_unique<TBitmap>())
{
    SetCaption("Print preview");
    SetBounds(0, 0, 900, 700);

    FToolBar = new TPanel(this);
    FToolBar->SetParent(this);
    FToolBar->SetAlign(alTop);
    FToolBar->SetHeight(34);
    FToolBar->SetCaption("");
    FFirstButton = AddButton("|<", 4, [this](TObject*) { FirstPage(); });
    FPriorButton = AddButton("<", 44, [this](TObject*) { PriorPage(); });
    FNextButton = AddButton(">", 84, [this](TObject*) { NextPage(); });
    FLastButton = AddButton(">|", 124, [this](TObject*) { LastPage(); });
    FZoomOutButton = AddButton("-", 180, [this](TObject*) { ZoomOut(); });
    FZoomInButton = AddButton("+", 220, [this](TObject*) { ZoomIn(); });
    FPrintButton = AddButton("Print", 276, [this](TObject*) { PrintPages(); });
    FPrintButton->SetWidth(60);
    FPageLabel = new TLabel(this);
    FPageLabel->SetParent(FToolBar);
    FPageLabel->SetLeft(352);
    FPageLabel->SetTop(10);

    FScrollBox = new TScrollBox(this);
    FScrollBox->SetParent(this);
    FScrollBox->SetAlign(alClient);
    FImage = new TImage(this);
    FImage->SetParent(FScrollBox);
    FImage->SetStretch(true);

    SetKeyPreview(true);
    UpdatePreview();
}

void TGridPreviewForm::KeyDown(Word& key, TShiftState shift)
{
    TForm::KeyDown(key, shift);
    if (!shift.Empty())
        return;
    switch (key) {
    case VK_PRIOR: PriorPage(); break;
    case VK_NEXT: NextPage(); break;
    case VK_HOME: FirstPage(); break;
    case VK_END: LastPage(); break;
    case VK_ESCAPE: Close(); break;
    default: return;
    }
    key = 0;
}

void TGridPreviewForm::KeyPress(WideChar& key)
{
    TForm::KeyPress(key);
    if (key == u'+')
        ZoomIn();
    else if (key == u'-')
        ZoomOut();
    else
        return;
    key = 0;
}

TButton* TGridPreviewForm::AddButton(const AnsiString& caption, int left, TNotifyEvent onClick)
{
    auto* button = new TButton(this);
    button->SetParent(FToolBar);
    button->SetBounds(left, 4, 36, 26);
    button->SetCaption(caption);
    button->OnClick = std::move(onClick);
    return button;
}

void TGridPreviewForm::SetPage(int page)
{
    page = std::clamp(page, 1, std::max(1, FPageCount));
    if (page == FPage)
        return;
    FPage = page;
    ShowPage();
}

void TGridPreviewForm::SetZoom(int percent)
{
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == FZoom)
        return;
    FZoom = percent;
    PlaceImage();
}

void TGridPreviewForm::UpdatePreview()
{
    ShowPage();
    if (FPage > FPageCount && FPageCount > 0) {
        FPage = FPageCount;
        ShowPage();
    }
}

void TGridPreviewForm::ShowPage()
{
    // The page of the printer the job would go to, on a screen bitmap: the same layout as on paper.
    TPrinter* printer = Printer();
    TPrintSettings* settings = FGrid->GetPrintSettings();
    if (!settings->UseDefaultOrientation)
        printer->SetOrientation(settings->Orientation);
    const int width = static_cast<int>(std::lround(printer->GetPageWidth() * double(ScreenDpi) / TPrinter::Resolution));
    const int height =
        static_cast<int>(std::lround(printer->GetPageHeight() * double(ScreenDpi) / TPrinter::Resolution));
    FPageBitmap->SetPixelFormat(pf32bit);
    FPageBitmap->SetSize(width, height);
    TCanvas* canvas = FPageBitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(TRect(0, 0, width, height));
    FGrid->SetPreviewPage(FPage);
    FGrid->PrintPreview(canvas, TRect(0, 0, width, height));
    FPageCount = FGrid->GetPrintPageCount();
    FPageLabel->SetCaption("Page " + IntToStr(FPage) + " of " + IntToStr(FPageCount));
    FFirstButton->SetEnabled(FPage > 1);
    FPriorButton->SetEnabled(FPage > 1);
    FNextButton->SetEnabled(FPage < FPageCount);
    FLastButton->SetEnabled(FPage < FPageCount);
    PlaceImage();
}

void TGridPreviewForm::PlaceImage()
{
    // Assigned whole, so that the image hears of the new picture (pixels written in place would not repaint it).
    if (FZoom < 100) {
        TBitmap shrunk;
        ShrinkKeepingLines(FPageBitmap.get(), &shrunk, FZoom);
        FImage->GetPicture()->GetBitmap()->Assign(&shrunk);
    } else
        FImage->GetPicture()->GetBitmap()->Assign(FPageBitmap.get());
    // The scroll box places its children in the scrolled view: the page keeps its place in the scrolled
    // content, so paging shows the same part of the next page and a smaller page comes back into view.
    FImage->SetBounds(PageMargin - FScrollBox->GetHorzScrollBar()->GetPosition(),
                      PageMargin - FScrollBox->GetVertScrollBar()->GetPosition(),
                      FPageBitmap->GetWidth() * FZoom / 100, FPageBitmap->GetHeight() * FZoom / 100);
    FZoomInButton->SetEnabled(FZoom < MaxZoom);
    FZoomOutButton->SetEnabled(FZoom > MinZoom);
}

void TGridPreviewForm::PrintPages()
{
    FGrid->Print();
    // A print job leaves its page range in the grid; the preview keeps showing its own page.
    ShowPage();
}
