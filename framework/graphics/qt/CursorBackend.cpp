// Cursor handles as Qt cursors.
#include "framework/graphics/qt/CursorBackend.h"

#include <QImage>
#include <QPixmap>

#include <cstring>

// Turns a cursor handle into a Qt cursor by trying the cheapest match first. A standard cursor is
// mapped straight to Qt's own shape, and a null handle with no standard match becomes the blank
// cursor. What remains is built from the handle's own pixels and hot spot through a QImage, with
// the arrow as the fallback when GetCursorImage reports failure.
QCursor CursorHandleToQCursor(HCURSOR cursor)
{
    switch (GetStandardCursorId(cursor)) {
    case IDC_ARROW: return QCursor(Qt::ArrowCursor);
    case IDC_IBEAM: return QCursor(Qt::IBeamCursor);
    case IDC_WAIT: return QCursor(Qt::WaitCursor);
    case IDC_CROSS: return QCursor(Qt::CrossCursor);
    case IDC_UPARROW: return QCursor(Qt::UpArrowCursor);
    case IDC_SIZENWSE: return QCursor(Qt::SizeFDiagCursor);
    case IDC_SIZENESW: return QCursor(Qt::SizeBDiagCursor);
    case IDC_SIZEWE: return QCursor(Qt::SizeHorCursor);
    case IDC_SIZENS: return QCursor(Qt::SizeVerCursor);
    case IDC_SIZEALL: return QCursor(Qt::SizeAllCursor);
    case IDC_NO: return QCursor(Qt::ForbiddenCursor);
    case IDC_HAND: return QCursor(Qt::PointingHandCursor);
    case IDC_APPSTARTING: return QCursor(Qt::BusyCursor);
    case IDC_HELP: return QCursor(Qt::WhatsThisCursor);
    default: break;
    }
    TCursorImage image;
    if (cursor == 0)
        return QCursor(Qt::BlankCursor);
    if (!GetCursorImage(cursor, image))
        return QCursor(Qt::ArrowCursor);
    QImage picture(image.Width, image.Height, QImage::Format_ARGB32);
    // Copied row by row because QImage may pad its rows, while the source is packed at Width
    // pixels of four bytes.
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(picture.scanLine(y), image.Argb.data() + static_cast<size_t>(y) * image.Width,
                    static_cast<size_t>(image.Width) * 4);
    return QCursor(QPixmap::fromImage(picture), image.HotSpot.X, image.HotSpot.Y);
}
