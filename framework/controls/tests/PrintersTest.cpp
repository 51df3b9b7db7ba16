// The printer: documents written to a PDF file, read back with pdftotext; cancelled jobs; misuse.
#include "framework/controls/Printers.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/Gdi.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class PrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FPrinter.SetPrinterIndex(FPrinter.GetPrinters()->GetCount() - 1);
    }
    AnsiString PathOf(const char* name) const { return (FDir.path() + "/" + name).toStdString(); }

    QTemporaryDir FDir;
    TPrinter FPrinter;
};

AnsiString PdfText(const AnsiString& fileName)
{
    QProcess process;
    process.start("pdftotext", {"-layout", QString::fromStdString(fileName), "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "<pdftotext failed: " + process.readAllStandardError().toStdString() + ">";
    return process.readAllStandardOutput().toStdString();
}

}  // namespace

TEST_F(PrinterTest, ThePdfPrinterIsListedLastAndSelectedWhenNoQueueIsTheDefault)
{
    TStrings* printers = FPrinter.GetPrinters();
    ASSERT_GE(printers->GetCount(), 1);
    EXPECT_EQ(printers->Get(printers->GetCount() - 1), "PDF file");
    EXPECT_TRUE(FPrinter.IsPdfPrinter());
    EXPECT_EQ(FPrinter.GetPrinterName(), "PDF file");
    EXPECT_THROW(FPrinter.SetPrinterIndex(printers->GetCount()), EPrinter);
    EXPECT_THROW(FPrinter.SetPrinterIndex(-2), EPrinter);
}

TEST_F(PrinterTest, PageSizeIsInDevicePixelsAndFollowsTheOrientation)
{
    // A4 (210 x 297 mm) at 600 dots per inch, within the rounding of the page size to whole points.
    const int width = FPrinter.GetPageWidth();
    const int height = FPrinter.GetPageHeight();
    EXPECT_NEAR(width, 4961, 4);
    EXPECT_NEAR(height, 7016, 4);
    FPrinter.SetOrientation(poLandscape);
    EXPECT_EQ(FPrinter.GetPageWidth(), height);
    EXPECT_EQ(FPrinter.GetPageHeight(), width);

    // The canvas of a document covers exactly that page.
    QTemporaryDir dir;
    FPrinter.SetFileName((dir.path() + "/size.pdf").toStdString());
    FPrinter.BeginDoc();
    EXPECT_EQ(GetDeviceCaps(FPrinter.GetCanvas()->GetHandle(), HORZRES), height);
    EXPECT_EQ(GetDeviceCaps(FPrinter.GetCanvas()->GetHandle(), VERTRES), width);
    EXPECT_EQ(GetDeviceCaps(FPrinter.GetCanvas()->GetHandle(), LOGPIXELSX), 600);
    FPrinter.EndDoc();
}

TEST_F(PrinterTest, TwoPagesReachThePdfFileInOrder)
{
    const AnsiString file = PathOf("two pages.pdf");
    FPrinter.SetFileName(file);
    FPrinter.SetTitle("Charge report");
    FPrinter.BeginDoc();
    EXPECT_TRUE(FPrinter.GetPrinting());
    EXPECT_EQ(FPrinter.GetPageNumber(), 1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the file appears only when the document ends";
    TCanvas* canvas = FPrinter.GetCanvas();
    canvas->GetFont()->SetName("Arial");
    canvas->GetFont()->SetSize(12);
    canvas->TextOut(600, 600, "Chamber one opened");
    canvas->TextOut(600, 1200, "Temperature rises");
    FPrinter.NewPage();
    EXPECT_EQ(FPrinter.GetPageNumber(), 2);
    canvas->TextOut(600, 600, "Second page closes");
    canvas->Rectangle(500, 500, 4400, 1000);
    FPrinter.EndDoc();
    EXPECT_FALSE(FPrinter.GetPrinting());
    EXPECT_FALSE(FPrinter.GetAborted());
    EXPECT_EQ(FPrinter.GetPageNumber(), 0);

    ASSERT_TRUE(std::filesystem::exists(file));
    const AnsiString text = PdfText(file);
    const auto first = text.find("Chamber one opened");
    const auto second = text.find("Temperature rises");
    const auto pageBreak = text.find('\f');
    const auto third = text.find("Second page closes");
    ASSERT_NE(first, AnsiString::npos) << text;
    ASSERT_NE(second, AnsiString::npos) << text;
    ASSERT_NE(third, AnsiString::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, pageBreak);
    EXPECT_LT(pageBreak, third);
}

TEST_F(PrinterTest, FontSizesAreMeasuredAtThePrinterResolution)
{
    TCanvas* canvas = FPrinter.GetCanvas();
    canvas->GetFont()->SetName("Arial");
    canvas->GetFont()->SetSize(12);
    // 12 points at 600 dpi: a line is about 100 device pixels high, not the 16 of a screen.
    const int measuredOutside = canvas->TextHeight("Wg");
    EXPECT_GT(measuredOutside, 80);
    EXPECT_LT(measuredOutside, 160);
    FPrinter.SetFileName(PathOf("measure.pdf"));
    FPrinter.BeginDoc();
    EXPECT_EQ(FPrinter.GetCanvas()->TextHeight("Wg"), measuredOutside);
    FPrinter.EndDoc();
}

TEST_F(PrinterTest, AnAbortedJobLeavesNoFileAndKeepsAnOlderOne)
{
    const AnsiString fresh = PathOf("cancelled.pdf");
    FPrinter.SetFileName(fresh);
    FPrinter.BeginDoc();
    FPrinter.GetCanvas()->TextOut(100, 100, "never printed");
    FPrinter.NewPage();
    FPrinter.Abort();
    EXPECT_TRUE(FPrinter.GetAborted());
    EXPECT_FALSE(FPrinter.GetPrinting());
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.path().toStdString()),
                            std::filesystem::directory_iterator{}), 0) << "no temporary file is left behind";

    // A cancelled reprint does not destroy the report printed before under the same name.
    const AnsiString existing = PathOf("kept.pdf");
    { std::ofstream(existing) << "earlier report"; }
    FPrinter.SetFileName(existing);
    FPrinter.BeginDoc();
    EXPECT_FALSE(FPrinter.GetAborted()) << "a new document clears Aborted";
    FPrinter.Abort();
    std::ifstream in(existing);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "earlier report");
}

TEST_F(PrinterTest, MisuseRaisesPrinterErrors)
{
    EXPECT_THROW(FPrinter.NewPage(), EPrinter);
    EXPECT_THROW(FPrinter.EndDoc(), EPrinter);
    EXPECT_THROW(FPrinter.Abort(), EPrinter);
    EXPECT_THROW(FPrinter.SetCopies(0), EPrinter);
    try {
        FPrinter.BeginDoc();
        FAIL() << "the PDF printer started without a file name";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "The PDF printer needs an output file name");
    }
    EXPECT_FALSE(FPrinter.GetPrinting());

    FPrinter.SetFileName(PathOf("busy.pdf"));
    FPrinter.BeginDoc();
    struct Case { const char* what; std::function<void()> action; } cases[] = {
        {"BeginDoc", [&] { FPrinter.BeginDoc(); }},
        {"Orientation", [&] { FPrinter.SetOrientation(poLandscape); }},
        {"PrinterIndex", [&] { FPrinter.SetPrinterIndex(-1); }},
        {"FileName", [&] { FPrinter.SetFileName(PathOf("other.pdf")); }},
        {"Copies", [&] { FPrinter.SetCopies(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action();
            ADD_FAILURE() << "accepted while printing";
        } catch (const EPrinter& e) {
            EXPECT_EQ(e.Message(), "Printing in progress");
        }
    }
    FPrinter.EndDoc();
    EXPECT_TRUE(std::filesystem::exists(PathOf("busy.pdf")));
}

TEST_F(PrinterTest, AnUnwritableFileFailsAtBeginDoc)
{
    FPrinter.SetFileName(PathOf("missing folder/report.pdf"));
    EXPECT_THROW(FPrinter.BeginDoc(), EPrinter);
    EXPECT_FALSE(FPrinter.GetPrinting());
}

TEST(PrinterGlobal, PrinterIsOneObjectUntilReplaced)
{
    TPrinter* first = Printer();
    EXPECT_EQ(Printer(), first);
    TPrinter* replacement = SetPrinter(new TPrinter);
    EXPECT_EQ(Printer(), replacement);
}
