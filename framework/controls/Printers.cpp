// The printer on Qt: queues from the CUPS print support, pages drawn into a PDF writer. A PDF file goes
// through a save file that is renamed into place only when the document ends; a queue's job is a
// temporary PDF handed to lp when the document ends.
#include "framework/controls/Printers.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/qt/CanvasBackend.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

QString ToQ(const AnsiString& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::unique_ptr<TPrinter>& ProcessPrinter()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

}  // namespace

struct TPrinter::TJob {
    std::unique_ptr<QSaveFile> File;          // the PDF printer, or a queue printing to a file
    std::unique_ptr<QTemporaryFile> Spool;    // a queue's job
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<QPainter> Painter;
    AnsiString Queue;                         // empty: the job ends in File
};

// Text measured outside a document must use the printer's resolution, as a printer information
// context would; a one-pixel image with the printer's dots per metre gives the painter that resolution.
struct TPrinter::TMeasure {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter Painter;
};

TPrinter::TPrinter() : FPrinters(std::make_unique<TStringList>()), FCanvas(std::make_unique<TCanvas>()) {}

TPrinter::~TPrinter()
{
    if (FPrinting)
        Finish(false);
    if (FCanvas)
        DetachCanvas(*FCanvas);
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
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        FPrinters->Add(name.toUtf8().toStdString());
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
    const AnsiString current = FPrinterIndex >= 0 ? GetPrinterName() : AnsiString();
    LoadPrinters();
    FPrinterIndex = current.empty() ? -1 : FPrinters->IndexOf(current);
}

int TPrinter::GetPrinterIndex()
{
    GetPrinters();
    if (FPrinterIndex >= 0)
        return FPrinterIndex;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    const int index = defaultName.isEmpty() ? -1 : FPrinters->IndexOf(defaultName.toUtf8().toStdString());
    return index >= 0 ? index : FPrinters->GetCount() - 1;
}

void TPrinter::SetPrinterIndex(int value)
{
    CheckNotPrinting();
    GetPrinters();
    if (value < -1 || value >= FPrinters->GetCount())
        throw EPrinter("Printer selected is not valid");
    FPrinterIndex = value;
}

AnsiString TPrinter::GetPrinterName() { return GetPrinters()->Get(GetPrinterIndex()); }

bool TPrinter::IsPdfPrinter() { return GetPrinterIndex() == GetPrinters()->GetCount() - 1; }

void TPrinter::SetOrientation(TPrinterOrientation value)
{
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

namespace {

QPageLayout PageLayoutFor(const AnsiString& queue, TPrinterOrientation orientation)
{
    QPageSize size(QPageSize::A4);
    if (!queue.empty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(ToQ(queue));
        if (!info.isNull() && info.defaultPageSize().isValid())
            size = info.defaultPageSize();
    }
    return QPageLayout(size, orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

int TPrinter::GetPageWidth()
{
    return PageLayoutFor(IsPdfPrinter() ? AnsiString() : GetPrinterName(), FOrientation)
        .fullRectPixels(Resolution).width();
}

int TPrinter::GetPageHeight()
{
    return PageLayoutFor(IsPdfPrinter() ? AnsiString() : GetPrinterName(), FOrientation)
        .fullRectPixels(Resolution).height();
}

void TPrinter::AttachMeasuringCanvas()
{
    if (!FMeasure) {
        FMeasure = std::make_unique<TMeasure>();
        const int dotsPerMetre = static_cast<int>(Resolution / 0.0254 + 0.5);
        FMeasure->Image.setDotsPerMeterX(dotsPerMetre);
        FMeasure->Image.setDotsPerMeterY(dotsPerMetre);
    }
    if (!FMeasure->Painter.isActive())
        FMeasure->Painter.begin(&FMeasure->Image);
    AttachCanvasToPainter(*FCanvas, &FMeasure->Painter);
    FCanvas->GetFont()->SetPixelsPerInch(Resolution);
}

TCanvas* TPrinter::GetCanvas()
{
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

    auto job = std::make_unique<TJob>();
    QIODevice* output = nullptr;
    if (!FFileName.empty()) {
        job->File = std::make_unique<QSaveFile>(ToQ(FFileName));
        if (!job->File->open(QIODevice::WriteOnly))
            throw EPrinter(Format("Cannot create file \"%s\". %s", {FFileName, job->File->errorString().toStdString()}));
        output = job->File.get();
    } else {
        job->Queue = GetPrinterName();
        job->Spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/vapordeck-print-XXXXXX.pdf");
        if (!job->Spool->open())
            throw EPrinter(Format("Cannot create the print spool file. %s", {job->Spool->errorString().toStdString()}));
        output = job->Spool.get();
    }

    job->Writer = std::make_unique<QPdfWriter>(output);
    job->Writer->setResolution(Resolution);
    job->Writer->setPageLayout(PageLayoutFor(job->Queue, FOrientation));
    job->Writer->setTitle(ToQ(FTitle));
    job->Writer->setCreator("Vapordeck");
    job->Painter = std::make_unique<QPainter>();
    if (!job->Painter->begin(job->Writer.get())) {
        if (job->File)
            job->File->cancelWriting();
        throw EPrinter("Printing could not be started");
    }

    if (FMeasure && FMeasure->Painter.isActive())
        FMeasure->Painter.end();
    FJob = std::move(job);
    AttachCanvasToPainter(*FCanvas, FJob->Painter.get());
    FCanvas->GetFont()->SetPixelsPerInch(Resolution);
    FCanvas->Refresh();
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    CheckPrinting();
    if (!FJob->Writer->newPage())
        throw EPrinter("A new page could not be started");
    ++FPageNumber;
    FCanvas->Refresh();
}

void TPrinter::Finish(bool commit)
{
    std::unique_ptr<TJob> job = std::move(FJob);
    DetachCanvas(*FCanvas);
    FPrinting = false;
    FPageNumber = 0;
    if (!job)
        return;
    job->Painter->end();
    job->Painter.reset();
    job->Writer.reset();
    if (!commit) {
        if (job->File)
            job->File->cancelWriting();
        return;   // the spool file removes itself
    }
    if (job->File) {
        if (!job->File->commit())
            throw EPrinter(Format("Cannot write file \"%s\". %s", {FFileName, job->File->errorString().toStdString()}));
        return;
    }
    job->Spool->flush();
    QProcess lp;
    QStringList arguments{"-d", ToQ(job->Queue), "-n", QString::number(FCopies)};
    if (!FTitle.empty())
        arguments << "-t" << ToQ(FTitle);
    arguments << job->Spool->fileName();
    lp.start("lp", arguments);
    if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw EPrinter(Format("The document could not be sent to the printer \"%s\". %s",
                              {job->Queue, lp.error() == QProcess::FailedToStart ? AnsiString("The lp command is missing.")
                                                                                 : lp.readAllStandardError().trimmed().toStdString()}));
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
    ProcessPrinter().reset(printer);
    return printer;
}
