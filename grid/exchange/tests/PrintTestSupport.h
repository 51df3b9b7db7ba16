// Test helpers of the print tests: a grid printing to a PDF file in a scratch folder through the process's
// printer, whose canvas records what is drawn and measures text with fixed metrics (20 units a character,
// 40 units a line, so the line unit is 5), and the pages of the PDF as text.
#pragma once

#include "ExchangeTestSupport.h"
#include "framework/controls/Printers.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

inline TSize FixedMetric(TCanvas*, const AnsiString& text)
{
    return TSize(20 * static_cast<int>(text.size()), 40);
}

// The output of a command (pdftotext, pdfinfo).
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// One page of a PDF as RGB pixels at 150 dots an inch, through pdftoppm into imageBase.ppm; 0 x 0 when it cannot
// be read.
struct PdfPageImage {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Rgb;

    PdfPageImage(const std::string& pdf, int page, const std::string& imageBase)
    {
        CommandOutput("pdftoppm -r 150 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                      " -singlefile '" + pdf + "' '" + imageBase + "'");
        std::ifstream in(imageBase + ".ppm", std::ios::binary);
        std::string magic;
        int maximum = 0;
        in >> magic >> Width >> Height >> maximum;
        in.get();
        if (magic != "P6" || !in.good() || Width <= 0 || Height <= 0 || Width > 20000 || Height > 20000) {
            Width = Height = 0;
            return;
        }
        Rgb.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3);
        in.read(reinterpret_cast<char*>(Rgb.data()), static_cast<std::streamsize>(Rgb.size()));
        if (!in.good()) {
            Width = Height = 0;
            Rgb.clear();
        }
    }
    // The colour of the pixel at (px, py) from the top left; white outside the page.
    TColor At(int px, int py) const
    {
        if (px < 0 || py < 0 || px >= Width || py >= Height)
            return clWhite;
        const size_t at = static_cast<size_t>(py) * static_cast<size_t>(Width) + static_cast<size_t>(px);
        const unsigned char* p = &Rgb[at * 3];
        return static_cast<TColor>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
};

struct PrintGrid : ExchangeGrid {
    TScratchFolder Folder;
    AnsiString Pdf = Folder.File("grid.pdf");
    TCanvasRecorder Recorder;
    // Records.size() when each page began (OnPrintPage), with the page number.
    std::vector<std::pair<int, size_t>> PageStarts;

    PrintGrid(int colCount, int rowCount, bool fixedMetric = true) : ExchangeGrid(colCount, rowCount)
    {
        if (fixedMetric)
            Recorder.Measure = FixedMetric;
        TPrinter* printer = Printer();
        printer->SetPrinterIndex(printer->GetPrinters()->GetCount() - 1);
        printer->SetFileName(Pdf);
        printer->SetOrientation(poPortrait);
        printer->GetCanvas()->SetRecorder(&Recorder);
        Grid->OnPrintPage = [this](TObject*, TCanvas*, int page, int, int) {
            PageStarts.emplace_back(page, Recorder.Records.size());
        };
    }
    ~PrintGrid() { Printer()->GetCanvas()->SetRecorder(nullptr); }

    // The texts drawn, in order.
    std::vector<AnsiString> Texts() const
    {
        std::vector<AnsiString> texts;
        for (const TCanvasRecord& r : Recorder.Records)
            if (r.Kind == TCanvasRecord::rkText)
                texts.push_back(r.Text);
        return texts;
    }
    const TCanvasRecord* FindText(const AnsiString& text) const
    {
        for (const TCanvasRecord& r : Recorder.Records)
            if (r.Kind == TCanvasRecord::rkText && r.Text == text)
                return &r;
        return nullptr;
    }
    std::string PdfText() const { return CommandOutput("pdftotext -layout '" + Pdf + "' - 2>/dev/null"); }
    std::string PdfInfo() const { return CommandOutput("pdfinfo '" + Pdf + "' 2>/dev/null"); }
    // A field of pdfinfo ("Pages", "Page size"), without the padding.
    std::string PdfInfoField(const std::string& name) const
    {
        const std::string info = PdfInfo();
        const size_t at = info.find(name + ":");
        if (at == std::string::npos)
            return std::string();
        size_t from = info.find_first_not_of(' ', at + name.size() + 1);
        const size_t end = info.find('\n', at);
        return info.substr(from, end - from);
    }
};
