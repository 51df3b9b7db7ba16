// The printer: documents written to a PDF file, read back with pdftotext; cancelled jobs; misuse;
// jobs handed to a queue through a stand-in lp on PATH.
#include "framework/controls/Printers.h"

#include "framework/controls/qt/PrintBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/EventLoop.h"
#include "framework/testing/RealInput.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace {

class PrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // Picks the last entry, the PDF printer, so these tests do not depend on the queues set up
        // on the machine.
        FPrinter.SetPrinterIndex(FPrinter.GetPrinters()->GetCount() - 1);
    }
    AnsiString PathOf(const char* name) const { return (FDir.path() + "/" + name).toStdString(); }

    // Declared before the printer and so destroyed after it: the folder, which is removed with its
    // contents, outlasts the printer that may write there.
    QTemporaryDir FDir;
    TPrinter FPrinter;
};

// Runs pdftotext with standard output as its target and returns what it prints. A failure, or a
// wait beyond 30 seconds, comes back as a marked text instead of an exception, so the caller's
// search finds nothing and its message shows the reason.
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
    // One past the last valid index.
    EXPECT_THROW(FPrinter.SetPrinterIndex(printers->GetCount()), EPrinter);
    EXPECT_THROW(FPrinter.SetPrinterIndex(-2), EPrinter);
}

TEST_F(PrinterTest, PageSizeIsInDevicePixelsAndFollowsTheOrientation)
{
    // A4 (210 x 297 mm) at 600 dots per inch, within the rounding of the page size to whole points.
    const int width = FPrinter.GetPageWidth();
    const int height = FPrinter.GetPageHeight();
    // 210 / 25.4 * 600 is about 4960.6 pixels. A point is 600 / 72, about 8.3 pixels, so rounding
    // to whole points can be off by about 4: 595 points give 4958.3.
    EXPECT_NEAR(width, 4961, 4);
    EXPECT_NEAR(height, 7016, 4);
    FPrinter.SetOrientation(poLandscape);
    // Compared with the values read before, not with the A4 figures, so turning the page must swap
    // the sides exactly.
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
    // Fetched once and used on both pages: NewPage must keep this canvas object valid and direct
    // it to the new page.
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
    // Zero stands for no document open; numbering within a document starts at 1.
    EXPECT_EQ(FPrinter.GetPageNumber(), 0);

    ASSERT_TRUE(std::filesystem::exists(file));
    const AnsiString text = PdfText(file);
    const auto first = text.find("Chamber one opened");
    const auto second = text.find("Temperature rises");
    // pdftotext puts a form feed at the end of each page, so the first one separates page one from
    // page two.
    const auto pageBreak = text.find('\f');
    const auto third = text.find("Second page closes");
    // npos is the largest possible value, so a missing third text would pass the last order check
    // below. The texts must be known to be there before their positions are compared.
    ASSERT_NE(first, AnsiString::npos) << text;
    ASSERT_NE(second, AnsiString::npos) << text;
    ASSERT_NE(third, AnsiString::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, pageBreak);
    EXPECT_LT(pageBreak, third);
}

TEST_F(PrinterTest, FontSizesAreMeasuredAtThePrinterResolution)
{
    // No document is open yet: this canvas only serves for measuring, so a layout can be worked
    // out before printing.
    TCanvas* canvas = FPrinter.GetCanvas();
    canvas->GetFont()->SetName("Arial");
    canvas->GetFont()->SetSize(12);
    // 12 points at 600 dpi: a line is about 100 device pixels high, not the 16 of a screen.
    const int measuredOutside = canvas->TextHeight("Wg");
    // 12 points are a sixth of an inch, or 100 pixels at 600 dpi. The wide limits allow for the
    // line spacing of whichever font stands in for Arial.
    EXPECT_GT(measuredOutside, 80);
    EXPECT_LT(measuredOutside, 160);
    FPrinter.SetFileName(PathOf("measure.pdf"));
    FPrinter.BeginDoc();
    // The font is not set again, so equal heights show both that it carries over into the document
    // and that a layout measured beforehand fits the printed page.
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
    // Counts the entries of the folder, which started empty for this test, so a leftover under any
    // name would be noticed.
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
    // These three need an open document and must throw without one.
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
    // A start that fails must leave the printer idle, or the next BeginDoc would be refused as
    // already printing.
    EXPECT_FALSE(FPrinter.GetPrinting());

    FPrinter.SetFileName(PathOf("busy.pdf"));
    FPrinter.BeginDoc();
    // Calls that would start a second document or change the settings of the running one. Each
    // must throw the same message and leave the job as it was.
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
            // Records the failure and goes on, unlike FAIL, which would leave the test with the
            // remaining cases untried and the document open.
            ADD_FAILURE() << "accepted while printing";
        } catch (const EPrinter& e) {
            EXPECT_EQ(e.Message(), "Printing in progress");
        }
    }
    FPrinter.EndDoc();
    // The file under the first name shows that the refused calls neither ended the job nor
    // redirected it.
    EXPECT_TRUE(std::filesystem::exists(PathOf("busy.pdf")));
}

TEST_F(PrinterTest, AnUnwritableFileFailsAtBeginDoc)
{
    FPrinter.SetFileName(PathOf("missing folder/report.pdf"));
    // The folder does not exist, and this must come out before anything is drawn, not at EndDoc.
    EXPECT_THROW(FPrinter.BeginDoc(), EPrinter);
    EXPECT_FALSE(FPrinter.GetPrinting());
}

TEST(PrinterGlobal, PrinterIsOneObjectUntilReplaced)
{
    TPrinter* first = Printer();
    EXPECT_EQ(Printer(), first);
    // SetPrinter returns the printer now in force, not the one it replaces; the check below relies
    // on that.
    TPrinter* replacement = SetPrinter(new TPrinter);
    EXPECT_EQ(Printer(), replacement);
}

namespace {

// The toolkit's backend with one queue of its own as the only and default queue; its jobs go to
// whatever lp is first on PATH.
class TOneQueueBackend : public TPrintBackend {
public:
    // The space in the name matters: it must reach lp inside a single argument.
    static constexpr const char* Queue = "Kiln office";
    std::vector<AnsiString> QueueNames() override { return {Queue}; }
    // Naming the queue as default is what makes a new TPrinter select it, with no call of
    // SetPrinterIndex in the tests.
    AnsiString DefaultQueueName() override { return Queue; }
    TPoint PageSize(const AnsiString& queue, TPrinterOrientation orientation, int resolution) override
    {
        return FQt->PageSize(queue, orientation, resolution);
    }
    void AttachMeasuringCanvas(TCanvas& canvas, int resolution) override { FQt->AttachMeasuringCanvas(canvas, resolution); }
    void EndMeasuring() override { FQt->EndMeasuring(); }
    void DetachCanvas(TCanvas& canvas) override { FQt->DetachCanvas(canvas); }
    std::unique_ptr<TPrintDocument> BeginDocument(const AnsiString& fileName, const AnsiString& queue,
                                                  TPrinterOrientation orientation, int resolution,
                                                  const AnsiString& title) override
    {
        return FQt->BeginDocument(fileName, queue, orientation, resolution, title);
    }
    AnsiString SendToQueue(const AnsiString& spoolFileName, const AnsiString& queue, int copies,
                           const AnsiString& title) override
    {
        return FQt->SendToQueue(spoolFileName, queue, copies, title);
    }

private:
    // Does the real work. Only the list of queues and the default are replaced, so page sizes,
    // canvases, documents and the call of lp are those of the toolkit's backend.
    std::unique_ptr<TPrintBackend> FQt = CreateQtPrintBackend();
};

// PATH for the test's lifetime: the folder of the stand-in lp first (or alone, so no lp is found).
class TPathForTest {
public:
    TPathForTest(const AnsiString& folder, bool keepSystemPath)
    {
        const char* old = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (old)
            FOld = old;
        const AnsiString path = keepSystemPath && FOld ? folder + ":" + *FOld : folder;
        setenv("PATH", path.c_str(), 1);
    }
    ~TPathForTest()
    {
        if (FOld)
            setenv("PATH", FOld->c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    // Empty when PATH was not set at all, so the destructor can tell that from a PATH set to an
    // empty text.
    std::optional<AnsiString> FOld;
};

class QueueJobTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    AnsiString PathOf(const char* name) const { return (FDir.path() + "/" + name).toStdString(); }

    // A stand-in lp that records its arguments and the job, then exits with the status given by a
    // line written to the "release" pipe (so the test decides when lp is done), saying `message` on
    // standard error when it fails.
    void WriteLp(const AnsiString& message)
    {
        // Fails if the pipe already exists, so a test may call this once only.
        ASSERT_EQ(mkfifo(PathOf("release").c_str(), 0600), 0);
        const AnsiString lp = PathOf("lp");
        // The script copies the job before it waits, as the spool file goes once lp ends. The
        // arguments are written under another name and then renamed, so a test that sees "args"
        // finds it complete, with the job already copied. Opening the pipe for both reading and
        // writing does not block, and with no status within 30 seconds the script ends with 9. The
        // stream closes at the end of the statement, before the script can be run.
        std::ofstream(lp) << "#!/bin/bash\n"
                          << "cd '" << FDir.path().toStdString() << "'\n"
                          << "cp \"${@: -1}\" job.pdf\n"
                          << "printf '%s\\n' \"$@\" > args.part && mv args.part args\n"
                          << "exec 3<>release\n"
                          << "read -t 30 -u 3 status || status=9\n"
                          << "[ \"$status\" = 0 ] || echo '" << message << "' >&2\n"
                          << "exit $status\n";
        ASSERT_EQ(chmod(lp.c_str(), 0700), 0);
    }

    void ReleaseLp(int status)
    {
        // Opening a pipe for writing waits until someone has it open for reading, so call this
        // only when the script is known to be running, that is once "args" exists.
        std::ofstream(PathOf("release")) << status << "\n";
    }

    // Prints one page with a title and two copies to the queue.
    void PrintOnePage()
    {
        FPrinter.SetTitle("Charge 17");
        FPrinter.SetCopies(2);
        FPrinter.BeginDoc();
        FPrinter.GetCanvas()->TextOut(600, 600, "Chamber two");
        FPrinter.EndDoc();
    }

    QTemporaryDir FDir;
    TPrinter FPrinter{std::make_unique<TOneQueueBackend>()};
};

}  // namespace

TEST_F(QueueJobTest, LpTakesTheJobWhileTheWindowsGoOnAndItsEndIsToldOnTheUiThread)
{
    WriteLp("");
    // In force before the document is sent, because lp is looked up on PATH at that moment.
    TPathForTest path(FDir.path().toStdString(), true);
    std::vector<TPrintJobEnd> ends;
    bool onUiThread = false;
    FPrinter.OnJobEnd = [&](TObject* sender, const TPrintJobEnd& end) {
        EXPECT_EQ(sender, &FPrinter);
        onUiThread = IsUiThread();
        ends.push_back(end);
    };
    ASSERT_EQ(FPrinter.GetPrinterName(), TOneQueueBackend::Queue);
    PrintOnePage();

    // EndDoc has returned while lp still waits to be released.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(PathOf("args")); }, 30000));
    EXPECT_TRUE(ends.empty());
    std::ifstream argsFile(PathOf("args"));
    std::vector<std::string> args;
    for (std::string line; std::getline(argsFile, line);)
        args.push_back(line);
    // Three options with their values, then the path of the spool file.
    ASSERT_EQ(args.size(), 7u);
    // The last argument is left out because its name is not known beforehand; it is used at the
    // end to check that the file is gone.
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1),
              (std::vector<std::string>{"-d", "Kiln office", "-n", "2", "-t", "Charge 17"}));
    // Reads the script's own copy, which stays when the spool file is removed.
    EXPECT_NE(PdfText(PathOf("job.pdf")).find("Chamber two"), AnsiString::npos);

    ReleaseLp(0);
    ASSERT_TRUE(WaitUntil([&] { return !ends.empty(); }, 30000));
    // Set by the handler, which must be called on this thread although lp ends in a process of its
    // own.
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(ends[0].Queue, "Kiln office");
    EXPECT_EQ(ends[0].Title, "Charge 17");
    EXPECT_EQ(ends[0].Error, "");
    EXPECT_FALSE(std::filesystem::exists(args.back())) << "the spool file goes once lp is done";
}

TEST_F(QueueJobTest, AFailingOrMissingLpIsToldWithTheReason)
{
    WriteLp("lp: The printer or class does not exist.");
    struct Case { const char* what; bool lpOnPath; int status; const char* error; } cases[] = {
        {"lp refuses", true, 1,
         "The document could not be sent to the printer \"Kiln office\". lp: The printer or class does not exist."},
        {"lp missing", false, 0,
         "The document could not be sent to the printer \"Kiln office\". The lp command is missing or cannot be run."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder "empty" is never created, so as the whole PATH it offers no lp.
        TPathForTest path(c.lpOnPath ? FDir.path().toStdString() : PathOf("empty"), c.lpOnPath);
        std::optional<TPrintJobEnd> end;
        FPrinter.OnJobEnd = [&](TObject*, const TPrintJobEnd& e) { end = e; };
        PrintOnePage();
        // Only a script that runs may be waited for and released. Without lp, the "args" left by
        // the first case would end the wait at once, and opening the pipe would block for want of
        // a reader.
        if (c.lpOnPath) {
            ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(PathOf("args")); }, 30000));
            ReleaseLp(c.status);
        }
        ASSERT_TRUE(WaitUntil([&] { return end.has_value(); }, 30000));
        // The fixed sentence is followed by what lp wrote to standard error, without the newline
        // that echo adds.
        EXPECT_EQ(end->Error, c.error);
    }

    // Without a handler the failure reaches the UI thread's exception handler.
    TPathForTest path(PathOf("empty"), false);
    // Also drops the last handler of the loop, whose captured variable no longer exists.
    FPrinter.OnJobEnd = nullptr;
    std::optional<AnsiString> reported;
    // The error arrives as an exception pointer; throwing it again is how its type and message are
    // found out.
    SetExceptionHandler([&](TObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const EPrinter& e) {
            reported = e.Message();
        } catch (...) {
            reported = "another exception";
        }
    });
    PrintOnePage();
    const bool told = WaitUntil([&] { return reported.has_value(); }, 30000);
    // Removed before the assertion, which leaves the test when it fails; the handler would
    // otherwise stay installed with references to variables that are gone.
    SetExceptionHandler(nullptr);
    ASSERT_TRUE(told);
    EXPECT_EQ(*reported, cases[1].error);
}
