// The report benchmark's yardstick on Qt: the recorded page operations replayed with QPainter on a
// QPdfWriter, page size, resolution and writer settings as the framework's PDF printer uses them.
#include "framework/testing/ToolkitPdf.h"

#include "framework/controls/Printers.h"
#include "framework/core/Classes.h"
#include "framework/report/QuickRpt.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <vector>

namespace {

// Replays the recorded operations of each prepared page on a painter over a PDF writer. Operations
// run in recorded order, so later ones paint over earlier ones. Lambdas turn recorded coordinates,
// rectangles and pens into device units and Qt types, and ToQColor does the same for colours. The
// page layout is set before the painter starts, and the painter ends before the file closes.
QColor ToQColor(TColor color)
{
    // The mask drops the top byte, and red sits in the lowest of the other three: 0x0000FF gives
    // red 255, green 0, blue 0.
    const unsigned value = static_cast<unsigned>(color) & 0xFFFFFF;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

void WritePagesWithToolkitPdf(const TQuickRep& report, const AnsiString& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + file.errorString().toStdString());
    QPdfWriter writer(&file);
    writer.setResolution(TPrinter::Resolution);
    const bool landscape = report.GetPage()->GetOrientation() == poLandscape;
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setCreator("Vapordeck");
    QPainter painter(&writer);
    // Recorded coordinates count 96 to the inch, so a value of 96 becomes exactly
    // TPrinter::Resolution device units.
    const double scale = TPrinter::Resolution / 96.0;
    auto at = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    // A QRect built from two points includes both corners, hence the minus one. Edges are scaled,
    // not widths, so two rectangles that share an edge still meet without gap or overlap after
    // rounding.
    auto rect = [&](const TRect& r) { return QRect(QPoint(at(r.Left), at(r.Top)), QPoint(at(r.Right) - 1, at(r.Bottom) - 1)); };
    // A width that rounds to 0 is raised to 1, since Qt takes 0 as a cosmetic pen.
    auto pen = [&](const TQRDrawOp& op) {
        QPen result(ToQColor(op.Color), std::max(1, at(op.PenWidth)));
        result.setStyle(op.PenStyle == psSolid ? Qt::SolidLine : op.PenStyle == psDash ? Qt::DashLine
                        : op.PenStyle == psDot ? Qt::DotLine : op.PenStyle == psClear ? Qt::NoPen : Qt::DashDotLine);
        return result;
    };
    std::vector<QLine> lines;
    for (int index = 0; index < report.GetPageCount(); ++index) {
        // The writer starts with its first page open; a call at index 0 would leave a blank page
        // in front.
        if (index > 0)
            writer.newPage();
        const std::vector<TQRDrawOp>& ops = report.GetPrintedPage(index).GetOps();
        for (size_t i = 0; i < ops.size(); ++i) {
            const TQRDrawOp& op = ops[i];
            switch (op.Kind) {
            case TQRDrawOp::dkText: {
                if (op.BrushColor != clNone)
                    painter.fillRect(rect(op.Rect), ToQColor(op.BrushColor));
                QFont font(QString::fromStdString(op.GetFont()->GetName()));
                // The size stays in points and is not multiplied by scale; Qt converts it with the
                // writer's resolution.
                font.setPointSize(op.GetFont()->GetSize());
                const TFontStyles style = op.GetFont()->GetStyle();
                font.setBold(style.Contains(fsBold));
                font.setItalic(style.Contains(fsItalic));
                font.setUnderline(style.Contains(fsUnderline));
                font.setStrikeOut(style.Contains(fsStrikeOut));
                painter.setFont(font);
                painter.setPen(ToQColor(op.GetFont()->GetColor()));
                int flags = op.Alignment == taCenter ? Qt::AlignHCenter : op.Alignment == taRightJustify ? Qt::AlignRight
                                                                                                         : Qt::AlignLeft;
                flags |= Qt::AlignTop | (op.WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
                painter.drawText(rect(op.Rect), flags, QString::fromStdString(op.Text));
                break;
            }
            case TQRDrawOp::dkFill:
                painter.fillRect(rect(op.Rect), ToQColor(op.Color));
                break;
            case TQRDrawOp::dkLine:
                // A run of lines in one pen goes to the page in one call, as the framework's canvas does.
                lines.clear();
                // Leaves i on the last line taken, so the outer loop goes on behind the run. Lines
                // at 4, 5 and 6 in one pen with text at 7 give three entries and i at 6.
                for (;;) {
                    const TRect& r = ops[i].Rect;
                    lines.emplace_back(at(r.Left), at(r.Top), at(r.Right), at(r.Bottom));
                    if (i + 1 == ops.size())
                        break;
                    const TQRDrawOp& next = ops[i + 1];
                    if (next.Kind != TQRDrawOp::dkLine || next.Color != op.Color || next.PenWidth != op.PenWidth ||
                        next.PenStyle != op.PenStyle)
                        break;
                    ++i;
                }
                painter.setPen(pen(op));
                painter.drawLines(lines.data(), static_cast<int>(lines.size()));
                break;
            case TQRDrawOp::dkRectangle:
            case TQRDrawOp::dkEllipse:
                painter.setPen(pen(op));
                // The painter keeps its brush between shapes, so an unfilled one must set NoBrush
                // or it would take the previous fill.
                painter.setBrush(op.BrushColor == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(op.BrushColor)));
                if (op.Kind == TQRDrawOp::dkRectangle)
                    painter.drawRect(rect(op.Rect));
                else
                    painter.drawEllipse(rect(op.Rect));
                break;
            case TQRDrawOp::dkChart:
                break;
            }
        }
    }
    // Ending the painter writes the rest of the PDF, which needs the file still open.
    painter.end();
    file.close();
}
