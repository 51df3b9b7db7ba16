// Vector drawing on a canvas's painter: pen and brush taken from the canvas, clipped to its clip box.

#include "framework/chart/VectorPaint.h"

#include "framework/graphics/qt/CanvasBackend.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

QColor ToQColor(TColor color)
{
    const Integer rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QPen ToQPen(TPen* pen)
{
    if (pen->GetStyle() == psClear)
        return QPen(Qt::NoPen);
    QPen result(ToQColor(pen->GetColor()));
    result.setWidth(std::max(1, pen->GetWidth()));
    switch (pen->GetStyle()) {
    case psDash:
        result.setStyle(Qt::DashLine);
        break;
    case psDot:
        result.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        result.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        result.setStyle(Qt::DashDotDotLine);
        break;
    default:
        result.setStyle(Qt::SolidLine);
        break;
    }
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::RoundJoin);
    return result;
}

QBrush ToQBrush(TBrush* brush)
{
    if (brush->GetStyle() == bsClear)
        return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(brush->GetColor()));
}

void Paint(TCanvas* canvas, bool withBrush, const std::function<void(QPainter&, TCanvasImpl&)>& draw)
{
    if (!IsVectorCanvas(canvas))
        return;
    TCanvasImpl& impl = canvas->Impl();
    QPainter& painter = *impl.Device;
    const TRect clip = impl.ToDeviceArea(canvas->GetClipRect());
    if (clip.Left >= clip.Right || clip.Top >= clip.Bottom)
        return;
    painter.save();
    painter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(ToQPen(canvas->GetPen()));
    painter.setBrush(withBrush ? ToQBrush(canvas->GetBrush()) : QBrush(Qt::NoBrush));
    draw(painter, impl);
    painter.restore();
}

QPolygonF ToDevice(TCanvasImpl& impl, const std::vector<TPoint>& points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& p : points) {
        const TPoint d = impl.ToDevice(p);
        polygon.append(QPointF(d.X, d.Y));
    }
    return polygon;
}

}  // namespace

bool IsVectorCanvas(TCanvas* canvas)
{
    const TCanvasImpl& impl = canvas->Impl();
    return impl.Device != nullptr && !impl.Surface.Valid();
}

void VectorPolyline(TCanvas* canvas, const std::vector<TPoint>& points)
{
    Paint(canvas, false, [&](QPainter& painter, TCanvasImpl& impl) { painter.drawPolyline(ToDevice(impl, points)); });
}

void VectorPolygon(TCanvas* canvas, const std::vector<TPoint>& points)
{
    Paint(canvas, true, [&](QPainter& painter, TCanvasImpl& impl) { painter.drawPolygon(ToDevice(impl, points)); });
}

void VectorRectangle(TCanvas* canvas, const TRect& rect)
{
    Paint(canvas, true, [&](QPainter& painter, TCanvasImpl& impl) {
        const TRect d = impl.ToDeviceArea(rect);
        painter.drawRect(QRectF(d.Left, d.Top, d.Width(), d.Height()));
    });
}

void VectorEllipse(TCanvas* canvas, const TRect& rect)
{
    Paint(canvas, true, [&](QPainter& painter, TCanvasImpl& impl) {
        const TRect d = impl.ToDeviceArea(rect);
        painter.drawEllipse(QRectF(d.Left, d.Top, d.Width(), d.Height()));
    });
}
