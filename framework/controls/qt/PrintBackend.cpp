// The printer on Qt: queues from the CUPS print support, pages drawn into a PDF writer. A PDF file goes
// through a save file that is renamed into place only when the document is committed; a queue's
// document is a temporary PDF that lp reads when the document has ended.
#include "framework/controls/qt/PrintBackend.h"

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

// Queue and file names and titles: the system's own bytes (UTF-8).
QString ToQ(const AnsiString& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
AnsiString FromQ(const QString& text) { return text.toUtf8().toStdString(); }

// How long lp may take to accept a job before it is given up.
constexpr int LpTimeoutMs = 60000;

// Both the document and PageSize take their page from here, so the size the printer reports is the
// size being drawn. The margins are zero, which puts the origin at the corner of the sheet and
// makes the whole paper drawable.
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

class TQtPrintDocument : public TPrintDocument {
public:
    // Exactly one of FFile and FSpool is set: a file name wins, and the queue then only chooses
    // the paper. When a step fails the constructor throws, so a document that exists has an active
    // painter.
    TQtPrintDocument(const AnsiString& fileName, const AnsiString& queue, TPrinterOrientation orientation,
                     int resolution, const AnsiString& title)
        : FFileName(fileName)
    {
        QIODevice* output = nullptr;
        if (!fileName.empty()) {
            FFile = std::make_unique<QSaveFile>(ToQ(fileName));
            if (!FFile->open(QIODevice::WriteOnly))
                throw EPrinter(Format("Cannot create file \"%s\". %s", {fileName, FromQ(FFile->errorString())}));
            output = FFile.get();
        } else {
            // QTemporaryFile replaces the XXXXXX with a unique part when it opens the file, and
            // removes the file when the object goes.
            FSpool = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/vapordeck-print-XXXXXX.pdf");
            if (!FSpool->open())
                throw EPrinter(Format("Cannot create the print spool file. %s", {FromQ(FSpool->errorString())}));
            output = FSpool.get();
        }
        FWriter = std::make_unique<QPdfWriter>(output);
        // Resolution and layout are set before the painter begins, because begin() starts the
        // first page with what is in force then.
        FWriter->setResolution(resolution);
        FWriter->setPageLayout(PageLayoutFor(queue, orientation));
        FWriter->setTitle(ToQ(title));
        FWriter->setCreator("Vapordeck");
        FPainter = std::make_unique<QPainter>();
        if (!FPainter->begin(FWriter.get())) {
            if (FFile)
                FFile->cancelWriting();
            throw EPrinter("Printing could not be started");
        }
    }

    void AttachCanvas(TCanvas& canvas) override { AttachCanvasToPainter(canvas, FPainter.get()); }

    // The painter stays active across pages, so a canvas attached to it goes on drawing on the new
    // page.
    void NewPage() override
    {
        if (!FWriter->newPage())
            throw EPrinter("A new page could not be started");
    }

    void End(bool commit) override
    {
        // The order matters: ending the painter writes the rest of the PDF to the output, and the
        // writer has to be gone before the file is committed or flushed. The painter no longer
        // exists afterwards, so End is called once, as the last step of drawing.
        FPainter->end();
        FPainter.reset();
        FWriter.reset();
        if (!commit) {
            if (FFile)
                FFile->cancelWriting();
            return;   // the spool file removes itself
        }
        if (FFile) {
            if (!FFile->commit())
                throw EPrinter(Format("Cannot write file \"%s\". %s", {FFileName, FromQ(FFile->errorString())}));
            return;
        }
        // Another process opens the spool file by its name, so the buffered bytes have to be in
        // the file by now. The file stays open and in place until this object is destroyed.
        FSpool->flush();
    }

    AnsiString SpoolFileName() const override { return FSpool ? FromQ(FSpool->fileName()) : AnsiString(); }

private:
    AnsiString FFileName;
    std::unique_ptr<QSaveFile> FFile;        // the PDF printer, or a queue printing to a file
    std::unique_ptr<QTemporaryFile> FSpool;  // a queue's job
    // Declared after the files they write to: when the object is destroyed without End, the
    // painter goes first, then the writer, then its output.
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FPainter;
};

class TQtPrintBackend : public TPrintBackend {
public:
    std::vector<AnsiString> QueueNames() override
    {
        std::vector<AnsiString> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(FromQ(name));
        return names;
    }

    AnsiString DefaultQueueName() override { return FromQ(QPrinterInfo::defaultPrinterName()); }

    TPoint PageSize(const AnsiString& queue, TPrinterOrientation orientation, int resolution) override
    {
        // The paper size in pixels: A4 upright at 600 dots per inch gives about 4960 by 7020, and
        // landscape swaps the two.
        const QRect page = PageLayoutFor(queue, orientation).fullRectPixels(resolution);
        return TPoint{page.width(), page.height()};
    }

    void AttachMeasuringCanvas(TCanvas& canvas, int resolution) override
    {
        // A one-pixel image with the printer's dots per metre gives the painter that resolution.
        if (FMeasureImage.isNull()) {
            FMeasureImage = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            // Dots per inch divided by 0.0254 metres per inch, rounded: 600 becomes 23622.
            const int dotsPerMetre = static_cast<int>(resolution / 0.0254 + 0.5);
            FMeasureImage.setDotsPerMeterX(dotsPerMetre);
            FMeasureImage.setDotsPerMeterY(dotsPerMetre);
        }
        // The painter stays active between calls until EndMeasuring; begin() on an active painter
        // would fail.
        if (!FMeasurePainter.isActive())
            FMeasurePainter.begin(&FMeasureImage);
        AttachCanvasToPainter(canvas, &FMeasurePainter);
    }

    void EndMeasuring() override
    {
        if (FMeasurePainter.isActive())
            FMeasurePainter.end();
    }

    // The :: picks the free function; without it the method would call itself.
    void DetachCanvas(TCanvas& canvas) override { ::DetachCanvas(canvas); }

    std::unique_ptr<TPrintDocument> BeginDocument(const AnsiString& fileName, const AnsiString& queue,
                                                  TPrinterOrientation orientation, int resolution,
                                                  const AnsiString& title) override
    {
        return std::make_unique<TQtPrintDocument>(fileName, queue, orientation, resolution, title);
    }

    AnsiString SendToQueue(const AnsiString& spoolFileName, const AnsiString& queue, int copies,
                           const AnsiString& title) override
    {
        // A local process driven by blocking waits needs no event loop, which suits a worker
        // thread. The arguments go as a list without a shell, so spaces and quotes in a title need
        // no escaping.
        QProcess lp;
        QStringList arguments{"-d", ToQ(queue), "-n", QString::number(copies)};
        if (!title.empty())
            arguments << "-t" << ToQ(title);
        arguments << ToQ(spoolFileName);
        lp.start("lp", arguments);
        if (!lp.waitForStarted(LpTimeoutMs))
            return lp.error() == QProcess::FailedToStart ? "The lp command is missing or cannot be run."
                                                         : "The lp command could not be started.";
        // Starting and finishing have a time limit each. After the kill a short wait lets the
        // process end before the QProcess object is destroyed.
        if (!lp.waitForFinished(LpTimeoutMs)) {
            lp.kill();
            lp.waitForFinished(5000);
            return "The lp command did not finish within a minute.";
        }
        if (lp.exitStatus() != QProcess::NormalExit)
            return "The lp command ended abnormally.";
        if (lp.exitCode() != 0) {
            // The command's own message says most about a refusal; the exit code stands in when it
            // printed nothing.
            const AnsiString reason = FromQ(QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
            return reason.empty() ? Format("The lp command ended with exit code %d.", {lp.exitCode()}) : reason;
        }
        return AnsiString();
    }

private:
    // Declared before the painter, so the painter is destroyed while its image still exists.
    QImage FMeasureImage;
    QPainter FMeasurePainter;
};

}  // namespace

std::unique_ptr<TPrintBackend> CreateQtPrintBackend() { return std::make_unique<TQtPrintBackend>(); }
