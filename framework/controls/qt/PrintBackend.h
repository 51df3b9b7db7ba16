// The toolkit's side of the printer: the print queues and their page sizes, the canvas that measures
// outside a document, documents drawn page by page into a PDF, and the hand-over of a finished
// document to a queue. Project types only; the printer picks its backend at construction, so tests can
// put a double in front of the toolkit's. Only framework .cpp files and tests include this header.
#pragma once

#include "framework/controls/Printers.h"

#include <memory>
#include <vector>

// A document being drawn. Its pages go to a PDF file that appears only when the document is
// committed, or, for a queue, to a spool file that lives as long as the document object.
class TPrintDocument {
public:
    virtual ~TPrintDocument() = default;
    // Points the canvas at the page being drawn.
    virtual void AttachCanvas(TCanvas& canvas) = 0;
    // EPrinter when no new page can be started.
    virtual void NewPage() = 0;
    // Ends the drawing. Without commit nothing is kept (an older file of the same name stays as it
    // was); with it a file document's file is put in place (EPrinter when that fails) and a queue
    // document's spool file is complete.
    virtual void End(bool commit) = 0;
    // The spool file of a queue document; empty for a file document.
    virtual AnsiString SpoolFileName() const = 0;
};

class TPrintBackend {
public:
    virtual ~TPrintBackend() = default;
    // The system's print queues.
    virtual std::vector<AnsiString> QueueNames() = 0;
    // The system's default queue; empty when there is none.
    virtual AnsiString DefaultQueueName() = 0;
    // The full page of the queue's default paper (A4 for an empty or unknown queue) in the orientation,
    // in device pixels at resolution dots per inch.
    virtual TPoint PageSize(const AnsiString& queue, TPrinterOrientation orientation, int resolution) = 0;
    // Outside a document the canvas measures text at the printer's resolution, as a printer
    // information context would; EndMeasuring lets go of that context before a document starts.
    virtual void AttachMeasuringCanvas(TCanvas& canvas, int resolution) = 0;
    virtual void EndMeasuring() = 0;
    // Leaves the canvas without a device.
    virtual void DetachCanvas(TCanvas& canvas) = 0;
    // A document written to fileName or, when fileName is empty, to a spool file for queue; its page
    // is the queue's (see PageSize). EPrinter when it cannot start.
    virtual std::unique_ptr<TPrintDocument> BeginDocument(const AnsiString& fileName, const AnsiString& queue,
                                                          TPrinterOrientation orientation, int resolution,
                                                          const AnsiString& title) = 0;
    // Hands a complete spool file to a queue (lp) and waits until the queue has taken it. Returns
    // why it was not taken, or an empty text. Runs on a worker thread: it touches only its arguments.
    virtual AnsiString SendToQueue(const AnsiString& spoolFileName, const AnsiString& queue, int copies,
                                   const AnsiString& title) = 0;
};

// The backend on Qt: queues from the CUPS print support, pages through a PDF writer, jobs through lp.
std::unique_ptr<TPrintBackend> CreateQtPrintBackend();
