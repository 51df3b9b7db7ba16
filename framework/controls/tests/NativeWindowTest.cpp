// The Qt side: what the windows show on screen comes from the same painting (grabbed through the
// widgets' own paint events), child windows sit at their client positions, and Qt input reaches the
// controls as messages.
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/testing/TestKit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

class TMarker : public TGraphicControl {
public:
    explicit TMarker(TComponent* owner) : TGraphicControl(owner) {}

protected:
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(clRed);
        GetCanvas()->FillRect(GetClientRect());
    }
};

TColor Pixel(const QImage& image, int x, int y)
{
    const QRgb rgb = image.pixel(x, y);
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

}  // namespace

TEST(NativeWindow, GrabbedWindowShowsWhatThePaintMessagesDraw)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    form.SetColor(clSilver);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(20, 10, 120, 100);
    box->SetColor(clWhite);
    auto* marker = new TMarker(&form);
    marker->SetParent(box);
    marker->SetBounds(5, 5, 10, 10);
    form.Show();

    const QImage image = form.Backend()->Widget()->grab().toImage();
    EXPECT_EQ(Pixel(image, 5, 5), clSilver);
    EXPECT_EQ(Pixel(image, 20, 10), ColorToRGB(clBtnShadow));   // the box's sunken edge
    EXPECT_EQ(Pixel(image, 22 + 5, 12 + 5), clRed);              // the marker inside its client area
    EXPECT_EQ(Pixel(image, 22 + 20, 12 + 20), clWhite);
}

TEST(NativeWindow, QtMouseEventsBecomeMessagesForTheControlUnderTheMouse)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(30, 20, 80, 60);
    auto* marker = new TMarker(&form);
    marker->SetParent(panel);
    marker->SetBounds(10, 10, 20, 20);
    int clicks = 0;
    TPoint down;
    marker->OnClick = [&](TObject*) { ++clicks; };
    marker->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = Point(x, y); };
    form.Show();

    QWidget* widget = panel->Backend()->Widget();
    const QPointF at(15, 16);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    EXPECT_EQ(down, Point(5, 6));   // in the marker's own coordinates
    EXPECT_EQ(clicks, 1);
}
