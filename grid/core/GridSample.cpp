// The string grid's gallery samples: the series grid the report options dialog shows, and one row per kind
// of cell the grid paints (markup, check boxes, radio buttons, progress, pictures, rotated text, merged
// cells, gradients and comments) under the gradient fixed-cell look, with a picture beyond the cells.
#include "grid/core/GridSample.h"

#include "framework/controls/ExtCtrls.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ColumnGrid.h"

namespace {

// A small kiln: a brick body with a door and a plume of steam; drawn so every machine shows the same.
TBitmap* KilnBitmap()
{
    auto* bitmap = new TBitmap();
    bitmap->SetWidth(18);
    bitmap->SetHeight(18);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clFuchsia);   // the transparent colour: top-left pixel
    canvas->FillRect(TRect(0, 0, 18, 18));
    canvas->GetBrush()->SetColor(static_cast<TColor>(0x2050A0));
    canvas->FillRect(TRect(2, 7, 16, 17));
    canvas->GetBrush()->SetColor(static_cast<TColor>(0x303030));
    canvas->FillRect(TRect(6, 10, 12, 17));
    canvas->GetBrush()->SetColor(static_cast<TColor>(0xC0C0C0));
    canvas->FillRect(TRect(4, 2, 7, 5));
    canvas->FillRect(TRect(9, 0, 12, 4));
    return bitmap;
}

// Diagonal bands in two soft colours, for the background beyond the cells.
void DrawBackdrop(TBitmap* bitmap)
{
    bitmap->SetWidth(500);
    bitmap->SetHeight(200);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(static_cast<TColor>(0xF4E8DC));
    canvas->FillRect(TRect(0, 0, 500, 200));
    canvas->GetPen()->SetColor(static_cast<TColor>(0xE0C8B0));
    canvas->GetPen()->SetWidth(4);
    for (int x = -200; x < 500; x += 16) {
        canvas->MoveTo(x, 200);
        canvas->LineTo(x + 200, 0);
    }
}

}  // namespace

TStringGridSample AddStringGridSampleToGallery(TWinControl* parent)
{
    TStringGridSample sample;

    // The report options' grid: series name and colour, the colour shown as the cell's own colour. It is a
    // column grid: a header click sorts by the column, the name column's header offers filter choices and
    // the find bar at the bottom searches while typing.
    auto* series = new TVedIvaradIrur(parent);
    series->SetName("SeriesGrid");
    series->SetParent(parent);
    series->SetBounds(8, 8, 236, 300);
    series->SetColCount(2);
    series->SetRowCount(9);
    series->SetFixedCols(0);
    series->SetColWidths(0, 150);
    series->SetColWidths(1, 60);
    TStringList headers;
    headers.Add("Naziv serije");
    headers.Add("Boja");
    series->SetColumnHeaders(&headers);
    const char* names[] = {"Zadata vrednost", "Temperatura vazduha", "Temperatura drveta", "Temperatura pare",
                           "Položaj ventila", "Vlažnost", "Komora 2", "Komora 3"};
    const TColor colours[] = {clRed, clBlue, clGreen, clFuchsia, clOlive, clTeal, clMaroon, clNavy};
    for (int row = 1; row < 9; ++row) {
        series->SetCellEx(0, row, names[row - 1]);
        series->SetColors(1, row, colours[row - 1]);
    }
    series->SetCol(0);
    series->GetSortSettings()->SetShow(true);
    TStringList choices;
    choices.Add("Temperature=Temperatura*");
    choices.Add("Komore=Komora*");
    series->GetColumns()->Items(0)->SetFilter(&choices);
    series->SetAutoFilterUpdate(true);
    series->SetScrollBars(ssNone);
    TSearchFooter* find = series->GetSearchFooter();
    find->SetFindNextCaption("Nađi dalje");
    find->SetHintFindNext("Nađi sledeće pojavljivanje");
    find->SetHintClose("Zatvori");
    find->SetShowFindPrev(false);
    find->SetShowHighLight(false);
    find->SetShowMatchCase(false);
    find->SetVisible(true);
    sample.Series = series;

    // One row per kind of cell.
    auto* kinds = new TVedIvuzedOvuv(parent);
    kinds->SetName("KindsGrid");
    kinds->SetParent(parent);
    kinds->SetBounds(252, 8, 500, 440);
    kinds->SetColCount(4);
    kinds->SetRowCount(9);
    kinds->SetColWidths(0, 86);
    for (int col = 1; col < 4; ++col)
        kinds->SetColWidths(col, 128);
    kinds->SetOptions(kinds->GetOptions() + goEditing);
    kinds->SetShowSelection(false);
    kinds->SetHideFocusRect(true);
    kinds->SetLook(glXP);
    kinds->SetTheme(xpBlue);
    kinds->GetControlLook()->SetControlStyle(csWinXP);
    kinds->GetControlLook()->SetCommentColor(clRed);
    TStringList kindHeaders;
    for (const char* header : {"Vrsta", "Prva", "Druga", "Treća"})
        kindHeaders.Add(header);
    kinds->SetColumnHeaders(&kindHeaders);
    const char* labels[] = {"Oznake", "Potvrda", "Izbor", "Napredak", "Slike", "Zaokrenuto", "Spojeno", "Prelaz"};
    for (int row = 1; row < 9; ++row)
        kinds->SetCellEx(0, row, labels[row - 1]);

    kinds->SetCellEx(1, 1, "<b>Komora</b> <font color=\"clRed\">1</font>");
    kinds->SetCellEx(2, 1, "<i>suši</i> <u>hrast</u>");
    kinds->SetCellEx(3, 1, "<font color=\"clBlue\">68.5</font> °C");

    kinds->AddCheckBox(1, 2, true, false);
    kinds->SetCellEx(1, 2, "uključeno");
    kinds->AddCheckBox(2, 2, false, false);
    kinds->SetCellEx(2, 2, "isključeno");
    kinds->AddCheckBox(3, 2, true, false);
    kinds->SetReadOnly(3, 2, true);
    kinds->SetCellEx(3, 2, "zaključano");

    kinds->SetRowHeights(3, 24);
    TStrings* letters = kinds->CreateRadio(1, 3, 1, 1);
    letters->Add("A");
    letters->Add("B");
    letters->Add("C");
    TStrings* modes = kinds->CreateRadio(2, 3, 1, 0);
    modes->Add("ručno");
    modes->Add("auto");

    kinds->AddProgress(1, 4, clLime, clWhite);
    kinds->SetInts(1, 4, 35);
    kinds->AddProgressFormatted(2, 4, clNavy, clWhite, clSilver, clBlack, "%d min", 0, 120);
    kinds->SetInts(2, 4, 80);
    kinds->AddProgressPie(3, 4, clTeal, 70);
    kinds->SetCellEx(3, 4, "70 %");

    kinds->SetRowHeights(5, 28);
    TBitmap* kiln = kinds->CreateBitmap(1, 5, true, haLeft, vaCenter);
    std::unique_ptr<TBitmap> drawn(KilnBitmap());
    kiln->Assign(drawn.get());
    kinds->SetCellEx(1, 5, "     sušara");
    TPicture* picture = kinds->CreatePicture(2, 5, false, Stretch, 2, haCenter, vaCenter);
    TBitmap onWhite;
    onWhite.Assign(drawn.get());
    for (int y = 0; y < onWhite.GetHeight(); ++y)
        for (int x = 0; x < onWhite.GetWidth(); ++x)
            if (onWhite.GetCanvas()->GetPixels(x, y) == clFuchsia)
                onWhite.GetCanvas()->SetPixels(x, y, clWhite);
    picture->SetGraphic(&onWhite);

    kinds->SetRowHeights(6, 64);
    kinds->AddRotated(1, 6, 0, "0 stepeni");
    kinds->AddRotated(2, 6, 45, "45 stepeni");
    kinds->AddRotated(3, 6, 90, "90 st.");

    kinds->SetCellEx(1, 7, "Tri spojene ćelije");
    kinds->MergeCells(1, 7, 3, 1);
    kinds->SetAlignments(1, 7, taCenter);

    kinds->SetColors(1, 8, static_cast<TColor>(0xFFF0E0));
    kinds->SetColorsTo(1, 8, static_cast<TColor>(0xC08040));
    kinds->SetCellEx(1, 8, "prelaz");
    kinds->SetColors(2, 8, static_cast<TColor>(0xE0FFE0));
    kinds->SetColorsTo(2, 8, static_cast<TColor>(0x40A040));
    kinds->AddComment(3, 8, "Napomena uz ćeliju");
    kinds->SetCellEx(3, 8, "s napomenom");

    // The picture placed below the last row, where no cell reaches it.
    TBitmap backdrop;
    DrawBackdrop(&backdrop);
    kinds->GetBackGround()->SetBitmap(&backdrop);
    kinds->GetBackGround()->SetDisplay(bdFixed);
    kinds->GetBackGround()->SetCells(bcNormal);
    kinds->GetBackGround()->SetLeft(0);
    kinds->GetBackGround()->SetTop(kinds->CellRect(0, kinds->GetRowCount() - 1).Bottom + 1);

    // Kilns as nodes over their charges, the second one contracted; notes in rich text.
    auto* nodes = new TVedIvuzedOvuv(parent);
    nodes->SetName("NodesGrid");
    nodes->SetParent(parent);
    nodes->SetBounds(8, 316, 236, 132);
    nodes->SetColCount(3);
    nodes->SetRowCount(7);
    nodes->SetDefaultRowHeight(20);
    nodes->SetColWidths(0, 28);
    nodes->SetColWidths(1, 110);
    nodes->SetColWidths(2, 90);
    nodes->SetLook(glXP);
    nodes->SetTheme(xpBlue);
    nodes->SetShowSelection(false);
    nodes->SetHideFocusRect(true);
    TStringList nodeHeaders;
    for (const char* header : {"", "Šarža", "Napomena"})
        nodeHeaders.Add(header);
    nodes->SetColumnHeaders(&nodeHeaders);
    const char* charges[] = {"Sušara 1", "hrast 32 mm", "bukva 50 mm", "Sušara 2", "jasen 25 mm", "orah 40 mm"};
    for (int row = 1; row < 7; ++row)
        nodes->SetCellEx(1, row, charges[row - 1]);
    nodes->SetCellEx(2, 2, "{\\rtf1{\\colortbl ;\\red0\\green128\\blue0;}\\cf1\\b gotovo\\par}");
    nodes->SetCellEx(2, 3, "{\\rtf1 traje {\\i 14 h}\\par}");
    nodes->AddNode(1, 3);
    nodes->AddNode(4, 3);
    nodes->ContractNode(4);
    return sample;
}

const std::type_info& StringGridClass() { return typeid(TVedIvuzedOvuv); }

const std::type_info& ColumnGridClass() { return typeid(TVedIvaradIrur); }
