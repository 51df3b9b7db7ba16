// The printer: the list of printers (the CUPS queues and a "PDF file" printer), the document that is
// being printed page by page, and the canvas the pages are drawn on. Every document is first drawn
// into a PDF; a job for a CUPS queue is handed to the queue when it ends, so a cancelled job never
// reaches paper and a PDF file appears only once its last page is complete. The hand-over runs on a
// worker thread, so the windows go on while the queue takes the job; its end is told on the UI thread.
#pragma once

#include "framework/core/Classes.h"
#include "framework/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrintBackend;
class TPrintDocument;

// How a document handed to a print queue ended: Error is empty when the queue took it, else the
// message that says why it did not.
struct TPrintJobEnd {
    AnsiString Queue;
    AnsiString Title;
    AnsiString Error;
};
using TPrintJobEndEvent = std::function<void(TObject* sender, const TPrintJobEnd& end)>;

class TPrinter : public TObject {
public:
    // The printer that writes a PDF file (FileName) instead of printing.
    static constexpr const char* PdfPrinterName = "PDF file";
    // Device resolution of every page, dots per inch.
    static constexpr int Resolution = 600;

    TPrinter();
    // A printer on another backend than the toolkit's (tests).
    explicit TPrinter(std::unique_ptr<TPrintBackend> backend);
    // Waits for the jobs still being handed to a queue; their ends are no longer told.
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The queue names, then "PDF file" last.
    TStrings* GetPrinters();
    TStrings* Printers() { return GetPrinters(); }
    // Reads the queue list again (a queue added or removed since).
    void Refresh();
    // -1 selects the default printer (the system's default queue, else the PDF printer).
    int GetPrinterIndex();
    void SetPrinterIndex(int value);
    AnsiString GetPrinterName();
    bool IsPdfPrinter();

    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation value);
    int GetCopies() const { return FCopies; }
    void SetCopies(int value);
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }
    // The PDF file the document is written to. Required for the PDF printer; for a queue, a name here
    // prints to that file instead of the queue.
    AnsiString GetFileName() const { return FFileName; }
    void SetFileName(const AnsiString& value);

    // The page in device pixels (Resolution dots per inch), for the selected printer and orientation.
    int GetPageWidth();
    int GetPageHeight();
    int PageWidth() { return GetPageWidth(); }
    int PageHeight() { return GetPageHeight(); }

    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Cancels the document: nothing is printed and no file is left.
    void Abort();
    bool GetAborted() const { return FAborted; }
    bool Aborted() const { return FAborted; }
    bool GetPrinting() const { return FPrinting; }
    bool Printing() const { return FPrinting; }
    // 1 on the first page while printing, 0 otherwise.
    int GetPageNumber() const { return FPageNumber; }
    int PageNumber() const { return FPageNumber; }
    // Draws on the current page while printing; outside a document it measures text at the printer's
    // resolution.
    TCanvas* GetCanvas();
    TCanvas* Canvas() { return GetCanvas(); }

    // Runs on the UI thread when a document that EndDoc handed to a queue has been taken by the queue
    // or has failed (lp missing, refusing the job, or not done within a minute). Without a handler a
    // failure reaches the UI thread's exception handler as an EPrinter.
    TPrintJobEndEvent OnJobEnd;

private:
    class TQueueJob;
    void CheckNotPrinting() const;
    void CheckPrinting() const;
    void LoadPrinters();
    void AttachMeasuringCanvas();
    void Finish(bool commit);
    void HandToQueue(std::unique_ptr<TPrintDocument> document, const AnsiString& queue);
    void QueueJobEnded(TQueueJob* job);

    std::unique_ptr<TStringList> FPrinters;
    bool FPrintersLoaded = false;
    int FPrinterIndex = -1;
    TPrinterOrientation FOrientation = poPortrait;
    int FCopies = 1;
    AnsiString FTitle;
    AnsiString FFileName;
    bool FAborted = false;
    bool FPrinting = false;
    int FPageNumber = 0;
    std::unique_ptr<TPrintBackend> FBackend;
    std::unique_ptr<TCanvas> FCanvas;
    std::unique_ptr<TPrintDocument> FDocument;   // while printing
    AnsiString FQueue;                            // the document's queue; empty when it goes to a file
    std::vector<std::unique_ptr<TQueueJob>> FQueueJobs;
};

// The process's printer, made on first use.
TPrinter* Printer();
// Replaces the process's printer (the old one is freed); returns the new one.
TPrinter* SetPrinter(TPrinter* printer);
