// Vector drawing on a canvas's painter: pen and brush taken from the canvas, clipped to its clip box.

#include "framework/chart/VectorPaint.h"

#include "framework/graphics/qt/CanvasBackend.h"

#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>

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

// bounds: the device rectangle of the shape's geometry, which the pen widens. smooth: whether the shape
// needs edge smoothing (lines along the axes at whole device pixels do not).
template <class TDraw>
void Paint(TCanvas* canvas, bool withBrush, const QRectF& bounds, const TDraw& draw, bool smooth = true)
{
    if (!IsVectorCanvas(canvas))
        return;
    TCanvasImpl& impl = canvas->Impl();
    QPainter& painter = *impl.Device;
    const TRect clip = impl.ToDeviceArea(canvas->GetClipRect());
    if (clip.Left >= clip.Right || clip.Top >= clip.Bottom)
        return;
    // A page records every clip and every change of pen, and a clip and a save and restore of the
    // painter for each line of a long report make it slow to write and heavy. A shape whose ink lies
    // inside the clip box is drawn without a clip, and then without a save: the pen and brush stay set
    // for the next shape (whoever draws on the page sets its own) and the hint is put back.
    const double reach = std::max(1, canvas->GetPen()->GetWidth()) / 2.0 + 1;
    const QRectF clipBox(clip.Left, clip.Top, clip.Width(), clip.Height());
    const bool clipped = !clipBox.contains(bounds.adjusted(-reach, -reach, reach, reach));
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    if (clipped) {
        painter.save();
        painter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()), Qt::IntersectClip);
    }
    if (smooth && !antialiased)
        painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(ToQPen(canvas->GetPen()));
    painter.setBrush(withBrush ? ToQBrush(canvas->GetBrush()) : QBrush(Qt::NoBrush));
    draw(painter, impl);
    if (clipped)
        painter.restore();
    else if (smooth && !antialiased)
        painter.setRenderHint(QPainter::Antialiasing, false);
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
    if (!IsVectorCanvas(canvas))
        return;
    const QPolygonF polygon = ToDevice(canvas->Impl(), points);
    Paint(canvas, false, polygon.boundingRect(), [&](QPainter& painter, TCanvasImpl&) { painter.drawPolyline(polygon); });
}

void VectorLines(TCanvas* canvas, const std::vector<TPoint>& points)
{
    if (!IsVectorCanvas(canvas) || points.size() < 2)
        return;
    TCanvasImpl& impl = canvas->Impl();
    // Lines along the axes (the frames of a report's cells and bands) go to the page as plain lines
    // between whole device pixels: no smoothing to switch on and off around them, which changes nothing
    // on such lines but costs each of them a change of the page's state.
    QVarLengthArray<QLine, 64> plain;
    bool axisAligned = true;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (size_t i = 0; axisAligned && i + 1 < points.size(); i += 2) {
        const TPoint a = impl.ToDevice(points[i]);
        const TPoint b = impl.ToDevice(points[i + 1]);
        axisAligned = a.X == b.X || a.Y == b.Y;
        plain.append(QLine(a.X, a.Y, b.X, b.Y));
        left = std::min({left, a.X, b.X});
        right = std::max({right, a.X, b.X});
        top = std::min({top, a.Y, b.Y});
        bottom = std::max({bottom, a.Y, b.Y});
    }
    if (axisAligned) {
        const int count = static_cast<int>(plain.size());
        Paint(canvas, false, QRectF(left, top, right - left, bottom - top),
              [&](QPainter& painter, TCanvasImpl&) { painter.drawLines(plain.constData(), count); }, false);
        return;
    }
    const QPolygonF ends = ToDevice(impl, points);
    QList<QLineF> lines;
    lines.reserve(ends.size() / 2);
    for (qsizetype i = 0; i + 1 < ends.size(); i += 2)
        lines.append(QLineF(ends[i], ends[i + 1]));
    Paint(canvas, false, ends.boundingRect(), [&](QPainter& painter, TCanvasImpl&) { painter.drawLines(lines); });
}

void VectorPolygon(TCanvas* canvas, const std::vector<TPoint>& points)
{
    if (!IsVectorCanvas(canvas))
        return;
    const QPolygonF polygon = ToDevice(canvas->Impl(), points);
    Paint(canvas, true, polygon.boundingRect(), [&](QPainter& painter, TCanvasImpl&) { painter.drawPolygon(polygon); });
}

void VectorRectangle(TCanvas* canvas, const TRect& rect)
{
    if (!IsVectorCanvas(canvas))
        return;
    const TRect d = canvas->Impl().ToDeviceArea(rect);
    const QRectF area(d.Left, d.Top, d.Width(), d.Height());
    Paint(canvas, true, area, [&](QPainter& painter, TCanvasImpl&) { painter.drawRect(area); });
}

void VectorEllipse(TCanvas* canvas, const TRect& rect)
{
    if (!IsVectorCanvas(canvas))
        return;
    const TRect d = canvas->Impl().ToDeviceArea(rect);
    const QRectF area(d.Left, d.Top, d.Width(), d.Height());
    Paint(canvas, true, area, [&](QPainter& painter, TCanvasImpl&) { painter.drawEllipse(area); });
}
