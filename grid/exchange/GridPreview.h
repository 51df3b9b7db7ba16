// A print preview window for a string grid: one page at a time as the grid's print job lays it out, with
// page navigation, zoom and printing of the whole job. Text is measured on the screen, so a long grid may
// break its pages a row or so apart from the printer's, which measures at its own resolution.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"

class TVedIvuzedOvuv;

class TGridPreviewForm : public TForm {
public:
    TGridPreviewForm(TComponent* owner, TVedIvuzedOvuv* grid);

    // Pages count from 1; a page outside 1 ... page count is brought inside.
    int GetPage() const { return FPage; }
    void SetPage(int page);
    int GetPageCount() const { return FPageCount; }
    void FirstPage() { SetPage(1); }
    void PriorPage() { SetPage(FPage - 1); }
    void NextPage() { SetPage(FPage + 1); }
    void LastPage() { SetPage(FPageCount); }
    // Percent of the page's real size on a 96 dpi screen, 25 ... 400.
    int GetZoom() const { return FZoom; }
    void SetZoom(int percent);
    void ZoomIn() { SetZoom(FZoom + 25); }
    void ZoomOut() { SetZoom(FZoom - 25); }
    // Lays the pages out again (after the grid or its print settings changed) and shows the page.
    void UpdatePreview();
    // Prints the whole job on the process's printer, as the grid's Print does.
    void PrintPages();

    // The page as drawn, at the printer's page size on a 96 dpi screen.
    TBitmap* GetPageBitmap() const { return FPageBitmap.get(); }
    TButton* GetFirstButton() const { return FFirstButton; }
    TButton* GetPriorButton() const { return FPriorButton; }
    TButton* GetNextButton() const { return FNextButton; }
    TButton* GetLastButton() const { return FLastButton; }
    TButton* GetZoomInButton() const { return FZoomInButton; }
    TButton* GetZoomOutButton() const { return FZoomOutButton; }
    TButton* GetPrintButton() const { return FPrintButton; }
    TLabel* GetPageLabel() const { return FPageLabel; }
    TImage* GetPageImage() const { return FImage; }

protected:
    // The keys page and zoom as the buttons do (PgUp, PgDn, Home, End, + and -), whichever control holds
    // the keyboard; Esc closes the window.
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;

private:
    TButton* AddButton(const AnsiString& caption, int left, TNotifyEvent onClick);
    void ShowPage();
    void PlaceImage();

    TVedIvuzedOvuv* FGrid;
    TPanel* FToolBar = nullptr;
    TScrollBox* FScrollBox = nullptr;
    TImage* FImage = nullptr;
    TButton* FFirstButton = nullptr;
    TButton* FPriorButton = nullptr;
    TButton* FNextButton = nullptr;
    TButton* FLastButton = nullptr;
    TButton* FZoomInButton = nullptr;
    TButton* FZoomOutButton = nullptr;
    TButton* FPrintButton = nullptr;
    TLabel* FPageLabel = nullptr;
    std::unique_ptr<TBitmap> FPageBitmap;
    int FPage = 1;
    int FPageCount = 0;
    int FZoom = 100;
};
