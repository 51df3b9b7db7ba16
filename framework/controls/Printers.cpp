// The printer on a print backend (the toolkit's in qt/PrintBackend): the printer list, documents, and
// the jobs handed to a queue. A queue's job is handed over by a worker thread of its own, which keeps
// the document (and so its spool file) until lp is done; the job's end comes back to the UI thread.
#include "framework/controls/Printers.h"

#include "framework/controls/qt/PrintBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Threads.h"

#include <algorithm>

namespace {

// Keeps the printer list and settings, runs one document at a time from BeginDoc to EndDoc or
// Abort, and passes documents meant for a queue to worker threads. Both endings go through Finish,
// which on a commit with a queue name has HandToQueue store a TQueueJob in FQueueJobs and start
// it. The worker posts its end to the UI thread, where QueueJobEnded removes the job and reports
// the result. FPrinting separates the two states that the Check methods enforce. The process-wide
// printer lives in a function-local static, filled by Printer on first use or by SetPrinter.
std::unique_ptr<TPrinter>& ProcessPrinter()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

}  // namespace

// The printer owns the job through FQueueJobs, and the job owns its document.
class TPrinter::TQueueJob : public TThread {
public:
    TQueueJob(TPrinter* printer, std::unique_ptr<TPrintDocument> document, TPrintJobEnd end, int copies)
        : TThread(true), End(std::move(end)), FPrinter(printer), FBackend(*printer->FBackend),
          FDocument(std::move(document)), FCopies(copies)
    {
    }

    // Error is the worker's until the job's end has been posted to the UI thread.
    TPrintJobEnd End;

protected:
    void Execute() override
    {
        AnsiString reason;
        try {
            // An empty reason means success; a returned text and an exception's message are both
            // treated as failure.
            reason = FBackend.SendToQueue(FDocument->SpoolFileName(), End.Queue, FCopies, End.Title);
        } catch (const std::exception& error) {
            reason = error.what();
        }
        if (!reason.empty())
            End.Error = Format("The document could not be sent to the printer \"%s\". %s", {End.Queue, reason});
        TPrinter* printer = FPrinter;
        // The printer pointer is captured by value, so the posted call need not read a job that
        // may be gone by then. The last argument ties the work to the printer, which lets the
        // destructor remove it.
        PostToUiThread([printer, job = this] { printer->QueueJobEnded(job); }, printer);
    }

private:
    TPrinter* FPrinter;
    // Refers to the printer's own backend, so the job must be freed before the printer's members
    // are.
    TPrintBackend& FBackend;
    std::unique_ptr<TPrintDocument> FDocument;   // holds the spool file until the job is freed
    int FCopies;
};

TPrinter::TPrinter() : TPrinter(CreateQtPrintBackend()) {}

TPrinter::TPrinter(std::unique_ptr<TPrintBackend> backend)
    : FPrinters(std::make_unique<TStringList>()), FBackend(std::move(backend)), FCanvas(std::make_unique<TCanvas>())
{
}

TPrinter::~TPrinter()
{
    OnJobEnd = nullptr;
    if (FPrinting) {
        // An exception leaving a destructor would end the program, so a failure to discard the
        // open document is swallowed.
        try {
            Finish(false);
        } catch (...) {
        }
    }
    // A job that lp is still taking is seen through; an end posted meanwhile finds no job and is
    // not told.
    std::vector<std::unique_ptr<TQueueJob>> jobs = std::move(FQueueJobs);
    FQueueJobs.clear();
    jobs.clear();
    // Must follow the freeing of the jobs: only then can no worker post another end that would
    // reach a destroyed printer.
    RemovePostedWork(this);
    if (FCanvas)
        FBackend->DetachCanvas(*FCanvas);
}

void TPrinter::CheckNotPrinting() const
{
    if (FPrinting)
        throw EPrinter("Printing in progress");
}

void TPrinter::CheckPrinting() const
{
    if (!FPrinting)
        throw EPrinter("Printer is not currently printing");
}

void TPrinter::LoadPrinters()
{
    FPrinters->Clear();
    for (const AnsiString& name : FBackend->QueueNames())
        FPrinters->Add(name);
    // The PDF printer must stay last, since IsPdfPrinter and the fallback in GetPrinterIndex find
    // it by position. With two queues it has index 2.
    FPrinters->Add(PdfPrinterName);
    FPrintersLoaded = true;
}

TStrings* TPrinter::GetPrinters()
{
    if (!FPrintersLoaded)
        LoadPrinters();
    return FPrinters.get();
}

void TPrinter::Refresh()
{
    CheckNotPrinting();
    // The selection is carried over by name because indexes may shift on reload. If the name is
    // gone, the index becomes -1 and the default applies again.
    const AnsiString current = FPrinterIndex >= 0 ? GetPrinterName() : AnsiString();
    LoadPrinters();
    FPrinterIndex = current.empty() ? -1 : FPrinters->IndexOf(current);
}

int TPrinter::GetPrinterIndex()
{
    GetPrinters();
    if (FPrinterIndex >= 0)
        return FPrinterIndex;
    const AnsiString defaultName = FBackend->DefaultQueueName();
    const int index = defaultName.empty() ? -1 : FPrinters->IndexOf(defaultName);
    // Without a usable default queue the last entry, the PDF printer, is chosen.
    return index >= 0 ? index : FPrinters->GetCount() - 1;
}

void TPrinter::SetPrinterIndex(int value)
{
    CheckNotPrinting();
    GetPrinters();
    // -1 is accepted and means no explicit choice; with three entries the valid range is -1 to 2.
    if (value < -1 || value >= FPrinters->GetCount())
        throw EPrinter("Printer selected is not valid");
    FPrinterIndex = value;
}

AnsiString TPrinter::GetPrinterName() { return GetPrinters()->Get(GetPrinterIndex()); }

bool TPrinter::IsPdfPrinter() { return GetPrinterIndex() == GetPrinters()->GetCount() - 1; }

void TPrinter::SetOrientation(TPrinterOrientation value)
{
    // Comes before the check, so setting the current value again is allowed even while printing.
    if (value == FOrientation)
        return;
    CheckNotPrinting();
    FOrientation = value;
}

void TPrinter::SetCopies(int value)
{
    CheckNotPrinting();
    if (value < 1)
        throw EPrinter(Format("Invalid number of copies: %d", {value}));
    FCopies = value;
}

void TPrinter::SetFileName(const AnsiString& value)
{
    CheckNotPrinting();
    FFileName = value;
}

int TPrinter::GetPageWidth()
{
    return FBackend->PageSize(IsPdfPrinter() ? AnsiString() : GetPrinterName(), FOrientation, Resolution).X;
}

int TPrinter::GetPageHeight()
{
    return FBackend->PageSize(IsPdfPrinter() ? AnsiString() : GetPrinterName(), FOrientation, Resolution).Y;
}

void TPrinter::AttachMeasuringCanvas()
{
    FBackend->AttachMeasuringCanvas(*FCanvas, Resolution);
    FCanvas->GetFont()->SetPixelsPerInch(Resolution);
}

TCanvas* TPrinter::GetCanvas()
{
    // While printing the canvas is attached to the document, and attaching it for measuring would
    // interfere with that.
    if (!FPrinting)
        AttachMeasuringCanvas();
    return FCanvas.get();
}

void TPrinter::BeginDoc()
{
    CheckNotPrinting();
    const bool pdfPrinter = IsPdfPrinter();
    if (pdfPrinter && FFileName.empty())
        throw EPrinter("The PDF printer needs an output file name");
    // A file name takes precedence over the selected queue: the queue stays empty, and Finish then
    // hands nothing over.
    const AnsiString queue = FFileName.empty() ? GetPrinterName() : AnsiString();
    // Held in a local until it exists, so if the backend throws, the printer is still not
    // printing.
    std::unique_ptr<TPrintDocument> document =
        FBackend->BeginDocument(FFileName, queue, FOrientation, Resolution, FTitle);

    FBackend->EndMeasuring();
    FDocument = std::move(document);
    FQueue = queue;
    FDocument->AttachCanvas(*FCanvas);
    FCanvas->GetFont()->SetPixelsPerInch(Resolution);
    FCanvas->Refresh();
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    CheckPrinting();
    FDocument->NewPage();
    ++FPageNumber;
    FCanvas->Refresh();
}

void TPrinter::Finish(bool commit)
{
    // The printer's state is reset before the document ends, so an exception from End leaves it
    // ready for another BeginDoc.
    std::unique_ptr<TPrintDocument> document = std::move(FDocument);
    FBackend->DetachCanvas(*FCanvas);
    FPrinting = false;
    FPageNumber = 0;
    if (!document)
        return;
    // Ends the document before any hand-over, because the worker sends its spool file.
    document->End(commit);
    if (commit && !FQueue.empty())
        HandToQueue(std::move(document), FQueue);
}

void TPrinter::HandToQueue(std::unique_ptr<TPrintDocument> document, const AnsiString& queue)
{
    // Queue, title and copies are copied into the job, so later changes to the printer do not
    // affect it.
    auto job = std::make_unique<TQueueJob>(this, std::move(document), TPrintJobEnd{queue, FTitle, AnsiString()}, FCopies);
    TQueueJob* started = job.get();
    // Stored before it starts, so a running worker always belongs to a job in the list.
    FQueueJobs.push_back(std::move(job));
    started->Start();
}

void TPrinter::QueueJobEnded(TQueueJob* job)
{
    // The pointer is only compared here, not followed, because the job may already have been
    // freed.
    const auto found = std::find_if(FQueueJobs.begin(), FQueueJobs.end(),
                                    [job](const std::unique_ptr<TQueueJob>& one) { return one.get() == job; });
    if (found == FQueueJobs.end())
        return;
    std::unique_ptr<TQueueJob> ended = std::move(*found);
    FQueueJobs.erase(found);
    // Copied because the next step frees the job that holds it.
    const TPrintJobEnd end = ended->End;
    ended.reset();   // sees the worker's last steps through; the spool file goes with the document
    // The handler may free the printer: nothing of it is touched after the call.
    const TPrintJobEndEvent handler = OnJobEnd;
    if (handler)
        handler(this, end);
    else if (!end.Error.empty())
        throw EPrinter(end.Error);
}

void TPrinter::EndDoc()
{
    CheckPrinting();
    Finish(true);
}

void TPrinter::Abort()
{
    CheckPrinting();
    Finish(false);
    // Stays set until the next BeginDoc clears it.
    FAborted = true;
}

TPrinter* Printer()
{
    if (!ProcessPrinter())
        ProcessPrinter() = std::make_unique<TPrinter>();
    return ProcessPrinter().get();
}

TPrinter* SetPrinter(TPrinter* printer)
{
    // Takes ownership and frees the previous printer, whose destructor waits for its queue jobs.
    // After a null, Printer creates a new one on its next call.
    ProcessPrinter().reset(printer);
    return printer;
}
